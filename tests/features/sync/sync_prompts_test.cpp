#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "core/unix_socket/askpass_server.h"
#include "domain/git/git_runner.h"
#include "features/sync/app_git_sync.h"

#include "support/process.h"

#include "support/git_peers.h"
#include "tests/features/sidebar/started_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace selvor::sync {
namespace {

using selvor::testing::StartedWindow;

// Git's questions come from the built program in its password helper mode.
struct AskpassProgram {
  AskpassProgram() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    set_askpass_program((self.parent_path().parent_path() / "bin" / "selvor").string());
  }
  ~AskpassProgram() { set_askpass_program({}); }
};

// Runs the window until the sync shows a question or ends.
SyncSettingsView next_stop(StartedWindow &w) {
  for (int i = 0; i < 1500; ++i) {
    w.settle();
    auto v = w.app().services.git_sync->sync_settings_view(w.app());
    if (v.state != 1 && v.state != 4)
      return v;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "the sync did not stop";
  return {};
}

TEST(SyncPrompts, GitsQuestionsAreShownAnsweredOrRefused) {
  AskpassProgram program;
  auto http = support::GitHttpPeer::start("tester", "s3cret");
  const std::string host = "127.0.0.1:" + std::to_string(http->port());
  struct Case {
    const char *name;
    bool answer;
  } cases[] = {{"answered", true}, {"cancelled", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    StartedWindow w;
    auto &app = w.app();
    auto &sync = *app.services.git_sync;
    app.services.storage->save_profile_tree(app);
    w.flush();
    app.shell.field_texts[FieldKind::SyncRemoteUrl] = http->url();
    sync.submit_sync_remote(app);
    auto v = next_stop(w);
    ASSERT_EQ(v.state, 5) << v.message.value_or("");
    EXPECT_EQ(v.step_text, "Username for 'http://" + host + "': ");
    EXPECT_TRUE(sync.sync_secret_prompt_shown(app));
    if (!c.answer) {
      sync.cancel_sync_operation(app);
      v = next_stop(w);
      EXPECT_EQ(v.state, 0);
      EXPECT_EQ(v.message, "Cancelled");
      EXPECT_FALSE(v.remote_url);
      continue;
    }
    app.shell.field_texts[FieldKind::SyncSecret] = "tester";
    sync.submit_sync_secret(app);
    EXPECT_TRUE(app.shell.field_texts[FieldKind::SyncSecret].empty());
    // Answered: the connecting step comes back until the next question.
    EXPECT_EQ(sync.sync_settings_view(app).state, 1);
    v = next_stop(w);
    ASSERT_EQ(v.state, 5);
    EXPECT_EQ(v.step_text, "Password for 'http://tester@" + host + "': ");
    app.shell.field_texts[FieldKind::SyncSecret] = "s3cret";
    sync.submit_sync_secret(app);
    // The later gits of the same operation that reach the remote (the connect's push of the
    // settings branch) are answered from what the user gave; the questions still shown until
    // the operation ends:
    auto answered = [&] {
      std::vector<std::string> asked;
      for (int i = 0; i < 20 && (v = next_stop(w)).state == 5; ++i) {
        asked.push_back(v.step_text->substr(0, v.step_text->find(' ')));
        app.shell.field_texts[FieldKind::SyncSecret] =
            asked.back() == "Username" ? "tester" : "s3cret";
        sync.submit_sync_secret(app);
      }
      return asked;
    };
    EXPECT_EQ(answered(), std::vector<std::string>{});
    EXPECT_EQ(v.state, 0);
    EXPECT_EQ(v.remote_url, http->url()) << v.message.value_or("");
    // A sync asks for the login once, for its fetch, and its pushes reuse the answers; the
    // next sync asks again: nothing outlives the sync it was given for.
    const std::vector<std::string> one_login{"Username", "Password"};
    for (int sync_run = 0; sync_run < 2; ++sync_run) {
      sync.pull_synced_settings(app, true);
      EXPECT_EQ(answered(), one_login) << "sync " << sync_run;
      EXPECT_EQ(app.status_message, "Sync push complete") << v.message.value_or("");
    }
  }
}

// The service can go while git waits for the answer to a shown question: the question is
// refused, the git ends, and the late result finds nobody to apply to.
TEST(SyncPrompts, TheServiceGoesWhileAQuestionWaits) {
  AskpassProgram program;
  auto http = support::GitHttpPeer::start("tester", "s3cret");
  StartedWindow w;
  auto &app = w.app();
  app.services.storage->save_profile_tree(app);
  w.flush();
  app.shell.field_texts[FieldKind::SyncRemoteUrl] = http->url();
  app.services.git_sync->submit_sync_remote(app);
  ASSERT_EQ(next_stop(w).state, 5);

  std::shared_ptr<GitSyncServices> old = std::move(app.services.git_sync);
  app.services.sync_panel.reset();
  auto fresh = std::make_shared<AppGitSync>();
  app.services.git_sync = fresh;
  app.services.sync_panel = fresh;
  auto gone = std::make_shared<std::atomic<bool>>(false);
  std::thread([old = std::move(old), gone]() mutable {
    old.reset();
    gone->store(true);
  }).detach();
  for (int i = 0; i < 1000 && !gone->load(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(gone->load()) << "the service waited for the unanswered question";
  // The old operation's result, posted as it ended, changes nothing.
  w.settle();
  const auto v = fresh->sync_settings_view(app);
  EXPECT_EQ(v.state, 0);
  EXPECT_FALSE(v.remote_url);
}

} // namespace
} // namespace selvor::sync

namespace selvor::sync {
namespace {

TEST(SyncPrompts, ACancelStopsTheRunningGit) {
  support::TempDir dir;
  const auto script = dir.path() / "git";
  const auto pid_file = dir.path() / "pid";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\ncase \"$*\" in *version*) echo 'git version 2.39.0'; exit 0;; esac\n"
        << "echo $$ > '" << pid_file.string() << "'\nexec sleep 60\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  StartedWindow w;
  auto &app = w.app();
  auto &sync = *app.services.git_sync;
  app.services.storage->save_profile_tree(app);
  w.flush();
  git::set_git_program(script.string());
  app.shell.field_texts[FieldKind::SyncRemoteUrl] = "git://127.0.0.1:9/none.git";
  sync.submit_sync_remote(app);
  // The shell makes the file before it writes the number: wait for the number.
  std::string pid;
  for (int i = 0; i < 500 && pid.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream(pid_file) >> pid;
  }
  ASSERT_FALSE(pid.empty());
  ASSERT_TRUE(std::filesystem::exists("/proc/" + pid));
  sync.cancel_sync_operation(app);
  bool gone = false;
  for (int i = 0; i < 300 && !gone; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    // Gone, or a zombie until the runner reaps it.
    gone = !std::getline(stat, line) || line.find(") Z ") != std::string::npos;
  }
  git::set_git_program("git");
  EXPECT_TRUE(gone);
  w.settle();
  EXPECT_EQ(sync.sync_settings_view(app).message, "Cancelled");
}

} // namespace
} // namespace selvor::sync
