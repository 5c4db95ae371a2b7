/*
 * Exercises the project picker from the recent list through to closing a project. The fixture
 * fills the app with fourteen collections; tests then set the open project and recent ids, toggle
 * the picker, and check both the ids it offers and the rows it draws. State and window are
 * separate here, so a redraw has to follow a state change before rows can be found or clicked.
 */
#include "features/sidebar/tree_edits.h"
#include "shell/project_picker.h"
#include "tests/shell/shell_app.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using selvor::testing::ShellApp;

// Collections c0 … c13; c2 kept in the folder "orders-api".
struct Picker : ShellApp {
  Picker() {
    for (int i = 0; i < 14; ++i) {
      LibraryCollection c;
      c.id = "c" + std::to_string(i);
      c.name = "Collection " + std::to_string(i);
      if (i == 2)
        c.linked_path = "/home/me/api/orders-api";
      collections_mut(app()).push_back(c);
    }
    redraw();
  }
  // Pending work is run until none is left before drawing, so the frame reflects whatever the last
  // action queued.
  void redraw() {
    window.window().refresh();
    window.run_until_parked();
    window.draw();
  }
  // Writes the search field's stored text directly instead of sending key presses, then redraws so
  // the list is filtered by it.
  void query(std::string q) {
    app().shell.field_texts[FieldKind::ProjectPickerSearch] = std::move(q);
    redraw();
  }
  std::vector<std::string> ids() { return shell::collection_picker_ids(app()); }
  std::string text(const std::string &id) { return window.text_of(id).value_or(""); }
};

TEST(ProjectPicker, RecentProjectsKeepTheTwelveNewestWithoutCopies) {
  Picker f;
  // Opens c0 to c12, thirteen projects for twelve places, so the oldest, c0, drops out and c1
  // becomes the last.
  for (int i = 0; i < 13; ++i)
    sidebar::open_collection_as_project(f.app(), "c" + std::to_string(i));
  const auto &recent = f.app().shell.recent_projects;
  ASSERT_EQ(recent.size(), 12u);
  EXPECT_EQ(recent.front(), "c12");
  EXPECT_EQ(recent.back(), "c1");
  // c5 is already in the list, so it moves to the front: the size stays at twelve and it still
  // occurs once.
  sidebar::open_collection_as_project(f.app(), "c5");
  EXPECT_EQ(recent.size(), 12u);
  EXPECT_EQ(recent.front(), "c5");
  EXPECT_EQ(std::count(recent.begin(), recent.end(), "c5"), 1);
}

TEST(ProjectPicker, OpensOnlyWithAProjectAndListsTheOpenOneFirst) {
  Picker f;
  // Nothing is open yet, so the toggle leaves the picker closed.
  shell::toggle_project_picker(f.app());
  EXPECT_FALSE(f.app().shell.overlays.project_picker_open);
  shell::close_project(f.app());
  EXPECT_EQ(f.app().status_message, "No project open");

  // The open project leads even when it was never in the recent list.
  f.app().shell.recent_projects = {"c3", "gone", "c2"};
  f.app().project_collection_id = "c7";
  shell::toggle_project_picker(f.app());
  f.redraw();
  EXPECT_TRUE(f.window.find("project-picker-overlay"));
  EXPECT_EQ(f.app().shell.focus.focused_field, field(FieldKind::ProjectPickerSearch));
  // c7 leads as the open project, the recent ids follow in their own order, and "gone" is dropped
  // because no collection has that id.
  EXPECT_EQ(f.ids(), (std::vector<std::string>{"c7", "c3", "c2"}));
  // The open project's row carries a check mark and a close sign; the other rows have neither.
  EXPECT_EQ(f.text("project-picker-row-c7"), "\u2713Collection 7\u00d7");
  // A linked collection shows its folder's last name, not the whole path.
  EXPECT_EQ(f.text("project-picker-row-c2"), "Collection 2orders-api");
  EXPECT_FALSE(f.window.find("project-picker-close-c2"));
  // The folder's name finds a collection named otherwise; nothing found says so.
  f.query("  ORDERS ");
  // The query is trimmed and compared without regard to case, so "  ORDERS " finds c2 through its
  // folder orders-api.
  EXPECT_EQ(f.ids(), (std::vector<std::string>{"c2"}));
  f.query("zzz");
  EXPECT_EQ(f.text("project-picker-list"), "No projects match your search");
  // A press on the backdrop closes it and empties the query.
  f.window.mouse_down({20, 700});
  f.redraw();
  EXPECT_FALSE(f.app().shell.overlays.project_picker_open);
  EXPECT_EQ(f.app().shell.field_texts[FieldKind::ProjectPickerSearch], "");
}

TEST(ProjectPicker, KeysWrapEnterSwitchesAndTheCloseButtonEndsTheProject) {
  Picker f;
  f.app().shell.recent_projects = {"c1", "c2"};
  f.app().project_collection_id = "c0";
  shell::toggle_project_picker(f.app());
  // The list is c0, c1, c2 with row 0 selected, so one step back wraps to row 2 and one step
  // forward returns to 0.
  shell::move_project_selection(f.app(), -1);
  EXPECT_EQ(f.app().shell.project_picker_selected, 2u);
  shell::move_project_selection(f.app(), 1);
  EXPECT_EQ(f.app().shell.project_picker_selected, 0u);
  // Enter on the open project only closes the picker.
  const int saves = f.storage->saves();
  shell::confirm_collection_picker(f.app());
  EXPECT_FALSE(f.app().shell.overlays.project_picker_open);
  EXPECT_EQ(f.storage->saves(), saves);

  shell::toggle_project_picker(f.app());
  f.redraw();
  ASSERT_TRUE(f.window.click("project-picker-row-c2"));
  f.redraw();
  EXPECT_EQ(f.app().project_collection_id, "c2");
  EXPECT_EQ(f.app().sidebar_view, SidebarView::project);
  EXPECT_EQ(f.app().shell.recent_projects.front(), "c2");
  EXPECT_GT(f.storage->saves(), saves);

  shell::toggle_project_picker(f.app());
  f.redraw();
  ASSERT_TRUE(f.window.click("project-picker-close-c2"));
  f.redraw();
  // The id is optional, so this checks that no project is set, not that its id is blank.
  EXPECT_FALSE(f.app().project_collection_id);
  EXPECT_EQ(f.app().sidebar_view, SidebarView::collections);
  EXPECT_FALSE(f.app().shell.overlays.project_picker_open);
  EXPECT_EQ(f.app().status_message, "Project closed");
}

} // namespace
} // namespace selvor::ui
