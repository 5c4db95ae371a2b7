// The root element's pointer listeners.
#include "app/dispatch/app_window.h"
#include "app/dispatch/root_pointer.h"
#include "app/services/collection_storage_services.h"
#include "app/startup/recording_storage.h"
#include "gui/testing/headless_platform.h"
#include "shell/focus.h"
#include "support/idle_services.h"

namespace selvor {
namespace {

// A response body at (100, 100) to (500, 400), text 10 characters a row of 20 px.
struct FakePanels : IdleRequestPanels {
  bool dragging = false;
  std::optional<std::size_t> anchor;
  std::optional<std::string> selection;
  // The body starts 42 px below the panel's top edge, at 142, so y from 100 to 141 is inside the
  // panel but counts as header. The far edges, 500 and 400, are excluded.
  bool point_in_response_body(const SelvorApp &, gui::Point p) override {
    return p.x >= 100 && p.x < 500 && p.y >= 142 && p.y < 400;
  }
  std::optional<std::size_t> response_offset_at(SelvorApp &, gui::Point p, gui::Window &) override {
    // The cast drops the fraction before the multiplication, so a press gives the offset of its
    // row's first character and x plays no part. The point must be in the body: above 142 the
    // difference is negative and has no valid offset.
    return static_cast<std::size_t>((p.y - 142) / 20) * 10;
  }
  void start_response_selection(SelvorApp &, std::size_t a, gui::Window &) override {
    anchor = a;
    dragging = true;
  }
  // Reports whether a drag was running and clears it in one step, so a second release finds
  // nothing to end.
  bool end_response_selection_drag(SelvorApp &) override { return std::exchange(dragging, false); }
  std::optional<gui::Bounds> response_panel_bounds(const SelvorApp &) override {
    // The second pair is a size, not a corner: 100 + 400 puts the right edge at 500, and 100 + 300
    // the bottom at 400.
    return gui::Bounds{{100, 100}, {400, 300}};
  }
  std::optional<std::string> response_selection_text(const SelvorApp &) override {
    return selection;
  }
  std::optional<std::string> active_response_copy_text(const SelvorApp &) override {
    return "boom";
  }
};

struct PointerTest : ::testing::Test {
  PointerTest() {
    // The body runs after all members are built, so the panels declared below the window already
    // exist here.
    w.app().services.panels = panels;
    // The cast is unchecked: it relies on the test window having installed a RecordingStorage.
    storage = std::static_pointer_cast<testing::RecordingStorage>(w.app().services.storage);
  }
  testing::AppWindow w;
  std::shared_ptr<FakePanels> panels = std::make_shared<FakePanels>();
  std::shared_ptr<testing::RecordingStorage> storage;
};

TEST_F(PointerTest, ReleaseEndsOneDragAtATimeAndSavesAfterAResize) {
  auto &app = w.app();
  app.layout.panel_drag = layout::PanelDrag{};
  // Both drags are active at once. The first release must take only the panel drag and save the
  // layout; the second ends the selection, without another save.
  panels->dragging = true;
  EXPECT_TRUE(root_left_release(app));
  EXPECT_EQ(storage->saves(), 1);
  EXPECT_TRUE(panels->dragging);
  EXPECT_TRUE(root_left_release(app));
  EXPECT_FALSE(panels->dragging);
  EXPECT_FALSE(root_left_release(app));
  EXPECT_EQ(storage->saves(), 1);
}

TEST_F(PointerTest, LeftPressOnTheBodyClosesOverlaysAndStartsASelection) {
  auto &app = w.app();
  app.shell.menus.app_menu_open = true;
  shell::focus_field(app.shell, field(FieldKind::Url));
  // The press is 48 px below the body's top: 48 / 20 gives row 2, and 2 * 10 gives the anchor 20
  // expected below.
  EXPECT_TRUE(root_left_press(app, {120, 190}, w.window().window()));
  EXPECT_FALSE(app.shell.menus.app_menu_open);
  EXPECT_EQ(panels->anchor, 20u);
  EXPECT_TRUE(app.shell.focus.focused_field.is_none());
  // Elsewhere, with nothing open: no redraw.
  EXPECT_FALSE(root_left_press(app, {10, 10}, w.window().window()));
}

TEST_F(PointerTest, RightPressOpensTheResponseMenuBelowTheHeaderWhenThereIsAResponse) {
  auto &app = w.app();
  auto &tabs = app.shell.tabs;
  tabs.request_tabs.push_back({});
  // The tab's id must equal the active id, or the response set in the cases would not belong to
  // the active tab.
  tabs.request_tabs.back().id = "request-tab-1";
  tabs.active_request_tab_id = "request-tab-1";
  struct Case {
    gui::Point p;
    bool response;
    bool opens;
  } cases[] = {
      {{50, 50}, true, false},   // outside the panel
      {{520, 130}, true, false}, // right of it
      {{300, 140}, true, false}, // in the header
      {{300, 142}, true, true},  // 42 px below its top: the body text
      {{300, 142}, false, true}, // the body text opens it, response or not
      {{99, 250}, true, false},
  };
  for (const auto &c : cases) {
    // The cases share one app, so a menu opened by an earlier case has to be closed before the
    // next press.
    app.shell.overlays.response_menu_open = false;
    tabs.request_tabs[0].last_response.reset();
    if (c.response)
      tabs.request_tabs[0].last_response.emplace();
    EXPECT_EQ(root_right_press(app, c.p, w.window().window()), c.opens) << c.p.x << "," << c.p.y;
    EXPECT_EQ(app.shell.overlays.response_menu_open, c.opens);
  }
  // In the panel off the body text: only with a response.
  panels->selection.reset();
  // Inherits the panel bounds but denies the body, so (300, 142) is still in the panel and the
  // response alone decides.
  struct NoBody : FakePanels {
    bool point_in_response_body(const SelvorApp &, gui::Point) override { return false; }
  };
  app.services.panels = std::make_shared<NoBody>();
  tabs.request_tabs[0].last_response.reset();
  EXPECT_FALSE(root_right_press(app, {300, 142}, w.window().window()));
  tabs.request_tabs[0].last_response.emplace();
  EXPECT_TRUE(root_right_press(app, {300, 142}, w.window().window()));
  EXPECT_EQ(app.shell.overlays.response_menu_position.y, 142);
}

TEST_F(PointerTest, CopyEntrySaysWhatItCopied) {
  auto &app = w.app();
  // A selection takes precedence even though the fake also has an error text to offer. Once it is
  // cleared, the same call copies the error.
  panels->selection = "sel";
  copy_response_entry(app, w.test().app(), true);
  EXPECT_EQ(app.status_message, "Copied response selection");
  EXPECT_EQ(w.test().platform().read_from_clipboard()->text(), "sel");
  panels->selection.reset();
  copy_response_entry(app, w.test().app(), true);
  EXPECT_EQ(app.status_message, "Copied error message");
  copy_response_entry(app, w.test().app(), false);
  EXPECT_EQ(app.status_message, "Copied response body");
  EXPECT_FALSE(app.shell.overlays.response_menu_open);
}

} // namespace
} // namespace selvor
