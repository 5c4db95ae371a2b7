/*
 * Checks that header_text_line splits one header line at its first colon into a name and a trimmed
 * value, and gives nothing when the name is empty or holds white space.
 */
#include "script/postman/header_text_line.h"

#include <gtest/gtest.h>

namespace {

using selvor::postman::header_text_line;
using Pair = std::pair<std::string, std::string>;

TEST(HeaderTextLine, ReadsNameAndTrimmedValue) {
  struct Case {
    const char *line;
    std::optional<Pair> expected;
  };
  // The Link value has a colon of its own, which stays in the value.
  const std::vector<Case> cases = {
      {"Content-Type: text/plain\r", Pair{"Content-Type", "text/plain"}},
      {"X-Empty:", Pair{"X-Empty", ""}},
      {"Link: <http://a>; rel=\"x\" ", Pair{"Link", "<http://a>; rel=\"x\""}},
      {"Name : value", std::nullopt},
      {"N\u00a0ame: value", std::nullopt},
      {"", std::nullopt},
      {"no colon at all", std::nullopt},
      {": starts with a colon", std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(header_text_line(c.line), c.expected) << c.line;
}

} // namespace
