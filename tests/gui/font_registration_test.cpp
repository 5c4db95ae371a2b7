#include "gui/testing/test_app.h"
#include "gui/text/text_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// A process that added fonts must also exit cleanly: the application Qt keeps for the whole
// process is destroyed by exit handlers, after the text system that added them.
TEST(FontRegistration, FontsAddedToATestAppAreUsableAndLeaveNoWorkForExit) {
  std::ifstream in("/usr/share/fonts/opentype/inter/Inter-Regular.otf", std::ios::binary);
  ASSERT_TRUE(in) << "fonts-inter is missing: run scripts/setup";
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  gui::TestApp app;
  auto &text = app.app().text_system();
  ASSERT_TRUE(text.add_fonts({bytes}).has_value());
  auto families = text.font_families();
  EXPECT_NE(std::find(families.begin(), families.end(), "Inter"), families.end());
}

} // namespace
