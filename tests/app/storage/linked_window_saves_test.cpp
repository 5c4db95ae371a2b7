// A collection its author keeps in git, in the real window: opening it and restarting changes
// no file of it; one URL edited and saved with Ctrl+S changes that one file, mode kept.
#include "support/process.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
Run run_scenario(const std::string &scenario, const fs::path &dir, const fs::path &collection,
                 const std::string &vars = "") {
  const fs::path out = dir / "out.txt";
  const std::string cmd = "env -u QT_QPA_PLATFORM HOME=" + dir.string() +
                          " ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n $(shuf -i 100-30000 -n 1) "
                          "-s '-screen 0 1920x1080x24' " +
                          std::string(SELVOR_BIN_DIR) + "/selvor-probe window run " +
                          (fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / scenario).string() +
                          " --data " + (dir / "data").string() + " --shots " +
                          (dir / "shots").string() + " --var 'COLLECTION=" + collection.string() +
                          "'" + vars + " > " + out.string() + " 2>&1";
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

// A save the writer cannot make is not shown as made, for a file the merge refuses (a duplicate
// key inside an example) and for a folder that cannot be written (its mode denies writing; as
// root, where the mode does not, the folder is made immutable with chattr +i): the tab keeps
// its unsaved mark, Ctrl+W asks first, the edit comes back after a restart and no file of the
// copy changes.
TEST(LinkedWindowSaves, AFailedSaveKeepsTheTabUnsavedAndTheEdit) {
  struct Cause {
    const char *what;
    bool duplicate_key;
  };
  for (const Cause cause : {Cause{"a duplicate key inside an example", true},
                            Cause{"a folder that cannot be written", false}}) {
    SCOPED_TRACE(cause.what);
    support::TempDir dir;
    const fs::path collection = dir.path() / "bruno";
    fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection/usebruno__bruno", collection,
             fs::copy_options::recursive);
    const fs::path file = collection / "response-time/delayed-body.yml";
    if (cause.duplicate_key)
      support::write_text_file(file, support::read_text_file(file) +
                                         "\nexamples:\n  - name: ok\n    name: again\n"
                                         "    response:\n      status: 200\n");
    git(collection, "init -q");
    git(collection, "add -A");
    git(collection, "commit -q -m fixture");
    const fs::path folder = file.parent_path();
    const bool root = ::geteuid() == 0;
    if (!cause.duplicate_key) {
      fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
      if (root) {
        auto [status, out] = support::run_command("chattr +i '" + folder.string() + "' 2>&1");
        ASSERT_EQ(status, 0) << out;
      }
      ASSERT_FALSE(std::ofstream(folder / "probe.txt")) << "the folder still takes new files";
    }
    auto r =
        run_scenario("linked_failed_save.json", dir.path(), collection, " --var TAB=request-tab-1");
    if (!cause.duplicate_key) {
      if (root)
        (void)support::run_command("chattr -i '" + folder.string() + "' 2>&1");
      fs::permissions(folder, fs::perms::owner_all);
    }
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(git(collection, "status --porcelain --untracked-files=all"), "");
  }
}

} // namespace
