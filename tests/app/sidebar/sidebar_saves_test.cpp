// Every change of stored state made from the sidebar reaches the storage as a save.
#include "app/selvor_app.h"
#include "app/sidebar/app_sidebar.h"
#include "app/sidebar/env_editing.h"
#include "app/sidebar/environments.h"
#include "app/sidebar/request_actions.h"
#include "app/startup/recording_storage.h"

#include <gtest/gtest.h>

#include <functional>

namespace selvor::sidebar {
namespace {

TEST(SidebarSaves, EveryStoredChangeQueuesASave) {
  // One row per sidebar command: change runs it, and changed tells from the app's state alone
  // whether it took effect.
  struct Case {
    const char *name;
    std::function<void(SelvorApp &)> change;
    std::function<bool(const SelvorApp &)> changed;
  } cases[] = {
      {"toggle expanded", [](SelvorApp &a) { toggle_expanded(a, "c1"); },
       [](const SelvorApp &a) { return a.expanded_collections.contains("c1"); }},
      {"section", [](SelvorApp &a) { select_sidebar_view(a, 1); },
       [](const SelvorApp &a) { return a.sidebar_view == SidebarView::collections; }},
      {"environment create", [](SelvorApp &a) { create_environment(a, "Dev"); },
       [](const SelvorApp &a) { return a.environments.size() == 2; }},
      {"environment select", [](SelvorApp &a) { select_environment_by_name(a, "w"); },
       [](const SelvorApp &a) { return a.active_environment_id == "w"; }},
      {"environment delete", [](SelvorApp &a) { delete_environment(a, "w"); },
       [](const SelvorApp &a) { return a.environments.empty(); }},
      {"history remove", [](SelvorApp &a) { remove_history_request(a, "h"); },
       [](const SelvorApp &a) { return a.history.empty(); }},
      {"favorite remove", [](SelvorApp &a) { remove_favorite(a, "f"); },
       [](const SelvorApp &a) { return a.favorites.empty(); }},
      {"editor target", [](SelvorApp &a) { set_env_editing_id(a, "__globals__"); },
       [](const SelvorApp &a) { return a.env_editing_id == "__globals__"; }},
      {"environment panel", [](SelvorApp &a) { toggle_environment_panel(a); },
       [](const SelvorApp &a) { return a.layout.env_panel_open; }},
      {"collection delete", [](SelvorApp &a) { AppSidebar().delete_collection(a, "c1"); },
       [](const SelvorApp &a) { return a.collections().empty(); }},
      {"collection unlink", [](SelvorApp &a) { AppSidebar().unlink_collection(a, "c1"); },
       [](const SelvorApp &a) { return a.collections()[0].linked_path.empty(); }},
  };
  // Each row gets a new app and storage, so a save counted here can't come from another row.
  for (const auto &c : cases) {
    SelvorApp app;
    auto storage = std::make_shared<testing::RecordingStorage>();
    app.services.storage = storage;
    // Starts on the history so that the "section" row really switches; selecting the view already
    // shown would prove nothing.
    app.sidebar_view = SidebarView::history;
    // One environment, not selected: creating another makes two, deleting it leaves none, and
    // selecting it is a visible change.
    app.environments.push_back({"w", "w", {}, 0});
    app.history.emplace_back().id = "h";
    app.favorites.emplace_back().id = "f";
    LibraryCollection col;
    col.id = "c1";
    // Gives the unlink row a path to clear.
    col.linked_path = "/tmp/c1";
    app.library->push_back(col);
    c.change(app);
    // Checked before the saves, so a command that saves without changing anything still fails.
    EXPECT_TRUE(c.changed(app)) << c.name;
    EXPECT_GE(storage->saves(), 1) << c.name;
    // Ends the test here if nothing was saved, as back() on an empty list is undefined.
    ASSERT_FALSE(storage->saved_libraries.empty()) << c.name;
    // The last saved library must equal the final one, so a delete or unlink that saved before its
    // change would fail. For rows that leave the collections alone, this only shows that the
    // library was passed along intact.
    EXPECT_EQ(storage->saved_libraries.back(), app.collections()) << c.name;
  }
}

} // namespace
} // namespace selvor::sidebar
