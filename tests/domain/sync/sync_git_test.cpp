#include "domain/sync/sync_git.h"

#include "domain/sync/git_trace.h"

#include "support/git_peers.h"
#include "support/process.h"

#include <gtest/gtest.h>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;

TEST(SyncUrl, RefusesWhatGitWouldReadAsAnOptionOrAHelperOrAPassword) {
  struct Case {
    std::string url;
    bool ok;
  } cases[] = {
      {"https://example.com/me/sync.git", true},
      {"https://me@example.com/me/sync.git", true},
      {"git@example.com:me/sync.git", true},
      {"ssh://git@example.com:22/me/sync.git", true},
      {"/home/me/sync.git", true},
      {"", false},
      {"   ", false},
      {"--upload-pack=touch /tmp/x", false},
      {"-u", false},
      {"https://example.com/a\nb", false},
      {"https://example.com/a\x7f", false},
      {"ext::sh -c touch% /tmp/x", false},
      {"fd::3", false},
      {"https://me:hunter2@example.com/me/sync.git", false},
      {"http://:token@example.com/r.git", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(!sync_url_problem(c.url).has_value(), c.ok) << c.url;
}

class SyncClone : public ::testing::Test {
protected:
  void SetUp() override { peer_ = support::GitDaemonPeer::start(); }

  // A sync clone of the peer in a data root of its own, with an identity for commits.
  fs::path clone_in(const std::string &root) {
    fs::path clone = sync_clone_dir(dir_.path() / root);
    auto made = ensure_sync_clone(clone, peer_->url());
    EXPECT_TRUE(made) << made.error();
    EXPECT_TRUE(run_sync_git(clone, {"config", "user.name", "Sync Test"}));
    EXPECT_TRUE(run_sync_git(clone, {"config", "user.email", "sync@test"}));
    return clone;
  }

  void commit_file(const fs::path &clone, const std::string &name, const std::string &text) {
    support::write_text_file(clone / name, text);
    ASSERT_TRUE(run_sync_git(clone, {"add", "-A"}));
    auto done = run_sync_git(clone, {"commit", "-q", "-m", name});
    ASSERT_TRUE(done) << done.error();
  }

  std::unique_ptr<support::GitDaemonPeer> peer_;
  support::TempDir dir_;
};

TEST_F(SyncClone, RunnersReportFailuresInTheirOwnWords) {
  const fs::path clone = clone_in("a");
  EXPECT_EQ(run_sync_git(clone, {"rev-parse", "--verify", "--quiet", "nope"}).error(),
            "git rev-parse failed: unknown error");
  EXPECT_EQ(
      run_index_git(clone, clone, clone / "idx", {"rev-parse", "--verify", "--quiet", "x"}).error(),
      "git rev-parse failed: ");
  EXPECT_FALSE(run_sync_git(clone, {"rev-parse", "--git-dir"}).value().ends_with("\n"));
  EXPECT_TRUE(run_index_git(clone, clone, clone / "idx", {"rev-parse", "--git-dir"})
                  .value()
                  .ends_with("\n"));
  const std::string long_name(500, 'x');
  auto failed = run_sync_git(clone, {"checkout", long_name});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message.size(), std::string("git checkout failed: ").size() + 300);
}

TEST(SyncGitAvailability, IsAskedOfGitOnceAndKept) {
  testing::GitTrace trace;
  EXPECT_TRUE(probe_git());
  EXPECT_TRUE(probe_git());
  EXPECT_LE(trace.runs("version"), 1);
}

TEST_F(SyncClone, TwoMachinesPushInTurnAndTheLateOneIsToldToPull) {
  const fs::path a = clone_in("a"), b = clone_in("b");
  ASSERT_TRUE(checkout_sync_branch(a, "w1"));
  commit_file(a, "one.txt", "1\n");
  ASSERT_TRUE(push_sync_branch(a, "w1"));

  ASSERT_TRUE(run_sync_git(b, {"fetch", "origin"}));
  ASSERT_TRUE(remote_branch_exists(b, "w1"));
  ASSERT_TRUE(checkout_sync_branch(b, "w1"));
  EXPECT_EQ(support::read_text_file(b / "one.txt"), "1\n");

  commit_file(a, "two.txt", "2\n");
  ASSERT_TRUE(push_sync_branch(a, "w1"));
  commit_file(b, "three.txt", "3\n");
  auto late = push_sync_branch(b, "w1");
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error(), remote_changed_message);
  // B's branch is back at what it fetched, its own commit gone.
  EXPECT_EQ(run_sync_git(b, {"rev-parse", "HEAD"}).value(),
            run_sync_git(b, {"rev-parse", "origin/w1"}).value());
  EXPECT_FALSE(fs::exists(b / "three.txt"));
}

// A run killed after writing its files into the clone, before it committed them, leaves the
// work tree changed. Those files are made again from the profile, so the next run's switch to
// another branch takes that branch as it is and does not stop at them.
TEST_F(SyncClone, ABranchIsTakenAsItIsOverFilesAKilledRunLeftChanged) {
  const fs::path a = clone_in("a");
  ASSERT_TRUE(checkout_sync_branch(a, "w1"));
  commit_file(a, "one.txt", "1\n");
  ASSERT_TRUE(push_sync_branch(a, "w1"));
  ASSERT_TRUE(checkout_sync_branch(a, "w2"));
  commit_file(a, "one.txt", "other\n");
  ASSERT_TRUE(push_sync_branch(a, "w2"));

  ASSERT_TRUE(checkout_sync_branch(a, "w1"));
  support::write_text_file(a / "one.txt", "half written\n");
  support::write_text_file(a / "new.txt", "never added\n");
  auto switched = checkout_sync_branch(a, "w2");
  ASSERT_TRUE(switched) << switched.error();
  EXPECT_EQ(support::read_text_file(a / "one.txt"), "other\n");
  EXPECT_EQ(run_sync_git(a, {"status", "--porcelain", "--untracked-files=no"}).value(), "");
}

TEST_F(SyncClone, ANewBranchStartsEmptyEvenAfterAnUnpushedLocalOne) {
  const fs::path a = clone_in("a");
  ASSERT_TRUE(checkout_sync_branch(a, "w1"));
  commit_file(a, "left.txt", "never pushed\n");
  // As after a kill between commit and push: the branch exists only here.
  ASSERT_TRUE(checkout_sync_branch(a, "w1"));
  std::vector<std::string> names;
  for (const auto &entry : fs::directory_iterator(a))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{".git"});
  EXPECT_EQ(run_sync_git(a, {"ls-files"}).value(), "");
}

TEST_F(SyncClone, ReconnectingRepointsOriginAndAKilledRunIsSweptAway) {
  const fs::path a = clone_in("a");
  support::write_text_file(a / ".git" / "index.lock", "");
  fs::create_directories(a.parent_path() / ".selvor-keep-123" / "environments");
  ASSERT_TRUE(ensure_sync_clone(a, "git://127.0.0.1:1/other.git"));
  EXPECT_EQ(run_sync_git(a, {"remote", "get-url", "origin"}).value(),
            "git://127.0.0.1:1/other.git");
  EXPECT_FALSE(fs::exists(a / ".git" / "index.lock"));
  EXPECT_FALSE(fs::exists(a.parent_path() / ".selvor-keep-123"));

  // A clone git no longer reads is made anew.
  fs::remove_all(a / ".git");
  fs::create_directories(a / ".git");
  auto again = ensure_sync_clone(a, peer_->url());
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(run_sync_git(a, {"remote", "get-url", "origin"}).value(), peer_->url());
}

TEST_F(SyncClone, AnUnreachableOrUnsafeUrlLeavesNoFolder) {
  struct Case {
    std::string url, ends_with;
  } cases[] = {
      {"git://127.0.0.1:1/none.git",
       "\nCheck the URL and that your git credentials (SSH key, credential helper) can reach it."},
      {"-oops", "can't start with \"-\""},
      {"ext::sh -c 'touch x'", "can't be used for sync"},
  };
  for (const auto &c : cases) {
    const fs::path clone = sync_clone_dir(dir_.path() / "c");
    auto made = ensure_sync_clone(clone, c.url);
    ASSERT_FALSE(made) << c.url;
    EXPECT_TRUE(made.error().message.ends_with(c.ends_with)) << made.error();
    EXPECT_FALSE(fs::exists(clone)) << c.url;
  }
}

TEST_F(SyncClone, APulledSymlinkIsAPlainFileAndTheKeyFileIsReadFromTheBranch) {
  // Another machine pushes a link and a key file with plain git.
  const fs::path other = dir_.path() / "other";
  auto clone = support::ChildProcess::spawn({"git", "clone", "-q", peer_->url(), other.string()},
                                            dir_.path() / "clone.log");
  ASSERT_EQ(clone.wait(), 0);
  fs::create_symlink("/etc/passwd", other / "link");
  support::write_text_file(
      other / "encryption.json",
      serialize_key_file({1, "c", "Q0g=", {"argon2id", 8, 1, 1, "", ""}, 0, {}}));
  for (const std::vector<std::string> &argv :
       {std::vector<std::string>{"git", "-C", other.string(), "checkout", "-q", "-b", "w1"},
        {"git", "-C", other.string(), "add", "-A"},
        {"git", "-C", other.string(), "-c", "user.name=o", "-c", "user.email=o@o", "commit", "-qm",
         "x"},
        {"git", "-C", other.string(), "push", "-q", "origin", "w1"}})
    ASSERT_EQ(support::ChildProcess::spawn(argv, dir_.path() / "git.log").wait(), 0)
        << support::read_text_file(dir_.path() / "git.log");

  const fs::path a = clone_in("a");
  ASSERT_TRUE(run_sync_git(a, {"fetch", "origin"}));
  ASSERT_TRUE(checkout_sync_branch(a, "w1"));
  EXPECT_FALSE(fs::is_symlink(a / "link"));
  EXPECT_EQ(support::read_text_file(a / "link"), "/etc/passwd");
  auto key_file = read_branch_key_file(a, "w1");
  ASSERT_TRUE(key_file);
  EXPECT_EQ(key_file->challenge, "Q0g=");
  EXPECT_FALSE(read_branch_key_file(a, "w2"));
}

} // namespace
} // namespace selvor::sync
