/*
 * Checks the logic behind a picker of branches and stashes on hand-built data, without a
 * repository. Fuzzy matching supplies scores and highlight positions, the row builders filter and
 * order entries and add creation rows, and picker_list_items puts group headers between the rows.
 * Rows are mostly compared through their keys, so one string shows both the kind of a row and its
 * content.
 */
#include "domain/git/picker_rows.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::git;
using Positions = std::vector<std::size_t>;

BranchRef branch_ref(std::string name, std::int64_t time, bool current, bool remote,
                     std::string upstream = {}) {
  BranchRef b;
  b.name = std::move(name);
  b.time = time;
  b.is_current = current;
  b.is_remote = remote;
  b.upstream = std::move(upstream);
  return b;
}

TEST(PickerRows, FuzzyMatchPositionsAndCase) {
  struct Case {
    const char *query, *text;
    bool smart_case;
    std::optional<Positions> positions;
  };
  // Words of the query are matched separately and all must be found: "feat login" fails on
  // "feature/logout" for want of an "i". With smart case, a capital in the query makes case count,
  // while a small "main" still finds "Main". "ml" takes 6 and 7 rather than 0 and 7, since
  // adjacent letters win. The "é" gives one position although it is two bytes in UTF-8. A blank
  // query matches with no positions.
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
  // The length of the text is subtracted after scaling by 64, so here (16 + 16 - 2) * 64 - 4 =
  // 1916. One point of match quality outweighs up to 63 characters of length.
  EXPECT_EQ(fuzzy_match("ab", "xaxb", true)->score, (16 + 16 - 2) * 64 - 4);
  EXPECT_GT(fuzzy_match("ab", "ab-c", true)->score, fuzzy_match("ab", "ab-cd", true)->score);
}

TEST(PickerRows, BranchOrderAndStashSearch) {
  const std::vector<BranchRef> branches = {branch_ref("old", 100, false, false),
                                           branch_ref("origin/main", 500, false, true),
                                           branch_ref("main", 300, true, false, "origin/main"),
                                           branch_ref("undated", 0, false, false),
                                           branch_ref("new", 400, false, false),
                                           branch_ref("origin/other", 50, false, true)};
  std::vector<std::string> names;
  for (const auto &b : visible_branches(branches))
    names.push_back(b.name);
  // The current branch leads, though "new" is more recent. A time of 0 sorts before the dated
  // branches, which follow newest first. "origin/main" is missing because "main" has it as
  // upstream.
  EXPECT_EQ(names, (std::vector<std::string>{"main", "undated", "new", "old", "origin/other"}));

  // One counter goes through all the parse calls and numbers the stashes from 0. The leading 1 and
  // 2 in the lines are not the index: the first line gets index 0.
  std::size_t counter = 0;
  std::vector<StashEntry> stashes;
  for (const char *line : {"1\x1fWIP on main: Fix Login", "2\x1fOn dev: notes"})
    stashes.push_back(*parse_stash_line(line, counter));
  // A blank search keeps every stash.
  const auto all = stash_rows(stashes, " ");
  ASSERT_EQ(all.size(), 2u);
  // Capitals do not make this search case-sensitive, unlike smart case above: "FIX" finds "Fix".
  const auto found = stash_rows(stashes, "FIX");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].stash.index, 0u);
  // "#0" fills positions 0 and 1 and "Fix" starts at 4, so the "WIP on main: " prefix is not part
  // of the searched text.
  EXPECT_EQ(found[0].positions, (Positions{4, 5, 6}));
  // The stash text starts with "#" and the index, so "#1" finds the second stash.
  const auto second = stash_rows(stashes, "#1");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].stash.index, 1u);
  EXPECT_EQ(second[0].positions, (Positions{0, 1}));
}

// The letter before the colon tells the kind of row: L local branch, R remote branch, N new
// branch, U a remote's address, M a remote with its name.
std::vector<std::string> keys_of(const std::vector<PickerRow> &rows) {
  std::vector<std::string> out;
  out.reserve(rows.size());
  for (const auto &r : rows)
    out.push_back(picker_row_key(r));
  return out;
}

TEST(PickerRows, BranchRowsFiltersAndCreationRows) {
  const std::vector<BranchRef> branches = {branch_ref("main", 300, true, false, "origin/main"),
                                           branch_ref("origin/main", 500, false, true),
                                           branch_ref("feature/login-form", 200, false, false),
                                           branch_ref("origin/login", 900, false, true),
                                           branch_ref("undated", 0, false, false),
                                           branch_ref("fork/feature", 100, false, true)};
  using Keys = std::vector<std::string>;
  struct Case {
    // 0 shows local and remote branches, 1 local ones only, 2 remote ones only. Creation rows do
    // not depend on it: "zzz" under 2 still offers a new branch.
    std::uint8_t filter;
    const char *query;
    // The order counts too: local rows, then remote rows, then a creation row. "origin/login" at
    // time 900 still follows "feature/login-form" at 200.
    Keys keys;
  };
  const std::vector<Case> cases = {
      {0, "",
       Keys{"L:main", "L:undated", "L:feature/login-form", "R:origin/login", "R:fork/feature"}},
      {0, "   ",
       Keys{"L:main", "L:undated", "L:feature/login-form", "R:origin/login", "R:fork/feature"}},
      {1, "", Keys{"L:main", "L:undated", "L:feature/login-form"}},
      {2, "", Keys{"R:origin/login", "R:fork/feature"}},
      // A local branch with a lower score still comes before every remote one.
      {0, "login", Keys{"L:feature/login-form", "R:origin/login", "N:login"}},
      {0, "my branch", Keys{"N:my-branch"}},
      {0, "main", Keys{"L:main"}},
      // Hidden because "main" tracks it, yet it exists: no creation row.
      {0, "origin/main", Keys{}},
      {0, "git@github.com:o/r.git", Keys{"U:git@github.com:o/r.git"}},
      {0, "https://example.org/r.git", Keys{"U:https://example.org/r.git"}},
      {0, "git@1host:o/r", Keys{"N:git@1host:o/r"}},
      // A folder of this machine is a remote on disk, never a branch name.
      {0, "../shared.git", Keys{"U:../shared.git"}},
      {0, "/srv/git/api.git", Keys{"U:/srv/git/api.git"}},
      {0, "~/repos/api", Keys{"U:~/repos/api"}},
      {0, "team/api.git", Keys{"N:team/api.git"}},
      {2, "zzz", Keys{"N:zzz"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(keys_of(branch_rows(branches, c.filter, c.query)), c.keys)
        << int(c.filter) << " '" << c.query << "'";

  // An invalid name still yields its creation row, which carries the reason as an error instead of
  // vanishing.
  const auto bad = branch_rows(branches, 0, "bad..name");
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(std::get<CreateBranchRow>(bad[0]).error, "A branch name can't contain \"..\"");
  const auto login = branch_rows(branches, 0, "login");
  // Row 0 is the local match, so row 1 is "origin/login". "origin/" takes 0 to 6, which puts
  // "login" at 7 to 11.
  EXPECT_EQ(std::get<BranchRow>(login[1]).positions, (Positions{7, 8, 9, 10, 11}));

  // The name is trimmed and its inner space becomes a dash. The key joins name and address with
  // \x1f.
  EXPECT_EQ(keys_of(add_remote_rows("git@h:o/r", " my fork ")), Keys{"M:my-fork\x1fgit@h:o/r"});
  // A name of blanks only offers no row.
  EXPECT_TRUE(add_remote_rows("git@h:o/r", "  ").empty());

  using Item = PickerListItem;
  const auto rows = branch_rows(branches, 0, "login");
  // An item holds its kind, whether the header is the remote one, whether a line is drawn above
  // it, and an index into rows. Headers leave that index at 0, and the creation row gets no header
  // of its own.
  EXPECT_EQ(picker_list_items(rows, false),
            (std::vector<Item>{{Item::Kind::header, false, false, 0},
                               {Item::Kind::row, false, false, 0},
                               {Item::Kind::header, true, true, 0},
                               {Item::Kind::row, false, false, 1},
                               {Item::Kind::row, false, false, 2}}));
  // With true both headers go, and one item per row is left.
  EXPECT_EQ(picker_list_items(rows, true).size(), 3u);
  // Only a remote header draws the line above it, never the first one, even after a create row.
  const BranchRow local{branch_ref("main", 1, true, false), {}},
      remote{branch_ref("origin/main", 1, false, true), {}};
  const CreateBranchRow create{"new", {}};
  // A header appears when a branch row's group differs from that of the branch row before it. The
  // last local row follows a remote one, so the local header comes a second time, without a line.
  EXPECT_EQ(picker_list_items({create, local, remote, create, local}, false),
            (std::vector<Item>{{Item::Kind::row, false, false, 0},
                               {Item::Kind::header, false, false, 0},
                               {Item::Kind::row, false, false, 1},
                               {Item::Kind::header, true, true, 0},
                               {Item::Kind::row, false, false, 2},
                               {Item::Kind::row, false, false, 3},
                               {Item::Kind::header, false, false, 0},
                               {Item::Kind::row, false, false, 4}}));
  EXPECT_EQ(picker_list_items({create, remote}, false)[1],
            (Item{Item::Kind::header, true, false, 0}));

  StashEntry stash{"WIP on main: x", "main", 3, 1700000000};
  // The index 3 is not in the key, so the key stays the same when the stash moves in the list. The
  // literal is split because a hex escape takes in every hex digit after it, and \x1f would
  // swallow the digits of the time.
  EXPECT_EQ(stash_row_key(stash), "main\x1f"
                                  "1700000000\x1fWIP on main: x");
  const std::vector<RemoteHost> icons{{"origin", "github.svg"}};
  // The icon is looked up by the remote's name, the part before the slash. An unlisted remote or
  // an empty branch name gives no icon.
  EXPECT_EQ(remote_branch_icon(icons, "origin/main"), "github.svg");
  EXPECT_EQ(remote_branch_icon(icons, "fork/main"), std::nullopt);
  EXPECT_EQ(remote_branch_icon(icons, ""), std::nullopt);
}

} // namespace
