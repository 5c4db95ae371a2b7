// The sync side panel in the real window under its own X server, against a git daemon.
#include "support/git_peers.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs a scenario of the window under its own X server against a git daemon; CI keeps the
// screenshots of every named step as artefacts.
void run_sync_scenario(const std::string &name) {
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  fs::create_directories(dir.path() / "data");
  const auto out = dir.path() / "out.txt";
  const fs::path shots = std::getenv("SELVOR_KEEP_SHOTS")
                             ? fs::path(std::getenv("SELVOR_KEEP_SHOTS")) / name
                             : dir.path() / "shots";
  const std::string cmd =
      "env -u QT_QPA_PLATFORM -u XDG_DATA_HOME HOME=" + dir.path().string() +
      " ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1920x1080x24' " +
      std::string(SELVOR_BIN_DIR) + "/selvor-probe window run " +
      (fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / (name + ".json")).string() + " --data " +
      (dir.path() / "data").string() + " --shots " + shots.string() + " --var URL=" + peer->url() +
      " > " + out.string() + " 2>&1";
  const int raw = std::system(cmd.c_str());
  const std::string log = support::read_text_file(out);
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << log;
  EXPECT_NE(log.find("passed: "), std::string::npos) << log;
}

TEST(MainRoad, TheSyncPanelConnectsPushesAndDeletesABranch) { run_sync_scenario("sync_panel"); }

// Encryption set up on the settings page, the passwords never shown, then a push.
TEST(MainRoad, TheSettingsPageSetsUpEncryptionBeforeAPush) { run_sync_scenario("sync_encryption"); }

} // namespace
