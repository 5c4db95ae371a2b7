#include "support/process.h"
#include "update/app_updates.h"
#include "update/update_download.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace selvor::update {
namespace {
namespace fs = std::filesystem;

TEST(AppUpdates, TidyingKeepsAStagedUpdate) {
  support::TempDir dir;
  const fs::path &root = dir.path();
  fs::create_directories(root / "install");
  fs::create_directories(root / "old");
  fs::create_directories(root / "updates");
  support::write_text_file(root / "updates/versions.txt", "9.9.9\n");
  clear_update_folders(root);
  EXPECT_FALSE(fs::exists(root / "install"));
  EXPECT_FALSE(fs::exists(root / "old"));
  EXPECT_TRUE(fs::exists(root / "updates/versions.txt"));
  fs::remove_all(root / "updates");
  EXPECT_FALSE(apply_staged_update_on_quit(root)) << "nothing staged, no helper";
}

TEST(AppUpdates, QuitHandsAStagedUpdateToTheHelper) {
  support::TempDir dir;
  const fs::path &root = dir.path();
  fs::create_directories(root / "tools");
  fs::copy_file(std::string(SELVOR_BIN_DIR) + "/selvor-update-helper", root / helper_relative_path);
  support::write_text_file(root / "selvor", "old");
  fs::create_directories(root / "install");
  support::write_text_file(root / "install/selvor", "new");
  fs::create_directories(root / "updates");
  // sha256 of "new"
  support::write_text_file(
      root / "updates/versions.txt",
      "9.9.9\n11507a0e2f5e69d5dfa40a62a1bd7b6ee57e6bcd85c67c9b8431b36fff21c437\n");
  ASSERT_TRUE(apply_staged_update_on_quit(root));
  // The helper runs on its own; its log's last line says it is done.
  auto log = root / "selvor-update-helper.log";
  for (int i = 0; i < 400; ++i) {
    if (fs::exists(log) &&
        support::read_text_file(log).find("Update completed successfully") != std::string::npos)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(support::read_text_file(root / "selvor"), "new") << support::read_text_file(log);
}

} // namespace
} // namespace selvor::update
