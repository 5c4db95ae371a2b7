#include "features/themes/theme_watch.h"

#include "app/services/empty_script_packages.h"
#include "support/process.h"
#include "tests/app/startup/recording_storage.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace selvor {
namespace {

ThemeList list_of(std::initializer_list<const char *> names, std::size_t chosen = 0) {
  ThemeList list;
  for (const char *n : names)
    list.entries.push_back({n, {}, {}});
  list.selected = chosen;
  return list;
}

TEST(ThemeWatch, ARebuiltListKeepsTheChosenTheme) {
  struct Case {
    ThemeList before, rebuilt;
    const char *chosen;
    bool saved;
  };
  const Case cases[] = {
      // The chosen theme is still there, elsewhere in the list.
      {list_of({"One Dark", "Mine"}, 1), list_of({"Mine 2", "One Dark", "Mine"}), "Mine", false},
      // Its file was removed: "One Dark" takes over and the settings say so.
      {list_of({"One Dark", "Mine"}, 1), list_of({"Ayu", "One Dark"}), "One Dark", true},
      // Nothing chosen before: "One Dark" stands for it.
      {list_of({}, 0), list_of({"Ayu", "One Dark"}), "One Dark", false},
      // Neither is left: the first one.
      {list_of({"Mine"}, 0), list_of({"Ayu"}), "Ayu", true},
  };
  for (const Case &c : cases) {
    SelvorApp app;
    auto storage = std::make_shared<testing::RecordingStorage>();
    app.services.storage = storage;
    app.themes = c.before;
    replace_themes_keeping_choice(app, c.rebuilt);
    ASSERT_LT(app.themes.selected, app.themes.entries.size());
    EXPECT_EQ(app.themes.entries[app.themes.selected].name, c.chosen);
    EXPECT_EQ(storage->saves() > 0, c.saved) << c.chosen;
  }
}

TEST(ThemeWatch, OnlyThemeFilesOfTheWatchedFoldersCount) {
  const std::vector<std::filesystem::path> folders = {"/home/u/.config/selvor/themes/", "/t2"};
  struct Case {
    const char *path;
    bool counts;
  };
  const Case cases[] = {
      {"/home/u/.config/selvor/themes/night.json", true},
      {"/home/u/.config/selvor/themes/NIGHT.JSON", true},
      {"/t2/a.json", true},
      {"/t2/a.json~", false},
      {"/t2/notes.txt", false},
      {"/t2/sub/a.json", false},
      {"/elsewhere/a.json", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(is_theme_file_change(c.path, folders), c.counts) << c.path;
}

// A theme file dropped into the user's themes folder while the window is open, on a
// first start when that folder did not exist yet: the window says it could not read it.
TEST(ThemeWatch, ABrokenFileDroppedWhileOpenIsSaidInTheWindow) {
  namespace fs = std::filesystem;
  support::TempDir dir;
  // The user's themes folder, under the data home of the window's HOME.
  const fs::path themes = dir.path() / ".local/share/selvor-qarn/themes";
  fs::create_directories(dir.path() / "data");
  auto collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  // Written once the window runs; the folder is not made here.
  auto writer = support::ChildProcess::spawn(
      {"sh", "-c", "sleep 8; printf '{broken' > '" + (themes / "broken.json").string() + "'"},
      dir.path() / "writer.log");
  const auto run = testing::run_scenario(
      fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / "theme_file_dropped.json", dir.path(),
      " --var COLLECTION=" + collection.string() + " --var THEMES=" + themes.string());
  EXPECT_EQ(writer.wait(), 0) << support::read_text_file(dir.path() / "writer.log");
  ASSERT_EQ(run.status, 0) << run.out;
}

} // namespace
} // namespace selvor
