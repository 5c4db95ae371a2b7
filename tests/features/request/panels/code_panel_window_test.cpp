// The first start in the real window (`window run` under Xvfb): the playground in the sidebar,
// the first tab's request in the code panel's languages, each read from its first line.
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePanelWindow, FirstStartShowsThePlaygroundAndTheSampleRequestAsCode) {
  support::TempDir dir;
  ::setenv("SELVOR_PLAYGROUND_URL", "http://127.0.0.1:9", 1);
  auto r = selvor::testing::run_scenario(std::filesystem::path(SELVOR_FIXTURES_DIR) / "scenarios" /
                                             "code_panel_first_start.json",
                                         dir.path(), "");
  ::unsetenv("SELVOR_PLAYGROUND_URL");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("curl: ok"), std::string::npos) << r.out;
}

// Replacing the text left the caret at its end, so a longer language opened scrolled down.
TEST(CodePanelWindow, AnotherLanguageIsShownFromItsFirstLine) {
  support::TempDir dir;
  ::setenv("SELVOR_PLAYGROUND_URL", "http://127.0.0.1:9", 1);
  auto r = selvor::testing::run_scenario(std::filesystem::path(SELVOR_FIXTURES_DIR) / "scenarios" /
                                             "code_panel_language_switch.json",
                                         dir.path(), "");
  ::unsetenv("SELVOR_PLAYGROUND_URL");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("java: ok"), std::string::npos) << r.out;
}

} // namespace
