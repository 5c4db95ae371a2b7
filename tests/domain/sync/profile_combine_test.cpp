#include "domain/sync/profile_combine.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

RequestItem combined_item(std::string id, std::string url, std::uint64_t at) {
  RequestItem r;
  r.id = std::move(id);
  r.request.url = std::move(url);
  r.saved_at_ms = at;
  return r;
}

std::vector<std::string> ids(const std::vector<RequestItem> &items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const auto &i : items)
    out.push_back(i.id);
  return out;
}

TEST(ProfileCombine, MachineValuesTakeNoPartInTheFingerprint) {
  const RequestItem plain = combined_item("a", "https://h/x", 1);
  auto with = [&](void (*edit)(RequestState &)) {
    RequestItem r = plain;
    edit(r.request);
    return r;
  };
  struct Case {
    std::string name;
    RequestItem other;
    bool same;
  } cases[] = {
      {"password", with([](RequestState &r) { r.auth.password = "pw"; }), true},
      {"oauth2 token", with([](RequestState &r) { r.auth.oauth2.token.access_token = "t"; }), true},
      {"absolute binary file", with([](RequestState &r) { r.binary_file = "/home/me/a.bin"; }),
       true},
      {"drive binary file", with([](RequestState &r) { r.binary_file = "C:\\a.bin"; }), true},
      {"relative binary file", with([](RequestState &r) { r.binary_file = "a.bin"; }), false},
      {"url", with([](RequestState &r) { r.url = "https://h/y"; }), false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(shared_full_fingerprint(c.other) == shared_full_fingerprint(plain), c.same) << c.name;

  RequestItem a = plain, b = plain;
  a.request.headers = {{"Authorization", "Bearer one", "", true}};
  b.request.headers = {{"Authorization", "Bearer two", "", true}};
  EXPECT_EQ(shared_kv_fingerprint(a), shared_kv_fingerprint(b));
  a.request.settings.proxy_url = "http://user:secret@proxy:8080/";
  b.request.settings.proxy_url = "http://proxy:8080/";
  EXPECT_EQ(shared_kv_fingerprint(a), shared_kv_fingerprint(b));
}

TEST(ProfileCombine, NothingIsRemovedAndTheNewerCopyWins) {
  RequestItem mine = combined_item("h-mine", "https://h/same", 10);
  mine.request.auth.password = "local-pass";
  RequestItem theirs = combined_item("h-theirs", "https://h/same", 20);
  struct Case {
    std::string name;
    std::vector<RequestItem> current, incoming;
    std::vector<std::string> combined;
  } cases[] = {
      {"same content, newer incoming", {mine}, {theirs}, {"h-theirs"}},
      {"same content, equal stamps keep current",
       {mine},
       {combined_item("h-theirs", "https://h/same", 10)},
       {"h-mine"}},
      {"only on one side each",
       {combined_item("a", "https://h/a", 5)},
       {combined_item("b", "https://h/b", 7)},
       {"b", "a"}},
      {"two current copies: the later one is compared",
       {combined_item("c1", "https://h/same", 30), combined_item("c2", "https://h/same", 1)},
       {theirs},
       {"c1", "h-theirs"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ids(combine_item_lists(c.current, c.incoming, shared_full_fingerprint, true)),
              c.combined)
        << c.name;
  const auto won = combine_item_lists({mine}, {theirs}, shared_full_fingerprint, false);
  EXPECT_EQ(won[0].request.auth.password, "local-pass");
}

TEST(ProfileCombine, TreesPutRequestsFirstAndKeepThisMachinesFolders) {
  FolderNode mine_f;
  mine_f.id = "F";
  mine_f.name = "mine";
  mine_f.children = {combined_item("r1", "https://h/1", 1)};
  FolderNode their_f = mine_f;
  their_f.name = "theirs";
  their_f.children = {combined_item("r2", "https://h/2", 1)};
  const auto tree = combine_request_trees({mine_f, combined_item("top", "https://h/t", 1)},
                                          {their_f, combined_item("new", "https://h/n", 1)});
  ASSERT_EQ(tree.size(), 3u);
  EXPECT_EQ(std::get<RequestItem>(tree[0]).id, "top");
  EXPECT_EQ(std::get<RequestItem>(tree[1]).id, "new");
  const auto &f = std::get<FolderNode>(tree[2]);
  EXPECT_EQ(f.name, "mine");
  ASSERT_EQ(f.children.size(), 2u);
}

TEST(ProfileCombine, ARequestEditedOnOneSideStaysOneNodeByItsId) {
  // Both machines hold the request that synced once; the other one then edited its URL.
  const RequestItem mine = combined_item("r", "https://h/old", 10);
  const RequestItem edited = combined_item("r", "https://h/new", 20);
  FolderNode folder;
  folder.id = "F";
  folder.children = {edited};
  struct Case {
    std::string name;
    std::vector<CollectionNode> current, incoming;
    std::vector<std::string> top_ids; // requests of the top level, then folders
    std::string url;                  // of the one request "r"
  } cases[] = {
      {"same place, newer there", {mine}, {edited}, {"r"}, "https://h/new"},
      {"same place, newer here", {edited}, {mine}, {"r"}, "https://h/new"},
      {"moved into a folder there", {mine}, {folder}, {"r", "F"}, "https://h/new"},
  };
  for (const auto &c : cases) {
    const auto tree = combine_request_trees(c.current, c.incoming);
    std::vector<std::string> top;
    std::vector<const RequestItem *> found;
    for (const auto &node : tree) {
      if (const auto *r = std::get_if<RequestItem>(&node)) {
        top.push_back(r->id);
        found.push_back(r);
      } else {
        const auto &f = std::get<FolderNode>(node);
        top.push_back(f.id);
        for (const auto &child : f.children)
          if (const auto *r = std::get_if<RequestItem>(&child); r && r->id == "r")
            found.push_back(r);
      }
    }
    EXPECT_EQ(top, c.top_ids) << c.name;
    ASSERT_EQ(found.size(), 1u) << c.name;
    EXPECT_EQ(found[0]->request.url, c.url) << c.name;
  }
  // A folder the other machine moved into a new one stays where it is here, with both children.
  FolderNode here_f;
  here_f.id = "F";
  here_f.children = {combined_item("x", "https://h/x", 1)};
  FolderNode there_f = here_f;
  there_f.children = {combined_item("y", "https://h/y", 1)};
  FolderNode outer;
  outer.id = "G";
  outer.children = {there_f};
  const auto tree = combine_request_trees({here_f}, {outer});
  ASSERT_EQ(tree.size(), 2u);
  const auto &f = std::get<FolderNode>(tree[0]);
  EXPECT_EQ(f.id, "F");
  EXPECT_EQ(f.children.size(), 2u);
  EXPECT_EQ(std::get<FolderNode>(tree[1]).id, "G");
  EXPECT_TRUE(std::get<FolderNode>(tree[1]).children.empty());
  // History and favorites the same: one entry per id.
  EXPECT_EQ(ids(combine_item_lists({mine}, {edited}, shared_kv_fingerprint, false)),
            std::vector<std::string>{"r"});
}

} // namespace
} // namespace selvor
