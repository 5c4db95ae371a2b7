#include "domain/git/co_authors.h"
#include "domain/git/default_branch.h"
#include "domain/git/git_log.h"
#include "domain/git/hosting_sites.h"
#include "git_repo.h"

#include <gtest/gtest.h>

namespace selvor::git {
namespace {

using testing::GitRepo;

BranchRef local(std::string name) {
  BranchRef b;
  b.name = std::move(name);
  return b;
}
BranchRef remote(std::string name) {
  BranchRef b = local(std::move(name));
  b.is_remote = true;
  return b;
}

TEST(GitDefaultBranch, PicksHintsThenConfiguredThenMainAndMaster) {
  using Found = std::optional<std::pair<std::string, std::string>>;
  struct Case {
    const char *name;
    std::vector<BranchRef> branches;
    std::vector<std::string> hints;
    std::optional<std::string> configured;
    Found expected;
  };
  const Case cases[] = {
      {"remote only", {remote("origin/master")}, {}, {}, Found{{"master", "origin/master"}}},
      {"hint beats a local main",
       {local("main"), remote("upstream/develop")},
       {"develop"},
       {},
       Found{{"develop", "upstream/develop"}}},
      {"local beats remote of one name",
       {remote("origin/main"), local("main")},
       {},
       {},
       Found{{"main", "main"}}},
      {"configured before main",
       {local("main"), local("trunk")},
       {},
       "trunk",
       Found{{"trunk", "trunk"}}},
      {"a suffix needs its slash", {remote("origin/xmain")}, {}, {}, std::nullopt},
      {"nothing known", {local("feature")}, {"gone"}, {}, std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(find_default_branch(c.branches, c.hints, c.configured), c.expected) << c.name;
}

TEST(GitDefaultBranch, TheBranchDiffPicksOriginsHeadThenMainMasterTrunk) {
  using Found = std::optional<std::pair<std::string, std::string>>;
  using Names = std::vector<std::string>;
  struct Case {
    std::optional<std::string> origin_head;
    Names local_names;
    Found expected;
  };
  const Case cases[] = {
      {"refs/remotes/origin/main\n", {"main"}, Found{{"origin/main", "main"}}},
      {"refs/remotes/origin/release/2", {}, Found{{"origin/release/2", "release/2"}}},
      {"solo", {}, Found{{"solo", "solo"}}},
      {"  ", {"trunk", "master"}, Found{{"master", "master"}}},
      {std::nullopt, {"dev", "master", "main"}, Found{{"main", "main"}}},
      {std::nullopt, {"dev", "trunk"}, Found{{"trunk", "trunk"}}},
      {std::nullopt, {"dev"}, std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(pick_default_branch(c.origin_head, c.local_names), c.expected)
        << c.origin_head.value_or("(none)");
}

TEST(GitDefaultBranch, BaseIsWhereTheBranchLeftTheDefault) {
  GitRepo repo;
  repo.write("a.yml", "a\n");
  repo.commit("one", 1700000000);
  const std::string fork = repo.run("git rev-parse HEAD").substr(0, 40);
  repo.write("a.yml", "on main\n");
  repo.commit("two", 1700000100);
  // The remote's default head names main; the branch left it at the first commit.
  repo.run("git update-ref refs/remotes/origin/main HEAD && "
           "git symbolic-ref refs/remotes/origin/HEAD refs/remotes/origin/main && "
           "git checkout -q -b feature " +
           fork);
  repo.write("b.yml", "b\n");
  repo.commit("feature work", 1700000200);
  const auto root = repo.root.string();
  // The remote's side is what the branch will meet, even with a local main beside it.
  EXPECT_EQ(read_default_branch_base(root, "feature"),
            (DefaultBranchBase{"origin/main", "main", fork}));
  EXPECT_FALSE(read_default_branch_base(root, "main"));
  EXPECT_FALSE(read_default_branch_base(root, std::nullopt));
  // Without origin's head a local "trunk" is the default; a head naming no commit gives none.
  repo.run("git symbolic-ref refs/remotes/origin/HEAD refs/remotes/origin/gone && "
           "git branch -q -m main trunk");
  EXPECT_FALSE(read_default_branch_base(root, "feature"));
  repo.run("git symbolic-ref -d refs/remotes/origin/HEAD");
  EXPECT_EQ(read_default_branch_base(root, "feature"), (DefaultBranchBase{"trunk", "trunk", fork}));
  // Unrelated history: git finds no merge base.
  repo.run("git checkout -q --orphan lonely && git rm -rq --cached . && git clean -fdq");
  repo.write("c.yml", "c\n");
  repo.commit("lonely", 1700000300);
  EXPECT_FALSE(read_default_branch_base(root, "lonely"));
}

TEST(GitHostingSites, NamesTheSiteOfARemoteAddress) {
  const std::pair<const char *, std::optional<std::string>> cases[] = {
      {"git@GITHUB.COM:o/r.git", "github.svg"},
      {"  https://user@gitlab.com:8443/o/r.git\n", "gitlab.svg"},
      {"ssh://git@bitbucket.org/o/r", "bitbucket.svg"},
      {"https://codeberg.org/o/r", "codeberg.svg"},
      {"https://gitea.com/o/r", "gitea.svg"},
      {"https://gitlab.example.org/o/r", "gitlab.svg"},
      {"https://www.github.com/o/r", std::nullopt},
      {"https://gitlab/o/r", std::nullopt},
      {"github.com:o/r", std::nullopt},
      {"https:///o/r", std::nullopt},
      {"file:///srv/r.git", std::nullopt},
  };
  for (const auto &[url, icon] : cases)
    EXPECT_EQ(hosting_icon_for_url(url), icon) << url;
}

TEST(GitHostingSites, ListsTheRemotesOnKnownSites) {
  GitRepo repo;
  repo.run("git remote add origin git@github.com:o/r.git && "
           "git remote add mirror /srv/mirror.git && "
           "git remote add lab https://gitlab.com/o/r");
  const auto root = repo.root.string();
  EXPECT_EQ(list_remote_icons(root, {"lab", "mirror", "origin", "missing"}),
            (std::vector<RemoteHost>{{"lab", "gitlab.svg"}, {"origin", "github.svg"}}));
}

TEST(GitCoAuthors, TogglesTheTrailer) {
  const std::string t = "Co-authored-by: Bo <bo@example.com>";
  struct Case {
    const char *name;
    std::string message, expected;
  };
  const Case cases[] = {
      {"appended after a blank line", "Fix login\n", "Fix login\n\n" + t},
      {"under a sign-off", "Fix\n\nSigned-off-by: A <a@x>", "Fix\n\nSigned-off-by: A <a@x>\n" + t},
      {"under another co-author", "Fix\n\nCo-authored-by: C <c@x>  ",
       "Fix\n\nCo-authored-by: C <c@x>\n" + t},
      {"empty message keeps an empty subject", " \n", "\n\n" + t},
      {"removed again", "Fix login\n\n" + t + "\n", "Fix login"},
      {"every copy removed", t + "\nFix\n" + t, "Fix"},
      {"removed in another case and indented",
       "Fix\r\nBody\r\n\r\n  co-authored-by: bo <BO@example.com> \r\n", "Fix\nBody"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(toggle_commit_trailer(c.message, t), c.expected) << c.name;
  // Twice gives back the message as it was, trailing white space removed.
  EXPECT_EQ(toggle_commit_trailer(toggle_commit_trailer("Fix  \n", t), t), "Fix");
}

TEST(GitCoAuthors, RecentAuthorsOncePerAddressWithoutTheUser) {
  GitRepo repo;
  auto commit_as = [&](const std::string &name, const std::string &email, std::int64_t when) {
    repo.write("a.yml", name + std::to_string(when));
    repo.run("git add -A && GIT_AUTHOR_DATE='" + std::to_string(when) +
             " +0000' git -c user.name='" + name + "' -c user.email='" + email +
             "' commit -q -m c");
  };
  commit_as("Old Bo", "bo@example.com", 1700000000);
  commit_as("Cy", "cy@example.com", 1700000100);
  commit_as("Ada Tester", "ADA@example.com", 1700000200);
  commit_as("Bo", "BO@Example.com", 1700000300);
  const auto root = repo.root.string();
  EXPECT_EQ(recent_co_authors(root, 300, 8),
            (std::vector<CoAuthor>{{"Bo", "BO@Example.com"}, {"Cy", "cy@example.com"}}));
  EXPECT_EQ(recent_co_authors(root, 300, 0).size(), 1u);
  EXPECT_EQ(recent_co_authors(root, 1, 8), (std::vector<CoAuthor>{{"Bo", "BO@Example.com"}}));
  support::TempDir plain;
  EXPECT_TRUE(recent_co_authors(plain.path().string(), 300, 8).empty());
}

} // namespace
} // namespace selvor::git
