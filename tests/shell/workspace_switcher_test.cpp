/*
 * Drives the workspace switcher and workspace deletion through a ShellApp, partly by calling the
 * shell's functions and partly by clicking elements in a test window. Tests change the app's state
 * directly, then redraw before they look an element up. A switch to another workspace finishes
 * only after pending work has run, so tests that check its result call settle() first. What a
 * switch loads comes from the trees put in the fake storage under the workspace's id, and an id
 * without a tree stands for a workspace that cannot be read.
 */
#include "features/environments/environments.h"
#include "shell/switchers.h"
#include "shell/workspace_switcher.h"
#include "tests/shell/shell_app.h"

#include <algorithm>
#include <set>
#include <thread>

#include <gtest/gtest.h>

namespace selvor::shell {
namespace {

using selvor::testing::ShellApp;

// Three workspaces with the first one active and the switcher already open. The list and the
// active id are set before the opening because the highlighted row is chosen from them at that
// moment.
struct Switcher : ShellApp {
  Switcher() {
    app().workspaces = {{"w1", "Default"}, {"w2", "Staging"}, {"w3", "Prod"}};
    app().active_workspace_id = "w1";
    open_workspace_switcher(app().shell);
  }
  void query(std::string q) { app().shell.field_texts[FieldKind::WorkspaceSearch] = std::move(q); }
  // Flattens the offered entries into one string so a test can compare content and order at once.
  // An entry holds an index into the app's workspaces; one without an index is the create row,
  // written as "+". The query "  st " gives "Staging +".
  std::string rows() {
    std::string out;
    for (auto &e : workspace_switch_entries(app()))
      out += (out.empty() ? "" : " ") +
             (e.workspace ? app().workspaces[*e.workspace].name : std::string("+"));
    return out;
  }
  // Runs pending work until the switch ends, sleeping 5 ms between tries. After 50 rounds, about
  // 250 ms of sleep, it gives up, so a switch that never ends fails the caller's checks instead of
  // hanging the test.
  void settle() {
    for (int i = 0; i < 50 && app().workspace_switching; ++i) {
      test.run_until_parked();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Also reached when no switch was running, so settle() runs pending work at least once.
    test.run_until_parked();
  }
};

// Matching trims the query and ignores case. The create row stays while the text is no workspace's
// full name: "st" keeps it, "STAGING" drops it because Staging already has that name, and
// "nothing" leaves it alone in the list.
TEST(WorkspaceSwitcher, EntriesFollowTheQuery) {
  struct Case {
    const char *query;
    const char *rows;
  } cases[] = {
      {"", "Default Staging Prod +"},
      {"  st ", "Staging +"},
      {"STAGING", "Staging"},
      {"nothing", "+"},
  };
  for (const auto &c : cases) {
    Switcher f;
    f.query(c.query);
    EXPECT_EQ(f.rows(), c.rows) << c.query;
  }
}

// Three workspaces and the create row make four entries, so one step up from 0 wraps to 3.
// Confirming there with a blank query turns on the naming mode, in which no entries are offered
// and rows() is empty.
TEST(WorkspaceSwitcher, ArrowsWrapAndEnterOnTheEmptyCreateRowAsksForAName) {
  Switcher f;
  move_workspace_selection(f.app(), -1);
  EXPECT_EQ(f.app().shell.workspace_switcher_selected, 3u);
  confirm_workspace_switcher(f.app());
  EXPECT_TRUE(f.app().shell.overlays.workspace_switcher_creating);
  EXPECT_EQ(f.app().status_message, "Type a name for the new workspace");
  EXPECT_EQ(f.rows(), "");
  confirm_workspace_switcher(f.app()); // a blank name does nothing
  EXPECT_TRUE(f.app().shell.overlays.workspace_switcher_open);
  EXPECT_EQ(f.app().workspaces.size(), 3u);
}

// The switcher opens on the workspace in use, so Up reaches the one above it rather than the
// create row at the far end.
TEST(WorkspaceSwitcher, OpensOnTheWorkspaceInUse) {
  // An active id that is not in the list highlights row 0, and from there Up wraps to the create
  // row.
  struct Case {
    const char *active;
    std::size_t highlighted;
    const char *up;
  } cases[] = {{"w2", 1, "Default"}, {"w3", 2, "Staging"}, {"gone", 0, "+"}};
  for (const auto &c : cases) {
    Switcher f;
    f.app().active_workspace_id = c.active;
    // The fixture opened the switcher while w1 was active; opening it again picks the highlight
    // from the new id.
    open_workspace_switcher(f.app().shell);
    EXPECT_EQ(f.app().shell.workspace_switcher_selected, c.highlighted) << c.active;
    move_workspace_selection(f.app(), -1);
    const auto e = workspace_switch_entries(f.app()).at(f.app().shell.workspace_switcher_selected);
    EXPECT_EQ(e.workspace ? f.app().workspaces[*e.workspace].name : std::string("+"), c.up)
        << c.active;
  }
}

TEST(WorkspaceSwitcher, SwitchingSavesFirstThenPutsTheLoadedWorkspaceIn) {
  Switcher f;
  ProfileTree staging;
  // A list picked in the panel stays with its workspace.
  staging.environments = {{"e1", "Dev", {}, 0}, {"e2", "Live", {}, 0}};
  // Gives the environments panel a pick made in w1, which must be gone once w2 is loaded.
  sidebar::set_env_editing_id(f.app(), "__globals__");
  f.storage->workspace_trees["w2"] = staging;
  move_workspace_selection(f.app(), 1);
  confirm_workspace_switcher(f.app());
  // Before any pending work runs, the list is already closed and the loading overlay is up.
  EXPECT_FALSE(f.app().shell.overlays.workspace_switcher_open);
  EXPECT_TRUE(f.app().shell.overlays.workspace_loading);
  EXPECT_EQ(f.app().status_message, "Switching to workspace \"Staging\"…");
  f.settle();
  EXPECT_EQ(f.app().active_workspace_id, std::optional<std::string>("w2"));
  EXPECT_FALSE(f.app().shell.overlays.workspace_loading);
  EXPECT_EQ(f.app().status_message, "Workspace: Staging");
  EXPECT_FALSE(f.app().env_panel.pick);
  auto calls = f.storage->calls();
  // Position of the first matching call, or calls.size() when there is none. A save or flush that
  // never happened therefore fails the order checks below instead of slipping through.
  auto at = [&](const std::string &c) {
    return std::find(calls.begin(), calls.end(), c) - calls.begin();
  };
  // The old workspace's edits have to be written out before the next one is read, or a switch
  // could lose them.
  EXPECT_LT(at("save_profile_tree"), at("flush_storage_writer"));
  EXPECT_LT(at("flush_storage_writer"), at("reload_workspace w2"));
}

// The switched-to workspace keeps of its expanded nodes only the favorites, its collections
// and folders at any depth; a request's id or one of a collection or folder gone is dropped.
// A project view without a project falls back to the collections, or the history without any.
TEST(WorkspaceSwitcher, TheLoadedWorkspaceKeepsItsOwnNodesAndAViewItCanShow) {
  auto folder = [](std::string id, std::string name) {
    FolderNode f;
    f.id = std::move(id);
    f.name = std::move(name);
    return f;
  };
  auto request = [](std::string id, std::string name) {
    RequestItem r;
    r.id = std::move(id);
    r.name = std::move(name);
    return r;
  };
  // Builds c1 > f-outer > f-inner > r-deep, with r-top directly under c1. Each folder is filled
  // before it is moved into its parent, since the moved-from variable no longer holds it.
  FolderNode inner = folder("f-inner", "Inner");
  inner.children.push_back(request("r-deep", "Deep"));
  FolderNode outer = folder("f-outer", "Outer");
  outer.children.push_back(std::move(inner));
  LibraryCollection c;
  c.id = "c1";
  c.name = "Api";
  c.items.push_back(std::move(outer));
  c.items.push_back(request("r-top", "Top"));
  struct Case {
    bool collections;
    std::optional<std::string> project;
    std::optional<SidebarView> view;
    SidebarView shown;
  };
  // A stored view is kept if it can be shown, so history wins even with a project set. Without a
  // stored view the project comes first, then the collections, then the history.
  const Case cases[] = {
      {true, std::nullopt, SidebarView::project, SidebarView::collections},
      {false, std::nullopt, SidebarView::project, SidebarView::history},
      {true, "c1", std::nullopt, SidebarView::project},
      {true, std::nullopt, std::nullopt, SidebarView::collections},
      {false, std::nullopt, std::nullopt, SidebarView::history},
      {true, "c1", SidebarView::history, SidebarView::history},
  };
  for (const Case &k : cases) {
    Switcher f;
    ProfileTree staging;
    if (k.collections)
      staging.collections = {c};
    staging.session.project_collection_id = k.project;
    staging.session.sidebar_view = k.view;
    // Eight ids go in. With the collection loaded four survive; without it only the favorites do,
    // because c1 and its folders are then unknown too.
    staging.session.expanded_collections = {"__favorites__", "c1",      "c-gone", "f-inner",
                                            "f-gone",        "f-outer", "r-deep", "r-top"};
    f.storage->workspace_trees["w2"] = staging;
    switch_workspace(f.app(), "w2");
    f.settle();
    ASSERT_EQ(f.app().active_workspace_id, std::optional<std::string>("w2"));
    const std::set<std::string> kept =
        k.collections ? std::set<std::string>{"__favorites__", "c1", "f-inner", "f-outer"}
                      : std::set<std::string>{"__favorites__"};
    EXPECT_EQ(f.app().expanded_collections, kept) << k.collections;
    EXPECT_EQ(f.app().sidebar_view, k.shown)
        << k.collections << " " << k.project.value_or("-") << " " << k.view.has_value();
  }
}

// No tree is stored for w3, so its load fails. The typed URL shows that the open tabs are not
// replaced until a load has succeeded.
TEST(WorkspaceSwitcher, AWorkspaceThatCannotBeReadLeavesTheCurrentOneAsItWas) {
  Switcher f;
  f.app().shell.tabs.request_tabs[0].request.url = "https://typed.test";
  switch_workspace(f.app(), "w3");
  f.settle();
  EXPECT_EQ(f.app().active_workspace_id, std::optional<std::string>("w1"));
  EXPECT_EQ(f.app().shell.tabs.request_tabs[0].request.url, "https://typed.test");
  EXPECT_TRUE(f.app().status_is_error);
  switch_workspace(f.app(), "w1"); // the active one: nothing
  EXPECT_FALSE(f.app().workspace_switching);
}

// The running switch is checked before the loading collections, so with both flags set the message
// is the workspace one.
TEST(WorkspaceSwitcher, SwitchingRefusesWhileCollectionsOrAWorkspaceLoad) {
  struct Case {
    bool collections_loading, workspace_switching;
    const char *status;
  } cases[] = {
      {true, false, "Collections are still loading — try again in a moment"},
      {false, true, "A workspace is still loading — try again in a moment"},
      {true, true, "A workspace is still loading — try again in a moment"},
  };
  for (const auto &c : cases) {
    Switcher f;
    f.app().collections_loading = c.collections_loading;
    f.app().workspace_switching = c.workspace_switching;
    switch_workspace(f.app(), "w2");
    EXPECT_EQ(f.app().status_message, c.status);
    EXPECT_EQ(f.app().active_workspace_id, std::optional<std::string>("w1"));
    // The variant that reports success by its return value refuses under the same conditions and
    // with the same message.
    EXPECT_FALSE(switch_workspace_now(f.app(), "w2"));
    EXPECT_EQ(f.app().status_message, c.status);
    // Set by hand with no load behind it, so it is also cleared by hand before the fixture goes.
    f.app().workspace_switching = false;
  }
}

TEST(WorkspaceSwitcher, CreatingRefusesWhileCollectionsLoadAndNamesUniquely) {
  Switcher f;
  f.app().collections_loading = true;
  create_workspace(f.app(), "Prod");
  EXPECT_EQ(f.app().workspaces.size(), 3u);
  EXPECT_EQ(f.app().status_message, "Collections are still loading — try again in a moment");
  // During a switch the next workspace's collections are loading: the same refusal.
  f.app().collections_loading = false;
  // Cleared so that the next check cannot pass on the message left by the first refusal.
  f.app().status_message.clear();
  f.app().workspace_switching = true;
  create_workspace(f.app(), "Prod");
  EXPECT_EQ(f.app().workspaces.size(), 3u);
  EXPECT_EQ(f.app().status_message, "Collections are still loading — try again in a moment");
  f.app().workspace_switching = false;
  // Names are compared without case: "prod" clashes with "Prod", so it keeps its own spelling and
  // gets the number 2.
  create_workspace(f.app(), "prod");
  ASSERT_EQ(f.app().workspaces.size(), 4u);
  EXPECT_EQ(f.app().workspaces.back().name, "prod 2");
  EXPECT_EQ(f.app().workspaces.back().id.size(), 36u);
  f.settle();
}

// The active row carries the check and the counts; every row has a delete button, the only
// workspace's included (its delete is refused with a message).
TEST(WorkspaceSwitcher, RowsShowCountsForTheActiveAndDeleteOnEach) {
  // The expected row text is the name, the counts and the delete button's sign run together, as
  // text_of joins them. One tab reads "1 tab", two read "2 tabs".
  struct Case {
    std::vector<WorkspaceEntry> workspaces;
    std::size_t tabs;
    const char *active_row;
    bool delete_w2;
  } cases[] = {
      {{{"w1", "Default"}}, 1, "Default0 collections · 1 tab×", false},
      {{{"w1", "Default"}, {"w2", "Staging"}}, 2, "Default0 collections · 2 tabs×", true},
  };
  for (const Case &k : cases) {
    Switcher f;
    f.app().workspaces = k.workspaces;
    while (f.app().shell.tabs.request_tabs.size() < k.tabs)
      new_request_tab(f.app().shell);
    f.window.window().refresh();
    f.window.draw();
    EXPECT_EQ(f.window.text_of("workspace-row-w1").value_or(""), k.active_row);
    EXPECT_TRUE(f.window.find("workspace-delete-w1"));
    EXPECT_EQ(bool(f.window.find("workspace-delete-w2")), k.delete_w2);
    EXPECT_EQ(f.window.text_of("workspace-create-row").value_or(""), "Create Workspace");
  }
}

// Presses on the rows themselves: only the left button acts, a row switches, the Create row
// creates the trimmed name or asks for one, and the active row only closes.
TEST(WorkspaceSwitcher, RowPressesSwitchCreateOrAskAndOtherButtonsDoNothing) {
  auto draw = [](Switcher &f) {
    f.window.window().refresh();
    f.window.draw();
  };
  {
    Switcher f;
    f.storage->workspace_trees["w2"] = ProfileTree{};
    draw(f);
    // click() must still find the rows here; the checks after the loop show that these presses had
    // no effect.
    for (auto b : {gui::MouseButton::right, gui::MouseButton::middle}) {
      ASSERT_TRUE(f.window.click("workspace-row-w2", b));
      ASSERT_TRUE(f.window.click("workspace-create-row", b));
    }
    EXPECT_TRUE(f.app().shell.overlays.workspace_switcher_open);
    EXPECT_FALSE(f.app().workspace_switching);
    EXPECT_EQ(f.app().workspaces.size(), 3u);
    // Filters the list down to Staging, so the press also has to clear a query that is in use.
    f.query("sta");
    draw(f);
    ASSERT_TRUE(f.window.click("workspace-row-w2"));
    EXPECT_FALSE(f.app().shell.overlays.workspace_switcher_open);
    EXPECT_EQ(f.app().shell.field_texts[FieldKind::WorkspaceSearch], "");
    f.settle();
    EXPECT_EQ(f.app().active_workspace_id, std::optional<std::string>("w2"));
    EXPECT_EQ(f.app().status_message, "Workspace: Staging");
  }
  {
    Switcher f;
    // Spaces alone count as no name: the switcher stays open, asks for one and moves the focus to
    // the search field for typing.
    f.query("   ");
    draw(f);
    ASSERT_TRUE(f.window.click("workspace-create-row"));
    EXPECT_TRUE(f.app().shell.overlays.workspace_switcher_open);
    EXPECT_TRUE(f.app().shell.overlays.workspace_switcher_creating);
    EXPECT_EQ(f.app().shell.focus.focused_field, field(FieldKind::WorkspaceSearch));
    EXPECT_EQ(f.app().status_message, "Type a name for the new workspace");
    EXPECT_EQ(f.rows(), "");
  }
  {
    Switcher f;
    f.query("  Beta  ");
    draw(f);
    ASSERT_TRUE(f.window.click("workspace-create-row"));
    EXPECT_FALSE(f.app().shell.overlays.workspace_switcher_open);
    ASSERT_EQ(f.app().workspaces.size(), 4u);
    EXPECT_EQ(f.app().workspaces.back().name, "Beta");
  }
  {
    Switcher f;
    draw(f);
    ASSERT_TRUE(f.window.click("workspace-row-w1"));
    EXPECT_FALSE(f.app().shell.overlays.workspace_switcher_open);
    EXPECT_FALSE(f.app().workspace_switching);
    EXPECT_EQ(f.app().active_workspace_id, std::optional<std::string>("w1"));
  }
}

TEST(WorkspaceSwitcher, TheOverlayShowsRowsAndABackdropPressCloses) {
  Switcher f;
  f.window.window().refresh();
  f.window.draw();
  EXPECT_TRUE(f.window.find("workspace-row-w1"));
  EXPECT_TRUE(f.window.find("workspace-create-row"));
  // A point outside the switcher's panel, so the press lands on the backdrop.
  f.window.mouse_down({20, 700});
  f.test.run_until_parked();
  EXPECT_FALSE(f.app().shell.overlays.workspace_switcher_open);
}

// With 300 workspaces fewer than 20 rows are built, yet the create row is present while the list
// is at its top. There are 301 entries, so two steps up from 0 reach index 299, which is w300; the
// list scrolls there and w1's row is no longer built.
TEST(WorkspaceSwitcher, ALongListBuildsTheRowsInViewAndFollowsTheSelection) {
  Switcher f;
  for (int i = 4; i <= 300; ++i)
    f.app().workspaces.push_back({"w" + std::to_string(i), "Space " + std::to_string(i)});
  open_workspace_switcher(f.app().shell);
  f.window.window().refresh();
  f.window.draw();
  EXPECT_LT(f.window.find_all("workspace-row-").size(), 20u);
  EXPECT_TRUE(f.window.find("workspace-create-row"));
  move_workspace_selection(f.app(), -2); // wraps past Create to the last workspace
  f.window.window().refresh();
  f.window.draw();
  EXPECT_TRUE(f.window.find("workspace-row-w300"));
  EXPECT_FALSE(f.window.find("workspace-row-w1"));
}

} // namespace
} // namespace selvor::shell

namespace selvor::shell {
namespace {

// Two workspaces with w1 active and the switcher left closed, as deletion does not depend on it.
struct Deleting : selvor::testing::ShellApp {
  Deleting() {
    app().workspaces = {{"w1", "Default"}, {"w2", "Staging"}};
    app().active_workspace_id = "w1";
  }
};

TEST(WorkspaceDelete, TheConfirmationDeletesOnlyWhenConfirmed) {
  Deleting f;
  open_workspace_switcher(f.app().shell);
  f.window.window().refresh();
  f.window.draw();
  ASSERT_TRUE(f.window.click("workspace-delete-w2"));
  ASSERT_TRUE(f.app().shell.overlays.pending_delete);
  EXPECT_EQ(f.window.text_of("pending-delete-title").value_or(""), "Delete workspace?");
  // The dimmed backdrop neither cancels nor deletes; Cancel does not delete.
  f.window.mouse_down({20, 700});
  EXPECT_TRUE(f.app().shell.overlays.pending_delete);
  ASSERT_TRUE(f.window.click("pending-delete-cancel"));
  EXPECT_FALSE(f.app().shell.overlays.pending_delete);
  EXPECT_EQ(f.app().workspaces.size(), 2u);
  // Takes the position in the list, not the id: 1 is w2. It brings up the same confirmation as the
  // row's button.
  ask_delete_workspace(f.app(), 1);
  f.window.window().refresh();
  f.window.draw();
  ASSERT_TRUE(f.window.click("pending-delete-confirm"));
  EXPECT_EQ(f.app().workspaces, (std::vector<WorkspaceEntry>{{"w1", "Default"}}));
  EXPECT_EQ(f.app().status_message, "Deleted workspace \"Staging\"");
}

TEST(WorkspaceDelete, GuardsAndTheActiveWorkspace) {
  {
    Deleting f;
    f.app().workspaces.pop_back();
    delete_workspace(f.app(), "w1");
    EXPECT_EQ(f.app().status_message, "Can't delete the only workspace");
    EXPECT_TRUE(f.app().status_is_error);
  }
  {
    // The active workspace goes only after the switch to another one.
    Deleting f;
    // Lets the switch to w2 succeed. The checks follow without settle(), so delete_workspace has
    // to finish the switch and the removal before it returns.
    f.storage->workspace_trees["w2"] = ProfileTree{};
    delete_workspace(f.app(), "w1");
    EXPECT_EQ(f.app().active_workspace_id, std::optional<std::string>("w2"));
    EXPECT_EQ(f.app().workspaces, (std::vector<WorkspaceEntry>{{"w2", "Staging"}}));
  }
  {
    // When the other workspace cannot be read, nothing is deleted.
    Deleting f;
    // No tree is stored for w2 here, so the switch fails and w1 stays both active and listed.
    delete_workspace(f.app(), "w1");
    EXPECT_EQ(f.app().active_workspace_id, std::optional<std::string>("w1"));
    EXPECT_EQ(f.app().workspaces.size(), 2u);
    EXPECT_TRUE(f.app().status_is_error);
  }
}

} // namespace
} // namespace selvor::shell
