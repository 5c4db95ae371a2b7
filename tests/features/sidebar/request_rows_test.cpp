// Request rows under the pointer: the highlight, the delete button and the hover card.
#include "features/request/send/apply_response.h"
#include "features/sidebar/sidebar_field_text.h"
#include "shell/animations.h"
#include "tests/features/sidebar/sidebar_window.h"

#include <chrono>
#include <filesystem>
#include <functional>

namespace selvor {
namespace {

using namespace std::chrono_literals;
using testing::SidebarWindow;

constexpr float sidebar_width = 250;
const std::string long_url = "https://api.example.com/v1/accounts/:account/transactions";
const std::string long_shown = "https://api.example.com/v1/accounts/42/transactions?limit=10";

RequestItem request(std::string id, std::string url, std::string name = {}) {
  RequestItem r;
  r.id = std::move(id);
  r.name = std::move(name);
  r.request.url = std::move(url);
  r.request.path_params = {{"account", "42", "", true}};
  r.request.params = {{"limit", "10", "", true}, {"debug", "1", "", false}};
  return r;
}

struct RowsWindow : SidebarWindow {
  explicit RowsWindow(std::vector<RequestItem> history) {
    app().history = std::move(history);
    app().sidebar_view = SidebarView::history;
    app().layout.sidebar_width = sidebar_width;
    app().layout.sidebar_width_px = sidebar_width;
    redraw();
  }
  void redraw() {
    window().window().refresh();
    window().draw();
  }
  void wait(gui::Duration d) {
    test().advance_clock(d);
    redraw();
  }
  gui::Bounds bounds(const std::string &id) {
    auto b = window().find(id);
    EXPECT_TRUE(b) << id;
    return b ? *b : gui::Bounds{};
  }
  bool card_shown() { return window().find("sidebar-hover-card").has_value(); }
  float highlight(const std::string &id) {
    return shell::sidebar_row_hover_value(app().shell, id, window().window().now());
  }
  // Points at the request view, away from every row.
  void leave() { window().mouse_move({sidebar_width + 300, 400}); }
};

// The opacity a drawn primitive got from every opacity layer open around it; -1 when none
// matched.
float painted_opacity(const gui::Scene &scene,
                      const std::function<bool(const gui::SceneCommand &)> &match) {
  std::vector<float> layers{1};
  for (const auto &c : scene.commands()) {
    if (const auto *o = std::get_if<gui::PushOpacity>(&c))
      layers.push_back(layers.back() * o->opacity);
    else if (std::holds_alternative<gui::PopOpacity>(c))
      layers.pop_back();
    else if (match(c))
      return layers.back();
  }
  return -1;
}

float delete_icon_opacity(RowsWindow &w, const std::string &row) {
  gui::Bounds button = w.bounds("history-item-delete-" + row);
  return painted_opacity(w.window().window().scene(), [&](const gui::SceneCommand &c) {
    const auto *s = std::get_if<gui::SvgPrimitive>(&c);
    return s && s->path == "icons/x.svg" && button.contains(s->bounds.center());
  });
}

TEST(RequestRows, TheHighlightAndTheDeleteButtonFadeInAndOutWithThePointer) {
  RowsWindow w({request("a", long_url)});
  gui::Bounds row = w.bounds("history-item-a");
  EXPECT_FLOAT_EQ(w.highlight("a"), 0);
  EXPECT_FLOAT_EQ(w.bounds("history-item-delete-a").right(), row.right() - 2);

  ASSERT_TRUE(w.window().hover("history-item-a"));
  w.redraw();
  w.wait(70ms);
  float mid = w.highlight("a");
  EXPECT_GT(mid, 0.05f);
  EXPECT_LT(mid, 0.99f);
  EXPECT_NEAR(delete_icon_opacity(w, "a"), mid, 1e-4f);

  w.wait(70ms);
  EXPECT_FLOAT_EQ(w.highlight("a"), 1);
  EXPECT_FLOAT_EQ(delete_icon_opacity(w, "a"), 1);
  // It slides 4 px in from the row's end as it appears, and the long label ends before it.
  EXPECT_FLOAT_EQ(w.bounds("history-item-delete-a").right(), row.right() - 6);
  EXPECT_LE(w.bounds("history-item-label-a").right(), w.bounds("history-item-delete-a").left());

  w.leave();
  w.redraw();
  w.wait(70ms);
  EXPECT_GT(w.highlight("a"), 0.01f);
  EXPECT_LT(w.highlight("a"), 0.95f);
  w.wait(70ms);
  EXPECT_FLOAT_EQ(w.highlight("a"), 0);
  EXPECT_FLOAT_EQ(delete_icon_opacity(w, "a"), 0);
}

// A History list taller than its viewport keeps its rows' delete buttons and labels clear of
// the scrollbar, as the collection tree does.
TEST(RequestRows, HistoryRowsMakeRoomForTheScrollbarOnlyWhenTheListOverflows) {
  for (std::size_t n : {std::size_t{1}, std::size_t{60}}) {
    std::vector<RequestItem> items;
    for (std::size_t i = 0; i < n; ++i)
      items.push_back(request("h" + std::to_string(i), long_url));
    RowsWindow w(std::move(items));
    w.redraw();
    gui::Bounds row = w.bounds("history-item-h0");
    EXPECT_FLOAT_EQ(w.bounds("history-item-delete-h0").right(), row.right() - (n > 1 ? 10 : 2))
        << n;
  }
}

// A History row is measured again when the endpoint it shows changes, though the URL did not.
TEST(RequestRows, AHistoryRowKeyFollowsTheEndpointItShows) {
  RowsWindow w({request("a", long_url, "Transactions")});
  ASSERT_EQ(w.app().sidebar.history_keys.size(), 1u);
  EXPECT_EQ(w.app().sidebar.history_keys[0],
            std::string("a\0Transactions\0/v1/accounts/42/transactions\0true", 48));
  const std::string before = w.app().sidebar.history_keys[0];
  w.app().history[0].request.path_params[0].value = "43";
  w.redraw();
  EXPECT_NE(w.app().sidebar.history_keys[0], before);
}

// A right press on any request row answers with the row menu; an entry that no collection
// holds has nothing to rename: its menu offers what its row's presses do, and Remove from
// History takes the entry away.
TEST(RequestRows, AHistoryRowsRightPressOpensItsMenu) {
  RowsWindow w({request("a", long_url), request("b", long_url)});
  ASSERT_TRUE(w.window().click("history-item-a", gui::MouseButton::right));
  w.redraw();
  EXPECT_TRUE(w.window().find("request-context-menu"));
  const std::pair<const char *, const char *> rows[] = {
      {"request-menu-open", "Open"},
      {"request-menu-open-tab", "Open in New Tab"},
      {"request-menu-remove", "Remove from History"},
  };
  for (const auto &[id, label] : rows) {
    auto text = w.window().text_of(id);
    ASSERT_TRUE(text) << id;
    EXPECT_NE(text->find(label), std::string::npos) << *text;
  }
  EXPECT_FALSE(w.window().find("request-menu-unsaved"));
  EXPECT_FALSE(w.window().find("request-menu-rename"));
  ASSERT_TRUE(w.window().render_to_png(::testing::TempDir() + "history_row_menu.png"));
  ASSERT_TRUE(w.window().click("request-menu-remove"));
  w.redraw();
  EXPECT_FALSE(w.window().find("request-context-menu"));
  ASSERT_EQ(w.app().history.size(), 1u);
  EXPECT_EQ(w.app().history[0].id, "b");
}

TEST(RequestRows, TheHoverCardShowsTheFullUrlOfACutLabelOnly) {
  struct Case {
    const char *what;
    RequestItem item;
    bool by_endpoint = false;
    bool selected = false;
    bool card;
  };
  const Case cases[] = {
      {"a cut endpoint", request("r", long_url), false, false, true},
      {"a short endpoint", request("r", "https://api.example.com/a"), false, false, false},
      {"a short name over a long URL", request("r", long_url, "Ledger"), false, false, false},
      {"the same, labelled by endpoint", request("r", long_url, "Ledger"), true, false, true},
      {"a long name", request("r", "https://x.io/a", "Monthly ledger export for accountants"),
       false, false, true},
      {"the selected request", request("r", long_url), false, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RowsWindow w({c.item, request("other", "https://api.example.com/b")});
    w.app().settings.label_requests_by_endpoint = c.by_endpoint;
    if (c.selected)
      w.app().sidebar.selected_request = "r";
    w.redraw();
    ASSERT_TRUE(w.window().hover("history-item-r"));
    w.redraw();
    // Hidden while its fade has not begun.
    EXPECT_FALSE(w.card_shown());
    w.wait(70ms);
    EXPECT_EQ(w.card_shown(), c.card);
    if (!c.card)
      continue;
    gui::Bounds row = w.bounds("history-item-r");
    gui::Bounds card = w.bounds("sidebar-hover-card");
    EXPECT_GT(card.left(), sidebar_width + 2);
    EXPECT_LT(card.left(), sidebar_width + 6);
    w.wait(70ms);
    card = w.bounds("sidebar-hover-card");
    EXPECT_FLOAT_EQ(card.left(), sidebar_width + 6);
    EXPECT_FLOAT_EQ(card.top(), row.top());
    EXPECT_FLOAT_EQ(card.size.height, row.size.height);
    EXPECT_LE(card.size.width, 480);
    EXPECT_EQ(w.window().text_of("sidebar-hover-card").value_or(""),
              c.item.name.size() > 20 ? "https://x.io/a?limit=10" : long_shown);
  }
}

TEST(RequestRows, TheCardFadesWhenThePointerLeavesAndGoesAtOnceOnScroll) {
  std::vector<RequestItem> history;
  for (int i = 0; i < 40; ++i)
    history.push_back(request("r" + std::to_string(i), long_url));
  RowsWindow w(std::move(history));
  ASSERT_TRUE(w.window().hover("history-item-r1"));
  w.redraw();
  w.wait(140ms);
  ASSERT_TRUE(w.card_shown());
  w.leave();
  w.redraw();
  w.wait(70ms);
  EXPECT_TRUE(w.card_shown());
  w.wait(70ms);
  EXPECT_FALSE(w.card_shown());
  EXPECT_EQ(w.app().shell.animations.sidebar_hover_row, "r1");

  ASSERT_TRUE(w.window().hover("history-item-r2"));
  w.redraw();
  w.wait(140ms);
  ASSERT_TRUE(w.card_shown());
  w.window().scroll(w.bounds("history-item-r2").center(), {0, -120});
  w.redraw();
  EXPECT_FALSE(w.card_shown());
}

// The wheel over the list takes the card away whether the list scrolls or not: a short list
// that cannot scroll moves no rows, yet the card must not stay over it. A card still fading
// out goes at once too.
TEST(RequestRows, TheWheelOverTheListHidesTheCardWhetherItScrollsOrNot) {
  struct Case {
    const char *what;
    int rows;
    bool fading;
  };
  const Case cases[] = {
      {"a list that scrolls", 40, false},
      {"a list too short to scroll", 2, false},
      {"a short list, the card fading out", 2, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<RequestItem> history;
    for (int i = 0; i < c.rows; ++i)
      history.push_back(request("r" + std::to_string(i), long_url));
    RowsWindow w(std::move(history));
    ASSERT_TRUE(w.window().hover("history-item-r1"));
    w.redraw();
    w.wait(140ms);
    ASSERT_TRUE(w.card_shown());
    gui::Point over = w.bounds("history-item-r1").center();
    if (c.fading) {
      // Off the rows, still over the list.
      over.y = w.bounds("history-item-r1").bottom() + 60;
      w.window().mouse_move(over);
      w.redraw();
      w.wait(30ms);
      ASSERT_TRUE(w.card_shown());
    }
    const float top = w.app().sidebar.history_list.scroll_top();
    w.window().scroll(over, {0, -120});
    w.redraw();
    EXPECT_EQ(w.app().sidebar.history_list.scroll_top() != top, c.rows > 2);
    EXPECT_FALSE(w.card_shown());
  }
}

// Opens a copy of the window checks' collection ("Liveness", a GET of /health, and a note).
void open_window_checks(testing::SidebarWindow &w) {
  auto folder = w.folder("window-checks");
  std::filesystem::copy(std::filesystem::path(SELVOR_FIXTURES_DIR) / "window_checks", folder,
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing);
  w.open(folder);
}

// In a collection the row spans the sidebar, so that its delete button sits at the sidebar's
// edge: it never covers a short label, and a press on the label opens the request.
TEST(RequestRows, ACollectionRowKeepsItsDeleteButtonOffTheLabel) {
  testing::SidebarWindow w;
  open_window_checks(w);
  const std::string id = "oc-health.yml";
  ASSERT_TRUE(w.window().hover("collection-item-" + id));
  w.test().advance_clock(200ms);
  w.window().window().refresh();
  w.window().draw();
  auto row = *w.window().find("collection-item-" + id);
  auto main = *w.window().find("collection-item-main-" + id);
  auto button = *w.window().find("collection-item-delete-" + id);
  auto sidebar = *w.window().find("sidebar");
  EXPECT_GT(row.right(), sidebar.right() - 16);
  EXPECT_FLOAT_EQ(button.right(), row.right() - 6);
  // "/health" in the monospace face: 7 characters of 7.8 px after the badge and the gap.
  const float label_end = main.left() + 48 + 8 + 7 * 7.8f;
  EXPECT_GT(button.left(), label_end);

  const gui::Point on_label{label_end - 3, main.center().y};
  w.window().mouse_down(on_label);
  w.window().mouse_up(on_label);
  w.settle();
  EXPECT_FALSE(w.window().find("request-delete-confirmation"));
  EXPECT_EQ(w.app().sidebar.selected_request, std::optional<std::string>(id));
}

// The second line tells how the last response ended, on the history entry it was sent as and
// on the saved request its tab came from; the collection itself is left as it was.
TEST(RequestRows, TheSecondLineShowsHowTheLastResponseEnded) {
  testing::SidebarWindow w;
  open_window_checks(w);
  // Changed behind the window's back: it draws them once asked to.
  auto redraw = [&] {
    w.window().window().refresh();
    w.settle();
  };
  w.app().settings.show_sidebar_age = false;
  w.app().settings.label_requests_by_endpoint = false;
  redraw();
  const std::string row = "collection-item-main-oc-health.yml";
  EXPECT_EQ(w.window().text_of(row).value_or("?"), "GETLiveness");
  w.click("collection-item-oc-health.yml");
  const auto library = w.app().collections();
  auto arrive = [&](ResponseRecord r) {
    send::apply_response_to_tab(w.app(), w.app().shell.tabs.request_tabs.front().id, std::move(r),
                                w.test().app());
    redraw();
  };
  ResponseRecord missing;
  missing.status = 404;
  missing.status_text = "Not Found";
  arrive(missing);
  EXPECT_EQ(w.window().text_of(row).value_or("?"), "GETLiveness404");
  w.app().settings.label_requests_by_endpoint = true;
  redraw();
  EXPECT_EQ(w.window().text_of(row).value_or("?"), "GET/healthLiveness \u00b7 404");
  w.app().settings.label_requests_by_endpoint = false;
  ResponseRecord refused;
  refused.error = "Connection refused";
  arrive(refused);
  EXPECT_EQ(w.window().text_of(row).value_or("?"), "GETLivenessFailed");
  EXPECT_EQ(w.app().collections(), library);

  // The history entry of the last send tells the same; its generic name is no label.
  w.app().sidebar_view = SidebarView::history;
  redraw();
  ASSERT_EQ(w.app().history.size(), 1u);
  EXPECT_EQ(w.window().text_of("history-item-main-" + w.app().history[0].id).value_or("?"),
            "GET/healthFailed");
}

// Top-level rows stand 4 px below the row before them, nested rows 2 px. In the Project view
// the collection's own folders are top-level rows, also one that the search holds open.
TEST(SidebarTreeRows, AFolderTheSearchHoldsOpenKeepsItsLevelsGap) {
  RowsWindow w({});
  LibraryCollection c;
  c.id = "proj";
  c.name = "Proj";
  for (std::string n : {"a", "b"}) {
    FolderNode f;
    f.id = "f" + n;
    f.name = "Folder " + n;
    f.children.push_back(request("r" + n, "https://x.io/match-" + n));
    c.items.push_back(std::move(f));
  }
  collections_mut(w.app()).push_back(std::move(c));
  w.app().project_collection_id = "proj";
  w.app().sidebar_view = SidebarView::project;
  w.app().expanded_collections.insert("fa");
  sidebar::set_field_text(w.app(), FieldKind::SidebarSearch, "match");
  w.redraw();
  // fa is open by the user, fb by the search; both are followed by their request.
  EXPECT_FLOAT_EQ(w.bounds("collection-item-ra").top() - w.bounds("folder-header-fa").bottom(), 2);
  EXPECT_FLOAT_EQ(w.bounds("folder-header-fb").top() - w.bounds("collection-item-ra").bottom(), 4);
  EXPECT_FLOAT_EQ(w.bounds("collection-item-rb").top() - w.bounds("folder-header-fb").bottom(), 2);
}

// Five folders deep in the default sidebar a request keeps the start of its label beside its
// badge: the indent stops growing before the label would vanish.
TEST(SidebarTreeRows, ADeepRequestKeepsTheStartOfItsLabel) {
  RowsWindow w({});
  w.app().layout.sidebar_width = 240;
  w.app().layout.sidebar_width_px = 240;
  LibraryCollection c;
  c.id = "deep";
  c.name = "Deep";
  FolderNode leaf;
  leaf.id = "f5";
  leaf.name = "Five";
  leaf.children.push_back(request("rdeep", "https://x.io/q", "Transactions export"));
  std::vector<CollectionNode> *into = &c.items;
  FolderNode chain[4];
  for (int i = 0; i < 4; ++i) {
    chain[i].id = "f" + std::to_string(i + 1);
    chain[i].name = "Level " + std::to_string(i + 1);
  }
  chain[3].children.push_back(std::move(leaf));
  for (int i = 2; i >= 0; --i)
    chain[i].children.push_back(std::move(chain[i + 1]));
  into->push_back(std::move(chain[0]));
  collections_mut(w.app()).push_back(std::move(c));
  w.app().sidebar_view = SidebarView::collections;
  for (const char *id : {"deep", "f1", "f2", "f3", "f4", "f5"})
    w.app().expanded_collections.insert(id);
  w.redraw();
  const auto label = w.window().text_of("collection-item-label-rdeep");
  ASSERT_TRUE(label);
  EXPECT_NE(label->find("Trans"), std::string::npos) << *label;
  EXPECT_GE(w.bounds("collection-item-label-rdeep").size.width, 30);
}

// The section switch's highlight slides to the chosen section, a little past it and back; with
// animations off it is there at once.
TEST(SidebarSections, TheHighlightSlidesToTheChosenSection) {
  for (bool animations : {true, false}) {
    SCOPED_TRACE(animations ? "animated" : "animations off");
    RowsWindow w({});
    w.app().settings.animations = animations;
    // The first frames measure the sections; a place that moves slides there.
    w.wait(300ms);
    const gui::Bounds history = w.bounds("sidebar-tab-history");
    const gui::Bounds collections = w.bounds("sidebar-tab-collections");
    EXPECT_FLOAT_EQ(w.bounds("sidebar-tabs-highlight").left(), history.left());
    EXPECT_FLOAT_EQ(w.bounds("sidebar-tabs-highlight").size.width, history.size.width);
    ASSERT_TRUE(w.window().click("sidebar-tab-collections"));
    w.redraw();
    w.wait(140ms);
    // Half way through its 0.28 s the ease has gone 5 % past the target.
    const float overshoot = history.left() + (collections.left() - history.left()) * 1.05f;
    EXPECT_NEAR(w.bounds("sidebar-tabs-highlight").left(),
                animations ? overshoot : collections.left(), 0.01f);
    w.wait(140ms);
    EXPECT_FLOAT_EQ(w.bounds("sidebar-tabs-highlight").left(), collections.left());
    EXPECT_FLOAT_EQ(w.bounds("sidebar-tabs-highlight").size.width, collections.size.width);
  }
}

// With the project's section the switch has three options; at the sidebar's usual width the
// chosen section's caption stays whole on one line and the others show their icons.
TEST(SidebarSections, ThreeSectionsKeepTheChosenCaptionWhole) {
  for (SidebarView view : {SidebarView::history, SidebarView::collections, SidebarView::project}) {
    RowsWindow w({});
    w.app().layout.sidebar_width = w.app().layout.sidebar_width_px = 240;
    LibraryCollection c;
    c.id = "proj";
    c.name = "Proj";
    collections_mut(w.app()).push_back(std::move(c));
    w.app().project_collection_id = "proj";
    w.app().sidebar_view = view;
    w.redraw();
    const char *ids[] = {"sidebar-tab-history", "sidebar-tab-collections", "sidebar-tab-project"};
    const char *captions[] = {"HISTORY", "COLLECTIONS", "PROJECT"};
    const auto chosen = static_cast<std::size_t>(view);
    SCOPED_TRACE(captions[chosen]);
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(w.window().text_of(ids[i]).value_or("?"), i == chosen ? captions[i] : "");
    const gui::Bounds option = w.bounds(ids[chosen]);
    const gui::TextPrimitive *caption = nullptr;
    for (const auto *t : w.window().window().scene().all<gui::TextPrimitive>())
      if (t->layout->text() == captions[chosen])
        caption = t;
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->layout->rows().size(), 1u);
    EXPECT_GE(caption->origin.x, option.left());
    EXPECT_LE(caption->origin.x + caption->layout->width(), option.right());
  }
}

} // namespace
} // namespace selvor
