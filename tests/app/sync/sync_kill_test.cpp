// Syncs in their own processes: two data folders of one profile syncing in turn end equal, and a
// sync killed with SIGKILL at any moment loses nothing and leaves no temporary file.
#include "app/history/history_entries.h"
#include "app/selvor_app.h"
#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "app/startup/run_startup.h"
#include "domain/sync/sync_git.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"

#include "support/git_peers.h"
#include "support/process.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program started on `data` in this process, `body` run on it, then closed as quitting
// closes it (which saves and waits for the writer).
void with_program(const fs::path &data, const std::function<void(SelvorApp &)> &body) {
  gui::TestApp test;
  StartupOptions options;
  options.services = default_app_services();
  options.data_folder = data;
  std::optional<gui::Entity<SelvorApp>> entity;
  gui::WindowId window = 0;
  options.on_window_opened = [&](gui::WindowId id, const gui::Entity<SelvorApp> &e) {
    window = id;
    entity = e;
  };
  on_app_launched(test.app(), std::move(options));
  test.run_until_parked();
  ASSERT_TRUE(entity);
  body(const_cast<SelvorApp &>(entity->read()));
  gui::TestWindow(test, window).platform_window().close();
  test.run_until_parked();
}

std::string edit_url(int n) { return "http://127.0.0.1:9/edit-" + std::to_string(n); }

void add_history(const fs::path &data, int n) {
  with_program(data, [&](SelvorApp &app) {
    app.settings.onboarding_done = true;
    RequestItem item;
    item.id = fmt::format("0190a000-0000-7000-8000-{:012}", n);
    item.name = edit_url(n);
    item.request.url = edit_url(n);
    item.saved_at_ms = 1767225600000 + n;
    app.history.insert(app.history.begin(), item);
    app.services.storage->save_profile_tree(app);
  });
}

std::vector<std::string> history_urls(const fs::path &data) {
  std::vector<std::string> urls;
  with_program(data, [&](SelvorApp &app) {
    for (const auto &h : app.history)
      urls.push_back(h.request.url);
  });
  return urls;
}

// What a killed sync may leave: kept folders, git's lock files in the clone, and scratch
// folders. Each process has one folder of its own for its scratch, swept by the next process
// once it is gone: after a sync only that sync's own stays, holding its lock alone.
std::vector<std::string> leftovers(const fs::path &data) {
  std::vector<std::string> found;
  const fs::path scratch = data / "local" / "tmp" / "sync", clone = sync_clone_dir(data);
  std::error_code ec;
  int processes = 0;
  for (fs::recursive_directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path &p = it->path();
    const std::string name = p.filename().string();
    // This test's own program keeps one too.
    if (p.parent_path() == scratch && !name.starts_with(std::to_string(::getpid()) + "-"))
      ++processes;
    const bool scratch_file = p.parent_path().parent_path() == scratch && name != "owner.lock";
    const bool git_lock = p.native().starts_with(clone.native()) && name.ends_with(".lock");
    if (name.starts_with(".selvor-keep-") || scratch_file || git_lock)
      found.push_back(p.lexically_relative(data).string());
  }
  if (processes > 1)
    found.push_back(std::to_string(processes) + " process folders under local/tmp/sync");
  return found;
}

int sync_now(const fs::path &data, const fs::path &log, const std::vector<std::string> &more = {},
             const std::string &verb = "now") {
  std::vector<std::string> argv{std::string(SELVOR_BIN_DIR) + "/selvor-probe", "sync", verb,
                                data.string(), "-"};
  argv.insert(argv.end(), more.begin(), more.end());
  auto child = support::ChildProcess::spawn(argv, log);
  return child.wait();
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::ranges::sort(v);
  return v;
}

TEST(SyncProcesses, TwoDataFoldersSyncingInTurnEndEqualWithEveryEdit) {
  register_selvor_actions();
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  const fs::path a = dir.path() / "a", b = dir.path() / "b", log = dir.path() / "sync.log";
  add_history(a, 0);
  fs::copy(a, b, fs::copy_options::recursive);
  add_history(b, 100);
  ASSERT_EQ(sync_now(a, log, {"--url", peer->url()}), 0) << support::read_text_file(log);
  // The second one's first sync finds data on both sides and merges them.
  ASSERT_EQ(sync_now(b, log, {"merge", "--url", peer->url()}, "choose"), 0)
      << support::read_text_file(log);
  std::vector<std::string> edits{edit_url(0), edit_url(100)};
  for (int round = 1; round <= 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const auto &[data, n] : {std::pair{a, round}, std::pair{b, 100 + round}}) {
      add_history(data, n);
      edits.push_back(edit_url(n));
      ASSERT_EQ(sync_now(data, log), 0) << support::read_text_file(log);
    }
  }
  ASSERT_EQ(sync_now(a, log), 0) << support::read_text_file(log);
  const auto on_a = sorted(history_urls(a));
  EXPECT_EQ(on_a, sorted(history_urls(b)));
  EXPECT_EQ(on_a, sorted(edits));
}

TEST(SyncKill, ASyncKilledAtAnyMomentLosesNothingAndLeavesNoTemporaryFile) {
  register_selvor_actions();
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  const fs::path data = dir.path() / "data", log = dir.path() / "sync.log";
  add_history(data, 0);
  ASSERT_EQ(sync_now(data, log, {"--url", peer->url()}), 0) << support::read_text_file(log);

  // One unkilled run gives the span the kills fall in.
  const auto started = std::chrono::steady_clock::now();
  add_history(data, 1);
  ASSERT_EQ(sync_now(data, log), 0) << support::read_text_file(log);
  const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);

  std::mt19937 random(53);
  std::vector<std::string> edits{edit_url(0), edit_url(1)};
  for (int round = 2; round < 32; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    edits.push_back(edit_url(round));
    add_history(data, round);
    auto child = support::ChildProcess::spawn(
        {std::string(SELVOR_BIN_DIR) + "/selvor-probe", "sync", "now", data.string(), "-"}, log);
    std::this_thread::sleep_for(
        std::chrono::milliseconds(random() % std::max<std::int64_t>(1, span.count())));
    ::kill(-child.pid(), SIGKILL);
    ::kill(child.pid(), SIGKILL);
    (void)child.wait();
    // A git the kill orphaned finishes on its own.
    std::this_thread::sleep_for(200ms);
    // Every file of the profile still reads, with every edit made so far.
    const auto urls = history_urls(data);
    for (const auto &edit : edits)
      EXPECT_NE(std::ranges::find(urls, edit), urls.end()) << edit;
    if (round % 5 == 0) {
      ASSERT_EQ(sync_now(data, log), 0) << support::read_text_file(log);
      const auto left = leftovers(data);
      EXPECT_TRUE(left.empty()) << left.front();
    }
  }
  ASSERT_EQ(sync_now(data, log), 0) << support::read_text_file(log);
  const auto left = leftovers(data);
  EXPECT_TRUE(left.empty()) << left.front();
  auto pushed = run_sync_git(peer->bare(), {"log", "--all", "-p", "--format=%s"});
  ASSERT_TRUE(pushed) << pushed.error();
  for (const auto &edit : edits)
    EXPECT_NE(pushed->find(edit), std::string::npos) << edit;
}

} // namespace
} // namespace selvor::sync
