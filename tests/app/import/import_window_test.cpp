#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// File > Import Collection in the real window under its own X server: a Postman collection
// comes in through Ctrl+Shift+I, shows in the sidebar and is still there after a restart.
TEST(ImportWindow, APostmanCollectionImportsAndSurvivesARestart) {
  support::TempDir dir;
  fs::create_directories(dir.path() / "data");
  const fs::path collection = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "postman" /
                              "gothinkster__realworld__Conduit.postman_collection.json";
  const auto out = dir.path() / "out.txt";
  const std::string cmd =
      "env -u QT_QPA_PLATFORM HOME=" + dir.path().string() +
      " ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1920x1080x24' " +
      std::string(SELVOR_BIN_DIR) + "/selvor-probe window run " +
      (fs::path(SELVOR_FIXTURES_DIR) / "scenarios/import_postman.json").string() + " --data " +
      (dir.path() / "data").string() + " --shots " + (dir.path() / "shots").string() +
      " --var COLLECTION=" + collection.string() + " --var REQUEST=Conduit > " + out.string() +
      " 2>&1";
  const int raw = std::system(cmd.c_str());
  const std::string log = support::read_text_file(out);
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << log;
  EXPECT_NE(log.find("passed: "), std::string::npos) << log;
  // The import wrote the collection as a folder of the data folder, scripts kept as written.
  const std::string login = support::read_text_file(dir.path() / "data" / "linked-collections" /
                                                    "Conduit" / "Auth" / "Login.yml");
  EXPECT_NE(login.find("syntax: postman"), std::string::npos) << login;
}

} // namespace
