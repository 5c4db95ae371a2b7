// Two homes of one profile in two windows of this process, syncing through one bare repository
// on disk, edited as a person edits: in a tab, saved by autosave, synced with Sync Now.
#include "app/new_collection.h"
#include "app/services/app_services.h"
#include "app/services/collection_storage_services.h"
#include "domain/persistence/data_layout.h"
#include "domain/records/library_tree.h"
#include "domain/sync/sync_git.h"
#include "features/sidebar/request_actions.h"
#include "features/sync/git_sync_services.h"
#include "features/sync/sync_panel_services.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "tests/features/sidebar/started_window.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char *request_url = "http://127.0.0.1:9/orders";

// A home: the program started on its data folder, one at a time in this process (the headless
// platform runs one app per thread), closed as quitting closes it.
class Home {
public:
  explicit Home(fs::path data) : data_(std::move(data)) {}
  const fs::path &data() const { return data_; }
  SelvorApp &app() { return started_->app(); }

  void start() { started_.emplace(data_); }
  void stop() { started_.reset(); }
  void settle() { started_->settle(); }
  // Left alone for a while: autosave's wait and what a sync leaves both run out.
  void wait() {
    for (int i = 0; i < 10; ++i) {
      started_->test().advance_clock(200ms);
      settle();
    }
    started_->flush();
  }
  SyncSettingsView settle_sync() {
    for (int i = 0; i < 1000; ++i) {
      settle();
      auto v = app().services.git_sync->sync_settings_view(app());
      if (v.state != 1 && v.state != 4 && v.state != 9) {
        wait();
        return app().services.git_sync->sync_settings_view(app());
      }
      std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "the sync did not finish";
    return {};
  }
  SyncSettingsView connect(const std::string &url) {
    app().shell.field_texts[FieldKind::SyncRemoteUrl] = url;
    app().services.git_sync->submit_sync_remote(app());
    return settle_sync();
  }
  SyncSettingsView sync_now() {
    app().services.git_sync->pull_sync_workspace(app(), true);
    return settle_sync();
  }
  // Typed at the end of the URL in the tab in front, then left until autosave has saved it.
  void type_in_url(const std::string &text) {
    started_->click("url-field");
    started_->window().type_text(text);
    wait();
  }
  const RequestItem *request(const std::string &collection) {
    for (const auto &c : app().collections())
      if (c.id == collection)
        for (const auto &node : c.items)
          if (const auto *item = std::get_if<RequestItem>(&node))
            return item;
    return nullptr;
  }
  std::string saved_url(const std::string &collection) {
    const RequestItem *item = request(collection);
    return item ? item->request.url : "(no request)";
  }
  std::string tab_url() {
    for (const auto &tab : app().shell.tabs.request_tabs)
      if (tab.id == app().shell.tabs.active_request_tab_id)
        return tab.request.url;
    return "(no tab)";
  }

private:
  fs::path data_;
  std::optional<selvor::testing::StartedWindow> started_;
};

// A history entry sent to `request_url`, saved.
void add_history(Home &h, const std::string &id) {
  h.app().history.push_back(RequestItem{});
  h.app().history.back().id = id;
  h.app().history.back().request.url = request_url;
  h.app().services.storage->save_profile_tree(h.app());
  h.wait();
}

// Two homes and the bare repository on disk they sync through.
struct Homes {
  support::TempDir dir;
  fs::path bare = dir.path() / "shared.git";
  std::string url = "file://" + bare.string();
  Home h1{dir.path() / "h1"}, h2{dir.path() / "h2"};

  Homes() { EXPECT_TRUE(run_sync_git({}, {"init", "-q", "--bare", bare.string()})); }
  // The second home starts as a copy of the first's data folder, saved once, nothing in it yet:
  // a copied folder's own collections would point into the first home's folder.
  void second_copies_first() {
    h1.start();
    h1.app().services.storage->save_profile_tree(h1.app());
    h1.stop();
    fs::copy(h1.data(), h2.data(), fs::copy_options::recursive);
  }
};

// Two homes of one profile, the second a copy of the first's data folder before anything was
// synced; the first makes a collection of one request and syncs, the second connects and pulls
// it. Each home has the request open in a tab.
struct TwoHomes : Homes {
  std::string collection;

  TwoHomes() {
    second_copies_first();
    h1.start();
    auto &app = h1.app();
    new_collection(app);
    LibraryCollection &c = collections_mut(app).back();
    c.name = "Orders";
    RequestItem item;
    item.id = "oc-orders.yml";
    item.name = "orders";
    item.request.url = request_url;
    item.saved_at_ms = 1767225600000;
    c.items.emplace_back(item);
    collection = c.id;
    app.services.storage->save_profile_tree(app);
    h1.wait();
    h1.connect(url);
    const auto pushed = h1.sync_now();
    EXPECT_EQ(h1.app().status_message, "Sync push complete") << pushed.message.value_or("");
    open_the_request(h1);
    h1.stop();

    h2.start();
    const auto joined = h2.connect(url);
    EXPECT_EQ(joined.message, "Connected and pulled \"Default\"");
    open_the_request(h2);
    h2.stop();
  }

  void open_the_request(Home &h) {
    const RequestItem *item = h.request(collection);
    ASSERT_NE(item, nullptr);
    sidebar::open_request_tab(h.app(), item->id);
    h.wait();
  }
};

// h2 edits and syncs; h1, not synced since, edits the same request later and syncs; h2 syncs
// twice and h1 once more: the later edit is what both homes and both tabs hold.
TEST(SyncTwoHomes, TheLaterEditOfARequestOpenInATabEndsOnBothHomes) {
  register_selvor_actions();
  TwoHomes homes;
  if (::testing::Test::HasFatalFailure())
    return;
  Home &h1 = homes.h1, &h2 = homes.h2;
  const std::string &c = homes.collection;
  const std::string later = std::string(request_url) + "/h1";
  h2.start();
  ASSERT_EQ(h2.tab_url(), request_url);
  h2.type_in_url("/h2");
  ASSERT_EQ(h2.saved_url(c), std::string(request_url) + "/h2");
  h2.sync_now();
  h2.stop();
  h1.start();
  h1.type_in_url("/h1");
  ASSERT_EQ(h1.saved_url(c), later);
  const auto v = h1.sync_now();
  EXPECT_TRUE(v.message && v.message->starts_with("Pushed")) << v.message.value_or("");
  // The home whose edit gave way is told, and the one whose edit stood says what it replaced.
  EXPECT_NE(v.message.value_or("").find("\"orders\": this machine's edit kept, the other "
                                        "machine's older edit replaced"),
            std::string::npos)
      << v.message.value_or("");
  // And the commit of that push says it too.
  const std::string branch = persistence::path_safe_name(*h1.app().active_workspace_id);
  const auto message =
      run_sync_git(homes.bare, {"log", "-1", "--format=%B", "refs/heads/" + branch});
  EXPECT_NE(message.value_or("").find("\n\"orders\": this machine's edit kept, the other machine's "
                                      "older edit replaced"),
            std::string::npos)
      << message.value_or("");
  h1.stop();
  h2.start();
  h2.sync_now();
  h2.sync_now();
  EXPECT_EQ(h2.saved_url(c), later);
  EXPECT_EQ(h2.tab_url(), later);
  h2.stop();
  h1.start();
  h1.sync_now();
  EXPECT_EQ(h1.saved_url(c), later);
  EXPECT_EQ(h1.tab_url(), later);
  h1.stop();
}

// Two homes set up each on its own, both with a workspace named "Default": the second takes the
// first's workspace from the repository, where it is named "Default 2". Syncs with nothing
// changed on either side then change nothing: no commit swaps the workspace's name or the
// profile's id between the homes.
TEST(SyncTwoHomes, SyncsWithNothingChangedCommitNothing) {
  register_selvor_actions();
  Homes homes;
  Home &h1 = homes.h1, &h2 = homes.h2;
  const std::string &url = homes.url;
  const fs::path &bare = homes.bare;
  h1.start();
  const std::string branch = persistence::path_safe_name(*h1.app().active_workspace_id);
  add_history(h1, "0190a000-0000-7000-8000-000000000001");
  h1.connect(url);
  h1.sync_now();
  ASSERT_EQ(h1.app().status_message, "Sync push complete");
  h1.stop();
  h2.start();
  h2.connect(url);
  h2.app().services.sync_panel->pull_remote_branch(h2.app(), branch);
  h2.settle_sync();
  ASSERT_EQ(*h2.app().active_workspace_id, branch);
  h2.sync_now();
  h2.stop();
  auto head = [&] {
    return run_sync_git(bare, {"rev-parse", "refs/heads/" + branch}).value_or("");
  };
  // One round for each home to settle what the other wrote, then none may commit.
  for (Home *h : {&h1, &h2}) {
    h->start();
    h->sync_now();
    h->stop();
  }
  const std::string settled = head();
  for (int round = 0; round < 2; ++round)
    for (Home *h : {&h1, &h2}) {
      h->start();
      h->sync_now();
      h->stop();
    }
  EXPECT_EQ(head(), settled)
      << run_sync_git(bare, {"log", "--stat", "--format=%s", "refs/heads/" + branch}).value_or("");
  // And the second home's preview lists nothing to push.
  const fs::path said = homes.dir.path() / "preview.txt";
  const std::string preview = std::string(SELVOR_BIN_DIR) + "/selvor-probe sync preview " +
                              h2.data().string() + " - > " + said.string() + " 2>&1";
  ASSERT_EQ(std::system(preview.c_str()), 0) << support::read_text_file(said);
  EXPECT_NE(support::read_text_file(said).find("\"entries\": []"), std::string::npos)
      << support::read_text_file(said);
}

// Right after the second home joins with Merge Both, a delete made on either home holds through
// the next syncs of both, each started again in between, and the order stays.
TEST(SyncTwoHomes, DeletesRightAfterJoiningHold) {
  register_selvor_actions();
  Homes homes;
  Home &h1 = homes.h1, &h2 = homes.h2;
  homes.second_copies_first();
  h1.start();
  new_collection(h1.app());
  std::string collection;
  {
    LibraryCollection &c = collections_mut(h1.app()).back();
    collection = c.id;
    for (int n = 1; n <= 4; ++n) {
      RequestItem item;
      item.id = "oc-r" + std::to_string(n) + ".yml";
      item.name = "r" + std::to_string(n);
      item.request.url = std::string(request_url) + "/" + std::to_string(n);
      item.saved_at_ms = 1767225600000;
      item.order = n * 1000;
      c.items.emplace_back(item);
    }
  }
  h1.app().services.storage->save_profile_tree(h1.app());
  h1.wait();
  h1.connect(homes.url);
  h1.sync_now();
  ASSERT_EQ(h1.app().status_message, "Sync push complete");
  h1.stop();
  h2.start();
  // Data of its own: its first sync asks, and Merge Both keeps both.
  add_history(h2, "0190a000-0000-7000-8000-000000000002");
  auto v = h2.connect(homes.url);
  ASSERT_EQ(v.state, 2) << v.message.value_or("");
  h2.app().services.git_sync->choose_first_sync(h2.app(), SyncChoice::merge_both);
  h2.settle_sync();
  ASSERT_EQ(h2.app().status_message, "Sync push complete");
  auto names = [&](Home &h) {
    std::vector<std::string> out;
    for (const auto &c : h.app().collections())
      if (c.id == collection)
        for (const auto &node : c.items)
          if (const auto *item = std::get_if<RequestItem>(&node))
            out.push_back(item->name);
    return out;
  };
  auto remove = [&](Home &h, const std::string &name) {
    for (auto &c : collections_mut(h.app()))
      if (c.id == collection)
        std::erase_if(c.items, [&](const CollectionNode &n) {
          const auto *item = std::get_if<RequestItem>(&n);
          return item && item->name == name;
        });
    h.app().services.storage->save_profile_tree(h.app());
    h.wait();
  };
  // h2 deletes r2, h1 deletes r3, each synced; each home then starts again and syncs.
  remove(h2, "r2");
  h2.sync_now();
  h2.stop();
  h1.start();
  h1.sync_now();
  remove(h1, "r3");
  h1.sync_now();
  h1.stop();
  const std::vector<std::string> expected{"r1", "r4"};
  for (int round = 0; round < 2; ++round)
    for (Home *h : {&h2, &h1}) {
      SCOPED_TRACE(h == &h1 ? "h1" : "h2");
      h->start();
      const auto said = h->sync_now();
      EXPECT_EQ(names(*h), expected) << said.message.value_or("");
      h->stop();
    }
}

} // namespace
} // namespace selvor::sync
