// The format keyword's checks, one table of values each format takes or refuses.
#include "script/schema/schema_formats.h"

#include <gtest/gtest.h>

namespace {

using scrivel::Dynamic;
using selvor::script::schema::schema_format_ok;

// Each row is one verdict, and a taken value mostly sits beside a near miss. 2024 is a leap year,
// so its February 29 passes and that of 2023 does not. "aGk=" fills a base64 group of four, "aGk"
// is one character short. A time passes without a zone, a date-time does not.
TEST(SchemaFormats, EachFormatTakesAndRefuses) {
  const struct {
    const char *format, *text;
    bool ok;
  } cases[] = {
      {"date", "2024-02-29", true},
      {"date", "2023-02-29", false},
      {"date", "2024-13-01", false},
      {"date", "2024-1-01", false},
      {"time", "23:59:60.5+01:00", true},
      {"time", "24:00:00", false},
      {"time", "12:00:00", true},
      {"time", "\xD9\xA1\xD9\xA2:00:00", false}, // Arabic-Indic digits are no hours
      {"date-time", "2024-02-29T12:00:00Z", true},
      {"date-time", "2024-02-29 12:00:00+0100", true},
      {"date-time", "2024-02-29T12:00:00", false}, // a zone is required
      {"ipv4", "192.168.0.1", true},
      {"ipv4", "192.168.0.01", false},
      {"ipv4", "256.1.1.1", false},
      {"ipv6", "::ffff:192.168.0.1", true},
      {"ipv6", "2001:db8::1", true},
      {"ipv6", "2001:db8::1::2", false},
      {"ipv6", "fe80::1%eth0", false},
      {"uuid", "urn:uuid:123E4567-e89b-12d3-a456-426614174000", true},
      {"uuid", "123e4567-e89b-12d3-a456-42661417400", false},
      {"byte", "", true},
      {"byte", "aGk=", true},
      {"byte", "aGk", false},
      {"email", "a.b+c@example.co", true},
      {"email", "a@b", false},
      {"regex", "^a(b|c)$", true},
      {"regex", "a(", false},
      {"duration", "P3W", true},
      {"duration", "P1Y2M3DT4H5M6S", true},
      {"duration", "PT", false},
      {"duration", "P", false},
      {"duration", "p1D", false},
      {"hostname", "example.com.", true},
      {"hostname", "-a.com", false},
      {"hostname", "a..b", false},
      {"uri", "https://user@[::1]:8080/a?b#c", true},
      {"uri", "/relative", false},
      {"uri", "http://a/b c", false},
      {"uri", "http://a/{x}", false},
      {"uri-reference", "/relative?q", true},
      {"uri-template", "http://a/{id}{?q,r}", true},
      {"uri-template", "http://a/{id", false},
      {"json-pointer", "", true},
      {"json-pointer", "/a~1b/~0", true},
      {"json-pointer", "a/b", false},
      {"unknown-format", "anything", true},
  };
  // The values go in as script text, and a format the checker does not know accepts them, as the
  // last row shows.
  for (const auto &c : cases)
    EXPECT_EQ(schema_format_ok(Dynamic::from_text(c.text), c.format), c.ok)
        << c.format << " " << c.text;
}

// A format judges only values of its own kind: a number passes "email", a text passes "int32" and
// a bool passes "date".
TEST(SchemaFormats, NumbersTakeOnlyTheIntegerFormats) {
  // 2147483647 is 2^31 - 1, the largest int32, and the next line goes one past it.
  EXPECT_TRUE(schema_format_ok(Dynamic::from_int(2147483647), "int32"));
  EXPECT_FALSE(schema_format_ok(Dynamic::from_int(2147483648), "int32"));
  EXPECT_FALSE(schema_format_ok(Dynamic::from_float(1.5), "int64"));
  // 1e20 is above the int64 range of about 9.22e18 and still passes, so for this float "int64"
  // asks for a whole number and not for a range. 1.5 fails for its fraction.
  EXPECT_TRUE(schema_format_ok(Dynamic::from_float(1e20), "int64"));
  EXPECT_TRUE(schema_format_ok(Dynamic::from_int(7), "email"));
  EXPECT_TRUE(schema_format_ok(Dynamic::from_text("x"), "int32"));
  EXPECT_TRUE(schema_format_ok(Dynamic::from_bool(true), "date"));
}

} // namespace
