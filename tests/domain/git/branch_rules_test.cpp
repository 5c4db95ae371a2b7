#include "domain/git/branch_rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace selvor::git;
using namespace std::chrono;

TEST(BranchRules, TheFirstBrokenRuleGivesItsMessage) {
  struct Case {
    const char *name;
    const char *error;
  };
  const std::vector<Case> cases = {
      {"", "A branch name can't be empty"},
      {"@", "A branch can't be called @"},
      {"@x", nullptr},
      {"x@{1}", "A branch name can't contain \"@{\""},
      {"-x/", "A branch name can't start with a dash"},
      {"a//b", "A branch name can't start or end with a slash"},
      {"/a", "A branch name can't start or end with a slash"},
      {".lock", "A branch name can't start or end with a dot"},
      {"a..b", "A branch name can't contain \"..\""},
      {"feature/.hidden", "A branch name can't have a part starting with a dot or ending in .lock"},
      {"feature/x.lock", "A branch name can't have a part starting with a dot or ending in .lock"},
      {"x.lockfile", nullptr},
      {"a\tb", "A branch name can't contain ~ ^ : ? * [ \\"},
      {"a~1", "A branch name can't contain ~ ^ : ? * [ \\"},
      {"a\xc2\x85"
       "b",
       "A branch name can't contain ~ ^ : ? * [ \\"},
      {"a b", nullptr},
      {"feature/café", nullptr},
  };
  for (const auto &c : cases)
    EXPECT_EQ(branch_name_error(c.name),
              c.error ? std::optional<std::string>(c.error) : std::nullopt)
        << c.name;
}

TEST(BranchRules, ClockStyleOfTheLocale) {
  struct Case {
    const char *tag;
    bool twelve;
  };
  const std::vector<Case> cases = {{"en_US.UTF-8", true}, {"en_GB.UTF-8", false}, {"C", true},
                                   {"POSIX", true},       {"de_DE", false},       {"es_MX", true},
                                   {"en-us", false},      {"fil_PH.UTF-8", true}};
  for (const auto &c : cases)
    EXPECT_EQ(locale_uses_12_hour_clock(c.tag), c.twelve) << c.tag;
}

// The first of LC_ALL, LC_TIME and LANG that is set, valid Unicode and not empty names the
// locale; none of them gives en_US.
TEST(BranchRules, ClockStyleFromTheLocaleVariables) {
  const char *names[] = {"LC_ALL", "LC_TIME", "LANG"};
  std::vector<std::optional<std::string>> saved;
  for (const char *n : names)
    saved.push_back(std::getenv(n) ? std::optional<std::string>(std::getenv(n)) : std::nullopt);
  struct Case {
    const char *lc_all, *lc_time, *lang;
    bool twelve;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, true},
      {"", "", "en_GB.UTF-8", false},
      {"de_DE.UTF-8", nullptr, "en_US.UTF-8", false},
      {nullptr, "en_US.UTF-8", "de_DE.UTF-8", true},
      {"\xff", nullptr, "en_US.UTF-8", true},
      {"\xff", "en_GB", "en_US.UTF-8", false},
  };
  for (const auto &c : cases) {
    const char *values[] = {c.lc_all, c.lc_time, c.lang};
    for (int i = 0; i < 3; ++i)
      values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
    EXPECT_EQ(uses_12_hour_clock(), c.twelve)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_time ? c.lc_time : "-") << " "
        << (c.lang ? c.lang : "-");
  }
  for (int i = 0; i < 3; ++i)
    saved[i] ? setenv(names[i], saved[i]->c_str(), 1) : unsetenv(names[i]);
}

LocalTime at(int y, unsigned m, unsigned d, int h, int min, int s = 0) {
  return local_days{year{y} / month{m} / day{d}} + hours{h} + minutes{min} + seconds{s};
}

TEST(BranchRules, DateLabels) {
  const auto now = at(2024, 3, 5, 14, 5);
  struct Absolute {
    LocalTime moment;
    bool twelve;
    const char *label;
  };
  const std::vector<Absolute> absolute = {
      {at(2024, 3, 5, 0, 5), true, "Today at 12:05 AM"},
      {at(2024, 3, 5, 12, 0), true, "Today at 12:00 PM"},
      {at(2024, 3, 4, 23, 59), true, "Yesterday at 11:59 PM"},
      {at(2024, 3, 4, 9, 7), false, "Yesterday at 09:07"},
      {at(2024, 2, 1, 14, 5), true, "02/01/2024 2:05 PM"},
      {at(2024, 2, 1, 14, 5), false, "01/02/2024 14:05"},
  };
  for (const auto &c : absolute)
    EXPECT_EQ(absolute_date_label(now, c.moment, c.twelve), c.label);

  struct Relative {
    LocalTime moment;
    const char *label;
  };
  const std::vector<Relative> relative = {
      {now - seconds{59}, "Just now"},         {now - seconds{61}, "1 minute ago"},
      {now - seconds{7199}, "1 hour ago"},     {now + hours{3}, "Just now"},
      {at(2024, 3, 4, 13, 0), "Yesterday"},    {at(2024, 3, 3, 22, 0), "2 days ago"},
      {at(2024, 2, 20, 12, 0), "2 weeks ago"}, {at(2022, 9, 5, 12, 0), "1 year, 6 months ago"},
      {at(2022, 3, 5, 12, 0), "2 years ago"},  {at(2018, 10, 5, 12, 0), "5 years ago"},
      {at(2018, 9, 5, 12, 0), "6 years ago"},
  };
  for (const auto &c : relative)
    EXPECT_EQ(relative_date_label(now, c.moment), c.label);

  EXPECT_EQ(months_between(2024y / 1 / 31, 2024y / 2 / 1), 1u);
  EXPECT_EQ(months_between(2024y / 5 / 1, 2024y / 2 / 1), 0u);
  EXPECT_EQ(months_between(2023y / 11 / 1, 2024y / 2 / 1), 3u);

  struct Compact {
    std::int64_t ago;
    const char *label;
  };
  const std::vector<Compact> compact = {{-5, "just now"},           {59, "just now"},
                                        {60, "1 minute ago"},       {3599, "59 minutes ago"},
                                        {7200, "2 hours ago"},      {86'400, "1 day ago"},
                                        {2'592'000, "1 month ago"}, {63'072'000, "2 years ago"}};
  for (const auto &c : compact)
    EXPECT_EQ(compact_time_ago(1'000'000'000, 1'000'000'000 - c.ago), c.label) << c.ago;
}

} // namespace
