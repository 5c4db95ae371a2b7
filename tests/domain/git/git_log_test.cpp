/*
 * Checks the commit graph's lane layout on hand-built commit lists, and the history, detail, file
 * and search loaders on repositories made with the real git. The layout cases compare whole rows,
 * so a change in how lanes or colours are numbered shows up there. In the repository test the
 * graph list is loaded first, because the later detail, file and search checks take their hashes
 * from it. The co-author test builds its own repository, as it needs several authors and their
 * order in time.
 */
#include "domain/git/git_log.h"
#include "domain/git/graph_lanes.h"
#include "git_repo.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace selvor::git;
using Repo = selvor::git::testing::GitRepo;

GraphCommit commit(std::string hash, std::vector<std::string> parents) {
  GraphCommit c;
  c.hash = std::move(hash);
  c.parents = std::move(parents);
  return c;
}

using L = std::vector<LaneColor>;

TEST(GraphLanes, RowsOfSmallHistories) {
  struct Case {
    const char *name;
    std::vector<GraphCommit> commits;
    // An expected row gives the lanes that pass by, the lanes that reach the commit from above,
    // the lanes that leave it downwards, and then the commit's own lane and colour.
    std::vector<GraphRow> rows;
  };
  // In the merge case P2 sits in lane 1, but R is already awaited in lane 0, so P2's outgoing edge
  // is {0, 0} and lane 1 ends there. In the last case Q frees lane 1 and N takes it with colour 3,
  // since 0 to 2 were handed out before: the lane number is reused, the colour is not.
  const std::vector<Case> cases = {
      {"linear",
       {commit("A", {"B"}), commit("B", {"C"}), commit("C", {})},
       {{{}, {}, L{{0, 0}}, 0, 0}, {{}, L{{0, 0}}, L{{0, 0}}, 0, 0}, {{}, L{{0, 0}}, {}, 0, 0}}},
      {"merge",
       {commit("M", {"P1", "P2"}), commit("P1", {"R"}), commit("P2", {"R"}), commit("R", {})},
       {{{}, {}, L{{0, 0}, {1, 1}}, 0, 0},
        {L{{1, 1}}, L{{0, 0}}, L{{0, 0}}, 0, 0},
        {L{{0, 0}}, L{{1, 1}}, L{{0, 0}}, 1, 1},
        {{}, L{{0, 0}}, {}, 0, 0}}},
      {"two tips of one parent",
       {commit("X", {"B"}), commit("Y", {"B"}), commit("B", {})},
       {{{}, {}, L{{0, 0}}, 0, 0}, {L{{0, 0}}, {}, L{{0, 0}}, 1, 1}, {{}, L{{0, 0}}, {}, 0, 0}}},
      {"a middle lane stays empty until reused",
       {commit("A", {"P", "Q", "S"}), commit("Q", {}), commit("N", {"S"}), commit("P", {}),
        commit("S", {})},
       {{{}, {}, L{{0, 0}, {1, 1}, {2, 2}}, 0, 0},
        {L{{0, 0}, {2, 2}}, L{{1, 1}}, {}, 1, 1},
        {L{{0, 0}, {2, 2}}, {}, L{{2, 2}}, 1, 3},
        {L{{2, 2}}, L{{0, 0}}, {}, 0, 0},
        {{}, L{{2, 2}}, {}, 2, 2}}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(layout_graph_lanes(c.commits), c.rows) << c.name;
  EXPECT_TRUE(layout_graph_lanes({}).empty());
}

TEST(GitLog, GraphHistoryAndDetailOfARealRepository) {
  Repo r;
  r.write("a.txt", "a\n");
  // The commit times lie 100 seconds apart, which settles the newest-first order the indices below
  // rely on: 0 is "edit", 1 is "moved", 2 is "first".
  r.commit("first", 1'700'000'000);
  // Renamed with unchanged content in a commit of its own, so git sees an exact rename and the
  // file list can give both paths.
  r.run("git mv a.txt b.txt");
  r.commit("moved", 1'700'000'100);
  r.write("b.txt", "b\n");
  // The explicit length keeps the leading NUL, at which a plain C string would end. The NUL also
  // makes git treat the file as binary.
  r.write("img.bin", std::string("\0\1", 2));
  r.commit("edit", 1'700'000'200);
  r.run("git branch feature/x && git tag v1 && git update-ref refs/remotes/origin/main HEAD && "
        "git symbolic-ref refs/remotes/origin/HEAD refs/remotes/origin/main");
  // A stash's own commits are no history of the branches.
  r.write("b.txt", "wip\n");
  r.run("git stash -q");
  const std::string folder = r.root.string();
  const auto graph = load_graph_commits(folder, 10);
  ASSERT_EQ(graph.size(), 3u);
  EXPECT_EQ(graph[0].subject, "edit");
  EXPECT_EQ(graph[0].time, 1'700'000'200);
  auto refs = graph[0].refs;
  // Sorted so that the comparison doesn't depend on the order of the decorations. The symbolic
  // origin/HEAD made above is not among the expected ones.
  std::ranges::sort(refs, {}, &RefDecoration::name);
  EXPECT_EQ(refs, (std::vector<RefDecoration>{{"feature/x", RefKind::local},
                                              {"main", RefKind::head},
                                              {"origin/main", RefKind::remote},
                                              {"v1", RefKind::tag}}));
  EXPECT_TRUE(graph[2].parents.empty());
  EXPECT_EQ(read_history(folder, 2).value().size(), 2u);
  EXPECT_EQ(read_history(folder, 5).value()[0].tags, std::vector<std::string>{"v1"});

  // Path History follows the rename and is laid out as one chain.
  const auto path = load_path_history(folder, 10, "b.txt");
  ASSERT_TRUE(path) << path.error();
  ASSERT_EQ(path->size(), 3u);
  EXPECT_EQ((*path)[0].parents, std::vector<std::string>{(*path)[1].hash});
  EXPECT_TRUE((*path)[2].parents.empty());
  for (const auto &row : layout_graph_lanes(*path))
    EXPECT_EQ(row.lane, 0u);
  // A path that starts with a dash must still be taken as a path: nothing matches it, so the list
  // is empty and the call doesn't fail over an unknown option.
  EXPECT_TRUE(load_path_history(folder, 10, "--nope")->empty());

  const auto detail = load_commit_detail(folder, graph[0].hash);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->author_email, "ada@example.com");
  EXPECT_EQ(detail->message, "edit");
  // The literals are split because a hex escape takes in all hex digits after it, so \x1fe would
  // be one escape. The first four separators divide the fields and a later one stays in the
  // message, which loses its outer white space. The fourth field, "xx", is no number and becomes
  // 0.
  EXPECT_EQ(parse_commit_detail("s\x1f"
                                "n\x1f"
                                "e\x1fxx\x1f  a\x1f"
                                "b\n\n"),
            (CommitDetail{"s", "n", "e", 0,
                          "a\x1f"
                          "b"}));
  EXPECT_FALSE(parse_commit_detail("s\x1fn\x1f"
                                   "e"));
  EXPECT_FALSE(load_commit_detail(folder, "--output=x"));

  auto files = load_commit_files(folder, graph[1].hash);
  EXPECT_EQ(files, (std::vector<ChangedFileEntry>{{'R', "b.txt", "a.txt"}}));
  // Only b.txt counts here, with one line added and one removed; git gives no line numbers for the
  // binary file.
  EXPECT_EQ(load_commit_line_totals(folder, graph[0].hash),
            (std::pair<std::uint64_t, std::uint64_t>{1, 1}));
  // The "bin" line has dashes for counts and adds nothing. The last line has a sign without
  // digits, so it is dropped whole: the removed lines total 3, not 4.
  EXPECT_EQ(parse_numstat_totals("+2\t3\tf\n-\t-\tbin\n+\t1\tg\n"),
            (std::pair<std::uint64_t, std::uint64_t>{2, 3}));

  const auto found = search_commit_shas(folder, "MOVED", false, std::nullopt);
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(*found, std::vector<std::string>{graph[1].hash});
  EXPECT_TRUE(search_commit_shas(folder, "MOVED", true, std::nullopt)->empty());

  Repo empty;
  EXPECT_TRUE(load_path_history(empty.root.string(), 10, "x")->empty());
  EXPECT_TRUE(load_graph_commits(empty.root.string(), 10).empty());
}

TEST(GitLog, CoAuthorsSkipTheUserAndRepeats) {
  Repo r;
  // The file's text is made from name and address, so each call changes it and git has something
  // to commit. Only the committer date is set, and that is what orders the commits; the author
  // date is left to the clock.
  const auto as = [&](const std::string &who, const std::string &email, std::int64_t when) {
    r.write("f.txt", who + email);
    r.run("git add -A && GIT_AUTHOR_NAME='" + who + "' GIT_AUTHOR_EMAIL='" + email +
          "' GIT_COMMITTER_DATE='" + std::to_string(when) + " +0000' git commit -qm x");
  };
  as("Bo", "bo@example.com", 1'700'000'000);
  as("Bo Again", "BO@example.com", 1'700'000'100);
  as("Me", "ADA@example.com", 1'700'000'200);
  as("Cy", "cy@example.com", 1'700'000'300);
  // Addresses are compared without regard to case. Both "Bo" commits are thus one person, shown
  // under the newer name, and "Me" is left out as the repository's configured user.
  EXPECT_EQ(recent_co_authors(r.root.string(), 300, 8),
            (std::vector<CoAuthor>{{"Cy", "cy@example.com"}, {"Bo Again", "BO@example.com"}}));
  // A limit of 0 acts as 1.
  EXPECT_EQ(recent_co_authors(r.root.string(), 300, 0).size(), 1u);
}

} // namespace
