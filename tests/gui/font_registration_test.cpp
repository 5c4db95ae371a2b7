#include "gui/testing/test_app.h"
#include "gui/text/text_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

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

// Bytes that last the whole run are registered where they lie: the families come from them,
// and bytes that are no font still fail the whole call.
TEST(FontRegistration, LastingFontsAreReadWhereTheyLie) {
  static const std::string mono = [] {
    std::ifstream in("/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Bold.ttf",
                     std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  static const std::string not_a_font = "not a font";
  ASSERT_FALSE(mono.empty()) << "fonts-jetbrains-mono is missing: run scripts/setup";
  gui::TestApp app;
  auto &text = app.app().text_system();
  EXPECT_FALSE(text.add_lasting_fonts({mono, not_a_font}).has_value());
  ASSERT_TRUE(text.add_lasting_fonts({mono}).has_value());
  auto families = text.font_families();
  EXPECT_NE(std::find(families.begin(), families.end(), "JetBrains Mono"), families.end());
  EXPECT_GT(text.width("GET", gui::Font{.family = "JetBrains Mono"}, 12), 0.0f);
}

} // namespace
