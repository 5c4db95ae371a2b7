/*
 * Checks how a data folder is connected to a git repository: first the helpers that clean a typed
 * URL and recognise a missing repository, then connect_sync_repo_job itself, run to its end by a
 * direct call. Two tests give folders a and b the same workspace id and connect them in that
 * order, because a's connect creates the settings branch that b's connect then reads.
 */
#include "domain/json/reader.h"
#include "domain/sync/sync_git.h"
#include "features/sync/sync_connect.h"

#include "support/git_peers.h"
#include "support/process.h"

#include <gtest/gtest.h>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;

TEST(SyncConnect, TheFormAndTheFailureWords) {
  // Blanks are Unicode's: a no-break space or an em space is trimmed like a space.
  for (const char *blank : {"   ", "\u2003\u2003", "\u00a0"})
    EXPECT_TRUE(connect_form_url(blank).error().message.starts_with("Enter a git URL (")) << blank;
  for (const char *typed : {"  git://127.0.0.1/x.git ", "git://127.0.0.1/x.git\u00a0",
                            "\u3000git://127.0.0.1/x.git\u2003"})
    EXPECT_EQ(connect_form_url(typed).value(), "git://127.0.0.1/x.git") << typed;
  // Git reads an argument with a leading dash as an option, and --upload-pack names a program to
  // run, so the form has to refuse such text as a URL.
  EXPECT_FALSE(connect_form_url("--upload-pack=touch /tmp/x"));
  // The capitals in the first message show that letter case does not matter. A host that cannot be
  // resolved says nothing about the repository, so it must not count as missing.
  for (auto [message, missing] :
       {std::pair{"remote: Repository NOT FOUND", true},
        std::pair{"fatal: 'x' does not appear to be a git repository", true},
        std::pair{"Could not resolve host", false}})
    EXPECT_EQ(names_missing_repository(message), missing) << message;
}

TEST(SyncConnect, AnEmptyRepositoryGetsTheSettingsBranchAndTheNextMachineReadsIt) {
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  for (const char *name : {"a", "b"}) {
    fs::create_directories(dir.path() / name / "profile");
    support::write_text_file(dir.path() / name / "profile" / "selvor.json", "{}\n");
    // Each folder writes its own name here, so the text b pulls later shows whose settings it
    // holds.
    support::write_text_file(dir.path() / name / "profile" / "settings.json",
                             std::string("{\"machine\": \"") + name + "\"}\n");
  }
  const SyncRemote remote{peer->url(), {}};
  auto a = connect_sync_repo_job({remote, "w1", dir.path() / "a", nullptr});
  ASSERT_TRUE(a) << a.error();
  EXPECT_FALSE(a->pulled);
  EXPECT_EQ(a->settings.kind, SettingsOutcome::Kind::created);

  auto b = connect_sync_repo_job({remote, "w1", dir.path() / "b", nullptr});
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(b->settings.kind, SettingsOutcome::Kind::pulled);
  // The value is compared after parsing, so a different layout of the same JSON would still pass.
  const auto pulled = parse_json(b->settings.pulled_text);
  ASSERT_TRUE(pulled) << b->settings.pulled_text;
  ASSERT_TRUE(pulled->find("machine"));
  EXPECT_EQ(pulled->find("machine")->text(), "a");
  // B's own settings did not go up: the branch still holds A's.
  EXPECT_EQ(
      run_sync_git(sync_clone_dir(dir.path() / "b"), {"rev-list", "--count", "origin/settings"})
          .value(),
      "1");
}

// The settings branch's file is read as the settings pull reads it: one that does not parse
// fails the connect instead of waiting as a choice that cannot be applied.
TEST(SyncConnect, ACorruptSettingsFileFailsTheConnect) {
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  for (const char *name : {"a", "b"}) {
    fs::create_directories(dir.path() / name / "profile");
    support::write_text_file(dir.path() / name / "profile" / "selvor.json", "{}\n");
    support::write_text_file(dir.path() / name / "profile" / "settings.json", "{not json\n");
  }
  const SyncRemote remote{peer->url(), {}};
  auto a = connect_sync_repo_job({remote, "w1", dir.path() / "a", nullptr});
  ASSERT_TRUE(a) << a.error();
  // Uploading the broken text succeeds; without this branch b would have nothing corrupt to read
  // and the test would prove nothing.
  ASSERT_EQ(a->settings.kind, SettingsOutcome::Kind::created);
  auto b = connect_sync_repo_job({remote, "w1", dir.path() / "b", nullptr});
  ASSERT_FALSE(b);
  EXPECT_TRUE(b.error().message.starts_with("Corrupt synced settings: ")) << b.error();
}

TEST(SyncConnect, AMissingRepositoryIsToldApart) {
  support::TempDir dir;
  // Nothing creates none.git, so the connect fails without a daemon.
  const std::string url = "file://" + (dir.path() / "none.git").string();
  auto out = connect_sync_repo_job({{url, {}}, "w1", dir.path(), nullptr});
  ASSERT_FALSE(out);
  EXPECT_TRUE(names_missing_repository(out.error().message)) << out.error();
}

} // namespace
} // namespace selvor::sync
