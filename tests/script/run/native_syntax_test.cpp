#include "script/run/native_syntax.h"

#include <gtest/gtest.h>

namespace selvor::script {
namespace {

// The editor tints the line a send would stop on and says why; a script that parses, or calls
// functions only a run knows, has nothing to show.
TEST(NativeSyntaxError, TellsTheLineASendWouldStopOn) {
  struct Case {
    const char *code;
    std::optional<std::size_t> line;
  };
  const Case cases[] = {
      {"let total = 1;\nset_header(\"X\", \"y\");", std::nullopt},
      {"let total = 1;\nlet broken = (2 + ;", 1},
      {"let a = 1;\n\n\nif a > 0 {", 3},
      {"", std::nullopt},
  };
  for (const Case &c : cases) {
    auto error = native_syntax_error(c.code);
    if (!c.line) {
      EXPECT_FALSE(error) << c.code;
      continue;
    }
    ASSERT_TRUE(error) << c.code;
    EXPECT_EQ(error->line, c.line) << c.code;
    EXPECT_TRUE(error->message.starts_with("Syntax error")) << error->message;
    // The place is said once, by the editor, not again in the engine's words.
    EXPECT_EQ(error->message.find("line "), std::string::npos) << error->message;
  }
}

} // namespace
} // namespace selvor::script
