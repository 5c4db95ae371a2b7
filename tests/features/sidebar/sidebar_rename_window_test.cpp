// The sidebar's name fields in the real window (`window run` under Xvfb), typed key by key on
// a git copy of a linked collection: only the files of the node named change.
#include "support/run_command.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The window checks' collection with a folder "group" holding a request, committed, so that
// `git status` shows what the window wrote.
fs::path committed_collection(const fs::path &dir) {
  fs::path collection = dir / "collection";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  fs::create_directories(collection / "group");
  std::ofstream(collection / "group/folder.yml") << "info:\n  name: group\n";
  fs::copy_file(collection / "health.yml", collection / "group/inner.yml");
  const auto git =
      support::run_command("cd '" + collection.string() +
                           "' && git init -q -b main && git add -A && git -c user.name=Ada -c "
                           "user.email=ada@example.com commit -q -m base 2>&1");
  EXPECT_EQ(git.status, 0) << git.out;
  return collection;
}

struct NameCase {
  const char *scenario;
  const char *what;
};

class SidebarNameWindow : public ::testing::TestWithParam<NameCase> {};

// New Folder, and Rename from a folder's, a collection's and a request's menu: the name typed
// a key at a time, then Enter, names that node alone; the keys after Enter land nowhere.
TEST_P(SidebarNameWindow, TheNameTypedKeyByKeyNamesOnlyItsNode) {
  support::TempDir dir;
  const fs::path collection = committed_collection(dir.path());
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios" /
                                             GetParam().scenario,
                                         dir.path(), " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(dir.path(), GetParam().what);
  EXPECT_EQ(r.status, 0) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SidebarNameWindow,
    ::testing::Values(NameCase{"new_folder_typed_keys.json", "new_folder"},
                      NameCase{"rename_folder_typed_keys.json", "rename_folder"},
                      NameCase{"rename_collection_typed_keys.json", "rename_collection"},
                      NameCase{"rename_request_typed_keys.json", "rename_request"}),
    [](const auto &info) { return std::string(info.param.what); });

// With the scripts panel open beside the sidebar, Escape in a rename field ends the rename and
// keeps the name (the panel stays); a press on the list's empty space ends it as the focus
// leaving it does, with what was typed.
TEST(SidebarNameWindow, EscapeAndAPressOnEmptySpaceEndTheRename) {
  support::TempDir dir;
  const fs::path collection = committed_collection(dir.path());
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios" /
                                             "rename_escape_and_click_away.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(dir.path(), "rename_escape");
  EXPECT_EQ(r.status, 0) << r.out;
}

// F2 after a press on a folder's header renames that folder, not the request open in the tab,
// on a git copy of a real collection; the field goes at a press on another header, and the
// name typed then moves only that folder's files.
TEST(SidebarNameWindow, F2RenamesThePressedFolder) {
  support::TempDir dir;
  const fs::path collection = selvor::testing::committed_fixture_copy(
      "NaomiMiyake__restful-booker-bruno", dir.path() / "restful-booker");
  ASSERT_FALSE(collection.empty());
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios" /
                                             "f2_renames_pressed_folder.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(dir.path(), "f2_folder");
  EXPECT_EQ(r.status, 0) << r.out;
}

} // namespace
