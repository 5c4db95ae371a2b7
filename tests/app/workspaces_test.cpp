/*
 * Checks how workspaces are named, filtered and switched. The naming and filter tests run on plain
 * lists of entries and need no window. The switch test puts an app into the middle of a switch by
 * hand, then completes it with stale, current and repeated tokens while a fake shell counts how
 * often a loaded workspace is applied. Its steps share one app, so each starts from the state the
 * step before left.
 */
#include "app/dispatch/app_window.h"
#include "app/workspaces.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

// The id is derived from the name, so "api" becomes the entry with id "id-api".
std::vector<WorkspaceEntry> named(std::initializer_list<const char *> names) {
  std::vector<WorkspaceEntry> out;
  for (auto *n : names)
    out.push_back({std::string("id-") + n, n});
  return out;
}

TEST(Workspaces, UniqueNames) {
  struct Case {
    std::vector<WorkspaceEntry> existing;
    // "  Api  " is trimmed to "Api", clashes with "api" because case is ignored, and becomes "Api
    // 2"; with that taken too, it moves on to "Api 3". Stored names are not trimmed, so " Api"
    // leaves "Api" free, and "ß" does not count as "ss".
    std::string typed, name;
  } cases[] = {
      {named({"api"}), "  Api  ", "Api 2"},
      {named({"api", "Api 2"}), "Api", "Api 3"},
      {named({}), "   ", "Workspace"},
      {named({"workspace"}), "", "Workspace 2"},
      {named({" Api"}), "Api", "Api"},
      {named({"Straße"}), "STRASSE", "STRASSE"},
      // Unicode white space is trimmed as the picker trims it.
      {named({"api"}), "\u00a0Api\u3000", "Api 2"},
      {named({}), "\u2003", "Workspace"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(unique_workspace_name(c.existing, c.typed), c.name) << c.typed;
}

TEST(Workspaces, PickerFilter) {
  auto list = named({"Api", "Apple", "My api", "ÉQUIPE Ω"});
  // The result holds positions in the list, not entries. The trimmed query matches anywhere in a
  // name, so "My api" at 2 is found while "Apple" is not.
  EXPECT_EQ(filter_workspaces_by_name(list, " API "), (std::vector<size_t>{0, 2}));
  // Letters beyond A to Z are lower-cased too.
  EXPECT_EQ(filter_workspaces_by_name(list, "équipe ω"), (std::vector<size_t>{3}));
  EXPECT_EQ(filter_workspaces_by_name(list, "  "), (std::vector<size_t>{0, 1, 2, 3}));
  EXPECT_EQ(filter_workspaces_by_name(list, "zzz"), (std::vector<size_t>{}));
}

struct ApplyingShell : testing::FakeShell {
  int applied = 0;
  void apply_loaded_workspace(SelvorApp &, ProfileTree) override { ++applied; }
};

TEST(Workspaces, ASwitchCompletesOnlyForItsOwnToken) {
  testing::AppWindow w;
  auto shell = std::make_shared<ApplyingShell>();
  auto &app = w.app();
  app.services.window_shell = shell;
  app.workspaces = {{"w1", "One"}, {"w2", "Two"}};
  app.active_workspace_id = "w1";
  app.workspace_switching = true;
  app.workspace_switch_token = 2;
  app.pending_workspace_id = "w2";
  // The id is the pending one and a switch is under way, so the old token 1 alone turns this
  // completion away, before the shell is called.
  EXPECT_FALSE(finish_workspace_switch(app, "w2", 1, {}));
  EXPECT_EQ(shell->applied, 0);
  EXPECT_TRUE(finish_workspace_switch(app, "w2", 2, {}));
  EXPECT_EQ(shell->applied, 1);
  EXPECT_EQ(app.active_workspace_id, "w2");
  EXPECT_FALSE(app.workspace_switching);
  EXPECT_FALSE(app.pending_workspace_id.has_value());
  EXPECT_EQ(app.status_message, "Workspace: Two");
  EXPECT_FALSE(app.status_is_error);
  // A second completion of the same switch finds it done.
  EXPECT_FALSE(finish_workspace_switch(app, "w2", 2, {}));
  // The completion above cleared the flag, so a new switch has to be set up before the failure
  // case can get through.
  app.workspace_switching = true;
  app.workspace_switch_token = 3;
  LoadedWorkspace failed;
  failed.problems = {{"session.json", "bad"}};
  // A load with problems still completes its switch and returns true; the failure shows in the
  // status message, which names the file and its reason.
  EXPECT_TRUE(finish_workspace_switch(app, "gone", 3, std::move(failed)));
  EXPECT_EQ(app.status_message, "Selvor could not load session.json: bad");
  EXPECT_TRUE(app.status_is_error);
}

} // namespace
} // namespace selvor
