// Which rows the Collections and Project lists hold, their keys and their texts.
#include "app/selvor_app.h"
#include "features/sidebar/list_splice.h"
#include "features/sidebar/request_labels.h"
#include "features/sidebar/sidebar_rows.h"
#include "features/sidebar/sidebar_rows_view.h"
#include "features/sidebar/sidebar_state.h"

#include <gtest/gtest.h>

namespace selvor::sidebar {
namespace {

using K = SidebarRowKind;

RequestItem request(std::string id, std::string name, std::string url = "https://x.io/a") {
  RequestItem r;
  r.id = std::move(id);
  r.name = std::move(name);
  r.request.url = std::move(url);
  return r;
}

FolderNode rows_folder(std::string id, std::string name,
                       std::vector<CollectionNode> children = {}) {
  FolderNode f;
  f.id = std::move(id);
  f.name = std::move(name);
  f.children = std::move(children);
  return f;
}

LibraryCollection collection(std::string id, std::string name, std::vector<CollectionNode> items) {
  LibraryCollection c;
  c.id = std::move(id);
  c.name = std::move(name);
  c.items = std::move(items);
  return c;
}

// Holds the data a row list is built from. shape points the inputs at these members and builds the
// list anew, so a test can change the data between two calls; what it sets in `in` itself, such as
// loading or project_id, stays for later calls.
struct Rows {
  std::vector<LibraryCollection> collections;
  std::vector<RequestItem> favorites;
  std::set<std::string> expanded;
  SidebarRowInputs in;
  // "kind:depth" per row.
  std::vector<std::string> shape(const std::string &query = "") {
    in.collections = &collections;
    in.favorites = &favorites;
    in.expanded = &expanded;
    in.query = sidebar_query(query);
    auto list = build_sidebar_rows(in);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.rows.size(); ++i) {
      const auto &r = list.rows[i];
      std::string s = std::to_string(static_cast<int>(r.kind)) + ":" + std::to_string(r.depth);
      // The name is looked up: index picks the collection, and the row's path in list.paths leads
      // to the node. A row that leads nowhere prints " ?", which matches no expected shape.
      if (r.kind == K::Request || r.kind == K::Folder) {
        const auto *node = resolve_row_node(collections[r.index], list.paths, r);
        s += node ? (std::holds_alternative<FolderNode>(*node)
                         ? " " + std::get<FolderNode>(*node).name
                         : " " + std::get<RequestItem>(*node).name)
                  : " ?";
      } else if (r.kind == K::Note) {
        s += " " + std::string(r.note);
      }
      out.push_back(s);
    }
    return out;
  }
};

// The headers take their numbers from the enum, while the expected rows spell theirs out: 5 is a
// folder, 6 a request, 7 a note. Renumbering SidebarRowKind breaks those strings.
const std::string H = std::to_string(static_cast<int>(K::FavoritesHeader)) + ":0";
const std::string C = std::to_string(static_cast<int>(K::CollectionHeader)) + ":0";

// The 0xFF after each part keeps the boundary in the hash: prefix "ab" with id "c" and prefix "a"
// with id "bc" feed different bytes.
TEST(SidebarRowKey, IsSipHash13OfPrefixAndId) {
  // Values from an independent SipHash-1-3 (zero key) over prefix, 0xFF, id, 0xFF.
  EXPECT_EQ(sidebar_row_key("favorites-header", ""), 0x66f8c9aa38ab9f0full);
  EXPECT_EQ(sidebar_row_key("collection", "abc"), 0x06380d984ef4f0d5ull);
  EXPECT_EQ(sidebar_row_key("request", "r-1"), 0xfffbd091b160c08bull);
  EXPECT_EQ(sidebar_row_key("collections-skeleton", "project-req-2"), 0xf3d816d8ee7a7087ull);
}

// The stored order is top, Orders, other, but the rows come as Orders, top, other: folders go
// first in their list and requests follow in stored order. One level down, Empty precedes list
// orders likewise.
TEST(SidebarRows, TreeOrderNotesAndSearch) {
  Rows t;
  t.collections.push_back(
      collection("c1", "Shop",
                 {request("r-top", "top"),
                  rows_folder("f1", "Orders",
                              {request("r-o", "list orders"), rows_folder("f-empty", "Empty")}),
                  request("r-x", "other", "https://x.io/zzz")}));
  t.collections.push_back(collection("c2", "Empty one", {}));
  // Collapsed: headers only.
  EXPECT_EQ(t.shape(), (std::vector<std::string>{H, C, C}));
  t.expanded = {"c1", "c2"};
  EXPECT_EQ(t.shape(), (std::vector<std::string>{H, C, "5:1 Orders", "6:1 top", "6:1 other", C,
                                                 "7:1 Empty collection."}));
  // The rows are now favorites header, Shop, Orders, Empty, its note, list orders, so indexes 3 to
  // 5 cover the inside of Orders.
  t.expanded.insert({"f1", "f-empty"});
  EXPECT_EQ(t.shape()[3], "5:2 Empty");
  EXPECT_EQ(t.shape()[4], "7:3 Empty folder.");
  EXPECT_EQ(t.shape()[5], "6:2 list orders");

  // The search opens the chain to a matching request while it holds, without writing the
  // expanded set, and a folder's other children go.
  t.expanded = {};
  // The query is trimmed and matched without regard to case. The favorites header and the empty
  // collection drop out, as nothing in them matches.
  EXPECT_EQ(t.shape("ORDERS "), (std::vector<std::string>{C, "5:1 Orders", "6:2 list orders"}));
  EXPECT_EQ(t.shape("list"), (std::vector<std::string>{C, "5:1 Orders", "6:2 list orders"}));
  // Pasted with a no-break space before and an ideographic space after.
  EXPECT_EQ(t.shape("\u00a0list\u3000"),
            (std::vector<std::string>{C, "5:1 Orders", "6:2 list orders"}));
  // shape passes the set by address, so a search that opened the chain by inserting ids would
  // leave them here.
  EXPECT_TRUE(t.expanded.empty());
  EXPECT_EQ(t.shape(), (std::vector<std::string>{H, C, C}));
  // A collection whose name matches but none of whose requests do shows no children and no
  // note.
  t.collections.push_back(collection("c3", "Named", {request("r-n", "other")}));
  t.expanded = {"c3"};
  EXPECT_EQ(t.shape("named"), (std::vector<std::string>{C}));
  t.collections.pop_back();
  // By URL endpoint too.
  EXPECT_EQ(t.shape("/zzz"), (std::vector<std::string>{C, "6:1 other"}));
}

TEST(SidebarRows, FavoritesGroup) {
  Rows t;
  t.expanded = {"__favorites__"};
  EXPECT_EQ(t.shape(),
            (std::vector<std::string>{H, "7:1 No favorites yet. Use the star to add one.", "2:0"}));
  t.favorites = {request("f1", "alpha")};
  // The query matches the group's title but not alpha, so the header stays with nothing under it.
  // With zzz neither matches and the header goes.
  EXPECT_EQ(t.shape("fav"), (std::vector<std::string>{H, "2:0"}));
  EXPECT_EQ(t.shape("alp"), (std::vector<std::string>{H, "1:0", "2:0"}));
  EXPECT_EQ(t.shape("zzz"), (std::vector<std::string>{"2:0"}));
}

TEST(SidebarRows, LoadingAndProject) {
  Rows t;
  t.in.loading = true;
  EXPECT_EQ(t.shape(), (std::vector<std::string>{H, "3:0", "3:0", "3:0"}));
  t.collections.push_back(collection("c1", "Shop", {request("r", "a")}));
  t.expanded = {"c1"};
  // Once a collection is there the three loading rows go, although loading is still set, and the
  // expanded collection shows its header without its request.
  EXPECT_EQ(t.shape(), (std::vector<std::string>{H, C}));
  t.in.view = SidebarView::project;
  EXPECT_EQ(t.shape().size(), 4u);
  t.in.loading = false;
  t.in.project_id = "c1";
  EXPECT_EQ(t.shape(), (std::vector<std::string>{"6:0 a"}));
  t.in.project_id = "gone";
  EXPECT_EQ(t.shape(), (std::vector<std::string>{"2:0"}));
  // Without an id the items of both collections are listed at depth 0. The second is not in the
  // expanded set, yet its note shows: this view does not wait for a collection to be opened.
  t.in.project_id.reset();
  t.collections.push_back(collection("c2", "Empty", {}));
  EXPECT_EQ(t.shape(), (std::vector<std::string>{"6:0 a", "7:0 No project requests found."}));
}

// The rows follow each write to the library, and holding them never makes a write copy it.
TEST(SidebarRows, FollowTheLibraryWithoutKeepingItFromBeingWritten) {
  SelvorApp app;
  app.sidebar_view = SidebarView::collections;
  collections_mut(app).push_back(
      collection("c1", "Shop", {request("r1", "List"), rows_folder("f1", "Orders")}));
  app.expanded_collections.insert("c1");
  const auto first = sidebar::sidebar_rows_for_frame(app, "");
  EXPECT_EQ(sidebar::sidebar_rows_for_frame(app, ""), first)
      << "an unchanged library keeps its rows";
  // A raw pointer, since a shared_ptr held here would make the test a second owner of the library
  // and could itself bring on the copy checked for below.
  const auto *library = app.library.get();
  collections_mut(app)[0].items.push_back(request("r2", "Add"));
  EXPECT_EQ(app.library.get(), library) << "the write copied the library";
  const auto after = sidebar::sidebar_rows_for_frame(app, "");
  EXPECT_NE(after, first);
  EXPECT_EQ(after->rows.size(), first->rows.size() + 1);
  // A library replaced whole is a new one, whatever its generation.
  app.library = std::make_shared<std::vector<LibraryCollection>>();
  EXPECT_LT(sidebar::sidebar_rows_for_frame(app, "")->rows.size(), after->rows.size());
}

TEST(SpliceListKeys, KeepsUnchangedPrefixAndSuffix) {
  gui::ListState state;
  std::vector<int> cache;
  splice_list_keys(state, cache, {1, 2, 3, 4, 5});
  EXPECT_EQ(state.item_count(), 5u);
  state.set_height(0, 10);
  state.set_height(4, 50);
  state.set_height(2, 30);
  // Keys 1, 2 in front and 4, 5 at the end match the cached ones, so just the 3 between them gives
  // way to two new, unmeasured rows. The last row moves from index 4 to 5 and keeps its height of
  // 50.
  splice_list_keys(state, cache, {1, 2, 9, 9, 4, 5});
  EXPECT_EQ(state.item_count(), 6u);
  EXPECT_TRUE(state.measured(0));
  EXPECT_FALSE(state.measured(2));
  EXPECT_FALSE(state.measured(3));
  EXPECT_TRUE(state.measured(5));
  EXPECT_EQ(state.height_of(5), 50);
}

// The newest send goes first: a list shown from its top shows it; a list scrolled down keeps
// the rows it showed.
TEST(SpliceListKeys, ARowPutFirstShowsWhileTheListIsAtItsTop) {
  gui::ListState state;
  std::vector<int> cache;
  splice_list_keys(state, cache, {3, 2, 1});
  splice_list_keys(state, cache, {4, 3, 2, 1});
  EXPECT_EQ(state.top_item(), 0u);
  state.scroll_to(2, 5);
  // Key 2 moves from index 2 to 3 when 5 goes in front, so the top item follows its row and the
  // offset of 5 into it stays.
  splice_list_keys(state, cache, {5, 4, 3, 2, 1});
  EXPECT_EQ(state.top_item(), 3u);
  EXPECT_EQ(state.top_offset(), 5);
}

// Ages are in milliseconds, and the table takes values on both sides of a step, such as 59'999 and
// 60'000. Labels count elapsed time, rounded down: Yesterday covers 24 up to 48 hours, whatever
// the calendar says.
TEST(RequestTexts, AgeAndEndpointAndLabelFitting) {
  const std::uint64_t now = 1'000'000'000'000;
  struct Age {
    std::uint64_t age;
    const char *text;
  } ages[] = {{9'999, "Just now"},     {10'000, "10s ago"},       {59'999, "59s ago"},
              {60'000, "1m ago"},      {3'599'999, "59m ago"},    {3'600'000, "1h ago"},
              {86'399'999, "23h ago"}, {86'400'000, "Yesterday"}, {172'799'999, "Yesterday"},
              {172'800'000, "2d ago"}};
  for (const auto &a : ages)
    EXPECT_EQ(relative_age_label(now - a.age, now), a.text) << a.age;
  // A time 5 seconds ahead of now would wrap to a huge age in a plain unsigned subtraction, so it
  // has to be caught and read as new.
  EXPECT_EQ(relative_age_label(now + 5000, now), "Just now");

  RequestState r;
  EXPECT_EQ(endpoint_text(r), "Untitled");
  r.url = "https://api.io";
  EXPECT_EQ(endpoint_text(r), "/");
  r.url = "https://api.io/users/:id/posts?x=1";
  // The :id segment takes the parameter's value and the query is dropped.
  r.path_params = {{"id", "42", "", true}};
  EXPECT_EQ(endpoint_text(r), "/users/42/posts");
  r.url = "{{base}}/health";
  EXPECT_EQ(endpoint_text(r), "/health");
  r.url = "localhost";
  EXPECT_EQ(endpoint_text(r), "localhost");

  // History rows keep the query: sixteen sends to /get?n=a .. /get?n=p read apart.
  const std::pair<const char *, const char *> with_query[] = {
      {"http://127.0.0.1/get?n=a", "/get?n=a"},
      {"http://127.0.0.1/get?n=a#top", "/get?n=a"},
      {"http://127.0.0.1/get?", "/get"},
      {"http://127.0.0.1/get#x?y", "/get"},
      {"http://127.0.0.1?q=1", "/?q=1"},
      {"localhost?x=1", "localhost?x=1"},
      {"", "Untitled"}};
  // A ? behind the # belongs to the fragment and starts no query. A bare ? is dropped, and a host
  // without a path gets a / before its query.
  for (const auto &[url, label] : with_query) {
    r.url = url;
    r.path_params.clear();
    EXPECT_EQ(endpoint_with_query_text(r), label) << url;
  }

  // A 250 px sidebar leaves a label 141 px beside the badge and the delete button's slot.
  std::string forty(40, 'a');
  // Of the forty letters 17 stay, and the ellipsis has to fit in the same width as they do.
  EXPECT_EQ(ui::fit_request_label(250, false, forty, false, 0), std::string(17, 'a') + "\u2026");
  EXPECT_EQ(ui::fit_request_label(250, false, "short", false, 0), "short");
}

} // namespace
} // namespace selvor::sidebar
