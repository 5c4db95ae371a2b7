#include "domain/response_record.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

TEST(ResponseRecord, Utf8LossyDecoding) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xFF", "\xEF\xBF\xBD"},
      {"a\xC3", "a\xEF\xBF\xBD"},                               // cut short at the end
      {"\xE2\x82z", "\xEF\xBF\xBDz"},                           // one U+FFFD for the broken prefix
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate is not UTF-8
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {std::string("\0x", 2), std::string("\0x", 2)},
  };
  for (const auto &[in, out] : cases)
    EXPECT_EQ(decode_utf8_lossy(in), out);
}

TEST(ResponseRecord, DisplayTextIsTheBodyUntilReplaced) {
  ResponseRecord r;
  r.body = "{\"a\":1}";
  EXPECT_EQ(r.display_text(), r.body);
  EXPECT_EQ(r.display_revision, 0u);
  EXPECT_EQ(r.body_form, 2);
  r.set_display("{\n  \"a\": 1\n}");
  EXPECT_EQ(r.display_text(), "{\n  \"a\": 1\n}");
  EXPECT_EQ(r.body, "{\"a\":1}"); // the body is never rewritten
  auto first = r.display_revision;
  r.set_display("x");
  EXPECT_GT(r.display_revision, first);
  ResponseRecord copy = r; // copies share the display text
  EXPECT_EQ(copy.display.get(), r.display.get());
}

} // namespace
} // namespace selvor
