/*
 * Feeds the output of real git commands, and a few hand-made lines, to the parsers that turn one
 * line into one record. The fields of a line are separated by the byte 0x1f, and their order in
 * the format argument must match the order the parser expects, so the two have to change together.
 * output_lines splits the text, and a line the parser refuses is dropped. The last test stands
 * apart: it picks folders from a list of collections.
 */
#include "domain/git/git_lines.h"
#include "git_repo.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace selvor;
using namespace selvor::git;

using Repo = selvor::git::testing::GitRepo;

// T has to be named by the caller, as only F can be deduced. Refused lines vanish without a trace,
// which is why the callers check the number of rows or the full list of names.
template <class T, class F> std::vector<T> parse_all(const std::string &out, F parse) {
  std::vector<T> rows;
  for (auto line : output_lines(out))
    if (auto r = parse(line))
      rows.push_back(std::move(*r));
  return rows;
}

TEST(GitLines, GraphAndHistoryLogsOfARealRepository) {
  Repo r;
  r.write("a.txt", "one\n");
  r.commit("first", 1700000000);
  r.run("git tag v1 && git branch feature/x");
  r.write("a.txt", "two\n");
  r.commit("second", 1700000100);
  // The remote refs are written by hand, so no remote is needed. origin/HEAD is set up to show
  // that it is left out of the decorations.
  r.run("git update-ref refs/remotes/origin/main HEAD && "
        "git symbolic-ref refs/remotes/origin/HEAD refs/remotes/origin/main");

  // Full decoration prints refs/heads/ and refs/remotes/, which tells a local feature/x from a
  // remote branch.
  const auto graph = parse_all<GraphCommit>(
      r.run("git log --all --decorate=full --pretty=format:%H%x1f%P%x1f%s%x1f%an%x1f%ct%x1f%D"),
      parse_graph_log_line);
  ASSERT_EQ(graph.size(), 2u);
  EXPECT_EQ(graph[0].subject, "second");
  EXPECT_EQ(graph[0].author, "Ada Tester");
  EXPECT_EQ(graph[0].time, 1700000100);
  EXPECT_EQ(graph[0].parents, std::vector<std::string>{graph[1].hash});
  EXPECT_EQ(graph[0].refs, (std::vector<RefDecoration>{{"main", RefKind::head},
                                                       {"origin/main", RefKind::remote}}));
  EXPECT_TRUE(graph[1].parents.empty());
  // The local branch with a slash stays local.
  EXPECT_EQ(graph[1].refs,
            (std::vector<RefDecoration>{{"v1", RefKind::tag}, {"feature/x", RefKind::local}}));

  const auto history = parse_all<CommitRow>(
      r.run("git log --decorate=full --pretty=format:%H%x1f%s%x1f%an%x1f%ae%x1f%ct%x1f%D"),
      parse_history_log_line);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[1].author_email, "ada@example.com");
  EXPECT_EQ(history[1].tags, std::vector<std::string>{"v1"});
  EXPECT_TRUE(history[0].tags.empty());
}

TEST(GitLines, ShortDecorationsAreClassedByTheirShape) {
  // Literals are split after \x1f where the next character is a hex digit: in "\x1fAda" the A
  // would be read as part of the escape.
  const auto c =
      parse_graph_log_line("abc\x1f\x1fsubject\x1f"
                           "Ada\x1fnot-a-number\x1f"
                           "HEAD -> main, origin/main, origin/HEAD, tag: release, feature/x");
  ASSERT_TRUE(c);
  // A time that is no number becomes 0; the rest of the line is still used.
  EXPECT_EQ(c->time, 0);
  // Without the refs/ prefixes a slash is the only hint, so feature/x is taken for a remote branch
  // here.
  EXPECT_EQ(c->refs, (std::vector<RefDecoration>{{"main", RefKind::head},
                                                 {"origin/main", RefKind::remote},
                                                 {"release", RefKind::tag},
                                                 {"feature/x", RefKind::remote}}));
  EXPECT_TRUE(parse_graph_log_line("abc\x1f\x1fs\x1f"
                                   "Ada\x1f"
                                   "5")
                  ->refs.empty());
  EXPECT_FALSE(parse_graph_log_line("abc\x1f\x1fs\x1f"
                                    "Ada"));
  EXPECT_FALSE(parse_graph_log_line(""));
  EXPECT_EQ(parse_graph_log_line("abc\x1f\x1fs\x1f"
                                 "Ada\x1f"
                                 "5\x1fHEAD")
                ->refs,
            (std::vector<RefDecoration>{{"HEAD", RefKind::head}}));
}

TEST(GitLines, BranchListOfARealRepository) {
  Repo r;
  r.write("a.txt", "one\n");
  r.commit("first", 1700000000);
  // branch -u accepts origin/main only as a tracking branch of a configured remote, hence the
  // remote add. Nothing here contacts its address.
  r.run("git remote add origin /nowhere && git branch feature/x && "
        "git update-ref refs/remotes/origin/main HEAD && "
        "git update-ref refs/remotes/origin/feature/x HEAD && "
        "git symbolic-ref refs/remotes/origin/HEAD refs/remotes/origin/main && "
        "git update-ref refs/remotes/lonely HEAD && git branch -u origin/main main");
  // for-each-ref writes the separator as %1f, where log needs %x1f.
  const std::string format = "--format=%(refname)%1f%(refname:short)%1f%(authorname)%1f"
                             "%(committerdate:unix)%1f%(upstream)%1f%(contents:subject)";
  const std::string out =
      r.run("git for-each-ref --sort=-committerdate '" + format + "' refs/heads refs/remotes");
  // The output ends in a newline, which is cut off below because the name would not match with it.
  const std::string current = r.run("git symbolic-ref --short -q HEAD");
  const auto branches = parse_all<BranchRef>(out, [&](std::string_view line) {
    return parse_branch_line(line, current.substr(0, current.find('\n')));
  });
  std::vector<std::string> names;
  names.reserve(branches.size());
  for (const auto &b : branches)
    names.push_back(b.name + (b.is_remote ? " remote" : " local") + (b.is_current ? " *" : ""));
  std::sort(names.begin(), names.end());
  // origin/HEAD and the bare remote name "lonely" are not branches.
  EXPECT_EQ(names, (std::vector<std::string>{"feature/x local", "main local *",
                                             "origin/feature/x remote", "origin/main remote"}));
  for (const auto &b : branches) {
    EXPECT_EQ(b.time, 1700000000);
    EXPECT_EQ(b.subject, "first");
    // %(upstream) prints the full refs/remotes/origin/main; the parser shortens it.
    EXPECT_EQ(b.upstream, b.name == "main" ? "origin/main" : "") << b.name;
  }
  // Detached: nothing is current.
  EXPECT_FALSE(parse_branch_line("refs/heads/main\x1fmain\x1f"
                                 "A\x1f"
                                 "1\x1f",
                                 "")
                   ->is_current);
  // Without the upstream field (or anything before it) the line is not a branch.
  for (const char *line : {"refs/heads/main\x1fmain\x1f"
                           "A\x1f"
                           "1",
                           "refs/heads/main\x1fmain\x1f"
                           "A"})
    EXPECT_FALSE(parse_branch_line(line, "main")) << line;
}

TEST(GitLines, StashListOfARealRepositoryKeepsGitsIndexes) {
  Repo r;
  r.write("a.txt", "one\n");
  r.commit("first", 1700000000);
  r.write("a.txt", "two\n");
  r.run("git stash push -q");
  r.write("a.txt", "three\n");
  r.run("git stash push -q -m 'my change'");
  std::string out = r.run("git stash list --format=%ct%x1f%gs");
  // A malformed line between the two still takes an index.
  out.insert(out.find('\n') + 1, "garbage\n");
  // The parser takes the counter by reference and advances it for the refused line too. An index
  // has to equal the number in git's stash@{n}, so the last stash gets 2 and not 1.
  std::size_t counter = 0;
  std::vector<StashEntry> stashes;
  for (auto line : output_lines(out))
    if (auto s = parse_stash_line(line, counter))
      stashes.push_back(*s);
  ASSERT_EQ(stashes.size(), 2u);
  EXPECT_EQ(stashes[0].index, 0u);
  EXPECT_EQ(stashes[0].branch, "main");
  EXPECT_EQ(stashes[0].message, "my change");
  EXPECT_EQ(stashes[1].index, 2u);
  EXPECT_EQ(stashes[1].branch, "main");
  // git's own text is "WIP on main: ", a short hash and the subject; the hash varies, so only the
  // end is checked.
  EXPECT_TRUE(stashes[1].message.ends_with(" first")) << stashes[1].message;

  std::size_t n = 0;
  // With no colon to mark the end of the branch, the whole text is kept as the message.
  EXPECT_EQ(parse_stash_line("5\x1fOn main without colon", n)->message, "On main without colon");
  EXPECT_EQ(parse_stash_line("5\x1fOn main without colon", n)->branch, "");
}

TEST(GitLines, TargetsAreTheLinkedFoldersInLibraryOrder) {
  auto collection = [](const std::string &id, std::string path, bool placeholder = false) {
    LibraryCollection c;
    c.id = id;
    c.name = id + " name";
    c.linked_path = std::move(path);
    c.placeholder = placeholder;
    return c;
  };
  // Two entries must be left out: "managed" has no linked folder, and "gone" has one but is a
  // placeholder.
  const std::vector<LibraryCollection> library{collection("a", "/x/a"), collection("managed", ""),
                                               collection("gone", "/x/g", true),
                                               collection("b", "/x/b")};
  const auto targets = git_targets(library);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].collection_id, "a");
  EXPECT_EQ(targets[1].folder, "/x/b");
}

} // namespace
