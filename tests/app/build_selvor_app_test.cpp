// The root object's starting values from the loaded profile.
#include "app/build_selvor_app.h"
#include "app/services/empty_script_packages.h"
#include "app/startup/load_essentials.h"
#include "app/storage/app_snapshot.h"
#include "core/cookies/cookie_jar_store.h"
#include "domain/codegen/sample_requests.h"
#include "gui/testing/test_app.h"
#include "shell/tab_edits.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace selvor {
namespace {

SessionTab tab(std::string id) {
  SessionTab t;
  t.id = std::move(id);
  return t;
}

// The tree is sanitized before it is built, so the expectations below cover both steps together: a
// value may be corrected by either one. The headless app ends with this call, and the checks read
// the returned object alone.
SelvorApp build(ProfileTree tree) {
  gui::TestApp test;
  StartupEssentials e;
  sanitize_profile_tree(tree);
  e.profile = std::move(tree);
  return build_selvor_app(test.app(), std::move(e), default_app_services(), AppFiles{});
}

// Each row changes a default profile tree, builds the root object from it and checks a few fields.
// Fields that a row does not set keep their defaults, which is what some of the expectations test.
TEST(BuildSelvorApp, ProfileGivesTheStartingFields) {
  struct Case {
    std::string name;
    std::function<void(ProfileTree &)> profile;
    std::function<void(const SelvorApp &)> check;
  };
  const std::vector<Case> cases{
      {"empty session with the starter flag", [](ProfileTree &p) { p.starter_tab = true; },
       [](const SelvorApp &a) {
         // ASSERT rather than EXPECT, since the lines after it index into the vector and must not
         // run on an empty one.
         ASSERT_EQ(a.shell.tabs.request_tabs.size(), 1u);
         EXPECT_EQ(a.shell.tabs.request_tabs[0].id, "request-tab-1");
         EXPECT_EQ(a.shell.tabs.request_tabs[0].request.headers.size(), 2u);
         EXPECT_EQ(a.shell.tabs.active_request_tab_id, "request-tab-1");
         // The starter tab has taken number 1, so the next new tab gets 2.
         EXPECT_EQ(a.shell.tabs.next_request_tab_number, 2u);
       }},
      // Restored after a restart, the starter tab is still as it was opened; an edited one
      // keeps its mark.
      {"restored starter tab",
       [](ProfileTree &p) {
         p.session.tabs = {tab("request-tab-1"), tab("request-tab-2")};
         // Both tabs start from the same sample request and differ in the URL suffix alone, so the
         // suffix has to account for the second tab's mark.
         p.session.tabs[0].request = sample_tab_request();
         p.session.tabs[1].request = sample_tab_request();
         p.session.tabs[1].request.url += "?edited=1";
       },
       [](const SelvorApp &a) {
         ASSERT_EQ(a.shell.tabs.request_tabs.size(), 2u);
         EXPECT_FALSE(shell::tab_has_unsaved_edits(a, a.shell.tabs.request_tabs[0]));
         EXPECT_TRUE(shell::tab_has_unsaved_edits(a, a.shell.tabs.request_tabs[1]));
       }},
      {"empty session without the flag", [](ProfileTree &) {},
       [](const SelvorApp &a) {
         EXPECT_TRUE(a.shell.tabs.request_tabs.empty());
         EXPECT_TRUE(a.shell.tabs.active_request_tab_id.empty());
         // With no tab restored the numbering starts at 1, unlike the starter row, where 1 is
         // taken.
         EXPECT_EQ(a.shell.tabs.next_request_tab_number, 1u);
       }},
      {"tab numbering",
       [](ProfileTree &p) {
         // The next number is one more than the largest that can be read after the prefix. "3" and
         // "+9" both count, so the answer is 9 + 1 = 10. A letter, an empty suffix and an id
         // without the prefix are passed over, and so is the twenty-digit number, which does not
         // fit in 64 bits.
         p.session.tabs = {tab("request-tab-3"),  tab("request-tab-x"),
                           tab("request-tab-+9"), tab("other"),
                           tab("request-tab-"),   tab("request-tab-99999999999999999999")};
       },
       [](const SelvorApp &a) { EXPECT_EQ(a.shell.tabs.next_request_tab_number, 10u); }},
      {"stale active tab falls back to the first",
       [](ProfileTree &p) {
         p.session.tabs = {tab("request-tab-1"), tab("request-tab-2")};
         // No restored tab has this id; keeping it would leave the window with an active tab that
         // does not exist.
         p.session.active_request_tab_id = "request-tab-7";
       },
       [](const SelvorApp &a) { EXPECT_EQ(a.shell.tabs.active_request_tab_id, "request-tab-1"); }},
      {"no workspace gives Default", [](ProfileTree &) {},
       [](const SelvorApp &a) {
         ASSERT_EQ(a.workspaces.size(), 1u);
         EXPECT_EQ(a.workspaces[0].name, "Default");
         EXPECT_TRUE(a.workspaces[0].id.starts_with("workspace-"));
         // "workspace-" is ten characters long, so what follows is the number, read as
         // milliseconds since the epoch. stoll throws when no digits follow, which fails the test.
         auto ms = std::stoll(a.workspaces[0].id.substr(10));
         auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
         // A minute of slack keeps a slow machine from failing the row while still ruling out a
         // fixed or much older number.
         EXPECT_LE(now - ms, 60000);
         EXPECT_EQ(a.active_workspace_id, a.workspaces[0].id);
       }},
      {"machine-local workspace wins when it exists",
       [](ProfileTree &p) {
         // Both selections name a workspace that exists, so the row shows which of them is asked
         // first.
         p.workspaces = {{"w1", "One"}, {"w2", "Two"}};
         p.active_workspace_id = "w1";
         p.local_session.active_workspace = "w2";
       },
       [](const SelvorApp &a) { EXPECT_EQ(a.active_workspace_id, "w2"); }},
      {"a gone machine-local workspace falls back to the profile's",
       [](ProfileTree &p) {
         p.workspaces = {{"w1", "One"}, {"w2", "Two"}};
         p.active_workspace_id = "w2";
         // The profile's choice is deliberately the second workspace; a fallback straight to the
         // first would give w1 and fail.
         p.local_session.active_workspace = "gone";
       },
       [](const SelvorApp &a) { EXPECT_EQ(a.active_workspace_id, "w2"); }},
      {"then to the first",
       [](ProfileTree &p) {
         p.workspaces = {{"w1", "One"}, {"w2", "Two"}};
         // The machine-local choice is left unset and the profile's matches nothing, which leaves
         // the first workspace in the list.
         p.active_workspace_id = "gone";
       },
       [](const SelvorApp &a) { EXPECT_EQ(a.active_workspace_id, "w1"); }},
      {"widths",
       [](ProfileTree &p) {
         // All three widths lie below their panel's minimum and are raised to it: 100 to 240, 100
         // to 320 and 250.5 to 300. The environment panel's width and the split are not set, so
         // 420 and 0.45 are the defaults.
         p.ui.sidebar_width = 100;
         p.ui.code_panel_width = 100;
         p.ui.sync_panel_width = 250.5f;
       },
       [](const SelvorApp &a) {
         EXPECT_EQ(a.layout.sidebar_width, 240);
         EXPECT_EQ(a.layout.code_panel_width, 320);
         EXPECT_EQ(a.layout.env_panel_width, 420);
         EXPECT_EQ(a.layout.sync_panel_width, 300);
         EXPECT_FLOAT_EQ(a.layout.response_split_fraction, 0.45f);
       }},
      {"rounded and clamped while loading",
       [](ProfileTree &p) {
         // 250.5 is above the sidebar's minimum of 240, so it is rounded, not raised, and the half
         // goes up to 251. A fraction of 1.7 is cut to 1.
         p.ui.sidebar_width = 250.5f;
         p.ui.response_split_fraction = 1.7f;
       },
       [](const SelvorApp &a) {
         EXPECT_EQ(a.layout.sidebar_width, 251);
         // The pixel width has to start out equal to the rounded width.
         EXPECT_EQ(a.layout.sidebar_width_px, 251);
         EXPECT_FLOAT_EQ(a.layout.response_split_fraction, 1.0f);
       }},
      {"negative split", [](ProfileTree &p) { p.ui.response_split_fraction = -0.2f; },
       [](const SelvorApp &a) { EXPECT_FLOAT_EQ(a.layout.response_split_fraction, 0.0f); }},
      {"sidebar view absent with a project",
       [](ProfileTree &p) { p.session.project_collection_id = "c"; },
       [](const SelvorApp &a) { EXPECT_EQ(a.sidebar_view, SidebarView::project); }},
      {"project view without a project",
       [](ProfileTree &p) { p.session.sidebar_view = SidebarView::project; },
       [](const SelvorApp &a) { EXPECT_EQ(a.sidebar_view, SidebarView::history); }},
      {"globals selection survives",
       [](ProfileTree &p) { p.session.active_environment_id = "__globals__"; },
       [](const SelvorApp &a) { EXPECT_EQ(a.active_environment_id, "__globals__"); }},
      {"a gone environment selection is cleared",
       [](ProfileTree &p) { p.session.active_environment_id = "env-gone"; },
       [](const SelvorApp &a) { EXPECT_FALSE(a.active_environment_id.has_value()); }},
      {"sync interval", [](ProfileTree &p) { p.settings.git_sync_interval_minutes = 0; },
       [](const SelvorApp &a) {
         // Zero is kept as the interval in force, while the separate choice value still starts at
         // 5 and so is not zero itself.
         EXPECT_EQ(a.git_sync_interval_minutes, 0u);
         EXPECT_EQ(a.sync_interval_choice_minutes, 5u);
       }},
      {"first status", [](ProfileTree &) {},
       [](const SelvorApp &a) {
         EXPECT_EQ(a.status_message, "Selvor v0.1.1");
         EXPECT_FALSE(a.status_is_error);
       }},
  };
  for (const auto &c : cases) {
    // The rows run through the same lines, so a failure is traceable to its row only by this name.
    SCOPED_TRACE(c.name);
    ProfileTree p;
    c.profile(p);
    // A failed ASSERT inside a check leaves just that lambda, and the loop goes on with the next
    // row.
    c.check(build(std::move(p)));
  }
}

// A theme file that did not read at the start is said in the window in red, as one dropped
// while it is open; a data folder that did not read says that first.
TEST(BuildSelvorApp, AThemeFileSkippedAtTheStartIsTheFirstStatus) {
  struct Case {
    std::optional<std::string> load_failure;
    std::vector<std::string> skipped;
    const char *status;
    bool error;
  };
  // Of several skipped files the first one is shown, with its first letter made a capital. In the
  // second row the load failure takes the line instead, and it is not marked as an error although
  // a theme was skipped too.
  const Case cases[] = {
      {std::nullopt,
       {"skipping theme file /t/broken.json: expected value at line 1 column 2",
        "skipping theme file /t/worse.json: empty"},
       "Skipping theme file /t/broken.json: expected value at line 1 column 2",
       true},
      {"Could not read settings.json",
       {"skipping theme file /t/broken.json: x"},
       "Could not read settings.json",
       false},
  };
  for (const Case &c : cases) {
    gui::TestApp test;
    StartupEssentials e;
    e.load_failure_message = c.load_failure;
    e.themes.skipped = c.skipped;
    const SelvorApp a =
        build_selvor_app(test.app(), std::move(e), default_app_services(), AppFiles{});
    // Even when the line shows something else, the full list must survive in `themes.skipped`.
    EXPECT_EQ(a.status_message, c.status);
    EXPECT_EQ(a.status_is_error, c.error) << c.status;
    EXPECT_EQ(a.themes.skipped, c.skipped) << "the settings page lists them";
  }
}

TEST(ChooseTheme, FallsBackForDisplayAndKeepsTheSettingsName) {
  ThemeList list{{{"Ayu Dark", {}, {}}, {"One Dark", {}, {}}, {"Gruvbox", {}, {}}}, 0, {}};
  // A name in the list gives its own position, here 2.
  EXPECT_EQ(choose_theme_index(list, "Gruvbox"), 2u);
  // An unknown name falls back to "One Dark", at position 1 here, and not to the first entry.
  EXPECT_EQ(choose_theme_index(list, "Mid-edit Theme"), 1u);
  ThemeList without{{{"Ayu Dark", {}, {}}}, 0, {}};
  // Without "One Dark" in the list either, the first entry is the last resort.
  EXPECT_EQ(choose_theme_index(without, "Gone"), 0u);
}

TEST(LoadEssentials, CookiesThatExpiredBeforeTheStartAreDropped) {
  support::TempDir dir;
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  // One hour in milliseconds, the unit of `expires_at`. An hour to either side of now is far more
  // than the test needs to run, so neither cookie changes sides meanwhile.
  const auto hour = std::int64_t{3'600'000};
  // One cookie has expired, one is still valid and one has no `expires_at`; the last must be kept,
  // since a missing time does not mean expired.
  const std::string jar =
      R"({"cookies":[{"name":"stale","value":"1","domain":"d","path":"/","expires_at":)" +
      std::to_string(now - hour) +
      R"(},{"name":"fresh","value":"2","domain":"d","path":"/","expires_at":)" +
      std::to_string(now + hour) + R"(},{"name":"session","value":"3","domain":"d","path":"/"}]})";
  // The jar's folder does not exist in the fresh temporary folder and has to be made before the
  // file is written.
  std::filesystem::create_directories(cookies_json_path(dir.path()).parent_path());
  support::write_text_file(cookies_json_path(dir.path()), jar);

  const StartupEssentials e = load_essentials(default_app_services(), dir.path());
  std::vector<std::string> names;
  for (const Cookie &c : e.cookie_jar)
    names.push_back(c.name);
  // The comparison covers the order too: the cookies that stay keep their order from the file.
  EXPECT_EQ(names, (std::vector<std::string>{"fresh", "session"}));
}

TEST(SaveSnapshot, ThemeNameAndExpandedNodes) {
  struct Case {
    const char *name;
    std::size_t entries;
    std::size_t selected;
    const char *theme;
  };
  const Case cases[] = {
      {"the selected theme's name", 3, 2, "Gruvbox"},
      // Kept, not the default written over the user's choice.
      {"a selection past the list keeps the settings' name", 3, 7, "Mine"},
      {"an empty list keeps the settings' name", 0, 0, "Mine"},
  };
  const std::vector<ThemeEntry> all{
      {"Ayu Dark", {}, {}}, {"One Dark", {}, {}}, {"Gruvbox", {}, {}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SelvorApp app;
    // "Mine" is not among the entries, so finding it in the snapshot proves that the settings'
    // name was kept.
    app.settings.theme = "Mine";
    // Takes the first `entries` themes: 3 copies the whole list, 0 leaves it empty.
    app.themes.entries.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.entries));
    // May point past the end, as 7 does with three entries; the snapshot must check it against the
    // list before reading a name.
    app.themes.selected = c.selected;
    // Given out of order on purpose: the snapshot lists them sorted, so the saved order does not
    // depend on the order in which they were opened.
    app.expanded_collections = {"b", "a", "c"};
    const auto snapshot = storage::profile_tree_snapshot(app);
    EXPECT_EQ(snapshot.settings.theme, c.theme);
    EXPECT_EQ(snapshot.session.expanded_collections, (std::vector<std::string>{"a", "b", "c"}));
  }
}

} // namespace
} // namespace selvor
