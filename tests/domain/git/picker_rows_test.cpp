#include "domain/git/picker_rows.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::git;
using Positions = std::vector<std::size_t>;

TEST(PickerRows, FuzzyMatchPositionsAndCase) {
  struct Case {
    const char *query, *text;
    bool smart_case;
    std::optional<Positions> positions;
  };
  const Case cases[] = {
      {"ml", "m_xyz_ml", true, Positions{6, 7}},
      {"feat login", "feature/login-form", true, Positions{0, 1, 2, 3, 8, 9, 10, 11, 12}},
      {"feat login", "feature/logout", true, std::nullopt},
      {"Main", "main", true, std::nullopt},
      {"main", "Main", true, Positions{0, 1, 2, 3}},
      {"Main", "main", false, Positions{0, 1, 2, 3}},
      {"fé", "fix-café", true, Positions{6, 7}},
      {"FÉ", "fix-café", false, Positions{6, 7}},
      {"   ", "anything", true, Positions{}},
      {"a", "", true, std::nullopt},
  };
  for (const auto &c : cases) {
    const auto m = fuzzy_match(c.query, c.text, c.smart_case);
    EXPECT_EQ(m ? std::optional(m->positions) : std::nullopt, c.positions)
        << c.query << " / " << c.text;
  }
  // Boundaries and runs score higher; a shorter text wins a tie.
  EXPECT_EQ(fuzzy_match("ab", "ab", true)->score, (28 + 16 + 20) * 64 - 2);
  EXPECT_EQ(fuzzy_match("ab", "xaxb", true)->score, (16 + 16 - 2) * 64 - 4);
  EXPECT_GT(fuzzy_match("ab", "ab-c", true)->score, fuzzy_match("ab", "ab-cd", true)->score);
}

TEST(PickerRows, BranchOrderAndStashSearch) {
  const auto branch = [](std::string name, std::int64_t time, bool current, bool remote,
                         std::string upstream = {}) {
    BranchRef b;
    b.name = std::move(name);
    b.time = time;
    b.is_current = current;
    b.is_remote = remote;
    b.upstream = std::move(upstream);
    return b;
  };
  const std::vector<BranchRef> branches = {branch("old", 100, false, false),
                                           branch("origin/main", 500, false, true),
                                           branch("main", 300, true, false, "origin/main"),
                                           branch("undated", 0, false, false),
                                           branch("new", 400, false, false),
                                           branch("origin/other", 50, false, true)};
  std::vector<std::string> names;
  for (const auto &b : visible_branches(branches))
    names.push_back(b.name);
  EXPECT_EQ(names, (std::vector<std::string>{"main", "undated", "new", "old", "origin/other"}));

  std::size_t counter = 0;
  std::vector<StashEntry> stashes;
  for (const char *line : {"1\x1fWIP on main: Fix Login", "2\x1fOn dev: notes"})
    stashes.push_back(*parse_stash_line(line, counter));
  const auto all = stash_rows(stashes, " ");
  ASSERT_EQ(all.size(), 2u);
  const auto found = stash_rows(stashes, "FIX");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].stash.index, 0u);
  EXPECT_EQ(found[0].positions, (Positions{4, 5, 6}));
}

} // namespace
