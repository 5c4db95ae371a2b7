/*
 * Gives template_date_preview a fixed instant and compares whole strings: a recognised date
 * placeholder gets its value after a colon, in place of a format if it had one, and other text
 * comes back unchanged.
 */
#include "input/template_preview.h"

#include <gtest/gtest.h>

#include <chrono>

namespace selvor::input {
namespace {

CapturedTime noon_27_december() {
  using namespace std::chrono;
  CapturedTime t;
  // A fixed instant keeps the expected dates independent of the day the test runs.
  t.instant = sys_days{year{2026} / 12 / 27} + hours(12);
  return t;
}

TEST(TemplateDatePreview, DatesShowTheirValueAndEverythingElseStays) {
  struct Case {
    const char *text, *shown;
  };
  const Case cases[] = {
      {"{{$today}}", "{{$today:2026-12-27}}"},
      {"a{{yesterday}}b", "a{{yesterday:2026-12-26}}b"},
      {"{{$today:yyyy}}", "{{$today:2026}}"},
      {"{{-1daysago}}", "{{-1daysago}}"},
      {"{{name}} {{$guid}} {{bad name}}", "{{name}} {{$guid}} {{bad name}}"},
      {"no placeholders", "no placeholders"},
      {"{{", "{{"},
      {"", ""},
  };
  VariableContext context;
  for (const Case &c : cases)
    EXPECT_EQ(template_date_preview(c.text, noon_27_december(), context), c.shown) << c.text;
}

} // namespace
} // namespace selvor::input
