/*
 * Checks how the main window divides its body row: which side panels show and in what order, how
 * wide they may get, and which page fills the main area. Tests write the layout or tab state
 * straight into the app, redraw, and then read element bounds by id, because bounds come from the
 * last drawn frame. Drags and clicks go through the window instead and are checked both in the
 * stored layout and on screen. Each test, and each case of a table, starts from its own
 * LayoutWindow, so no flag carries over.
 */
#include "tests/shell/layout_window.h"

#include "shell/tabs.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace selvor::ui {
namespace {

using testing::LayoutWindow;

// Closes the first tab until none is left. The loop ends only because each close takes a tab away;
// a close_tab that put a fresh one in place of the last would keep it running forever.
void close_every_tab(SelvorApp &app) {
  while (!app.shell.tabs.request_tabs.empty())
    shell::close_tab(app.shell, app.shell.tabs.request_tabs.front().id);
}

TEST(BodyRow, PanelCombinationsInRowOrder) {
  struct Case {
    const char *name;
    std::function<void(LayoutWindow &)> set;
    std::vector<const char *> left_to_right;
    std::vector<const char *> absent;
  };
  const Case cases[] = {
      {"plain", [](LayoutWindow &) {}, {"sidebar", "right-side-panel"}, {"git-panel"}},
      {"git docked left takes the sidebar's slot",
       [](LayoutWindow &f) { f.git->view = testing::git_view(true, true); },
       {"git-panel", "right-side-panel"},
       {"sidebar"}},
      {"collapsing the sidebar hides the left git panel too",
       [](LayoutWindow &f) {
         f.git->view = testing::git_view(true, true);
         f.app().layout.sidebar_collapsed = true;
       },
       {"right-side-panel"},
       {"sidebar", "git-panel"}},
      {"git docked right sits before the code panel",
       [](LayoutWindow &f) {
         // Wide enough for all four: narrower, the sidebar gives way to the two right panels.
         f.win().platform_window().resize({1280, 800});
         // The second argument picks the side: false docks the panel right, true docks it left as
         // in the cases above.
         f.git->view = testing::git_view(true, false);
         f.app().layout.code_panel_open = true;
       },
       {"sidebar", "right-side-panel", "git-panel", "code-side-panel"},
       {}},
      {"code and sync both set: code first",
       [](LayoutWindow &f) {
         // Neither list names the sidebar, so the case holds whether or not it gives way to the
         // two right panels.
         f.app().layout.code_panel_open = true;
         f.app().layout.sync_panel_open = true;
       },
       {"right-side-panel", "code-side-panel", "sync-panel"},
       {}},
      {"environment and scripts",
       [](LayoutWindow &f) {
         f.app().layout.env_panel_open = true;
         f.app().layout.shared_scripts_panel_open = true;
       },
       {"right-side-panel", "env-side-panel", "scripts-side-panel"},
       {"code-side-panel"}},
  };
  for (const auto &c : cases) {
    LayoutWindow f;
    c.set(f);
    f.redraw();
    // Starts below zero so that a first panel at x = 0 still passes the strict comparison; after
    // that each panel must begin to the right of the one before.
    float x = -1;
    for (const char *id : c.left_to_right) {
      auto b = f.win().find(id);
      ASSERT_TRUE(b) << c.name << ": " << id;
      EXPECT_GT(b->origin.x, x) << c.name << ": " << id;
      x = b->origin.x;
    }
    for (const char *id : c.absent)
      EXPECT_FALSE(f.has(id)) << c.name << ": " << id;
  }
}

TEST(BodyRow, IdleStageThreeBuildsOnlyTheLeftPanel) {
  LayoutWindow f;
  setenv("IDLE_STAGE", "3", 1);
  // Opened on purpose, so that its absence below comes from the stage and not from a closed panel.
  f.app().layout.code_panel_open = true;
  f.redraw();
  // The variable belongs to the whole process, so it is removed right after the one redraw that
  // needs it, before later tests can see it.
  unsetenv("IDLE_STAGE");
  EXPECT_TRUE(f.has("sidebar"));
  EXPECT_FALSE(f.has("right-side-panel"));
  EXPECT_FALSE(f.has("code-side-panel"));
}

TEST(BodyRow, DraggingTheSplitDividerMovesTheFractionAndSavesOnRelease) {
  LayoutWindow f;
  const float h = f.app().layout.response_split_height;
  // h is a divisor below, and above 12 px the 6 px minimum stays under half of the height.
  ASSERT_GT(h, 12);
  auto d = f.at("main-split-divider").center();
  int before = f.saves();
  f.drag(d, {d.x, d.y + 120});
  // The fraction is the response's share, below the divider, so dragging down lowers it. With h =
  // 600, 120 px is 0.2 and 0.45 becomes 0.25.
  EXPECT_NEAR(f.app().layout.response_split_fraction, 0.45f - 120 / h, 1e-5);
  EXPECT_FALSE(f.app().layout.panel_drag);
  // One save for the whole drag, not one for each move.
  EXPECT_EQ(f.saves(), before + 1);
  // The divider follows: the response pane shrank.
  EXPECT_NEAR(f.at("main-split-divider").origin.y, d.y + 120, 1.5);

  // Far past the bottom the response keeps 6 px.
  d = f.at("main-split-divider").center();
  f.drag(d, {d.x, d.y + 5000});
  EXPECT_NEAR(f.app().layout.response_split_fraction, 6 / h, 1e-5);

  // A double press resets to 0.45 and saves.
  before = f.saves();
  // Looked up again because the last drag moved the divider; the old point would miss it.
  d = f.at("main-split-divider").center();
  f.win().mouse_down(d, gui::MouseButton::left, 2);
  f.win().mouse_up(d, gui::MouseButton::left, 2);
  EXPECT_FLOAT_EQ(f.app().layout.response_split_fraction, 0.45f);
  // A lower bound only: the double press may save more than once.
  EXPECT_GE(f.saves(), before + 1);
}

TEST(BodyRow, PanelHandlesResizeWithinTheirLimits) {
  LayoutWindow f;
  f.app().layout.code_panel_open = true;
  f.redraw();
  auto h = f.at("code-panel-resize").center();
  f.drag(h, {h.x - 50, h.y});
  // The handle is on the panel's left edge, so 50 px to the left widens it, here from 420 to 470.
  EXPECT_EQ(f.app().layout.code_panel_width, 470);
  EXPECT_EQ(f.at("code-side-panel").size.width, 470);
  h = f.at("code-panel-resize").center();
  f.drag(h, {h.x + 1000, h.y});
  // Dragged far to the right, the panel stops at its minimum of 320 px.
  EXPECT_EQ(f.app().layout.code_panel_width, 320);
  // No wider than the row less the sidebar and the main area's 300 px.
  h = f.at("code-panel-resize").center();
  f.drag(h, {h.x - 5000, h.y});
  // 240 is the sidebar's width. A content width of 1000 would cap the panel at 1000 - 240 - 300 =
  // 460.
  EXPECT_EQ(f.app().layout.code_panel_width, f.app().layout.content_width - 240 - 300);
  EXPECT_GE(f.at("url-field").size.width, 60);

  LayoutWindow e;
  e.app().layout.env_panel_open = true;
  e.redraw();
  h = e.at("env-panel-resize").center();
  e.drag(h, {h.x + 1000, h.y});
  // The environment panel has its own minimum, 280 px rather than the code panel's 320.
  EXPECT_EQ(e.app().layout.env_panel_width, 280);
}

TEST(BodyRow, ShrinkingTheWindowRefitsThePanels) {
  LayoutWindow f;
  f.app().layout.sidebar_width = 400;
  f.app().layout.code_panel_open = true;
  f.redraw();
  // Measured before the resize and reused after it, so the expected width doesn't depend on a
  // fixed border size.
  const float frame = 1040 - f.app().layout.content_width; // the window's own border
  EXPECT_EQ(f.at("body-row").size.width, f.app().layout.content_width);
  f.win().platform_window().resize({800, 720});
  f.redraw();
  // The sidebar gives way first, then the panel, so that the main area keeps 300 px.
  const float w = 800 - frame;
  EXPECT_EQ(f.app().layout.content_width, w);
  // The minimums and the main area's 300 px add up to 240 + 320 + 300 = 860, more than an 800 px
  // window holds, so both panels end at their minimums.
  EXPECT_EQ(f.app().layout.sidebar_width, 240);
  EXPECT_EQ(f.at("sidebar").size.width, 240);
  EXPECT_EQ(f.app().layout.code_panel_width, 320);
  EXPECT_EQ(f.at("code-side-panel").size.width, 320);
  // Narrower still, each keeps its minimum.
  f.win().platform_window().resize({600, 720});
  f.redraw();
  EXPECT_EQ(f.app().layout.sidebar_width, 240);
  EXPECT_EQ(f.app().layout.code_panel_width, 320);
}

TEST(MainArea, PagesInTheirOrder) {
  struct Case {
    const char *name;
    std::function<void(SelvorApp &, testing::LayoutGit &)> set;
    MainPage want;
  };
  auto runner = [](SelvorApp &a) {
    shell::RunnerTab runner;
    runner.id = "runner-tab-1";
    a.shell.tabs.runner_tabs.push_back(std::move(runner));
    a.shell.tabs.active_runner_id = "runner-tab-1";
  };
  const Case cases[] = {
      {"request page", [](SelvorApp &, auto &) {}, MainPage::request},
      {"empty canvas", [](SelvorApp &a, auto &) { close_every_tab(a); }, MainPage::empty_canvas},
      {"onboarding even with tabs open",
       [](SelvorApp &a, auto &) { a.settings.onboarding_done = false; }, MainPage::onboarding},
      {"runner tab", [&](SelvorApp &a, auto &) { runner(a); }, MainPage::runner},
      {"diff flag without a diff skips the runner",
       [&](SelvorApp &a, auto &) {
         // With the runner active, the flag alone is enough to pass over it, and without a diff
         // the request page is what remains.
         runner(a);
         a.shell.tabs.project_diff_page_shown = true;
       },
       MainPage::request},
      {"project diff",
       [](SelvorApp &a, testing::LayoutGit &g) {
         a.shell.tabs.project_diff_page_shown = true;
         g.diff = true;
       },
       MainPage::project_diff},
      {"extensions over a runner",
       [&](SelvorApp &a, auto &) {
         runner(a);
         a.shell.tabs.extensions_page_shown = true;
       },
       MainPage::extensions},
      {"git graph over extensions",
       [](SelvorApp &a, auto &) {
         a.shell.tabs.extensions_page_shown = true;
         a.shell.tabs.git_graph_page_shown = a.shell.tabs.git_graph_tab_open = true;
       },
       MainPage::git_graph},
  };
  for (const auto &c : cases) {
    LayoutWindow f;
    c.set(f.app(), *f.git);
    // The page is worked out from the state directly, so no redraw is needed first.
    EXPECT_EQ(main_page(f.app()), c.want) << c.name;
  }
}

TEST(MainArea, EmptyCanvasOpensANewRequestAndTheBorderFollowsTheSidebar) {
  LayoutWindow f;
  const float row_x = f.at("body-row").origin.x;
  // With the sidebar open, the main area starts right after its 240 px, measured from the row
  // because the row may not start at x = 0.
  EXPECT_EQ(f.at("right-side-panel").origin.x, row_x + 240);
  close_every_tab(f.app());
  f.redraw();
  for (auto id : {"empty-canvas-new-request", "empty-canvas-import-collection"}) {
    auto b = f.at(id);
    EXPECT_EQ(b.size.width, 200) << id;
    EXPECT_EQ(b.size.height, 36) << id;
  }
  EXPECT_EQ(f.win().text_of("empty-canvas-new-request").value_or(""), "New request");
  ASSERT_TRUE(f.win().click("empty-canvas-new-request"));
  f.redraw();
  // Exactly one, since every tab was closed before the press.
  EXPECT_EQ(f.app().shell.tabs.request_tabs.size(), 1u);
  EXPECT_TRUE(f.has("send-button"));
  f.app().layout.sidebar_collapsed = true;
  f.redraw();
  // A collapsed sidebar leaves no strip behind: the main area starts at the row's own left edge.
  EXPECT_EQ(f.at("right-side-panel").origin.x, row_x);
}

} // namespace
} // namespace selvor::ui
