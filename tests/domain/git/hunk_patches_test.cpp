/*
 * Builds patches from chosen diff lines, applies them to the index with the real git and compares
 * the index with the expected text. A diff goes through read_diff, the chosen lines are a set of
 * hunk and line positions, and the patches are applied in the order they are returned. Hand-built
 * hunks then check which hunks a selected range takes in. The last two tests cover the parsing of
 * name-status lines and the matching of remotes to known hosts.
 */
#include "domain/git/git_lines.h"
#include "domain/git/hunk_patches.h"
#include "git_repo.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::git;

using Repo = selvor::git::testing::GitRepo;

// git's unified diff of one file, as the diff view holds it.
DiffFile read_diff(const std::string &text) {
  // The check on the next line doesn't stop the test, so an empty file is returned if there is no
  // section. The callers' checks of the hunk count then fail in place of an access outside the
  // vector.
  const auto sections = split_diff_by_file(text);
  EXPECT_EQ(sections.size(), 1u) << text;
  return sections.empty() ? DiffFile{}
                          : parse_diff_file(sections[0].path, sections[0].text, no_line_limit);
}

// Both ends are included, and each line ends with a line break: 1 to 10 gives ten lines.
std::string numbered(int from, int to, const std::string &prefix = "line ") {
  std::string s;
  for (int i = from; i <= to; ++i)
    s += prefix + std::to_string(i) + "\n";
  return s;
}

// Picks the added and removed lines of one hunk as pairs of hunk position and line position, both
// counted from 0. The hunk must exist, so callers check the number of hunks first.
LineSelection changed_lines(const DiffFile &f, std::size_t hunk) {
  LineSelection s;
  for (std::size_t i = 0; i < f.hunks[hunk].lines.size(); ++i)
    if (f.hunks[hunk].lines[i].kind != LineKind::context)
      s.emplace(hunk, i);
  return s;
}

// Each patch goes to git on standard input and changes only the index. The order of the list is
// kept, because a patch may rely on the ones before it.
void apply_patches(Repo &r, const std::vector<std::string> &patches, bool reverse = false) {
  for (const auto &p : patches)
    r.run(std::string("git apply --cached ") + (reverse ? "-R " : "") + "-", p);
}

TEST(HunkPatches, StagingEveryChangedLineOfTwoHunksStagesTheWholeDiff) {
  Repo r;
  r.write("f.txt", numbered(1, 30));
  r.run("git add f.txt && git commit -q -m base");
  std::string changed = numbered(1, 30);
  changed.replace(changed.find("line 3\n"), 7, "LINE 3\n");
  changed.replace(changed.find("line 25\n"), 8, "line 25\nextra\n");
  r.write("f.txt", changed);
  const std::string before = r.run("git diff");
  const DiffFile diff = read_diff(before);
  ASSERT_EQ(diff.hunks.size(), 2u);
  LineSelection all = changed_lines(diff, 0);
  all.merge(changed_lines(diff, 1));
  // The hunk positions 0 to 2 and the line range both leave out their end.
  const auto patches = stage_hunk_patches(diff, 0, 2, {1, 31}, all);
  ASSERT_EQ(patches.size(), 2u);
  EXPECT_NE(patches[0].find("+extra"), std::string::npos) << "the later hunk comes first";
  apply_patches(r, patches);
  EXPECT_EQ(r.run("git diff --cached"), before);
  // Nothing is left unstaged, so the index now holds the same text as the working tree.
  EXPECT_EQ(r.run("git diff"), "");
}

TEST(HunkPatches, StagingSomeLinesLeavesTheOthersInTheWorkingTree) {
  Repo r;
  r.write("f.txt", numbered(1, 10));
  r.run("git add f.txt && git commit -q -m base");
  std::string changed = numbered(1, 10);
  changed.replace(changed.find("line 5\n"), 7, "five a\nfive b\n");
  r.write("f.txt", changed);
  const DiffFile diff = read_diff(r.run("git diff"));
  ASSERT_EQ(diff.hunks.size(), 1u);
  // Only "+five a": "-line 5" stays in the index as context, before the added line.
  LineSelection one;
  for (std::size_t i = 0; i < diff.hunks[0].lines.size(); ++i)
    if (diff.hunks[0].lines[i].text == "five a")
      one.emplace(0, i);
  apply_patches(r, stage_hunk_patches(diff, 0, 1, {5, 6}, one));
  EXPECT_EQ(r.run("git show :f.txt"), numbered(1, 5) + "five a\n" + numbered(6, 10));
}

TEST(HunkPatches, UnstagingOneHunkKeepsTheOtherStaged) {
  Repo r;
  r.write("f.txt", numbered(1, 30));
  r.run("git add f.txt && git commit -q -m base");
  std::string changed = numbered(1, 30);
  changed.replace(changed.find("line 4\n"), 7, "");
  changed.replace(changed.find("line 26\n"), 8, "LINE 26\n");
  r.write("f.txt", changed);
  r.run("git add f.txt");
  const DiffFile staged = read_diff(r.run("git diff --cached"));
  ASSERT_EQ(staged.hunks.size(), 2u);
  // The chosen lines all belong to the first hunk, and the range 1 to 10 ends well before the
  // second one. The patch is applied in reverse, which takes the change back out of the index.
  apply_patches(r, unstage_hunk_patches(staged, 0, 2, {1, 10}, changed_lines(staged, 0)), true);
  std::string expected = numbered(1, 30);
  expected.replace(expected.find("line 26\n"), 8, "LINE 26\n");
  EXPECT_EQ(r.run("git show :f.txt"), expected);
}

TEST(HunkPatches, NewAndDeletedFilesKeepTheirHeaders) {
  Repo r;
  r.write("old.txt", "bye\n");
  r.run("git add old.txt && git commit -q -m base && git rm -q --cached old.txt");
  r.run("rm old.txt");
  r.write("new.txt", "a\nb\n");
  // Records the path without its content, so that a plain git diff shows the file as new instead
  // of leaving it out as untracked.
  r.run("git add -N new.txt");
  for (const char *name : {"new.txt", "old.txt"}) {
    const std::string text = r.run(std::string("git diff -- ") + name);
    // old.txt is already removed from the index: diff it against HEAD.
    const DiffFile diff =
        read_diff(text.empty() ? r.run(std::string("git diff HEAD -- ") + name) : text);
    ASSERT_EQ(diff.hunks.size(), 1u) << name;
    const auto patch = build_partial_patch(diff, changed_lines(diff, 0), PatchDirection::stage);
    ASSERT_TRUE(patch) << name;
    EXPECT_TRUE(patch->starts_with("diff --git a/")) << *patch;
  }
}

TEST(HunkPatches, WhichHunksTakePart) {
  // A hunk of pure additions has an empty old-side range where they go.
  const DiffHunk additions{"@@ -5,0 +6,2 @@",
                           {{{}, 6, "x", LineKind::add}, {{}, 7, "y", LineKind::add}}};
  EXPECT_EQ(hunk_span(additions), (std::pair<LineRange, LineRange>{{6, 6}, {6, 8}}));
  const DiffHunk removals{"@@ -3,2 +2,0 @@",
                          {{3, {}, "a", LineKind::remove}, {4, {}, "b", LineKind::remove}}};
  EXPECT_EQ(hunk_span(removals), (std::pair<LineRange, LineRange>{{3, 5}, {3, 3}}));

  DiffFile file;
  file.path = "f";
  file.hunks = {additions};
  const LineSelection both{{0, 0}, {0, 1}};
  struct Case {
    const char *name;
    PatchDirection direction;
    LineRange selected;
    LineSelection chosen;
    std::size_t patches;
  };
  // Staging compares the selection with the hunk's new side, {6, 8}, and unstaging with its old
  // side, {6, 6}. Two ranges with content must share a line, so {8, 10} misses and {7, 10} hits.
  // If one of them is empty, touching is enough: {6, 9} takes in the empty range at 6, {7, 9} does
  // not. A hunk without chosen lines gives no patch even inside the selection.
  const std::vector<Case> cases = {
      {"an empty selected range touching the new side", PatchDirection::stage, {7, 7}, both, 1},
      {"two real ranges that only touch", PatchDirection::stage, {8, 10}, both, 0},
      {"two real ranges that overlap", PatchDirection::stage, {7, 10}, both, 1},
      {"the empty old side touched by the selection", PatchDirection::unstage, {6, 9}, both, 1},
      {"the empty old side outside the selection", PatchDirection::unstage, {7, 9}, both, 0},
      {"no line chosen", PatchDirection::stage, {1, 30}, {}, 0},
  };
  for (const auto &c : cases) {
    const auto patches = c.direction == PatchDirection::stage
                             ? stage_hunk_patches(file, 0, 1, c.selected, c.chosen)
                             : unstage_hunk_patches(file, 0, 1, c.selected, c.chosen);
    EXPECT_EQ(patches.size(), c.patches) << c.name;
  }
}

TEST(HunkPatches, NameStatusLinesOfARealCommit) {
  Repo r;
  r.write("a.txt", numbered(1, 20));
  r.write("b.txt", "b\n");
  r.write("gone.txt", "g\n");
  r.run("git add -A && git commit -q -m one");
  r.run("git mv a.txt renamed.txt && git rm -q gone.txt");
  r.write("b.txt", "b2\n");
  r.write("n é.txt", "new\n");
  r.run("git add -A && git commit -q -m two");
  // With quotePath off git prints the accented name as it is; otherwise it would come quoted and
  // with escapes.
  auto entries = parse_name_status_lines(
      r.run("git -c core.quotePath=false show --format= --name-status -M --first-parent HEAD"));
  // Sorted by path, so the comparison doesn't depend on the order in which git lists the files.
  std::sort(entries.begin(), entries.end(),
            [](const auto &a, const auto &b) { return a.path < b.path; });
  EXPECT_EQ(entries, (std::vector<ChangedFileEntry>{{'M', "b.txt", std::nullopt},
                                                    {'D', "gone.txt", std::nullopt},
                                                    {'A', "n é.txt", std::nullopt},
                                                    {'R', "renamed.txt", "a.txt"}}));
  // A line without a status letter or without a path is no change.
  EXPECT_EQ(parse_name_status_lines("C75\tx\ty\nM\n\tnameless.txt\n"),
            (std::vector<ChangedFileEntry>{{'C', "y", "x"}}));
}

TEST(HunkPatches, RemotesOnKnownHostsSkipUnknownAndUnreadableUrls) {
  // The first function gives a remote's URL and the second the icon for a URL; either may have no
  // answer. "gone" drops out for want of a URL and "mine" because its host has no icon.
  const auto hosts = remotes_on_known_hosts(
      {"gone", "mine", "origin"},
      [](const std::string &name) -> std::optional<std::string> {
        if (name == "gone")
          return std::nullopt;
        // The line break at the end imitates raw command output, which must not keep the host from
        // being found.
        return name == "origin" ? "git@github.example:me/x.git\n" : "https://intranet/x";
      },
      [](std::string_view url) -> std::optional<std::string> {
        if (url.find("github") != std::string_view::npos)
          return std::string("icons/github.svg");
        return std::nullopt;
      });
  EXPECT_EQ(hosts, (std::vector<RemoteHost>{{"origin", "icons/github.svg"}}));
}

} // namespace
