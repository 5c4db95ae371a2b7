#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The feedback form from the app menu in the real window under its own X server: an empty
// submit marks the title, a bad e-mail behind an empty description marks the description
// first, and Escape closes it. Tab in the title moves to the description.
TEST(MainRoad, TheFeedbackFormMarksItsFirstInvalidField) {
  support::TempDir dir;
  fs::create_directories(dir.path() / "data");
  const auto out = dir.path() / "out.txt";
  const std::string cmd =
      "env -u QT_QPA_PLATFORM HOME=" + dir.path().string() +
      " ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n $(shuf -i 100-30000 -n 1) -s '-screen 0 "
      "1920x1080x24' " +
      std::string(SELVOR_BIN_DIR) + "/selvor-probe window run " +
      (fs::path(SELVOR_FIXTURES_DIR) / "scenarios/feedback_form.json").string() + " --data " +
      (dir.path() / "data").string() + " --shots " + (dir.path() / "shots").string() + " > " +
      out.string() + " 2>&1";
  const int raw = std::system(cmd.c_str());
  const std::string log = support::read_text_file(out);
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << log;
  EXPECT_NE(log.find("passed: "), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(dir.path() / "shots" / "33-feedback-errors.png"));
}

} // namespace
