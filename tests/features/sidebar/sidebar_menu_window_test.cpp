// The sidebar's menus in the real window (`window run` under Xvfb): New Folder from a folder's
// menu, and the delete question's key.
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The rename that starts at once has "New Folder" selected: what is typed is the folder's name,
// and its directory follows it.
TEST(SidebarMenuWindow, TheTypedNameReplacesThePlaceholder) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  fs::create_directories(collection / "group");
  std::ofstream(collection / "group/folder.yml") << "info:\n  name: group\n";
  fs::copy_file(collection / "health.yml", collection / "group/inner.yml");
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/new_folder_named.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(fs::exists(collection / "group/new-foldermade-by-walk"));
}

// Ctrl+Delete, which the delete question shows, deletes the request while the URL field had
// the focus.
TEST(SidebarMenuWindow, CtrlDeleteAnswersTheDeleteQuestionFromAField) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/delete_key_in_confirmation.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(fs::exists(collection / "note.yml"));
}

// A deleted request's tab keeps the request, the only copy left: it reads unsaved at once and
// after a restart alike, and its close asks first. The file alone left the folder.
TEST(SidebarMenuWindow, ADeletedRequestsTabReadsUnsavedBeforeAndAfterARestart) {
  support::TempDir dir;
  const auto collection = selvor::testing::committed_window_checks(dir.path() / "collection");
  ASSERT_FALSE(collection.empty());
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) /
                                             "scenarios/deleted_request_tab_restart.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(fs::exists(collection / "note.yml"));
}

} // namespace
