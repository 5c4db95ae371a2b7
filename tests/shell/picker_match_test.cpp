/*
 * Checks how typed queries are matched against branches, stashes and completion candidates, and
 * how matched positions turn into highlight runs. Most tests feed literal inputs straight to the
 * matching functions and read back an optional result: empty means the row is filtered out, and a
 * value carries what to highlight. Positions and ranges are byte offsets into the matched text, so
 * the cases with accented letters pin sizes that differ from character counts.
 */
#include "shell/picker_match.h"

#include <gtest/gtest.h>

namespace selvor::layout {
namespace {

git::BranchRef branch(std::string name, bool remote = false) {
  git::BranchRef b;
  b.name = std::move(name);
  b.is_remote = remote;
  return b;
}

TEST(PickerMatch, BranchesMatchWithSmartCaseUnderTheirFilter) {
  struct Case {
    const char *query;
    git::BranchRef branch;
    BranchFilter filter;
    bool matches;
  };
  // A capital in the query makes the match case-sensitive, so "Fe" rejects feature-x, while the
  // lower-case "fe" accepts both spellings. Characters may be scattered but must keep their order:
  // "fx" matches and "xf" does not.
  const std::vector<Case> cases = {
      {"Fe", branch("Feature-x"), BranchFilter::all, true},
      {"Fe", branch("feature-x"), BranchFilter::all, false},
      {"fe", branch("feature-x"), BranchFilter::all, true},
      {"fe", branch("Feature-x"), BranchFilter::all, true},
      {"fx", branch("feature-x"), BranchFilter::all, true},
      {"xf", branch("feature-x"), BranchFilter::all, false},
      {"orig main", branch("origin/main", true), BranchFilter::remote, true},
      {"main", branch("main"), BranchFilter::remote, false},
      {"main", branch("origin/main", true), BranchFilter::local, false},
      {"", branch("anything"), BranchFilter::all, true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(branch_match(c.branch, c.query, c.filter).has_value(), c.matches)
        << c.query << " / " << c.branch.name;
  const auto m = branch_match(branch("feature-x"), "fx", BranchFilter::all);
  ASSERT_TRUE(m);
  // In "feature-x" the f is byte 0 and the x is byte 8; the bytes between are not reported.
  EXPECT_EQ(m->positions, (std::vector<std::size_t>{0, 8}));
  EXPECT_GT(branch_match(branch("fix"), "fix", BranchFilter::all)->score,
            branch_match(branch("f-i-x"), "fix", BranchFilter::all)->score)
      << "a run scores above scattered characters";
}

TEST(PickerMatch, StashesMatchTheirNumberedTextIgnoringCase) {
  std::vector<git::StashEntry> stashes(3);
  for (std::size_t i = 0; i < 3; ++i) {
    stashes[i].index = i;
    stashes[i].message = i == 1 ? "fix login" : "other work";
  }
  EXPECT_TRUE(stash_match(stashes[1], "LOGIN"));
  EXPECT_FALSE(stash_match(stashes[0], "LOGIN"));
  // The message "other work" holds neither # nor a digit, so this match can only come from the
  // stash number placed before it. Stash 0 has the same message and must fail the same query.
  const auto m = stash_match(stashes[2], "#2");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->positions, (std::vector<std::size_t>{0, 1}));
  EXPECT_FALSE(stash_match(stashes[0], "#2"));
}

TEST(PickerMatch, HighlightRunsCoverWholeCharactersOnly) {
  const std::string label = "aé€b"; // 1, 2, 3 and 1 bytes
  // Positions 1 and 2 both fall in é and give the single run 1 to 3; position 3 alone widens to
  // the whole of €, 3 to 6. Position 7 equals the label's length and 40 lies beyond it, so neither
  // yields a run. Neighbouring characters keep separate runs.
  const auto runs = highlight_runs(label, {0, 1, 2, 3, 6, 7, 40}, gui::Hsla{0.5f, 1, 0.5f, 1});
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  ranges.reserve(runs.size());
  for (const auto &r : runs)
    ranges.emplace_back(r.start, r.end);
  EXPECT_EQ(ranges,
            (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {1, 3}, {3, 6}, {6, 7}}));
  EXPECT_FLOAT_EQ(runs[0].color.h, 0.5f);
}

CompletionCandidate candidate(std::string label, std::string detail) {
  CompletionCandidate c;
  c.label = std::move(label);
  c.detail = std::move(detail);
  return c;
}

TEST(PickerMatch, CompletionCandidatesByLabelThenDetail) {
  const std::set<std::string> offered{"pm.environment"};
  struct Case {
    CompletionCandidate candidate;
    const char *word;
    bool offered;
    // Half-open byte range in the label. It is empty when the word is blank or only the detail
    // matched, since nothing in the label can then be marked. For "ét" the range is 0 to 3 because
    // É takes two bytes.
    std::optional<std::pair<std::size_t, std::size_t>> range;
  };
  const std::vector<Case> cases = {
      {candidate("environment_id", "variable"), "ENV", true, std::make_pair(0, 3)},
      {candidate("base_url", "environment variable"), "env", true, std::nullopt},
      {candidate("pm.environment", "already there"), "env", false, std::nullopt},
      {candidate("token", "secret"), "", true, std::nullopt},
      {candidate("token", "secret"), "xyz", false, std::nullopt},
      {candidate("ÉTAT", "text"), "ét", true, std::make_pair(0, 3)},
  };
  for (const auto &c : cases) {
    // A label already in the offered set is refused even though it contains the word, which keeps
    // one name from being listed twice.
    const auto got = completion_candidate_match(c.candidate, offered, c.word);
    ASSERT_EQ(got.has_value(), c.offered) << c.candidate.label << " / " << c.word;
    if (got) {
      EXPECT_EQ(got->kind, 3);
      EXPECT_EQ(got->match, c.range) << c.candidate.label;
    }
  }
}

} // namespace
} // namespace selvor::layout
