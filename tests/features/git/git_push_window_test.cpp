// A push from the real window to git behind a login: the credential modal asks for the name and
// then the password, shows the password masked, and the branch lands on the remote.
#include "support/git_peers.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace selvor::testing {
namespace {

namespace fs = std::filesystem;

std::string sh(const std::string &script, const fs::path &log) {
  auto p = support::ChildProcess::spawn({"sh", "-c", script}, log);
  EXPECT_EQ(p.wait(), 0) << script << "\n" << support::read_text_file(log);
  return support::read_text_file(log);
}

// A git copy of the booker fixture under `dir`, beside the window's empty data folder, after
// the shell line `setup` ran in it.
fs::path booker_repository(const support::TempDir &dir, const std::string &setup) {
  fs::create_directories(dir.path() / "data");
  fs::path repo = dir.path() / "restful-booker";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) /
               "opencollection/NaomiMiyake__restful-booker-bruno",
           repo, fs::copy_options::recursive);
  sh("cd '" + repo.string() + "' && " + setup, dir.path() / "setup.log");
  return repo;
}

TEST(GitPushWindow, TheCredentialModalTakesTheLoginAndThePushLands) {
  const std::string password = "s3cret-pw";
  auto http = support::GitHttpPeer::start("tester", password);
  support::TempDir dir;
  // No helper of the machine may answer for the user: the window must ask.
  const fs::path repo = booker_repository(
      dir, "git init -q -b main && git config credential.helper '' && git add -A && "
           "git -c user.name=Ada -c user.email=ada@example.com commit -q -m 'First collection' && "
           "git remote add origin " +
               http->url());

  const auto run =
      run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / "git_push_login.json", dir.path(),
                   " --var 'COLLECTION=" + repo.string() + "' --var PASSWORD=" + password);
  selvor::testing::keep_shots(dir.path(), "git_push_login");
  ASSERT_EQ(run.status, 0) << run.out;
  // Nothing the program kept (settings, logs, the session) holds the password.
  for (const auto &e : fs::recursive_directory_iterator(dir.path() / "data")) {
    if (e.is_regular_file()) {
      EXPECT_EQ(support::read_text_file(e.path()).find(password), std::string::npos) << e.path();
    }
  }
  EXPECT_EQ(sh("git --git-dir='" + http->bare().string() + "' log -1 --format=%s main",
               dir.path() / "remote.log"),
            "First collection\n");
}

// A commit where git knows no name and e-mail: the notice says what to do in full, View Log
// shows git's own words, and the co-author list opens inside the window.
TEST(GitCommitWindow, ACommitWithoutAnIdentitySaysWhatToDo) {
  support::TempDir dir;
  // The window runs with HOME in `dir`, which holds no git configuration.
  const fs::path repo = booker_repository(
      dir, "git init -q -b main && git add -A && "
           "git -c user.name='Bo Reviewer' -c user.email=bo@example.com commit -q -m 'First' && "
           "git config user.useConfigOnly true && echo '# notes' > NOTES.md && git add NOTES.md");
  const auto run =
      run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / "git_commit_identity.json",
                   dir.path(), " --var 'COLLECTION=" + repo.string() + "'");
  selvor::testing::keep_shots(dir.path(), "git_commit_identity");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(sh("cd '" + repo.string() + "' && git rev-list --count HEAD", dir.path() / "n.log"),
            "1\n");
}

// What git did, said in the window at 1040x720: a branch switch that would overwrite an edit
// says what to do; a pull that stops on a conflict says so instead of showing git's fetch
// lines; the incoming side's button names the commit by its short id; a resolved block leaves
// a page that says what is left; the Git Graph's branch chip reads whole beside the panel and
// the commit pane; a changes row keeps a few letters of its folder beside a long name.
TEST(GitWindow, GitSaysWhatHappened) {
  support::TempDir dir;
  const fs::path bare = dir.path() / "remote.git", other = dir.path() / "other";
  const std::string commit = "git -c user.name=Ada -c user.email=ada@example.com commit -q ";
  const std::string setup[] = {
      "git init -q -b main && echo keep > keep.txt && echo base > NOTES.md && git add -A",
      commit + "-m First",
      "git checkout -q -b other && echo other > keep.txt && " + commit + "-am other",
      "git checkout -q main && git init -q --bare -b main '" + bare.string() + "'",
      "git remote add origin '" + bare.string() + "' && git push -q -u origin main",
      "git clone -q '" + bare.string() + "' '" + other.string() + "'",
      "(cd '" + other.string() + "' && echo theirs > NOTES.md && " + commit +
          "-am theirs && git push -q origin main)",
      "echo ours > NOTES.md && " + commit +
          "-am 'Ours: a subject longer than the description column beside the commit pane'",
      "echo mine > keep.txt",
      "echo '# edited' >> 'S004-Booking-Full-Update/API-009 Full update booking (PUT).yml'",
      "git config user.name Ada && git config user.email ada@example.com",
  };
  std::string script;
  for (const auto &line : setup)
    script += (script.empty() ? "" : " && ") + line;
  const fs::path repo = booker_repository(dir, script);
  const std::string theirs =
      sh("git -C '" + other.string() + "' rev-parse --short=7 HEAD", dir.path() / "id.log");
  const auto run = run_scenario(
      fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / "git_says_what_happened.json", dir.path(),
      " --var 'COLLECTION=" + repo.string() + "' --var THEIRS=" + theirs.substr(0, 7));
  selvor::testing::keep_shots(dir.path(), "git_says_what_happened");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(support::read_text_file(repo / "keep.txt"), "mine\n") << "the edit stays";
  EXPECT_EQ(support::read_text_file(repo / "NOTES.md"), "theirs\n");
}

// A Stash Pop that conflicts names the conflict git wrote to its standard output and says the
// stash is kept, and the Git Graph keeps the kept stash's own commits out of the history.
TEST(GitWindow, AConflictingStashPopNamesTheConflict) {
  support::TempDir dir;
  const std::string commit = "git -c user.name=Ada -c user.email=ada@example.com commit -q ";
  const fs::path repo = booker_repository(
      dir, "git init -q -b main && echo base > NOTES.md && git add -A && " + commit +
               "-m First && echo stashed > NOTES.md && git stash -q && echo theirs > NOTES.md && " +
               commit +
               "-am Theirs && git config user.name Ada && "
               "git config user.email ada@example.com");
  const auto run =
      run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / "git_stash_pop_conflict.json",
                   dir.path(), " --var 'COLLECTION=" + repo.string() + "'");
  selvor::testing::keep_shots(dir.path(), "git_stash_pop_conflict");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(support::read_text_file(repo / "NOTES.md").find("<<<<<<<"), std::string::npos);
  EXPECT_EQ(sh("cd '" + repo.string() + "' && git stash list | wc -l", dir.path() / "n.log"), "1\n")
      << "git keeps the stash of a pop that conflicted";
}

// The git panel in the real window: Amend stays chosen through a click into the message, the
// remote chevron opens one menu with one remote picker, and the branch picker takes a folder
// of this machine for a remote, its name step saying an empty name is wrong only when tried.
TEST(GitWindow, ThePanelsMenusAndPickerAsAUserMeetsThem) {
  support::TempDir dir;
  const fs::path repo = booker_repository(
      dir, "git init -q -b main && git add -A && "
           "git -c user.name=Ada -c user.email=ada@example.com commit -q -m First && "
           "git init -q --bare ../shared.git && git init -q --bare ../origin.git && "
           "git remote add origin ../origin.git && echo more >> README.md && git add README.md");
  const auto run = run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / "git_panel_walk.json",
                                dir.path(), " --var 'COLLECTION=" + repo.string() + "'");
  selvor::testing::keep_shots(dir.path(), "git_panel_walk");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(sh("cd '" + repo.string() + "' && git remote get-url shared", dir.path() / "r.log"),
            "../shared.git\n");
}

} // namespace
} // namespace selvor::testing
