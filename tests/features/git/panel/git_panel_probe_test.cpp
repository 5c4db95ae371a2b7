// The git panel as a new user meets it: the real program under Xvfb, opened on a collection
// folder that is a repository with every kind of change, two stashes and a remote.
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace selvor::testing {
namespace {

namespace fs = std::filesystem;

// A conflicted, a modified, a staged, a renamed and an untracked request, two stashes and a
// pushed remote, on a copy of a shared collection.
constexpr const char *every_kind_of_change =
    "export GIT_AUTHOR_NAME=Ada GIT_AUTHOR_EMAIL=ada@example.com GIT_COMMITTER_NAME=Ada "
    "GIT_COMMITTER_EMAIL=ada@example.com && git init -q -b main && git add -A && "
    "git commit -qm 'First collection' && git tag v1.0 && git init -q --bare ../remote.git && "
    "git remote add origin ../remote.git && git push -q -u origin main 2>/dev/null && "
    "git checkout -q -b side && echo '# side' >> 'API-001 Get booking list.yml' && "
    "git commit -qam 'Side edit' && git checkout -q main && "
    "echo '# main' >> 'API-001 Get booking list.yml' && git commit -qam 'Main edit' && "
    "echo '# one' >> 'API-002 Create booking.yml' && git stash -q && "
    "echo '# two' >> 'API-002 Create booking.yml' && git stash -q && "
    "(git merge side >/dev/null 2>&1 || true) && "
    "sed -i 's|application/json|application/xml|' 'API-003 Get booking by ID.yml' && "
    "echo '# staged' >> 'API-004 Auth token.yml' && git add 'API-004 Auth token.yml' && "
    "git mv 'API-005 Delete booking.yml' 'API-005 Remove booking.yml' && "
    "sed 's/Get nonexistent booking/New request/' 'API-007 Get nonexistent booking.yml' > "
    "'API-016 New request.yml'";

struct Run {
  int status = -1;
  std::string out;
};

struct ProbeRepo {
  support::TempDir dir;
  fs::path repo = dir.path() / "restful-booker";
  int runs = 0;

  ProbeRepo() {
    fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) /
                 "opencollection/NaomiMiyake__restful-booker-bruno",
             repo, fs::copy_options::recursive);
    const auto log = dir.path() / "setup.log";
    auto p = support::ChildProcess::spawn(
        {"sh", "-c", "cd '" + repo.string() + "' && " + every_kind_of_change}, log);
    EXPECT_EQ(p.wait(), 0) << support::read_text_file(log);
  }

  // `selvor-probe window ARGS` on the repository, a fresh data folder and an X server of its
  // own; `env` goes before the probe (leak checks are off: the X client libraries keep
  // allocations).
  Run window(const std::string &args, const std::string &env = {}) {
    const auto out = dir.path() / "out.txt";
    const std::string cmd = "env -u QT_QPA_PLATFORM ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n "
                            "$(shuf -i 100-30000 -n 1) -s "
                            "'-screen 0 1920x1080x24' env " +
                            env + " " + std::string(SELVOR_BIN_DIR) + "/selvor-probe window " +
                            args + " --onboarded --data '" +
                            (dir.path() / ("data" + std::to_string(++runs))).string() +
                            "' --collection '" + repo.string() + "' > '" + out.string() + "' 2>&1";
    Run r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = support::read_text_file(out);
    return r;
  }
};

// The text of the element whose id path ends with `/id`, or "<missing>".
std::string text_of(const std::string &out, const std::string &id) {
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("/" + id + "\"") == std::string::npos &&
        line.find("\"id_path\": \"" + id + "\"") == std::string::npos)
      continue;
    const std::string key = "\"text\": \"";
    const auto at = line.find(key);
    if (at == std::string::npos)
      return {};
    const auto end = line.find('"', at + key.size());
    return line.substr(at + key.size(), end - at - key.size());
  }
  return "<missing>";
}

TEST(GitPanelProbe, TheChangesAndTheHistoryOfARepositoryWithEveryKindOfChange) {
  ProbeRepo r;
  const std::string before = support::read_text_file(r.repo / ".git" / "index");
  const auto changes = r.window("elements --click collection-git-toggle-button");
  ASSERT_EQ(changes.status, 0) << changes.out;
  struct Expect {
    const char *id;
    const char *text;
  };
  const Expect shown[] = {
      {"git-tab-changes", "Changes(5)"},    {"git-section-Conflicts", "Conflicts"},
      {"git-section-Tracked", "Tracked"},   {"git-section-Untracked", "Untracked"},
      {"git-previous-commit", "Main edit"},
  };
  for (const auto &e : shown)
    EXPECT_EQ(text_of(changes.out, e.id).rfind(e.text, 0), 0u)
        << e.id << ": " << text_of(changes.out, e.id);
  for (const char *id : {"git-entry-checkbox-0", "git-changes-summary", "git-commit-message",
                         "git-commit", "git-footer"})
    EXPECT_NE(text_of(changes.out, id), "<missing>") << id;
  EXPECT_EQ(support::read_text_file(r.repo / ".git" / "index"), before)
      << "the window works on a copy";

  const auto history =
      r.window("elements --click collection-git-toggle-button --click git-tab-history");
  ASSERT_EQ(history.status, 0) << history.out;
  EXPECT_EQ(text_of(history.out, "git-commit-0").rfind("Main edit", 0), 0u)
      << text_of(history.out, "git-commit-0");
  EXPECT_EQ(text_of(history.out, "git-commit-1-tag-0"), "v1.0");
}

// Without git on PATH the panel says so; with it, a settled repository draws nothing more.
TEST(GitPanelProbe, WithoutGitThePanelSaysSoAndASettledOneDrawsNothing) {
  ProbeRepo r;
  const auto missing = r.window("elements --click collection-git-toggle-button", "PATH=");
  ASSERT_EQ(missing.status, 0) << missing.out;
  EXPECT_EQ(text_of(missing.out, "git-panel-message"), "git was not found on PATH") << missing.out;
  const auto idle = r.window("idle --seconds 2 --click collection-git-toggle-button");
  ASSERT_EQ(idle.status, 0) << idle.out;
  EXPECT_NE(idle.out.find("{\"frames\": 0, "), std::string::npos) << idle.out;
}

} // namespace
} // namespace selvor::testing
