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

TEST(GitPushWindow, TheCredentialModalTakesTheLoginAndThePushLands) {
  const std::string password = "s3cret-pw";
  auto http = support::GitHttpPeer::start("tester", password);
  support::TempDir dir;
  fs::create_directories(dir.path() / "data");
  const fs::path repo = dir.path() / "restful-booker";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) /
               "opencollection/NaomiMiyake__restful-booker-bruno",
           repo, fs::copy_options::recursive);
  // No helper of the machine may answer for the user: the window must ask.
  sh("cd '" + repo.string() +
         "' && git init -q -b main && git config credential.helper '' && git add -A && "
         "git -c user.name=Ada -c user.email=ada@example.com commit -q -m 'First collection' && "
         "git remote add origin " +
         http->url(),
     dir.path() / "setup.log");

  const auto run =
      run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / "git_push_login.json", dir.path(),
                   " --var 'COLLECTION=" + repo.string() + "' --var PASSWORD=" + password);
  if (const char *keep = std::getenv("SELVOR_KEEP_SHOTS"))
    fs::copy(dir.path() / "shots", fs::path(keep) / "git_push_login",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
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

} // namespace
} // namespace selvor::testing
