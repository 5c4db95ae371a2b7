#include "app/text_input/app_text_input.h"
#include "domain/template/template.h"
#include "features/environments/env_switcher.h"
#include "features/environments/env_switcher_view.h"
#include "features/environments/environment_actions.h"
#include "features/request/send/send_scope.h"
#include "shell/tabs.h"
#include "shell/workspace_switcher.h"
#include "tests/shell/shell_app.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::ShellApp;

// A collection with "Dev" and "Stage", the workspace with "dev" and "Prod", the tab in the
// collection, the switcher open.
struct EnvSwitcher : ShellApp {
  explicit EnvSwitcher(bool with_envs = true) {
    LibraryCollection c;
    c.id = "c1";
    c.name = "Payments";
    if (with_envs) {
      c.environments = {{"ce-dev", "Dev", {}, 0}, {"ce-stage", "Stage", {}, 1}};
      app().environments = {{"ge-dev", "dev", {}}, {"ge-prod", "Prod", {}}};
    }
    collections_mut(app()).push_back(c);
    app().shell.tabs.request_tabs.back().collection_id = "c1";
    sidebar::open_environment_switcher(app());
    redraw();
  }
  void redraw() {
    window.window().refresh();
    window.run_until_parked();
    window.draw();
  }
  std::string row(std::size_t i) {
    return window.text_of("env-switcher-row-" + std::to_string(i)).value_or("<none>");
  }
  bool has(const std::string &id) { return window.find(id).has_value(); }
};

TEST(EnvSwitcherView, RowsShowTheirTextsBadgesAndDeleteButtons) {
  EnvSwitcher f;
  sidebar::select_environment_by_name(f.app(), "Stage");
  sidebar::open_environment_switcher(f.app());
  f.redraw();
  ASSERT_TRUE(f.has("env-switcher-overlay"));
  ASSERT_TRUE(f.has("env-switcher-list"));
  EXPECT_EQ(f.row(0), "No Environment");
  EXPECT_EQ(f.row(1), "DevCollection · Global×");
  // The active environment can be deleted too.
  EXPECT_EQ(f.row(2), "StageCollection×");
  EXPECT_TRUE(f.has("env-switcher-delete-2"));
  EXPECT_EQ(f.row(3), "ProdGlobal×");
  // The create row names the one tier it creates in.
  EXPECT_EQ(f.row(4), "Create EnvironmentCollection");
  EXPECT_EQ(f.row(5), "<none>");
  // The highlight starts on the active environment.
  EXPECT_EQ(f.app().sidebar.env_highlight, 2u);
  EXPECT_NE(f.window.text_of("env-switcher-panel")
                .value_or("")
                .find("An environment applies to the collection and Global tiers together."),
            std::string::npos);
}

// A runner tab in front is the active tab: the switcher lists its collection's environments,
// not those of the request tab behind it.
TEST(EnvSwitcherView, ARunnerTabInFrontOffersItsCollectionsEnvironments) {
  EnvSwitcher f;
  LibraryCollection other;
  other.id = "c2";
  other.name = "Orders";
  other.environments = {{"oe-local", "Local", {}, 0}};
  collections_mut(f.app()).push_back(other);
  shell::RunnerTab runner;
  runner.id = "runner-tab-1";
  runner.collection_id = "c2";
  f.app().shell.tabs.runner_tabs.push_back(runner);
  f.app().shell.tabs.active_runner_id = "runner-tab-1";
  ASSERT_NE(sidebar::active_collection(f.app()), nullptr);
  EXPECT_EQ(sidebar::active_collection(f.app())->id, "c2");
  sidebar::open_environment_switcher(f.app());
  f.redraw();
  EXPECT_EQ(f.row(1), "LocalCollection×");
  sidebar::select_environment_by_name(f.app(), "Local");
  EXPECT_EQ(f.app().collections()[1].selected_environment_id, "oe-local");
}

TEST(EnvSwitcherView, NoEnvironmentsGiveTwoRowsAndATypedNameOffersCreate) {
  EnvSwitcher f(false);
  EXPECT_EQ(f.row(0), "No Environment");
  EXPECT_EQ(f.row(1), "Create EnvironmentCollection");
  EXPECT_EQ(f.row(2), "<none>");
  EXPECT_EQ(f.window.find("env-switcher-row-1")->size.height, 33);
  f.app().shell.field_texts[FieldKind::EnvironmentSearch] = "  qa ";
  f.redraw();
  EXPECT_EQ(f.row(0), "qaCreate New EnvironmentCollection");
  EXPECT_EQ(f.window.find("env-switcher-row-0")->size.height, 44);
}

TEST(EnvSwitcherView, ALongListBuildsTheRowsInViewAndFollowsTheHighlight) {
  EnvSwitcher f(false);
  for (int i = 0; i < 300; ++i)
    f.app().environments.push_back({"ge-" + std::to_string(i), "Env " + std::to_string(i), {}});
  sidebar::open_environment_switcher(f.app());
  f.redraw();
  // No Environment, 300 names, Create: only the rows in view are built, Create stays in view.
  EXPECT_LT(f.window.find_all("env-switcher-row-").size(), 20u);
  EXPECT_EQ(f.row(0), "No Environment");
  EXPECT_EQ(f.row(301), "Create EnvironmentCollection");
  sidebar::move_environment_highlight(f.app(), -2);
  f.redraw();
  EXPECT_EQ(f.row(300), "Env 299Global×");
  EXPECT_FALSE(f.has("env-switcher-row-0"));
  // Opening again starts at the active environment's row.
  sidebar::select_environment_by_name(f.app(), "Env 150");
  sidebar::open_environment_switcher(f.app());
  f.redraw();
  EXPECT_EQ(f.row(151), "Env 150Global×");
}

TEST(EnvSwitcherView, PressesApplyCreateAndAskToDeleteById) {
  {
    // The create row with an empty query asks for a name: no list, the status says so.
    EnvSwitcher f;
    ASSERT_TRUE(f.window.click("env-switcher-row-4"));
    f.redraw();
    EXPECT_TRUE(f.app().shell.overlays.env_switcher_creating);
    EXPECT_FALSE(f.has("env-switcher-list"));
    EXPECT_EQ(f.app().status_message, "Type a name for the new environment");
  }
  {
    EnvSwitcher f;
    ASSERT_TRUE(f.window.click("env-switcher-row-3"));
    f.redraw();
    EXPECT_FALSE(f.has("env-switcher-overlay"));
    EXPECT_EQ(sidebar::active_environment_name(f.app()), "Prod");
  }
  {
    // The delete button stops at itself and names the collection's environment by id.
    EnvSwitcher f;
    ASSERT_TRUE(f.window.click("env-switcher-delete-1"));
    f.redraw();
    EXPECT_TRUE(f.app().shell.overlays.env_switcher_open);
    EXPECT_EQ(sidebar::active_environment_name(f.app()), std::nullopt);
    ASSERT_TRUE(f.app().shell.overlays.pending_delete);
    EXPECT_EQ(f.app().shell.overlays.pending_delete->id, "ce-dev");
    EXPECT_EQ(f.app().shell.overlays.pending_delete->name, "Dev");
    EXPECT_TRUE(f.has("pending-delete-confirmation"));
    // Only the collection's "Dev" goes, and the message says so.
    EXPECT_EQ(f.window.text_of("pending-delete-message").value_or(""),
              "Delete \"Dev\"? This will remove its variables from the collection tier and "
              "cannot be undone.");
    ASSERT_TRUE(f.window.click("pending-delete-cancel"));
    f.redraw();
    ASSERT_TRUE(f.window.click("env-switcher-delete-3"));
    f.redraw();
    EXPECT_EQ(f.window.text_of("pending-delete-message").value_or(""),
              "Delete \"Prod\"? This will remove its variables from the Global tier and cannot "
              "be undone.");
  }
  {
    // The dimmed area closes the switcher with its query emptied; the panel does not.
    EnvSwitcher f;
    f.app().shell.field_texts[FieldKind::EnvironmentSearch] = "de";
    f.redraw();
    // The search row, away from the rows.
    auto panel = *f.window.find("env-switcher-panel");
    const gui::Point inside{panel.origin.x + 20, panel.origin.y + 10};
    f.window.mouse_down(inside);
    f.window.mouse_up(inside);
    f.redraw();
    EXPECT_TRUE(f.app().shell.overlays.env_switcher_open);
    f.window.mouse_down({100, 600});
    f.window.mouse_up({100, 600});
    f.redraw();
    EXPECT_FALSE(f.app().shell.overlays.env_switcher_open);
    EXPECT_EQ(f.app().shell.field_texts[FieldKind::EnvironmentSearch], "");
  }
}

// The switcher's choice is what the status-bar chip, the environment panel, the URL field's
// colouring and the send all read.
TEST(EnvSwitcherView, TheChoiceIsShownEverywhereAndResolvesAlike) {
  auto baseurl = [](const char *value) {
    EnvVar v;
    v.key = "baseurl";
    v.value = value;
    return v;
  };
  struct Case {
    std::size_t row;
    // The status bar's chip names both tiers' choices.
    std::string shown, chip, baseurl;
  };
  const Case cases[] = {
      {1, "Dev", "Dev · dev", "http://dev.collection"},
      {2, "Stage", "Stage", "http://stage"},
      {3, "Prod", "Prod", "http://prod"},
      {0, "No Environment", "No environment", ""},
  };
  for (const Case &c : cases) {
    EnvSwitcher f;
    auto &col = collections_mut(f.app()).back();
    col.environments[0].variables = {baseurl("http://dev.collection")};
    col.environments[1].variables = {baseurl("http://stage")};
    f.app().environments[0].variables = {baseurl("http://dev.workspace")};
    f.app().environments[1].variables = {baseurl("http://prod")};
    f.app().layout.env_panel_open = true;
    f.redraw();
    ASSERT_TRUE(f.window.click("env-switcher-row-" + std::to_string(c.row))) << c.shown;
    f.redraw();
    EXPECT_EQ(f.window.text_of("env-manager-button"), c.chip);
    EXPECT_EQ(f.window.text_of("env-switcher-button"), c.shown);
    const auto &tab = shell::active_request_tab(f.app().shell);
    const VariableContext field = template_variable_context(f.app());
    const VariableContext sent = send::request_variable_context(f.app(), tab);
    const CapturedTime now{};
    EXPECT_EQ(expand_placeholder("baseurl", now, field).value_or(""), c.baseurl) << c.shown;
    EXPECT_EQ(expand_placeholder("baseurl", now, sent).value_or(""), c.baseurl) << c.shown;
    EXPECT_EQ(unresolved_placeholder_variable("baseurl", field).has_value(), c.baseurl.empty())
        << c.shown;
  }
}

TEST(EnvSwitcherView, DeletingDevKeepsTheWorkspacesDev) {
  EnvSwitcher f;
  EXPECT_EQ(environment_row_id(f.app(), "DEV"), "ce-dev");
  EXPECT_EQ(environment_row_id(f.app(), "prod"), "ge-prod");
  EXPECT_EQ(environment_row_id(f.app(), "none"), std::nullopt);
  sidebar::delete_environment(f.app(), "ce-dev");
  ASSERT_EQ(f.app().environments.size(), 2u);
  EXPECT_EQ(f.app().environments[0].name, "dev");
  EXPECT_EQ(environment_scope_badge(f.app(), "Dev"), "Global");
}

} // namespace
} // namespace selvor::ui
