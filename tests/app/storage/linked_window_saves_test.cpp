// A collection its author keeps in git, in the real window: opening it and restarting changes
// no file of it; one URL edited and saved with Ctrl+S changes that one file, mode kept.
#include "support/process.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Run {
  int status = -1;
  std::string out;
};

// `window run` on an X server of its own; leak checks are off for the child, whose X client
// libraries keep allocations to the end.
Run run_scenario(const std::string &scenario, const fs::path &dir, const fs::path &collection) {
  const fs::path out = dir / "out.txt";
  const std::string cmd = "env -u QT_QPA_PLATFORM HOME=" + dir.string() +
                          " ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n $(shuf -i 100-30000 -n 1) "
                          "-s '-screen 0 1920x1080x24' " +
                          std::string(SELVOR_BIN_DIR) + "/selvor-probe window run " +
                          (fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / scenario).string() +
                          " --data " + (dir / "data").string() + " --shots " +
                          (dir / "shots").string() + " --var 'COLLECTION=" + collection.string() +
                          "' > " + out.string() + " 2>&1";
  Run r;
  const int raw = std::system(cmd.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = support::read_text_file(out);
  return r;
}

std::string git(const fs::path &folder, const std::string &args) {
  const std::string cmd = "git -C '" + folder.string() +
                          "' -c user.name=t -c user.email=t@example.com " + args + " 2>&1";
  auto [status, out] = support::run_command(cmd);
  EXPECT_EQ(status, 0) << cmd << "\n" << out;
  return out;
}

unsigned mode_of(const fs::path &path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(LinkedWindowSaves, OpeningAndRestartingWriteNothingAndCtrlSWritesTheEditedFile) {
  support::TempDir dir;
  const fs::path collection = dir.path() / "restful-booker";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) /
               "opencollection/NaomiMiyake__restful-booker-bruno",
           collection, fs::copy_options::recursive);
  git(collection, "init -q");
  git(collection, "add -A");
  git(collection, "commit -q -m fixture");
  const fs::path edited = collection / "API-001 Get booking list.yml";
  const unsigned mode = mode_of(edited);

  auto r = run_scenario("linked_open_restart.json", dir.path(), collection);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(git(collection, "status --porcelain --untracked-files=all"), "");

  r = run_scenario("linked_edit_save.json", dir.path(), collection);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(git(collection, "status --porcelain --untracked-files=all"),
            " M \"API-001 Get booking list.yml\"\n");
  EXPECT_EQ(git(collection, "diff --numstat"), "1\t1\tAPI-001 Get booking list.yml\n");
  EXPECT_EQ(mode_of(edited), mode);
}

// A folder.yml that does not read stops no other save and is named once; a folder without a
// request (one with its folder.yml, one made with New Folder) is shown again after a restart; a
// file body with no file is not sent.
TEST(LinkedWindowSaves, ABrokenFolderFileStopsNoSaveAndFoldersWithoutRequestsStay) {
  support::TempDir dir;
  const fs::path collection = dir.path() / "broken";
  const std::string broken = "info:\n  name: [Bad\n";
  const std::map<std::string, std::string> files = {
      {"opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: Broken\n"},
      {"bad/folder.yml", broken},
      {"bad/in.yml", "info:\n  name: in\nhttp:\n  method: GET\n  url: http://127.0.0.1:1/in\n"},
      {"good/folder.yml", "info:\n  name: Good\n"},
      {"good/edit.yml", "info:\n  name: edit\nhttp:\n  method: GET\n  url: http://127.0.0.1:1/a\n"},
      {"empty/folder.yml", "info:\n  name: Empty\n"},
      {"good/upload.yml", "info:\n  name: upload\nhttp:\n  method: POST\n  url: "
                          "http://127.0.0.1:1/up\n  body:\n    type: file\n    data:\n"
                          "    - filePath: ''\n      selected: true\n"},
  };
  for (const auto &[name, text] : files) {
    fs::create_directories((collection / name).parent_path());
    support::write_text_file(collection / name, text);
  }
  git(collection, "init -q");
  git(collection, "add -A");
  git(collection, "commit -q -m fixture");

  fs::create_directories(dir.path() / "save");
  auto r = run_scenario("linked_broken_folder_file.json", dir.path() / "save", collection);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(git(collection, "status --porcelain --untracked-files=all"), " M good/edit.yml\n");
  EXPECT_EQ(support::read_text_file(collection / "bad/folder.yml"), broken);

  fs::create_directories(dir.path() / "made");
  r = run_scenario("linked_new_folder_restart.json", dir.path() / "made", collection);
  ASSERT_EQ(r.status, 0) << r.out;
}

} // namespace
