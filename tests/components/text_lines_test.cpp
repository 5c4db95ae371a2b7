#include "component_window.h"

#include "components/text_lines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace selvor::components {
namespace {

using testing::ComponentWindow;

// A text element draws a line feed as nothing, so both lay a text out a line under a line:
// git's output drops its blank lines, a message keeps them so its paragraphs stay apart.
TEST(TextLines, EachLineUnderTheOneBeforeBlankOnesKeptOnlyInAMessage) {
  struct Case {
    const char *name;
    std::function<gui::Div(std::string_view)> build;
    const char *text;
    int lines;
  };
  const Case cases[] = {
      {"output, blank and CR dropped", text_lines, "fetch\n\n  \nmerge\r\ndone", 3},
      {"output, trailing feed", text_lines, "one\n", 1},
      {"message, blank kept", message_lines, "wait here\n\nuntil\r\nit ends", 4},
      {"message, empty", message_lines, "", 1},
  };
  float line = 0;
  {
    ComponentWindow one([] { return message_lines("x").id("col"); });
    line = one.bounds("col").size.height;
  }
  ASSERT_GT(line, 0);
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    ComponentWindow w([&] { return k.build(k.text).id("col"); }, {320, 240});
    EXPECT_FLOAT_EQ(w.bounds("col").size.height, line * static_cast<float>(k.lines));
    const auto text = w.window().text_of("col");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find('\r'), std::string::npos);
    EXPECT_EQ(text->find('\n'), std::string::npos);
  }
}

} // namespace
} // namespace selvor::components
