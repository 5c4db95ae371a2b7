// The probe's git commands on real repositories: what each prints, and what the operations
// leave in the repository.
#include "domain/git/git_repo.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Repo = selvor::git::testing::GitRepo;

support::CommandResult probe(const std::string &args) {
  return support::run_command(std::string(SELVOR_BIN_DIR) + "/selvor-probe " + args + " 2>&1");
}

std::string numbered(int n, int changed_a = 0, int changed_b = 0) {
  std::string s;
  for (int i = 1; i <= n; ++i)
    s += (i == changed_a || i == changed_b ? "NEW " : "line ") + std::to_string(i) + "\n";
  return s;
}

TEST(ProbeGit, CommandsPrintWhatTheReadersAndStepsGive) {
  Repo r;
  r.write("f.txt", numbered(20));
  r.commit("one", 1'700'000'000);
  r.run("git branch feature/x && git update-ref refs/remotes/origin/main HEAD");
  // Lines 2 and 19 changed: two hunks with four lines of context.
  r.write("f.txt", numbered(20, 2, 19));
  const std::string dir = "'" + r.root.string() + "'";
  struct Case {
    std::string args;
    int status;
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      {"git diff " + dir,
       0,
       {R"("path": "f.txt")", R"("header": "@@ -1,6 +1,6 @@")",
        R"("header": "@@ -15,6 +15,6 @@ line 14")", R"("added": 2)", R"("omitted_files": 0)"}},
      {"git graph " + dir + " --times",
       0,
       {"lane=0 color=0", "main(head) origin/main(remote) feature/x(local)", "rows=1"}},
      {"git picker " + dir + " fe", 0, {"local feature/x [0 1]"}},
      {"git hunk " + dir + " f.txt 1 stage", 0, {"Staged hunk"}},
      {"git diff " + dir + " --staged", 0, {R"("header": "@@ -15,6 +15,6 @@ line 14")"}},
      {"git hunk " + dir + " f.txt 9 stage", 1, {"f.txt has no hunk 9"}},
      {"git graph '" + r.dir.path().string() + "'", 1, {"is not in a git repository"}},
  };
  for (const Case &c : cases) {
    const auto [status, out] = probe(c.args);
    EXPECT_EQ(status, c.status) << c.args << "\n" << out;
    for (const auto &e : c.expect)
      EXPECT_NE(out.find(e), std::string::npos) << c.args << ": " << e << "\n" << out;
  }
  const std::string staged = r.run("git diff --cached -U0");
  EXPECT_NE(staged.find("+NEW 19"), std::string::npos) << staged;
  EXPECT_EQ(staged.find("NEW 2\n"), std::string::npos) << "only the second hunk is staged";
}

TEST(ProbeGit, ResolveKeepsTheChosenSideOfARealConflict) {
  Repo r;
  r.write("c.txt", "top\nbase\nend\n");
  r.commit("base", 1'700'000'000);
  r.run("git switch -q -c side");
  r.write("c.txt", "top\ntheirs\nend\n");
  r.commit("theirs", 1'700'000'100);
  r.run("git switch -q main");
  r.write("c.txt", "top\nours\nend\n");
  r.commit("ours", 1'700'000'200);
  r.run("! git merge -q side");
  const std::string dir = "'" + r.root.string() + "'";
  const auto [status, out] = probe("git resolve " + dir + " c.txt 0 theirs");
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("All conflicts in c.txt are resolved."), std::string::npos) << out;
  EXPECT_EQ(support::read_text_file(r.root / "c.txt"), "top\ntheirs\nend\n");
  // The block is gone: a second resolve names the change on disk.
  const auto [again, said] = probe("git resolve " + dir + " c.txt 0 ours");
  EXPECT_EQ(again, 1) << said;
  EXPECT_NE(said.find("changed on disk"), std::string::npos) << said;
}

// A chosen name is that one file to every command: the neighbour a pattern reading of
// "[1]", "?", "*" or a leading ":" would match keeps its edit, its index entry and its history,
// and the notice counts the files discarded.
TEST(ProbeGit, PathsReachGitLiterally) {
  const std::pair<std::string, std::string> pairs[] = {
      {"notes[1].txt", "notes1.txt"},
      {":admin.yml", "admin.yml"},
      {"Users [v2]/get-users.yml", "Users 2/get-users.yml"},
      {"a?.yml", "ab.yml"},
      {"*", "star.yml"},
  };
  Repo r;
  r.run("mkdir 'Users [v2]' 'Users 2'");
  auto write_all = [&](const std::string &text) {
    for (const auto &[chosen, neighbour] : pairs) {
      r.write(chosen, text);
      r.write(neighbour, text);
    }
  };
  write_all("one\n");
  r.commit("base", 1'700'000'000);
  r.write("notes1.txt", "neighbour\n");
  r.commit("neighbour", 1'700'000'100);
  write_all("edited\n");
  const std::string dir = "'" + r.root.string() + "'";
  std::string chosen_args;
  for (const auto &p : pairs)
    chosen_args += " '" + p.first + "'";
  auto run = [&](const std::string &args) {
    const auto [status, out] = probe(args);
    EXPECT_EQ(status, 0) << args << "\n" << out;
    return out;
  };
  // Stage and unstage the chosen files: the neighbours never enter the index.
  run("git run " + dir + " stage" + chosen_args);
  EXPECT_EQ(r.run("git diff --cached --name-only"),
            "*\n:admin.yml\nUsers [v2]/get-users.yml\na?.yml\nnotes[1].txt\n");
  run("git run " + dir + " stage 'notes1.txt'");
  run("git run " + dir + " unstage 'notes[1].txt'");
  EXPECT_EQ(r.run("git diff --cached --name-only"),
            "*\n:admin.yml\nUsers [v2]/get-users.yml\na?.yml\nnotes1.txt\n");
  r.run("git reset -q");
  // The diff, the hunks and the history of one file are that file's.
  const auto diff = run("git diff " + dir + " --path 'notes[1].txt'");
  EXPECT_NE(diff.find(R"("path": "notes[1].txt")"), std::string::npos) << diff;
  EXPECT_EQ(diff.find(R"("path": "notes1.txt")"), std::string::npos) << diff;
  EXPECT_NE(run("git hunk " + dir + " 'a?.yml' 0 stage").find("Staged"), std::string::npos);
  EXPECT_EQ(r.run("git diff --cached --name-only"), "a?.yml\n");
  r.run("git reset -q");
  const auto history = run("git graph " + dir + " --path 'notes[1].txt'");
  EXPECT_EQ(history.find("rows="), std::string::npos);
  EXPECT_EQ(std::count(history.begin(), history.end(), '\n'), 1) << history;
  // Discard the five chosen files: five are reverted, and the notice says five.
  const auto discarded = run("git run " + dir + " discard" + chosen_args);
  EXPECT_NE(discarded.find(R"x("notice": "Discarded changes to 5 file(s)")x"), std::string::npos)
      << discarded;
  for (const auto &[chosen, neighbour] : pairs) {
    EXPECT_EQ(support::read_text_file(r.root / chosen), "one\n") << chosen;
    EXPECT_EQ(support::read_text_file(r.root / neighbour), "edited\n") << neighbour;
  }
}

// A remote that is set but whose address holds no repository is named as such, not as a
// missing remote; a push with no remote at all still says so.
TEST(ProbeGit, PushToAnAddressThatIsNoRepository) {
  Repo r;
  r.write("a.yml", "one\n");
  r.commit("base", 1'700'000'000);
  const std::string dir = "'" + r.root.string() + "'";
  r.run("git remote add origin '" + (r.dir.path() / "gone.git").string() + "'");
  const auto [status, out] = probe("git run " + dir + " push");
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find(R"("notice": "The remote's address is not a git repository. Check the )"
                     R"(remote's URL.")"),
            std::string::npos)
      << out;
  r.run("git remote remove origin");
  const auto [none_status, none] = probe("git run " + dir + " push origin");
  EXPECT_NE(none.find(R"("notice": "No remote is set for this repository.")"), std::string::npos)
      << none;
}

} // namespace
