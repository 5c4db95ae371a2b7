#include "domain/git/conflict_blocks.h"
#include "domain/git/diff_parser.h"
#include "domain/git/word_diff.h"
#include "git_repo.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace selvor::git;
using Repo = selvor::git::testing::GitRepo;

TEST(DiffParser, SectionsFindTheirPaths) {
  const std::string diff = "commit abc\nAuthor: x\n\n"
                           "diff --git a/x.yml b/x.yml\ndeleted file mode 100644\n"
                           "--- a/x.yml\n+++ /dev/null\n@@ -1 +0,0 @@\n-x\n"
                           "diff --git a/y.yml b/y.yml\nnew file mode 100644\n"
                           "--- /dev/null\n+++ b/y.yml\n@@ -0,0 +1,2 @@\n+a\n+b\n"
                           "diff --git a/old.yml b/new.yml\nsimilarity index 100%\n"
                           "rename from old.yml\nrename to new.yml\n"
                           "diff --git nonsense\n";
  const auto sections = split_diff_by_file(diff);
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].path, "x.yml");
  EXPECT_TRUE(sections[0].text.starts_with("diff --git a/x.yml"));
  EXPECT_EQ(sections[1].path, "y.yml");
  EXPECT_EQ(sections[2].path, "new.yml");
  EXPECT_TRUE(parse_diff_file("new.yml", sections[2].text, no_line_limit).hunks.empty());

  const DiffFile added = parse_diff_file("y.yml", sections[1].text, no_line_limit);
  ASSERT_EQ(added.hunks.size(), 1u);
  EXPECT_EQ(added.hunks[0].lines[0], (DiffLine{std::nullopt, 1, "a", LineKind::add}));
  EXPECT_EQ(added.hunks[0].lines[1].new_no, 2u);
  EXPECT_EQ(added.added, 2u);
}

TEST(DiffParser, PathsWithSpacesLoseTheTabGitEndsThemWith) {
  Repo repo;
  repo.write("a b.yml", "one\n");
  repo.commit("base", 1'700'000'000);
  repo.write("a b.yml", "two\n");
  const auto sections = split_diff_by_file(repo.run("git diff"));
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].path, "a b.yml");
  EXPECT_EQ(diff_header_path("--- a/x y.yml\t\n+++ /dev/null\n"), "x y.yml");
}

TEST(DiffParser, HunkHeadersSetTheCursors) {
  struct Case {
    const char *header;
    std::uint64_t old_no, new_no;
  };
  const Case cases[] = {
      {"@@ -10,3 +12,4 @@ name: x", 10, 12},
      {"@@ -5 +5 @@", 5, 5},
      {"@@ -3,2 +3,2 @@ - item +9", 3, 3},
      {"@@ -x,2 +,2 @@", 1, 1},
  };
  for (const auto &c : cases) {
    const DiffFile f =
        parse_diff_file("f", std::string(c.header) + "\n ctx\n-gone\n+new\n", no_line_limit);
    ASSERT_EQ(f.hunks.size(), 1u) << c.header;
    EXPECT_EQ(f.hunks[0].header, c.header);
    EXPECT_EQ(f.hunks[0].lines[0], (DiffLine{c.old_no, c.new_no, "ctx", LineKind::context}))
        << c.header;
    EXPECT_EQ(f.hunks[0].lines[1].old_no, c.old_no + 1) << c.header;
    EXPECT_EQ(f.hunks[0].lines[2].new_no, c.new_no + 1) << c.header;
  }
  EXPECT_EQ(parse_first_number("12,4"), 12u);
  EXPECT_EQ(parse_first_number("+3"), 3u);
  for (const char *bad : {"", "+", "-", "1a", "99999999999999999999"})
    EXPECT_EQ(parse_first_number(bad), std::nullopt) << bad;
}

TEST(DiffParser, LimitMarkersBinaryAndWordPairs) {
  // Hunks of 2, 4 and 1 lines under a limit of 3.
  const DiffFile cut = parse_diff_file(
      "f", "@@ -1,2 +1,2 @@\n a\n b\n@@ -10,4 +10,4 @@\n c\n-d\n+e\n f\n@@ -20 +20 @@\n-g\n", 3);
  ASSERT_EQ(cut.hunks.size(), 2u);
  EXPECT_EQ(cut.hunks[0].lines.size(), 2u);
  EXPECT_EQ(cut.hunks[1].lines.size(), 1u);
  EXPECT_EQ(cut.omitted, 4u);
  EXPECT_EQ(cut.removed, 2u);
  EXPECT_EQ(cut.added, 1u);

  const DiffFile marked = parse_diff_file(
      "f", "@@ -1,2 +1,1 @@\n a\n-b\n\\ No newline at end of file\n+c\n", no_line_limit);
  EXPECT_EQ(marked.no_newline, (std::set<LineKey>{{0, 1}}));

  const DiffFile crlf = parse_diff_file("f", "@@ -1 +1 @@\r\n-a\r\n+b\r\n", no_line_limit);
  EXPECT_EQ(crlf.hunks[0].lines[1].text, "b");

  const DiffFile bin = parse_diff_file(
      "i.png", "diff --git a/i.png b/i.png\nBinary files a/i.png and b/i.png differ\n", 10);
  EXPECT_TRUE(bin.binary);
  EXPECT_TRUE(bin.hunks.empty());

  // Three removed lines and two added: the first two pair, the third stays alone.
  const DiffFile pairs = parse_diff_file(
      "f", "@@ -1,3 +1,2 @@\n-let a = 1;\n-let b = 2;\n-let c = 3;\n+let x = 1;\n+let y = 2;\n",
      no_line_limit);
  EXPECT_EQ(pairs.word_diffs.size(), 4u);
  EXPECT_TRUE(pairs.word_diffs.contains({0, 0}));
  EXPECT_TRUE(pairs.word_diffs.contains({0, 4}));
  EXPECT_FALSE(pairs.word_diffs.contains({0, 2}));
  EXPECT_EQ(pairs.word_diffs.at({0, 3}), (std::vector<ByteRange>{{4, 5}}));
}

TEST(WordDiff, ChangedRuns) {
  struct Case {
    std::string old_line, new_line;
    std::optional<WordDiff> expected;
  };
  const std::vector<Case> cases = {
      {"let a = 1;", "let a = 1;", std::nullopt},
      {"let a = 1;", "let b = 1;", WordDiff{{{4, 5}}, {{4, 5}}}},
      {"foo(bar)", "foo(baz, qux)", WordDiff{{{4, 7}}, {{4, 12}}}},
      {"say hello", "say hello world", WordDiff{{}, {{9, 15}}}},
      {"abc", "xyz", std::nullopt},
      {"größe = 1", "größe = 2", WordDiff{{{10, 11}}, {{10, 11}}}},
      {std::string(601, 'a'), "a", std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(word_diff(c.old_line, c.new_line), c.expected) << c.old_line;
  EXPECT_EQ(word_diff_tokens("snake_case a-b").size(), 5u);
  EXPECT_EQ(word_diff_tokens("größe").size(), 1u);
  // 160 tokens are compared, 161 are too many.
  std::string many(159, '.'), more(160, '.');
  EXPECT_TRUE(word_diff(many + "a", many + "b"));
  EXPECT_FALSE(word_diff(more + "a", more + "b"));
}

TEST(ConflictBlocks, ParseAndResolve) {
  const std::string two = "top\n<<<<<<< HEAD\na\n||||||| base\no\n=======\nb\n>>>>>>> feature\n"
                          "mid\n<<<<<<<\nc\n=======\n======= x\nd\n>>>>>>> other\n";
  const auto blocks = parse_conflicts(two);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].ours_label, "HEAD");
  EXPECT_EQ(blocks[0].theirs_label, "feature");
  EXPECT_EQ(blocks[0].ours_lines, std::vector<std::string>{"a"});
  EXPECT_EQ(blocks[0].theirs_lines, std::vector<std::string>{"b"});
  EXPECT_EQ(blocks[0].start, 1u);
  EXPECT_EQ(blocks[0].end, 7u);
  EXPECT_EQ(blocks[0].ours_end, 3u);
  EXPECT_EQ(blocks[1].ours_label, "");
  EXPECT_EQ(blocks[1].theirs_lines, (std::vector<std::string>{"======= x", "d"}));

  struct Case {
    std::size_t index;
    ConflictChoice choice;
    std::optional<std::string> expected;
  };
  const std::string rest = "mid\n<<<<<<<\nc\n=======\n======= x\nd\n>>>>>>> other\n";
  const Case cases[] = {
      {0, ConflictChoice::ours, "top\na\n" + rest},
      {0, ConflictChoice::theirs, "top\nb\n" + rest},
      {0, ConflictChoice::both, "top\na\nb\n" + rest},
      {1, ConflictChoice::theirs,
       "top\n<<<<<<< HEAD\na\n||||||| base\no\n=======\nb\n>>>>>>> feature\nmid\n======= "
       "x\nd\n"},
      {2, ConflictChoice::ours, std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(resolve_conflict_text(two, c.index, c.choice), c.expected) << c.index;

  // CR LF files keep their endings; a side without a final LF gets one before the other side.
  EXPECT_EQ(resolve_conflict_text("<<<<<<< a\r\nx\r\n=======\r\ny\r\n>>>>>>> b\r\n", 0,
                                  ConflictChoice::both),
            "x\r\ny\r\n");
  EXPECT_TRUE(parse_conflicts("<<<<<<< a\nx\n=======\ny\n").empty());
}

TEST(ConflictBlocks, ResolvingAFileOfARealMerge) {
  Repo r;
  r.write("c.txt", "one\r\nbase\r\nthree\r\n");
  r.commit("base", 1'700'000'000);
  r.run("git config merge.conflictStyle diff3 && git switch -q -c feature");
  r.write("c.txt", "one\r\ntheirs\r\nthree\r\n");
  r.commit("theirs", 1'700'000'100);
  r.run("git switch -q main");
  r.write("c.txt", "one\r\nours\r\nthree\r\n");
  r.commit("ours", 1'700'000'200);
  r.run("chmod 755 c.txt && git commit -qam mode && ! git merge -q feature");
  const auto blocks = parse_conflicts(support::read_text_file(r.root / "c.txt"));
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].ours_label, "HEAD");
  EXPECT_EQ(blocks[0].theirs_label, "feature");
  EXPECT_EQ(blocks[0].theirs_lines, std::vector<std::string>{"theirs"});

  const auto left = resolve_conflict_file(r.root.string(), "c.txt", 0, ConflictChoice::both);
  ASSERT_TRUE(left) << left.error();
  EXPECT_TRUE(left->empty());
  EXPECT_EQ(support::read_text_file(r.root / "c.txt"), "one\r\nours\r\ntheirs\r\nthree\r\n");
  const auto perms = std::filesystem::status(r.root / "c.txt").permissions();
  EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);

  const auto gone = resolve_conflict_file(r.root.string(), "c.txt", 0, ConflictChoice::ours);
  EXPECT_EQ(gone.error(), "c.txt changed on disk; that conflict is no longer there.");
  r.write("bad.txt", "\xff\xfe");
  EXPECT_EQ(resolve_conflict_file(r.root.string(), "bad.txt", 0, ConflictChoice::ours).error(),
            "bad.txt is not UTF-8 text; resolve it in an editor.");
  EXPECT_TRUE(resolve_conflict_file(r.root.string(), "none.txt", 0, ConflictChoice::ours)
                  .error()
                  .message.starts_with("Could not read none.txt: "));
}

} // namespace
