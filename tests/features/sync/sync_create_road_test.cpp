// The settings page's Sync section with the default settings (no sync panel in the status bar):
// Connect… leads to the repository form, and its Create tab and the missing-repository card make
// the repository, in the real window under its own X server.
#include "domain/sync/sync_git.h"
#include "support/git_peers.h"
#include "support/process.h"
#include "tests/features/sync/github_api_peer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Vars = std::vector<std::pair<std::string, std::string>>;

// Runs the scenario NAME on HOME/data with `vars` for its ${...} and `env` for the program.
void run_scenario(const std::string &name, const fs::path &home, const Vars &vars,
                  const Vars &env = {}) {
  fs::create_directories(home / "data");
  const fs::path shots = std::getenv("SELVOR_KEEP_SHOTS")
                             ? fs::path(std::getenv("SELVOR_KEEP_SHOTS")) / name
                             : home / "shots";
  std::string cmd = "env -u QT_QPA_PLATFORM -u XDG_DATA_HOME HOME=" + home.string() +
                    " ASAN_OPTIONS=detect_leaks=0";
  for (const auto &[k, v] : env)
    cmd.append(" '").append(k).append("=").append(v).append("'");
  cmd += " xvfb-run -a -n $(shuf -i 100-30000 -n 1) -s '-screen 0 1920x1080x24' " +
         std::string(SELVOR_BIN_DIR) + "/selvor-probe window run " +
         (fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / (name + ".json")).string() + " --data " +
         (home / "data").string() + " --shots " + shots.string();
  for (const auto &[k, v] : vars)
    cmd.append(" --var '").append(k).append("=").append(v).append("'");
  const auto out = home / "out.txt";
  cmd += " > " + out.string() + " 2>&1";
  const int raw = std::system(cmd.c_str());
  const std::string log = support::read_text_file(out);
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << log;
  EXPECT_NE(log.find("passed: "), std::string::npos) << log;
}

std::string heads_of(const fs::path &bare) {
  return selvor::sync::run_sync_git(bare, {"for-each-ref", "--format=%(refname)"}).value_or("");
}

TEST(MainRoad, SettingsConnectLeadsToTheFormWithTheSyncPanelHidden) {
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  run_scenario("settings_sync_connect", dir.path(), {{"URL", peer->url()}});
  EXPECT_NE(heads_of(peer->bare()).find("refs/heads/settings"), std::string::npos);
}

// GitHub through the real gh against the test's GitHub API (git's pushes sent to its bare
// repositories), then another host by pushing to an empty repository.
TEST(MainRoad, TheCardAndTheCreateTabMakeTheRepoAndPushTheWorkspace) {
  selvor::testing::GithubApiPeer github;
  support::TempDir dir;
  const fs::path pushed = dir.path() / "hosted" / "pushed.git";
  ASSERT_TRUE(selvor::sync::run_sync_git({}, {"init", "-q", "--bare", pushed.string()}));
  run_scenario(
      "sync_create", dir.path(),
      {{"MISSING", "https://github.test/me/missing.git"}, {"PUSHED", "file://" + pushed.string()}},
      github.environment());
  EXPECT_EQ(github.creates(), "me/missing PRIVATE\n");
  const std::string on_github = heads_of(github.repos() / "me" / "missing.git");
  EXPECT_TRUE(on_github.starts_with("refs/heads/")) << on_github;
  EXPECT_EQ(on_github.find("settings"), std::string::npos) << on_github;
  EXPECT_EQ(heads_of(pushed), on_github);
}

} // namespace
