// What a screen reader meets in the main window: every control it can press or type into has a
// name (a row's check box its row's key or place), the sidebar's sections are tabs, and the
// history's rows are the items of a list.
#include "app/build_info.h"
#include "app/selvor_app.h"
#include "features/environments/env_editing.h"
#include "features/environments/env_rows.h"
#include "features/environments/environment_actions.h"
#include "features/runner/runner_tabs.h"
#include "gui/window/accessibility.h"
#include "gui/window/window.h"
#include "shell/menu_state.h"
#include "shell/tabs.h"
#include "tests/features/sidebar/sidebar_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace selvor {
namespace {

namespace fs = std::filesystem;
using gui::AccessRole;

struct ReaderWindow {
  testing::SidebarWindow w;
  ReaderWindow() {
    w.app().settings.onboarding_done = true;
    const fs::path collection = w.folder("collection");
    fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    w.open(collection);
    w.click("collection-item-oc-health.yml");
    // A query parameter's row: its check box is named by the row's key.
    shell::active_request_tab_mut(w.app().shell)->request.params = {{"kind", "ping", "", true}};
    w.window().platform_window().reader = true;
  }
  const gui::AccessTree &tree() {
    w.window().window().refresh();
    w.settle();
    w.window().draw();
    return *w.window().platform_window().last_tree;
  }
};

// The ids of the elements drawn where a node is, to say which control lacks a name.
std::string ids_at(gui::Window &w, gui::Bounds b) {
  std::string out;
  for (const auto &r : w.elements())
    if (r.bounds == b && !r.id.empty())
      out += r.id + " ";
  return out;
}

// Every control a reader can press or type into in the frame has a name.
void expect_every_control_named(ReaderWindow &f, const gui::AccessTree &tree) {
  for (const gui::AccessNode &n : tree.nodes)
    if (pressable(n.about.role) || n.about.role == AccessRole::text_field) {
      EXPECT_FALSE(n.about.name.empty())
          << int(n.about.role) << " " << ids_at(f.w.window().window(), n.bounds);
    }
}

TEST(ReaderNames, EveryControlHasANameAndTheHistoryIsAList) {
  ReaderWindow f;
  for (const SidebarView view : {SidebarView::collections, SidebarView::history}) {
    if (view == SidebarView::history) {
      RequestItem sent;
      sent.id = "h-1";
      sent.request.url = "http://127.0.0.1:9/health";
      f.w.app().history.push_back(sent);
    }
    f.w.app().sidebar_view = view;
    const gui::AccessTree &tree = f.tree();
    expect_every_control_named(f, tree);
    int history_rows = 0;
    // The sidebar's switch is a list of its two sections, the one shown selected.
    std::vector<std::pair<std::string, bool>> sections;
    for (const gui::AccessNode &n : tree.nodes) {
      if (n.about.role == AccessRole::page_tab && n.parent != ~0u &&
          tree.nodes[n.parent].about.role == AccessRole::page_tab_list &&
          tree.nodes[n.parent].about.name == "Sidebar")
        sections.emplace_back(n.about.name, n.about.selected);
      if (n.about.role == AccessRole::list_item) {
        ++history_rows;
        ASSERT_NE(n.parent, ~0u) << n.about.name;
        EXPECT_EQ(tree.nodes[n.parent].about.role, AccessRole::list) << n.about.name;
        EXPECT_EQ(tree.nodes[n.parent].about.name, "History") << n.about.name;
      }
    }
    EXPECT_EQ(history_rows, view == SidebarView::history ? 1 : 0);
    const bool history = view == SidebarView::history;
    EXPECT_EQ(sections, (std::vector<std::pair<std::string, bool>>{{"History", history},
                                                                   {"Collections", !history}}));
    // The two icon buttons without a tooltip say what they do; the row's box is its key's.
    for (const auto &[role, name] : {std::pair{AccessRole::push_button, "New request"},
                                     std::pair{AccessRole::push_button, "Collection"},
                                     std::pair{AccessRole::check_box, "kind"}}) {
      const bool found = std::ranges::any_of(tree.nodes, [&](const gui::AccessNode &n) {
        return n.about.role == role && n.about.name == name;
      });
      EXPECT_TRUE(found) << name;
    }
  }
}

// A row's check box draws no text: a reader hears it by what names its row (a key, an
// expression, a variable's name, a shared script's kind and scope), or by its place while that
// is blank. An eye that marks a value secret or shows it is a toggle named by what it does.
TEST(ReaderNames, ARowsCheckBoxIsNamedByItsRowAndAnEyeByWhatItDoes) {
  using Show = std::function<void(SelvorApp &, RequestState &)>;
  using Named = std::pair<AccessRole, std::string>;
  const auto box = [](const char *name) { return Named{AccessRole::check_box, name}; };
  const auto toggle = [](const char *name) { return Named{AccessRole::push_button, name}; };
  const auto panel = [](std::uint8_t request_panel, std::uint8_t sub_tab = 0) {
    return [=](SelvorApp &a) {
      a.shell.menus.request_panel = request_panel;
      a.shell.menus.script_tab = sub_tab;
      a.shell.menus.vars_tab = sub_tab;
    };
  };
  struct Case {
    const char *rows;
    Show show;
    std::vector<Named> named;
    // Nodes whose description says what their name does not: (name, description).
    std::vector<std::pair<std::string, std::string>> described = {};
  } cases[] = {
      {"query parameters, one with no key",
       [&](SelvorApp &a, RequestState &r) {
         panel(shell::request_panel_params)(a);
         r.params = {{"kind", "ping", "", true}, {"", "", "", true}, {" ", "x", "", false}};
       },
       {box("kind"), box("Row 2"), box("Row 3")}},
      {"form parts",
       [&](SelvorApp &a, RequestState &r) {
         panel(shell::request_panel_body)(a);
         r.method = "POST";
         r.body_mode = BodyMode::form_url_encoded;
         r.form_params = {{"user", "ann", "", true}, {"", "x", "", true}};
       },
       {box("user"), box("Row 2")}},
      {"multipart parts",
       [&](SelvorApp &a, RequestState &r) {
         panel(shell::request_panel_body)(a);
         r.method = "POST";
         r.body_mode = BodyMode::multipart_form;
         r.multipart_params = {{"avatar", "me.png", MultipartKind::file, "", "", true},
                               {"", "x", MultipartKind::text, "", "", true}};
       },
       {box("avatar"), box("Row 2")}},
      {"assertions",
       [&](SelvorApp &a, RequestState &r) {
         panel(shell::request_panel_script, 0)(a);
         r.runtime.assertions = {{"res.status", "eq", "200", "", false},
                                 {"", "eq", std::nullopt, "", true}};
       },
       {box("res.status"), box("Row 2")}},
      {"pre-request variables",
       [&](SelvorApp &a, RequestState &r) {
         panel(shell::request_panel_vars, 0)(a);
         r.vars.pre_request = {{"user_id", "7", true, false, false, {}},
                               {"", "", true, false, false, {}}};
       },
       {box("user_id"), box("Row 2"), toggle("Secret")}},
      {"post-response variables",
       [&](SelvorApp &a, RequestState &r) {
         panel(shell::request_panel_vars, 1)(a);
         r.vars.post_response = {{"token", "res.body.token", VarTarget::environment, true},
                                 {"", "res.body.id", VarTarget::environment, true}};
       },
       {box("token"), box("Row 2")}},
      {"shared scripts",
       [&](SelvorApp &a, RequestState &) {
         panel(shell::request_panel_script, 4)(a);
         collections_mut(a)[0].runtime.scripts = {
             {ScriptKind::before_request, "log(1)", ScriptSyntax::scrivel}};
       },
       {box("Pre-request · Collection · window-checks")}},
      {"collection variables",
       [&](SelvorApp &a, RequestState &) {
         collections_mut(a)[0].variables = {{"host", "127.0.0.1", true, false, false, {}},
                                            {"", "x", true, false, false, {}}};
         sidebar::toggle_environment_panel(a);
         sidebar::choose_env_panel_tab(a, EnvPanelTab::collection);
       },
       {box("host"), box("Row 2"), toggle("Secret")}},
      {"the runner's requests",
       [&](SelvorApp &a, RequestState &) {
         runner::open_runner_tab(a, collections_mut(a)[0].id, std::nullopt);
       },
       {box("Liveness"), box("Post note")}},
      {"basic auth",
       [&](SelvorApp &a, RequestState &r) {
         panel(shell::request_panel_auth)(a);
         r.auth.kind = AuthKind::basic;
       },
       {toggle("Show Password")}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rows);
    ReaderWindow f;
    c.show(f.w.app(), shell::active_request_tab_mut(f.w.app().shell)->request);
    const gui::AccessTree &tree = f.tree();
    expect_every_control_named(f, tree);
    for (const auto &[role, name] : c.named) {
      const bool found = std::ranges::any_of(tree.nodes, [&](const gui::AccessNode &n) {
        return n.about.role == role && n.about.name == name;
      });
      EXPECT_TRUE(found) << name;
    }
    for (const auto &[name, description] : c.described)
      EXPECT_TRUE(std::ranges::any_of(tree.nodes, [&](const gui::AccessNode &n) {
        return n.about.name == name && n.about.description == description;
      })) << name;
  }
}

// The pages and panels beyond the request page name every control too: a switch by its
// setting, a sign by what it does, a page's dialog by the page, a field by its label, a row by
// its method and request, and two controls that draw one word by what each is for.
TEST(ReaderNames, EveryPageAndPanelNamesItsControls) {
  using Named = std::pair<AccessRole, std::string>;
  struct Case {
    const char *page;
    std::function<void(SelvorApp &)> show;
    std::vector<Named> named;
    // Nodes whose description says what their name does not: (name, description).
    std::vector<std::pair<std::string, std::string>> described = {};
  } cases[] = {
      {"the request page",
       [](SelvorApp &) {},
       {{AccessRole::text_field, "URL"},
        {AccessRole::tree_item, "GET Liveness"},
        {AccessRole::tree_item, "POST Post note"}}},
      {"settings",
       [](SelvorApp &a) { a.shell.overlays.settings_open = true; },
       {{AccessRole::dialog, "Settings"}, {AccessRole::push_button, "Close Settings"}}},
      {"an environment",
       [](SelvorApp &a) {
         sidebar::create_environment(a, "Staging");
         sidebar::toggle_environment_panel(a);
         sidebar::add_env_variable_row(a);
       },
       {{AccessRole::text_field, "Name"},
        {AccessRole::table, "Variables"},
        {AccessRole::table_row, ""}}},
      {"the runner",
       [](SelvorApp &a) { runner::open_runner_tab(a, collections_mut(a)[0].id, std::nullopt); },
       {{AccessRole::push_button, "Fewer iterations"},
        {AccessRole::push_button, "More iterations"}}},
      {"the welcome page",
       [](SelvorApp &a) { a.settings.onboarding_done = false; },
       {{AccessRole::push_button, "Postman keymap"}}},
      // What the page draws of a run is read: its state, its figures, each result and check.
      {"a run's results",
       [](SelvorApp &a) {
         runner::open_runner_tab(a, collections_mut(a)[0].id, std::nullopt);
         shell::RunnerTab *tab = runner::active_runner_tab(a);
         send::RunnerResult r;
         r.request_id = "oc-health.yml";
         r.request_name = "Liveness";
         r.method = "GET";
         r.url = "http://127.0.0.1:9/health";
         r.outcome.emplace();
         r.outcome->status = 200;
         r.outcome->status_text = "OK";
         r.outcome->duration_ms = 12;
         TestResult passed;
         passed.name = "status is 200";
         passed.passed = true;
         r.outcome->test_results = {passed};
         tab->run.emplace();
         tab->run->label = "window-checks";
         tab->run->results = {r};
         tab->run->elapsed = std::chrono::milliseconds(40);
         tab->run->planned_total = 1;
         tab->show_results = true;
       },
       {{AccessRole::heading, "window-checks"},
        {AccessRole::label, "Passed"},
        {AccessRole::label, "Requests 1"},
        {AccessRole::label, "Failed 0"},
        {AccessRole::label, "Duration 40ms"},
        {AccessRole::list, "Run results"},
        {AccessRole::list_item, "GET Liveness"},
        {AccessRole::label, "PASS status is 200"}},
       {{"GET Liveness", "Passed · 1/1 checks · 12ms · 0 B · http://127.0.0.1:9/health"}}},
      {"the About dialog",
       [](SelvorApp &a) { a.shell.overlays.about_open = true; },
       {{AccessRole::heading, "Selvor " + std::string(version())},
        {AccessRole::label, "Commit"},
        {AccessRole::label, "Version"},
        {AccessRole::label, std::string(version())}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.page);
    ReaderWindow f;
    c.show(f.w.app());
    const gui::AccessTree &tree = f.tree();
    expect_every_control_named(f, tree);
    for (const auto &[role, name] : c.named) {
      const bool found = std::ranges::any_of(tree.nodes, [&](const gui::AccessNode &n) {
        return n.about.role == role && n.about.name == name;
      });
      EXPECT_TRUE(found) << name;
    }
    for (const auto &[name, description] : c.described)
      EXPECT_TRUE(std::ranges::any_of(tree.nodes, [&](const gui::AccessNode &n) {
        return n.about.name == name && n.about.description == description;
      })) << name;
  }
}

} // namespace
} // namespace selvor
