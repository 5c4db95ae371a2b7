// The collection menu's folder commands against real files: Reload from Disk reads what
// changed outside; a collection kept in the data folder offers none of them.
#include "domain/records/library_tree.h"
#include "tests/features/sidebar/started_window.h"

#include <gtest/gtest.h>

#include <fstream>

namespace selvor {
namespace {

namespace fs = std::filesystem;

TEST(CollectionMenuCommands, ReloadReadsTheFolderAgainAndStoredCollectionsHaveNoFolderItems) {
  testing::StartedWindow w;
  const fs::path linked = w.copy_of_fixture("usebruno__bruno");
  w.open(linked);
  ASSERT_EQ(w.app().collections().size(), 1u);
  const std::string cid = w.app().collections()[0].id;

  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // the reload. A stream creates no directories: response-time has to come with the fixture.
  std::ofstream(linked / "response-time/added-outside.yml")
      << "info:\n  name: added outside\n  type: http\n  seq: 9\n\nhttp:\n  method: GET\n"
         "  url: http://127.0.0.1:9/outside\n";
  w.window().click("collection-header-" + cid, gui::MouseButton::right);
  w.settle();
  ASSERT_TRUE(w.shown("collection-menu-reveal"));
  w.click("collection-menu-reload");
  EXPECT_FALSE(w.shown("collection-context-menu"));
  EXPECT_EQ(w.app().status_message, "Reloaded collection from disk");
  // The new request is looked up by its id, "oc-" followed by the file's path inside the
  // collection.
  EXPECT_NE(
      find_request_in_tree(w.app().collections()[0].items, "oc-response-time/added-outside.yml"),
      nullptr);

  // This one goes straight into the app's list with no folder opened for it, so the test itself
  // asks for the refresh before pressing its header.
  LibraryCollection stored;
  stored.id = "kept";
  stored.name = "Kept";
  collections_mut(w.app()).push_back(stored);
  w.window().window().refresh();
  w.settle();
  w.window().click("collection-header-kept", gui::MouseButton::right);
  w.settle();
  // An entry that is present proves the menu opened; otherwise the absences checked next would
  // hold with no menu at all.
  EXPECT_TRUE(w.shown("collection-menu-enable-git"));
  for (const char *id :
       {"collection-menu-reveal", "collection-menu-reload", "collection-menu-unlink"})
    EXPECT_FALSE(w.shown(id)) << id;
}

} // namespace
} // namespace selvor
