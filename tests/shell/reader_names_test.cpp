// What a screen reader meets in the main window: every control it can press or type into has a
// name (a row's check box its row's key), and the history's rows are the items of a list.
#include "app/selvor_app.h"
#include "gui/window/accessibility.h"
#include "gui/window/window.h"
#include "shell/tabs.h"
#include "tests/features/sidebar/sidebar_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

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
    int history_rows = 0;
    for (const gui::AccessNode &n : tree.nodes) {
      if (pressable(n.about.role) || n.about.role == AccessRole::text_field) {
        EXPECT_FALSE(n.about.name.empty())
            << int(n.about.role) << " " << ids_at(f.w.window().window(), n.bounds);
      }
      if (n.about.role == AccessRole::list_item) {
        ++history_rows;
        ASSERT_NE(n.parent, ~0u) << n.about.name;
        EXPECT_EQ(tree.nodes[n.parent].about.role, AccessRole::list) << n.about.name;
        EXPECT_EQ(tree.nodes[n.parent].about.name, "History") << n.about.name;
      }
    }
    EXPECT_EQ(history_rows, view == SidebarView::history ? 1 : 0);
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

} // namespace
} // namespace selvor
