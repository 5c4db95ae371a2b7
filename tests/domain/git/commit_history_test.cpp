#include "domain/git/commit_text.h"
#include "domain/git/git_log.h"
#include "domain/git/hosting_links.h"
#include "git_repo.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::git;
using Repo = selvor::git::testing::GitRepo;

TEST(HostingLinks, RemoteChoiceAndAddresses) {
  const std::vector<std::string> both{"origin", "fork"};
  EXPECT_EQ(pick_remote_name(both, "fork/main"), "fork");
  EXPECT_EQ(pick_remote_name({"origin", "main"}, "main"), "main");
  EXPECT_EQ(pick_remote_name(both, "main"), "origin");
  EXPECT_EQ(pick_remote_name({"upstream", "fork"}, std::nullopt), "upstream");
  EXPECT_EQ(pick_remote_name({}, "origin/main"), std::nullopt);

  struct Case {
    const char *address;
    std::optional<HostingLink> link;
  };
  const std::vector<Case> cases = {
      {"git@github.com:owner/repo.git", HostingLink{"https://github.com/owner/repo", "GitHub"}},
      {"ssh://git@gitlab.com:2222/group/sub/project.git/",
       HostingLink{"https://gitlab.com/group/sub/project", "GitLab"}},
      {"http://someone:secret@codeberg.org/o/r",
       HostingLink{"https://codeberg.org/o/r", "Codeberg"}},
      {"  https://bitbucket.org/team/repo  ",
       HostingLink{"https://bitbucket.org/team/repo", "Bitbucket"}},
      {"https://github.com/owner", std::nullopt},
      {"https://github.com/owner//repo", std::nullopt},
      {"https://GITHUB.com/owner/repo", std::nullopt},
      {"ftp://github.com/owner/repo", std::nullopt},
      {"https://git.example.org/owner/repo", std::nullopt},
      {"git@github.com/owner/repo", std::nullopt},
      {"git", std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(parse_hosting_link(c.address), c.link) << c.address;

  const std::string sha = "abc123";
  EXPECT_EQ(commit_url({"https://bitbucket.org/t/r", "Bitbucket"}, sha),
            "https://bitbucket.org/t/r/commits/abc123");
  EXPECT_EQ(commit_url({"https://gitlab.com/g/r", "GitLab"}, sha),
            "https://gitlab.com/g/r/-/commit/abc123");
  EXPECT_EQ(commit_url({"https://github.com/o/r", "GitHub"}, sha),
            "https://github.com/o/r/commit/abc123");
  EXPECT_EQ(commit_url({"https://codeberg.org/o/r", "Codeberg"}, sha),
            "https://codeberg.org/o/r/commit/abc123");
}

TEST(HostingLinks, ReadFromTheRepositoryRemote) {
  Repo r;
  EXPECT_EQ(hosting_link_for_repo(r.root.string(), {}, std::nullopt), std::nullopt);
  r.run("git remote add origin git@github.com:owner/repo.git && "
        "git remote add fork https://example.org/x/y");
  EXPECT_EQ(hosting_link_for_repo(r.root.string(), {"origin", "fork"}, "origin/main"),
            (HostingLink{"https://github.com/owner/repo", "GitHub"}));
  EXPECT_EQ(hosting_link_for_repo(r.root.string(), {"origin", "fork"}, "fork/main"), std::nullopt);
  EXPECT_EQ(hosting_link_for_repo(r.root.string(), {"gone"}, std::nullopt), std::nullopt);
}

TEST(CommitText, MessagesAndFixedDates) {
  EXPECT_EQ(split_commit_message("  Fix login  \r\n\r\n  Details  "),
            (std::pair<std::string, std::string>{"  Fix login", "Details"}));
  EXPECT_EQ(split_commit_message("  Fix login  "),
            (std::pair<std::string, std::string>{"Fix login", ""}));
  struct Case {
    std::int64_t time, offset;
    const char *full, *shortened, *long_form, *utc;
  };
  const std::vector<Case> cases = {
      {0, 0, "01 Jan 1970 00:00", "01 Jan 1970", "Jan 01, 1970", "1970-01-01 00:00 UTC"},
      {-1, 0, "31 Dec 1969 23:59", "31 Dec 1969", "Dec 31, 1969", "1969-12-31 23:59 UTC"},
      {1709629620, 3600, "05 Mar 2024 10:07", "05 Mar 2024", "Mar 05, 2024",
       "2024-03-05 09:07 UTC"},
      {951782400, 0, "29 Feb 2000 00:00", "29 Feb 2000", "Feb 29, 2000", "2000-02-29 00:00 UTC"},
      {-62135596800, 0, "01 Jan 0001 00:00", "01 Jan 0001", "Jan 01, 0001", "0001-01-01 00:00 UTC"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(commit_date_text(c.time, c.offset), c.full) << c.time;
    EXPECT_EQ(short_date_text(c.time, c.offset), c.shortened) << c.time;
    EXPECT_EQ(long_date_text(c.time, c.offset), c.long_form) << c.time;
    EXPECT_EQ(utc_minute_text(c.time), c.utc) << c.time;
  }
}

TEST(CommitText, TheCardCutsALongBodyAtWholeCharacters) {
  const std::string e_acute = "\u00e9";
  struct Case {
    const char *name;
    std::string body, shown;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"600 characters", std::string(600, 'a'), std::string(600, 'a')},
      {"601 characters", std::string(601, 'a'), std::string(600, 'a') + "\u2026"},
      {"two-byte characters",
       [&] {
         std::string s;
         for (int i = 0; i < 601; ++i)
           s += e_acute;
         return s;
       }(),
       [&] {
         std::string s;
         for (int i = 0; i < 600; ++i)
           s += e_acute;
         return s + "\u2026";
       }()},
      {"600 of them whole", std::string(599, 'a') + e_acute, std::string(599, 'a') + e_acute},
  };
  for (const auto &c : cases)
    EXPECT_EQ(commit_card_body(c.body), c.shown) << c.name;
}

TEST(CommitText, ChangedFileRowsFlatAndAsATree) {
  const std::vector<ChangedFileEntry> files{
      {'M', "b/x", {}}, {'A', "a/c/y", {}}, {'D', "a/b/z", {}}, {'M', "a", {}}};
  using Rows = std::vector<CommitFileListRow>;
  EXPECT_EQ(commit_file_rows(files, true),
            (Rows{CommitFileRow{3, "a", 0}, CommitFolderRow{"a", 0}, CommitFolderRow{"b", 1},
                  CommitFileRow{2, "z", 2}, CommitFolderRow{"c", 1}, CommitFileRow{1, "y", 2},
                  CommitFolderRow{"b", 0}, CommitFileRow{0, "x", 1}}));
  EXPECT_EQ(commit_file_rows(files, false),
            (Rows{CommitFileRow{3, "a", 0}, CommitFileRow{2, "a/b/z", 0},
                  CommitFileRow{1, "a/c/y", 0}, CommitFileRow{0, "b/x", 0}}));
  EXPECT_TRUE(commit_file_rows({}, true).empty());
}

// The key says whether the log could print other rows: every ref move and every switch of
// HEAD changes it, and nothing else does.
TEST(GraphRefsKey, FollowsRefsAndHeadOnly) {
  Repo r;
  const auto folder = r.root.string();
  const auto unborn = graph_refs_key(folder);
  ASSERT_TRUE(unborn);
  r.write("a.txt", "a\n");
  r.commit("one", 1'700'000'000);
  const auto one = graph_refs_key(folder);
  EXPECT_NE(one, unborn);
  r.write("a.txt", "edited, not committed\n");
  EXPECT_EQ(graph_refs_key(folder), one) << "a work-tree edit changes no log line";
  r.run("git branch feature/x");
  const auto branched = graph_refs_key(folder);
  EXPECT_NE(branched, one);
  r.run("git switch -q feature/x");
  const auto switched = graph_refs_key(folder);
  EXPECT_NE(switched, branched) << "\"HEAD -> feature/x\" is another decoration";
  r.run("git switch -q --detach");
  EXPECT_NE(graph_refs_key(folder), switched);
  r.run("git switch -q main && git tag v1");
  EXPECT_NE(graph_refs_key(folder), branched);
  EXPECT_EQ(graph_refs_key((r.dir.path() / "nowhere").string()), std::nullopt);

  const auto rows = load_history_rows(folder, std::nullopt, 10);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->size(), 1u);
}

TEST(HistoryRows, GitsReasonInsteadOfAnEmptyGraph) {
  Repo r;
  const auto folder = r.root.string();
  const auto unborn = load_history_rows(folder, std::nullopt, 10);
  ASSERT_TRUE(unborn) << "no commit yet is no error";
  EXPECT_TRUE(unborn->empty());
  r.write("a.txt", "a\n");
  r.commit("one", 1'700'000'000);
  r.write("a.txt", "b\n");
  r.commit("two", 1'700'000'100);
  const auto never = load_history_rows(folder, std::string("never-there.txt"), 10);
  ASSERT_TRUE(never);
  EXPECT_TRUE(never->empty());
  // HEAD is there but its parent's object is gone: git cannot walk the history.
  const std::string parent = r.run("git rev-parse HEAD~1").substr(0, 40);
  std::filesystem::remove(r.root / ".git" / "objects" / parent.substr(0, 2) / parent.substr(2));
  const auto broken = load_history_rows(folder, std::nullopt, 10);
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().message.find("Could not read " + parent), std::string::npos)
      << broken.error();
}

} // namespace
