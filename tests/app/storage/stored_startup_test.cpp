// The window's start-up and saves against real files: what is saved comes back after a
// restart, and broken files give their message, never stop the start and are never lost.
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/empty_script_packages.h"
#include "app/services/onboarding_services.h"
#include "app/services/window_shell_services.h"
#include "app/startup/run_startup.h"
#include "app/storage/linked_commands.h"
#include "app/storage/linked_reload.h"
#include "core/storage/apply_plan.h"
#include "core/storage/stored_responses.h"
#include "domain/codegen/sample_requests.h"
#include "domain/persistence/data_layout.h"
#include "domain/persistence/profile_tree_writer.h"
#include "domain/records/library_tree.h"
#include "domain/sync/env_file.h"
#include "domain/sync/key_file.h"
#include "domain/sync/sync_export.h"
#include "features/environments/environment_selection.h"
#include "features/environments/environments.h"
#include "features/history/history_entries.h"
#include "features/import/import_insert.h"
#include "features/request/send/apply_response.h"
#include "features/request/send/send_road.h"
#include "features/runner/runner.h"
#include "features/sidebar/request_actions.h"
#include "features/sidebar/sidebar_field_text.h"
#include "features/sidebar/sidebar_services.h"
#include "features/sidebar/tree_edits.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "platform/instance_lock.h"
#include "shell/focus.h"
#include "shell/hosted_fields.h"
#include "shell/project_picker.h"
#include "shell/tab_edits.h"
#include "shell/tabs.h"
#include "shell/workspace_switcher.h"
#include "support/process.h"
#include "support/run_command.h"
#include "support/scripted_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace selvor {
namespace {

namespace fs = std::filesystem;
using namespace persistence;

void put(const fs::path &path, const std::string &text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string text_of(const fs::path &path) { return support::read_text_file(path); }

bool holds(const fs::path &folder, std::string_view needle) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file() && text_of(it->path()).find(needle) != std::string::npos)
      return true;
  return false;
}

class StoredStartup : public ::testing::Test {
protected:
  void SetUp() override { register_selvor_actions(); }
  void TearDown() override { stop(); }

  fs::path data() const { return dir_.path() / "data"; }

  void start() {
    test_ = std::make_unique<gui::TestApp>();
    StartupOptions options;
    options.services = default_app_services();
    options.data_folder = data();
    options.on_window_opened = [this](gui::WindowId id, const gui::Entity<SelvorApp> &e) {
      window_ = id;
      entity_ = e;
    };
    on_app_launched(test_->app(), std::move(options));
    test_->run_until_parked();
    ASSERT_TRUE(entity_);
  }
  // Closing the last window saves and waits for the writer, as quitting does.
  void stop() {
    if (!test_)
      return;
    if (entity_) {
      gui::TestWindow(*test_, window_).platform_window().close();
      test_->run_until_parked();
    }
    entity_.reset();
    test_.reset();
  }
  SelvorApp &app() { return const_cast<SelvorApp &>(entity_->read()); }
  // Workspace w1 links `folder` as the collection "lnk".
  void link_folder(const fs::path &folder) {
    put(workspace_folder_path(data(), "w1") / "workspace.json",
        R"({"kind":"selvor-workspace","schema_version":1,"id":"w1","name":"One","order":1000,)"
        R"("linked_collections":[{"id":"lnk","path":")" +
            folder.string() + R"("}]})");
  }
  const LibraryCollection &collection(const std::string &id) {
    for (const auto &c : app().collections())
      if (c.id == id)
        return c;
    throw std::runtime_error("collection gone");
  }
  // Runs the loop until `done` holds, for work that runs on real threads (sends, switches).
  bool wait_for(const std::function<bool()> &done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      test_->run_until_parked();
      if (done())
        return true;
      test_->advance_clock(std::chrono::milliseconds(10));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    test_->run_until_parked();
    return done();
  }
  void save_and_flush() {
    app().services.storage->save_profile_tree(app());
    app().services.storage->flush_storage_writer();
    test_->run_until_parked();
  }

  // A profile with two workspaces, a collection with a secret, history and an environment.
  void seed(bool secret_host = false) {
    ProfileTreeSnapshot s;
    s.active_workspace_id = "w1";
    LibraryCollection c;
    c.id = "col-1";
    c.name = "Orders";
    c.order = 1000;
    RequestItem item;
    item.id = "req-1";
    item.name = "List orders";
    item.request.url = "http://127.0.0.1:9/orders";
    item.request.auth.kind = AuthKind::bearer;
    item.request.auth.token = "MANAGED-SECRET";
    item.order = 1000;
    c.items.emplace_back(item);
    c.environments.push_back(
        {"env-1", "Local", {{"host", "127.0.0.1", true, secret_host, false, std::nullopt}}, 1000});
    c.selected_environment_id = "env-1";
    s.collections.push_back(c);
    s.environments.push_back(
        {"wenv", "Staging", {{"token", "ENV-SECRET", true, true, false, std::nullopt}}, 1000});
    item.saved_at_ms = 1'790'000'000'000;
    s.history.push_back(item);
    s.session.collection_environment_ids["col-1"] = "env-1";
    std::set<fs::path> aside;
    auto applied = storage::apply_tree_write_plan(
        write_profile_tree(data(), s, {{"w1", "One"}, {"w2", "Two"}}), aside);
    ASSERT_FALSE(applied.error);
    // The other workspace holds a collection of its own.
    ProfileTreeSnapshot other;
    other.active_workspace_id = "w2";
    c.id = "col-2";
    c.name = "Other";
    other.collections.push_back(c);
    applied = storage::apply_tree_write_plan(
        write_profile_tree(data(), other, {{"w1", "One"}, {"w2", "Two"}}), aside);
    ASSERT_FALSE(applied.error);
    put(local_session_document_path(data()),
        R"({"kind":"selvor-local-session","schema_version":1,"active_workspace":"w1"})");
  }

  support::TempDir dir_;
  std::unique_ptr<gui::TestApp> test_;
  std::optional<gui::Entity<SelvorApp>> entity_;
  gui::WindowId window_ = 0;
};

TEST_F(StoredStartup, TabsEditsAndTheLibraryComeBackAfterARestart) {
  seed();
  start();
  ASSERT_EQ(app().collections().size(), 1u);
  const auto &c = app().collections()[0];
  EXPECT_EQ(c.name, "Orders");
  EXPECT_FALSE(c.header_only);
  // Moved out of the profile at start, into a folder of its own, its choice kept.
  EXPECT_EQ(c.linked_path, (data() / "linked-collections" / "Orders").string());
  EXPECT_EQ(c.selected_environment_id, "col-1/oc-env-local");
  EXPECT_EQ(std::get<RequestItem>(c.items[0]).request.auth.token, "MANAGED-SECRET");
  ASSERT_EQ(app().environments.size(), 1u);
  EXPECT_EQ(app().environments[0].variables[0].value, "ENV-SECRET");
  ASSERT_EQ(app().history.size(), 1u);
  EXPECT_EQ(app().history[0].request.auth.token, "MANAGED-SECRET");

  // Two tabs, edited, the second one active, another request panel.
  shell::new_request_tab(app().shell);
  shell::active_request_tab_mut(app().shell)->request.url = "http://127.0.0.1:9/first";
  shell::new_request_tab(app().shell);
  auto *second = shell::active_request_tab_mut(app().shell);
  second->request.url = "http://127.0.0.1:9/second";
  second->request.auth.kind = AuthKind::bearer;
  second->request.auth.token = "TAB-SECRET";
  const std::string second_id = second->id;
  app().shell.menus.request_panel = static_cast<std::uint8_t>(RequestPanelTab::auth);
  app().layout.sidebar_width = 333;
  const auto tabs_before = app().shell.tabs.request_tabs.size();
  stop();

  // The secret is kept on this machine only.
  EXPECT_FALSE(holds(data() / "profile", "TAB-SECRET"));
  EXPECT_FALSE(holds(data() / "local" / "sessions", "TAB-SECRET"));
  EXPECT_TRUE(holds(data() / "local" / "secrets", "TAB-SECRET"));

  start();
  const auto &tabs = app().shell.tabs.request_tabs;
  ASSERT_EQ(tabs.size(), tabs_before);
  EXPECT_EQ(tabs[tabs.size() - 2].request.url, "http://127.0.0.1:9/first");
  EXPECT_EQ(tabs.back().request.url, "http://127.0.0.1:9/second");
  EXPECT_EQ(tabs.back().request.auth.token, "TAB-SECRET");
  EXPECT_EQ(app().shell.tabs.active_request_tab_id, second_id);
  EXPECT_EQ(app().shell.menus.request_panel, static_cast<std::uint8_t>(RequestPanelTab::auth));
  EXPECT_EQ(app().layout.sidebar_width, 333);
  ASSERT_EQ(app().collections().size(), 1u);
  EXPECT_EQ(app().collections()[0].selected_environment_id, "col-1/oc-env-local");
  // The other workspace was never touched.
  EXPECT_TRUE(fs::exists(workspace_folder_path(data(), "w2") / "collections"));
  EXPECT_TRUE(holds(workspace_folder_path(data(), "w2") / "collections", "Other"));
}

// A new workspace starts with one blank tab of its own; the workspace left keeps its tabs,
// which come back when the user switches back, also after a restart.
// The light records the sidebar shows before the linked folders are read in full.
TEST_F(StoredStartup, LinkedHeadersAreNamedByTheirFileElseTheirFolder) {
  const fs::path a = dir_.path() / "Blank", b = dir_.path() / "Sub", c = dir_.path() / "Named";
  put(a / "opencollection.yml", "info:\n  name: \"   \"\n");
  put(b / "opencollection.yml", "info: {}\n");
  put(c / "opencollection.yml", "info:\n  name: \" My API \"\n");
  put(workspace_folder_path(data(), "w1") / "workspace.json",
      R"({"kind":"selvor-workspace","schema_version":1,"id":"w1","name":"One","order":1000,)"
      R"("linked_collections":[{"id":"a","path":")" +
          a.string() + R"("},{"id":"b","path":")" + b.string() + R"(/"},{"id":"c","path":")" +
          c.string() + R"("},{"id":"gone","path":")" + (dir_.path() / "Gone").string() + R"("}]})");
  LoadProblems problems;
  const auto headers = default_app_services().storage->read_linked_collection_headers(
      workspace_folder_path(data(), "w1"), problems);
  std::vector<std::string> names;
  for (const auto &h : headers)
    names.push_back(h.id + "=" + h.name + (h.placeholder ? " (placeholder)" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"a=Blank", "b=Sub", "c= My API ",
                                             "gone=Gone (unreachable) (placeholder)"}))
      << "a blank name and a path ending in a separator still name the folder";
}

TEST_F(StoredStartup, ANewWorkspaceStartsBlankAndTheOldOneKeepsItsTabs) {
  seed();
  start();
  shell::new_request_tab(app().shell);
  shell::active_request_tab_mut(app().shell)->request.url = "http://127.0.0.1:9/typed";
  const auto tabs_before = app().shell.tabs.request_tabs.size();
  auto settle = [&] {
    for (int i = 0; i < 200 && app().workspace_switching; ++i) {
      test_->run_until_parked();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    test_->run_until_parked();
  };
  shell::create_workspace(app(), "Fresh");
  settle();
  ASSERT_EQ(app().workspaces.back().name, "Fresh");
  EXPECT_EQ(app().active_workspace_id, app().workspaces.back().id);
  ASSERT_EQ(app().shell.tabs.request_tabs.size(), 1u);
  EXPECT_EQ(app().shell.tabs.request_tabs[0].request.url, default_request_state().url);
  EXPECT_TRUE(app().collections().empty());

  shell::switch_workspace(app(), "w1");
  settle();
  ASSERT_EQ(app().shell.tabs.request_tabs.size(), tabs_before);
  EXPECT_EQ(app().shell.tabs.request_tabs.back().request.url, "http://127.0.0.1:9/typed");
  stop();
  start();
  ASSERT_EQ(app().shell.tabs.request_tabs.size(), tabs_before);
  EXPECT_EQ(app().shell.tabs.request_tabs.back().request.url, "http://127.0.0.1:9/typed");
}

TEST_F(StoredStartup, BrokenFilesAreReportedAndKeptThroughTheNextSave) {
  seed();
  const fs::path w1 = workspace_folder_path(data(), "w1");
  const fs::path w2 = workspace_folder_path(data(), "w2");
  struct Broken {
    fs::path path;
    std::string text;
  };
  std::string big = "info:\n  name: Big\ndescription: |\n";
  while (big.size() < 300'000)
    big += "  line of a long description that keeps going\n";
  big += "extensions: [\n";
  std::string bomb = "a: &a [x, x, x, x, x, x, x, x, x]\n";
  for (char c = 'b'; c <= 'z'; ++c)
    bomb += std::string(1, c) + ": &" + c + " [*" + char(c - 1) + ", *" + char(c - 1) + ", *" +
            char(c - 1) + ", *" + char(c - 1) + ", *" + char(c - 1) + "]\n";
  const std::vector<Broken> broken{
      {profile_manifest_path(data()), "{\"kind\": \"selvor-profile\", garbage"},
      {w2 / "workspace.json", R"({"kind":"selvor-workspace","schema_version":2,"id":"w2"})"},
      {request_secrets_overlay_path(data()), "not json"},
      {w1 / "collections" / "big--col-big" / "opencollection.yml", big},
      {w1 / "collections" / "orders--col-1" / ".selvor" / "bomb--x.yml", bomb},
  };
  for (const auto &b : broken)
    put(b.path, b.text);
  // A linked folder whose tree links back into itself.
  const fs::path linked = dir_.path() / "linked";
  put(linked / "opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: Linked\n");
  put(linked / "ping.yml",
      "info:\n  name: Ping\nhttp:\n  method: GET\n  url: http://127.0.0.1:9/\n");
  fs::create_directory_symlink(linked, linked / "loop");
  put(w1 / "workspace.json",
      R"({"kind":"selvor-workspace","schema_version":1,"id":"w1","name":"One","order":1000,)"
      R"("linked_collections":[{"id":"lnk","path":")" +
          linked.string() + R"("}]})");

  start();
  EXPECT_TRUE(app().status_is_error);
  const std::string &status = app().status_message;
  EXPECT_TRUE(status.starts_with("Selvor could not load ")) << status;
  for (const auto &b : broken)
    EXPECT_NE(status.find(b.path.string()), std::string::npos) << b.path << "\n" << status;
  // Start-up went on: the good collection, the linked one and the history are there.
  std::vector<std::string> names;
  for (const auto &c : app().collections())
    names.push_back(c.name);
  // Linked folders come after the stored collections.
  EXPECT_EQ(names, (std::vector<std::string>{"Orders", "Linked"}));
  EXPECT_EQ(app().history.size(), 1u);

  save_and_flush();
  // The saves that kept the unreadable files add their notes; the load error stays in front.
  EXPECT_TRUE(app().status_is_error);
  EXPECT_TRUE(status.starts_with("Selvor could not load ")) << status;
  EXPECT_NE(status.find(" was kept as "), std::string::npos) << status;
  for (const auto &b : broken)
    EXPECT_NE(status.find(b.path.string()), std::string::npos) << b.path << "\n" << status;
  for (const auto &b : broken) {
    // Either untouched, or its bytes kept beside the file the save wrote.
    const bool untouched = fs::exists(b.path) && text_of(b.path) == b.text;
    const bool aside = fs::exists(b.path.string() + ".unreadable") &&
                       text_of(b.path.string() + ".unreadable") == b.text;
    EXPECT_TRUE(untouched || aside) << b.path;
  }
  // The workspace that did not read keeps its collection.
  EXPECT_TRUE(holds(w2 / "collections", "Other"));
  EXPECT_TRUE(fs::exists(linked / "ping.yml"));
}

TEST_F(StoredStartup, AFirstStartSavesANewProfile) {
  start();
  EXPECT_FALSE(app().status_is_error);
  save_and_flush();
  EXPECT_FALSE(app().status_is_error) << app().status_message;
  EXPECT_TRUE(fs::exists(profile_manifest_path(data())));
  ASSERT_TRUE(app().active_workspace_id);
  EXPECT_TRUE(
      fs::exists(workspace_folder_path(data(), *app().active_workspace_id) / "workspace.json"));
}

std::map<fs::path, std::string> files_below(const fs::path &folder) {
  std::map<fs::path, std::string> out;
  for (const auto &e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file() && e.path().filename() != "selvor.lock")
      out[e.path()] = text_of(e.path());
  return out;
}

// Two programs on one data folder: the one that came second reads it, says so, and writes
// nothing over the files of the first.
TEST_F(StoredStartup, ASecondProgramOnTheDataFolderSavesNothing) {
  seed();
  const auto before = files_below(data());
  auto other = platform::InstanceLock::acquire(instance_lock_path(data()));
  ASSERT_TRUE(other);

  start();
  ASSERT_EQ(app().collections().size(), 1u);
  EXPECT_TRUE(app().status_is_error);
  EXPECT_TRUE(app().status_message.starts_with("Selvor is already running with this data folder"))
      << app().status_message;
  shell::new_request_tab(app().shell);
  shell::active_request_tab_mut(app().shell)->request.url = "http://127.0.0.1:9/not-saved";
  collections_mut(app()).clear();
  save_and_flush();
  EXPECT_TRUE(app().status_message.ends_with("nothing you change in this window is saved"))
      << app().status_message;
  stop();
  EXPECT_EQ(files_below(data()), before);

  // Once the first one is gone the next start owns the folder, and this one's start holds it
  // against any other.
  other = std::unexpected(platform::LockRefusal{});
  start();
  EXPECT_FALSE(app().status_message.starts_with("Selvor is already running"));
  auto third = platform::InstanceLock::acquire(instance_lock_path(data()));
  ASSERT_FALSE(third);
  EXPECT_EQ(third.error().owner, static_cast<long>(::getpid()));
  ASSERT_EQ(app().collections().size(), 1u);
  for (const auto &tab : app().shell.tabs.request_tabs)
    EXPECT_NE(tab.request.url, "http://127.0.0.1:9/not-saved");
}

// A linked folder edited by another program before this one read it back: the next save
// writes neither over the edit nor sweeps the file that appeared.
TEST_F(StoredStartup, ASaveLeavesWhatChangedInALinkedFolderOutside) {
  seed();
  const fs::path linked = dir_.path() / "linked";
  put(linked / "opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: Linked\n");
  const std::string ping =
      "info:\n  name: Ping\n  type: http\nhttp:\n  method: GET\n  url: http://127.0.0.1:9/a\n";
  put(linked / "ping.yml", ping);
  put(workspace_folder_path(data(), "w1") / "workspace.json",
      R"({"kind":"selvor-workspace","schema_version":1,"id":"w1","name":"One","order":1000,)"
      R"("linked_collections":[{"id":"lnk","path":")" +
          linked.string() + R"("}]})");
  start();
  ASSERT_EQ(app().collections().size(), 2u);
  save_and_flush();
  const std::string saved_ping = text_of(linked / "ping.yml");

  // Another program edits the request and adds one; this window then renames the collection
  // and edits the same request, so the save would write over the other program's edit.
  std::string edited = saved_ping;
  const auto url = edited.find("127.0.0.1:9/a");
  ASSERT_NE(url, std::string::npos) << saved_ping;
  edited.replace(url, 13, "127.0.0.1:9/c");
  put(linked / "ping.yml", edited);
  put(linked / "pong.yml", "info:\n  name: Pong\n  type: http\nhttp:\n  method: GET\n  url: "
                           "http://127.0.0.1:9/b\n");
  for (auto &c : collections_mut(app()))
    if (c.id == "lnk") {
      c.name = "Linked renamed";
      for (auto &node : c.items)
        if (auto *request = std::get_if<RequestItem>(&node))
          request->request.url = "http://127.0.0.1:9/mine";
    }
  save_and_flush();
  EXPECT_EQ(text_of(linked / "ping.yml"), edited);
  EXPECT_TRUE(fs::exists(linked / "pong.yml"));
  EXPECT_NE(text_of(linked / "opencollection.yml").find("Linked renamed"), std::string::npos);
  EXPECT_FALSE(app().status_is_error);
  // The edited request is named; the added one was never this window's to write or remove
  // (the folder watch reads it in), so the save leaves it without a word.
  EXPECT_NE(app().status_message.find((linked / "ping.yml").string() +
                                      " changed on disk and was not written over"),
            std::string::npos)
      << app().status_message;
  EXPECT_EQ(app().status_message.find("pong.yml"), std::string::npos) << app().status_message;
}

// Outside edits of a linked folder come in through the folder watch: the tab follows the disk
// while it holds no edits of its own, and with edits the conflict is shown and nothing is
// written over until the user answers.
TEST_F(StoredStartup, OutsideEditsOfALinkedRequestReachItsTabOrRaiseAConflict) {
  seed();
  const fs::path linked = dir_.path() / "linked";
  const fs::path file = linked / "ping.yml";
  put(linked / "opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: Linked\n");
  put(file, "info:\n  name: Ping\n  type: http\nhttp:\n  method: GET\n  url: "
            "http://127.0.0.1:9/disk-1\n");
  put(workspace_folder_path(data(), "w1") / "workspace.json",
      R"({"kind":"selvor-workspace","schema_version":1,"id":"w1","name":"One","order":1000,)"
      R"("linked_collections":[{"id":"lnk","path":")" +
          linked.string() + R"("}]})");
  start();
  // The first save is written, so that no reload below waits for it.
  app().services.storage->flush_storage_writer();
  test_->run_until_parked();
  const LibraryCollection *c = nullptr;
  for (const auto &each : app().collections())
    if (each.id == "lnk")
      c = &each;
  ASSERT_TRUE(c);
  ASSERT_EQ(c->items.size(), 1u);
  const RequestItem ping = std::get<RequestItem>(c->items[0]);
  shell::new_request_tab(app().shell);
  auto *tab = shell::active_request_tab_mut(app().shell);
  tab->request = ping.request;
  tab->collection_id = "lnk";
  tab->saved_request_id = ping.id;
  const std::string tab_id = tab->id;
  auto the_tab = [&]() -> const shell::RequestTab & {
    for (const auto &t : app().shell.tabs.request_tabs)
      if (t.id == tab_id)
        return t;
    throw std::runtime_error("tab gone");
  };
  // The watch reports on its own thread; the reload runs once the quiet time is over.
  auto edit_outside = [&](const std::string &from, const std::string &to) {
    std::string text = text_of(file);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, from.size(), to);
    put(file, text);
    for (int i = 0; i < 500 && app().linked.due.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      test_->run_until_parked();
    }
    ASSERT_FALSE(app().linked.due.empty()) << "no change came in for " << file;
    test_->advance_clock(std::chrono::milliseconds(300));
    test_->run_until_parked();
  };

  edit_outside("disk-1", "disk-2");
  EXPECT_EQ(the_tab().request.url, "http://127.0.0.1:9/disk-2");
  EXPECT_EQ(app().status_message, "Reloaded request from disk");
  EXPECT_TRUE(app().linked.disk_conflicts.empty());

  shell::active_request_tab_mut(app().shell)->request.url = "http://127.0.0.1:9/tab-edit";
  edit_outside("disk-2", "disk-3");
  ASSERT_EQ(app().linked.disk_conflicts.size(), 1u);
  EXPECT_TRUE(app().shell.overlays.disk_conflict);
  EXPECT_EQ(app().linked.disk_conflicts[0].request_name, "Ping");
  EXPECT_EQ(app().status_message,
            "This request was modified externally on disk while you have local edits");
  EXPECT_FALSE(app().status_is_error);
  EXPECT_EQ(the_tab().request.url, "http://127.0.0.1:9/tab-edit");
  // Saving anything else leaves the file as the other program wrote it.
  save_and_flush();
  EXPECT_NE(text_of(file).find("disk-3"), std::string::npos);

  storage::save_local_edits_to_disk(app());
  app().services.storage->flush_storage_writer();
  test_->run_until_parked();
  EXPECT_TRUE(app().linked.disk_conflicts.empty());
  EXPECT_FALSE(app().shell.overlays.disk_conflict);
  EXPECT_NE(text_of(file).find("tab-edit"), std::string::npos);
  // That write is this program's own: it raises neither a reload nor a conflict.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  test_->run_until_parked();
  test_->advance_clock(std::chrono::milliseconds(300));
  test_->run_until_parked();
  EXPECT_EQ(app().status_message, "Saved local edits to disk");

  // The other answer takes the disk's version into the tab.
  shell::active_request_tab_mut(app().shell)->request.url = "http://127.0.0.1:9/tab-again";
  edit_outside("tab-edit", "disk-4");
  ASSERT_EQ(app().linked.disk_conflicts.size(), 1u);
  storage::reload_request_from_disk(app());
  EXPECT_TRUE(app().linked.disk_conflicts.empty());
  EXPECT_EQ(the_tab().request.url, "http://127.0.0.1:9/disk-4");
  EXPECT_EQ(app().status_message, "Reloaded request from disk");
}

// A git checkout that renames the request's file under a tab with edits: the tab follows the
// request to its new file, and a save writes the edits there. When the file went with no
// request holding what it held, the user is told the edits are only in the tab, and Overwrite
// Disk says why it cannot write them.
TEST_F(StoredStartup, ATabFollowsItsRequestRenamedByACheckoutOrSaysItIsGone) {
  seed();
  const fs::path linked = dir_.path() / "linked";
  put(linked / "opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: Linked\n");
  put(linked / "ping.yml", "info:\n  name: Ping\n  type: http\nhttp:\n  method: GET\n  url: "
                           "http://127.0.0.1:9/disk-1\n");
  const std::string git = "cd '" + linked.string() +
                          "' && git -c user.name=A -c user.email=a@example.com "
                          "-c commit.gpgsign=false ";
  ASSERT_EQ(support::run_command(git + "init -q -b main && " + git + "add -A && " + git +
                                 "commit -qm one && " + git + "checkout -q -b moved && " + git +
                                 "mv ping.yml pinged.yml && " + git + "commit -qm moved && " + git +
                                 "checkout -q main 2>&1")
                .status,
            0);
  put(workspace_folder_path(data(), "w1") / "workspace.json",
      R"({"kind":"selvor-workspace","schema_version":1,"id":"w1","name":"One","order":1000,)"
      R"("linked_collections":[{"id":"lnk","path":")" +
          linked.string() + R"("}]})");
  start();
  app().services.storage->flush_storage_writer();
  test_->run_until_parked();
  const RequestItem *ping = nullptr;
  for (const auto &c : app().collections())
    if (c.id == "lnk")
      ping = find_request_in_tree(c.items, "oc-ping.yml");
  ASSERT_TRUE(ping);
  shell::new_request_tab(app().shell);
  auto *tab = shell::active_request_tab_mut(app().shell);
  tab->request = ping->request;
  tab->collection_id = "lnk";
  tab->saved_request_id = ping->id;
  tab->request.url = "http://127.0.0.1:9/tab-edit";
  const std::string tab_id = tab->id;
  auto the_tab = [&]() -> const shell::RequestTab & {
    for (const auto &t : app().shell.tabs.request_tabs)
      if (t.id == tab_id)
        return t;
    throw std::runtime_error("tab gone");
  };
  auto outside = [&](const std::string &command) {
    ASSERT_EQ(support::run_command(command + " 2>&1").status, 0) << command;
    for (int i = 0; i < 500 && app().linked.due.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      test_->run_until_parked();
    }
    ASSERT_FALSE(app().linked.due.empty()) << command;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    test_->run_until_parked();
    test_->advance_clock(std::chrono::milliseconds(300));
    test_->run_until_parked();
  };

  outside(git + "checkout -q moved");
  EXPECT_EQ(the_tab().saved_request_id, std::optional<std::string>("oc-pinged.yml"));
  EXPECT_EQ(the_tab().request.url, "http://127.0.0.1:9/tab-edit");
  EXPECT_TRUE(app().linked.disk_conflicts.empty());
  EXPECT_EQ(app().status_message, "Request file moved on disk; the tab follows it with its edits");
  app().services.window_shell->save_request_to_collection(app(), tab_id);
  app().services.storage->flush_storage_writer();
  test_->run_until_parked();
  EXPECT_NE(text_of(linked / "pinged.yml").find("tab-edit"), std::string::npos);
  EXPECT_FALSE(fs::exists(linked / "ping.yml"));

  // Gone with nothing that holds it: said, and Overwrite Disk says why it writes nothing.
  shell::active_request_tab_mut(app().shell)->request.url = "http://127.0.0.1:9/second-edit";
  outside("rm '" + (linked / "pinged.yml").string() + "'");
  const std::string gone = "\"Ping\" is no longer on disk (its file was moved or deleted); its "
                           "edits are only in its tab";
  EXPECT_EQ(app().status_message, gone);
  EXPECT_TRUE(app().status_is_error);
  ASSERT_EQ(app().linked.disk_conflicts.size(), 1u);
  storage::save_local_edits_to_disk(app());
  EXPECT_EQ(app().status_message, "Could not save local edits: " + gone);
  EXPECT_EQ(the_tab().request.url, "http://127.0.0.1:9/second-edit");
}

// Each tab whose request changed on disk under its edits gets a conflict of its own, asked
// about when that tab comes to the front; Overwrite writes the edits of that conflict's tab,
// and a tab without edits follows the disk. Unlinking the collection drops its conflicts.
TEST_F(StoredStartup, DiskConflictsAreOnePerTabAndOverwriteWritesThatTab) {
  seed();
  const fs::path linked = dir_.path() / "linked";
  put(linked / "opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: Linked\n");
  for (const char *name : {"ping", "pong", "pang"})
    put(linked / (std::string(name) + ".yml"), "info:\n  name: " + std::string(name) +
                                                   "\n  type: http\nhttp:\n  method: GET\n  url: "
                                                   "http://127.0.0.1:9/" +
                                                   name + "-disk-1\n");
  put(workspace_folder_path(data(), "w1") / "workspace.json",
      R"({"kind":"selvor-workspace","schema_version":1,"id":"w1","name":"One","order":1000,)"
      R"("linked_collections":[{"id":"lnk","path":")" +
          linked.string() + R"("}]})");
  start();
  app().services.storage->flush_storage_writer();
  test_->run_until_parked();
  std::map<std::string, std::string> tab_of;
  for (const char *name : {"ping", "pong", "pang"}) {
    const std::string id = std::string("oc-") + name + ".yml";
    const RequestItem *item = nullptr;
    for (const auto &c : app().collections())
      if (c.id == "lnk")
        item = find_request_in_tree(c.items, id);
    ASSERT_TRUE(item) << id;
    shell::new_request_tab(app().shell);
    auto *tab = shell::active_request_tab_mut(app().shell);
    tab->request = item->request;
    tab->collection_id = "lnk";
    tab->saved_request_id = id;
    if (std::string(name) != "pang")
      tab->request.url = std::string("http://127.0.0.1:9/") + name + "-tab";
    tab_of[name] = tab->id;
  }
  auto tab = [&](const std::string &name) -> shell::RequestTab & {
    for (auto &t : app().shell.tabs.request_tabs)
      if (t.id == tab_of[name])
        return t;
    throw std::runtime_error("tab gone");
  };
  for (const char *name : {"ping", "pong", "pang"}) {
    const fs::path file = linked / (std::string(name) + ".yml");
    std::string text = text_of(file);
    text.replace(text.find("disk-1"), 6, "disk-2");
    put(file, text);
  }
  for (int i = 0; i < 500 && app().linked.due.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    test_->run_until_parked();
  }
  ASSERT_FALSE(app().linked.due.empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  test_->run_until_parked();
  test_->advance_clock(std::chrono::milliseconds(300));
  test_->run_until_parked();

  const auto &conflicts = app().linked.disk_conflicts;
  ASSERT_EQ(conflicts.size(), 2u);
  EXPECT_EQ(conflicts[0].tab_id, tab_of["ping"]);
  EXPECT_EQ(conflicts[1].tab_id, tab_of["pong"]);
  EXPECT_EQ(tab("pang").request.url, "http://127.0.0.1:9/pang-disk-2");
  EXPECT_EQ(tab("ping").request.url, "http://127.0.0.1:9/ping-tab");
  // "pang" is in front and has no question; "ping"'s waits for its tab.
  EXPECT_FALSE(app().shell.overlays.disk_conflict);
  EXPECT_FALSE(storage::shown_disk_conflict(app()));
  EXPECT_NE(app().status_message, "This request was modified externally on disk while you have "
                                  "local edits");
  storage::save_local_edits_to_disk(app());
  EXPECT_EQ(conflicts.size(), 2u);
  app().shell.tabs.active_request_tab_id = tab_of["ping"];
  storage::follow_active_tab_conflict(app());
  EXPECT_TRUE(app().shell.overlays.disk_conflict);
  ASSERT_TRUE(storage::shown_disk_conflict(app()));
  EXPECT_EQ(storage::shown_disk_conflict(app())->tab_id, tab_of["ping"]);

  // The answer is about "ping" and writes ping's edits.
  storage::save_local_edits_to_disk(app());
  app().services.storage->flush_storage_writer();
  test_->run_until_parked();
  EXPECT_NE(text_of(linked / "ping.yml").find("ping-tab"), std::string::npos);
  EXPECT_NE(text_of(linked / "pong.yml").find("pong-disk-2"), std::string::npos);
  EXPECT_NE(text_of(linked / "pang.yml").find("pang-disk-2"), std::string::npos);
  ASSERT_EQ(conflicts.size(), 1u);
  EXPECT_FALSE(app().shell.overlays.disk_conflict);
  app().shell.tabs.active_request_tab_id = tab_of["pong"];
  storage::follow_active_tab_conflict(app());
  ASSERT_TRUE(storage::shown_disk_conflict(app()));
  EXPECT_EQ(storage::shown_disk_conflict(app())->request_name, "pong");
  EXPECT_TRUE(app().shell.overlays.disk_conflict);

  app().services.sidebar->unlink_collection(app(), "lnk");
  EXPECT_TRUE(conflicts.empty());
  EXPECT_FALSE(app().shell.overlays.disk_conflict);
  EXPECT_EQ(tab("pong").request.url, "http://127.0.0.1:9/pong-tab");
}

// "Reveal in File Manager" launches the desktop's file manager off the main thread and says
// how that went; programs of our own on PATH stand for the desktop's.
TEST_F(StoredStartup, RevealShowsTheLinkedFolderOrSaysWhyNot) {
  seed();
  const fs::path linked = dir_.path() / "linked folder";
  put(linked / "opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: Linked\n");
  put(workspace_folder_path(data(), "w1") / "workspace.json",
      R"({"kind":"selvor-workspace","schema_version":1,"id":"w1","name":"One","order":1000,)"
      R"("linked_collections":[{"id":"lnk","path":")" +
          linked.string() + R"("}]})");
  const fs::path bin = dir_.path() / "bin";
  const fs::path asked = dir_.path() / "asked.txt";
  auto program = [&](const std::string &name, int code) {
    put(bin / name, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + asked.string() + "'\nexit " +
                        std::to_string(code) + "\n");
    fs::permissions(bin / name, fs::perms::owner_all);
  };
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
  struct Restore {
    std::string path;
    ~Restore() { ::setenv("PATH", path.c_str(), 1); }
  } restore{old_path};
  start();
  // A collection with no folder of its own (the profile's are all moved out at start).
  LibraryCollection in_memory;
  in_memory.id = "mem";
  in_memory.name = "In memory";
  collections_mut(app()).push_back(in_memory);

  auto reveal = [&](const std::string &id) {
    storage::reveal_collection_folder(app(), id);
    for (int i = 0; i < 300 && app().status_message.find("file manager") == std::string::npos &&
                    app().status_message != "Collection folder not found";
         ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      test_->run_until_parked();
    }
  };
  struct Case {
    const char *name;
    std::string collection;
    int service, opener;
    std::string status;
    bool error;
    std::string asked;
  };
  const std::string url = "file://" + linked.parent_path().string() + "/linked%20folder";
  const std::vector<Case> cases{
      {"a managed collection", "mem", 0, 0, "Collection folder not found", true, ""},
      {"an unknown id", "nope", 0, 0, "Collection folder not found", true, ""},
      {"the session service", "lnk", 0, 1, "Revealed collection in file manager", false, url},
      {"xdg-open", "lnk", 1, 0, "Revealed collection in file manager", false, linked.string()},
      {"neither", "lnk", 1, 1, "Could not open file manager", true, linked.string()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    program("dbus-send", c.service);
    program("xdg-open", c.opener);
    fs::remove(asked);
    set_status(app(), "");
    reveal(c.collection);
    EXPECT_EQ(app().status_message, c.status);
    EXPECT_EQ(app().status_is_error, c.error);
    const std::string said = fs::exists(asked) ? text_of(asked) : "";
    EXPECT_EQ(said.find(c.asked) != std::string::npos, true) << said;
  }
}

// "Reload from Disk" takes the folder as it is now: a folder that lost its collection file marks
// the collection unreachable, once however often, and a folder that is back reads again.
// A linked collection whose last request was deleted is still that collection after a restart
// and a reload: its name, variables and environments, never "(unreachable)".
TEST_F(StoredStartup, ALinkedCollectionWithNoRequestsLeftReadsBack) {
  seed();
  const fs::path linked = dir_.path() / "linked";
  put(linked / "opencollection.yml",
      "opencollection: 1.0.0\ninfo:\n  name: Linked\nvariables:\n  - name: base\n"
      "    value: http://127.0.0.1:9\n");
  put(linked / "environments" / "staging.yml", "name: Staging\nvariables: []\n");
  put(linked / "ping.yml", "info:\n  name: Ping\n  type: http\nhttp:\n  method: GET\n"
                           "  url: http://127.0.0.1:9/ping\n");
  link_folder(linked);
  start();
  auto linked_collection = [&]() -> const LibraryCollection & { return collection("lnk"); };
  ASSERT_EQ(linked_collection().items.size(), 1u);
  sidebar::remove_request(app(), "lnk", std::get<RequestItem>(linked_collection().items[0]).id);
  save_and_flush();
  ASSERT_FALSE(fs::exists(linked / "ping.yml"));

  auto expect_empty_collection = [&](const char *when) {
    SCOPED_TRACE(when);
    const LibraryCollection &c = linked_collection();
    EXPECT_EQ(c.name, "Linked");
    EXPECT_FALSE(c.placeholder);
    EXPECT_TRUE(c.items.empty());
    ASSERT_EQ(c.variables.size(), 1u);
    EXPECT_EQ(c.variables[0].value, "http://127.0.0.1:9");
    ASSERT_EQ(c.environments.size(), 1u);
    EXPECT_EQ(c.environments[0].name, "Staging");
  };
  stop();
  start();
  expect_empty_collection("after a restart");
  storage::reload_collection_from_disk(app(), "lnk");
  EXPECT_EQ(app().status_message, "Reloaded collection from disk");
  expect_empty_collection("after a reload");
  save_and_flush();
  stop();
  start();
  expect_empty_collection("after a save and a restart");
  EXPECT_TRUE(fs::exists(linked / "environments" / "staging.yml"));
}

// The files of a linked folder read at the start are this program's own before any save: the
// same bytes written again are no outside change, other bytes are, and a temporary file a killed
// writer left there is gone.
TEST_F(StoredStartup, ALinkedFolderReadAtTheStartIsKnownAndSweptBeforeAnySave) {
  seed();
  const fs::path linked = dir_.path() / "linked";
  const fs::path ping = linked / "ping.yml";
  const std::string bytes = "info:\n  name: Ping\n  type: http\nhttp:\n  method: GET\n"
                            "  url: http://127.0.0.1:9/ping\n";
  put(linked / "opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: Linked\n");
  put(ping, bytes);
  auto ended = support::ChildProcess::spawn({"true"}, dir_.path() / "true.log");
  const int ended_pid = ended.pid();
  ended.wait();
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  const fs::path stale =
      linked / (".ping.yml.tmp-" + std::to_string(ended_pid) + "-" + std::to_string(nanos) + "-1");
  put(stale, "half a save");
  link_folder(linked);
  start();
  ASSERT_EQ(collection("lnk").items.size(), 1u);
  app().services.storage->flush_storage_writer();
  EXPECT_FALSE(fs::exists(stale));
  put(ping, bytes);
  EXPECT_FALSE(app().services.storage->linked_file_changed(ping));
  put(ping, bytes + "  body:\n    type: none\n");
  EXPECT_TRUE(app().services.storage->linked_file_changed(ping));
}

// A folder of a linked collection renamed in the window moves on disk: its files are written
// under the new name and the old ones the program wrote go; a file of the user's stays.
TEST_F(StoredStartup, RenamingALinkedFolderMovesItsFiles) {
  seed();
  const fs::path linked = dir_.path() / "linked";
  put(linked / "opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: Linked\n");
  put(linked / "users" / "folder.yml", "info:\n  name: Users\n  type: folder\n");
  put(linked / "users" / "list.yml", "info:\n  name: List\n  type: http\nhttp:\n  method: GET\n"
                                     "  url: http://127.0.0.1:9/users\n");
  put(linked / "users" / "notes.txt", "mine");
  put(workspace_folder_path(data(), "w1") / "workspace.json",
      R"({"kind":"selvor-workspace","schema_version":1,"id":"w1","name":"One","order":1000,)"
      R"("linked_collections":[{"id":"lnk","path":")" +
          linked.string() + R"("}]})");
  start();
  save_and_flush();
  sidebar::begin_folder_rename(app(), "lnk", "oc-folder-users");
  sidebar::set_field_text(app(), FieldKind::FolderRename, "Admin Users");
  ASSERT_TRUE(sidebar::commit_rename(app()));
  app().services.storage->flush_storage_writer();
  test_->run_until_parked();
  EXPECT_NE(text_of(linked / "admin-users" / "list.yml").find("127.0.0.1:9/users"),
            std::string::npos);
  EXPECT_NE(text_of(linked / "admin-users" / "folder.yml").find("Admin Users"), std::string::npos);
  EXPECT_FALSE(fs::exists(linked / "users" / "list.yml"));
  EXPECT_FALSE(fs::exists(linked / "users" / "folder.yml"));
  // The folder's other files move with it: the directory is renamed whole.
  EXPECT_EQ(text_of(linked / "admin-users" / "notes.txt"), "mine");
  EXPECT_FALSE(fs::exists(linked / "users"));
  EXPECT_FALSE(app().status_is_error) << app().status_message;
}

TEST_F(StoredStartup, ReloadFromDiskReadsTheLinkedFolderAsItIsNow) {
  seed();
  const fs::path linked = dir_.path() / "linked";
  put(linked / "opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: Linked\n");
  auto request = [&](const std::string &name) {
    put(linked / (name + ".yml"), "info:\n  name: " + name +
                                      "\n  type: http\nhttp:\n  method: GET\n  url: "
                                      "http://127.0.0.1:9/" +
                                      name + "\n");
  };
  request("ping");
  link_folder(linked);
  start();
  auto linked_collection = [&]() -> const LibraryCollection & { return collection("lnk"); };
  EXPECT_EQ(linked_collection().items.size(), 1u);

  fs::rename(linked / "opencollection.yml", dir_.path() / "kept.yml");
  for (int round = 0; round < 2; ++round) {
    storage::reload_collection_from_disk(app(), "lnk");
    EXPECT_EQ(linked_collection().name, "Linked (unreachable)");
    EXPECT_EQ(app().status_message,
              "Selvor could not load " + linked.string() + ": missing opencollection.yml");
    EXPECT_TRUE(app().status_is_error);
  }

  fs::rename(dir_.path() / "kept.yml", linked / "opencollection.yml");
  request("pong");
  put(linked / "broken.yml", "info: [\n");
  storage::reload_collection_from_disk(app(), "lnk");
  EXPECT_EQ(app().status_message, "Reloaded collection from disk");
  EXPECT_FALSE(app().status_is_error);
  EXPECT_EQ(linked_collection().name, "Linked");
  ASSERT_EQ(linked_collection().items.size(), 2u);
  EXPECT_EQ(std::get<RequestItem>(linked_collection().items[1]).request.url,
            "http://127.0.0.1:9/pong");
  // The sidebar's list of files left out follows each read.
  ASSERT_TRUE(app().sidebar.unreadable.contains("lnk"));
  ASSERT_EQ(app().sidebar.unreadable.at("lnk").size(), 1u);
  EXPECT_EQ(app().sidebar.unreadable.at("lnk")[0].path, "broken.yml");
  fs::remove(linked / "broken.yml");
  storage::reload_collection_from_disk(app(), "lnk");
  EXPECT_FALSE(app().sidebar.unreadable.contains("lnk"));

  storage::reload_collection_from_disk(app(), "nope");
  EXPECT_EQ(app().status_message, "Collection is not linked to a folder");
  EXPECT_TRUE(app().status_is_error);

  // Unlinking a folder that stopped reading takes the mark away with the link; a second unlink
  // is a failure, and an unknown id changes nothing.
  fs::rename(linked / "opencollection.yml", dir_.path() / "kept.yml");
  storage::reload_collection_from_disk(app(), "lnk");
  ASSERT_EQ(linked_collection().name, "Linked (unreachable)");
  app().services.sidebar->unlink_collection(app(), "lnk");
  EXPECT_EQ(linked_collection().name, "Linked");
  EXPECT_FALSE(linked_collection().placeholder);
  EXPECT_TRUE(linked_collection().linked_path.empty());
  EXPECT_EQ(app().status_message, "Unlinked \"Linked\" \u2014 stored in this workspace");
  EXPECT_FALSE(app().status_is_error);
  EXPECT_FALSE(app().shell.overlays.pending_unlink_collection);
  // Nothing unlinked: a confirmation that asked stays open, armed as it was.
  const gui::Instant armed{std::chrono::seconds(7)};
  for (const char *id : {"lnk", "nope"}) {
    app().shell.overlays.pending_unlink_collection = id;
    app().pending_unlink_armed_at = armed;
    set_status(app(), "kept");
    app().services.sidebar->unlink_collection(app(), id);
    EXPECT_EQ(app().shell.overlays.pending_unlink_collection, id);
    EXPECT_EQ(app().pending_unlink_armed_at, armed) << id;
  }
  EXPECT_EQ(app().status_message, "kept");
  app().shell.overlays.pending_unlink_collection = "lnk";
  app().services.sidebar->unlink_collection(app(), "lnk");
  EXPECT_EQ(app().status_message, "Collection is not linked to a folder");
  EXPECT_TRUE(app().status_is_error);
}

const LibraryCollection *collection_named(const SelvorApp &app, const std::string &id) {
  for (const auto &c : app.collections())
    if (c.id == id)
      return &c;
  return nullptr;
}

// Collections kept in the profile move out to folders of their own: at start, and by "Enable
// Git" for one made since. Tabs, the chosen environment and the secrets follow them, and the
// profile's copy goes once the new folder is written.
TEST_F(StoredStartup, ProfileCollectionsMoveToFoldersOfTheirOwn) {
  seed();
  start();
  const fs::path w1 = workspace_folder_path(data(), "w1");
  const fs::path orders = data() / "linked-collections" / "Orders";
  ASSERT_TRUE(collection_named(app(), "col-1"));
  EXPECT_EQ(collection_named(app(), "col-1")->linked_path, orders.string());
  app().services.storage->flush_storage_writer();
  test_->run_until_parked();
  EXPECT_FALSE(app().status_is_error) << app().status_message;
  EXPECT_TRUE(fs::exists(orders / "opencollection.yml"));
  EXPECT_FALSE(fs::exists(w1 / "collections" / "orders--col-1"));
  EXPECT_NE(text_of(w1 / "workspace.json").find(orders.string()), std::string::npos);
  EXPECT_FALSE(holds(data() / "linked-collections", "MANAGED-SECRET"));

  // A collection made since, with a folder, two environments (the second chosen) and a tab.
  LibraryCollection made;
  made.id = "col-new";
  made.name = "Orders";
  FolderNode folder;
  folder.id = "f-1";
  folder.name = "Admin";
  RequestItem first, second;
  first.id = "r-1";
  first.name = "List orders";
  first.request.url = "http://127.0.0.1:9/a";
  second = first;
  second.id = "r-2";
  second.request.url = "http://127.0.0.1:9/b";
  second.request.auth.kind = AuthKind::bearer;
  second.request.auth.token = "MOVED-SECRET";
  folder.children.emplace_back(first);
  folder.children.emplace_back(second);
  made.items.emplace_back(folder);
  made.environments.push_back({"e-a", "Dev", {}, 1000});
  made.environments.push_back(
      {"e-b", "Prod", {{"key", "ENV-MOVED-SECRET", true, true, false, std::nullopt}}, 2000});
  made.selected_environment_id = "e-b";
  collections_mut(app()).push_back(made);
  shell::new_request_tab(app().shell);
  auto *tab = shell::active_request_tab_mut(app().shell);
  tab->request = second.request;
  tab->collection_id = "col-new";
  tab->saved_request_id = "r-2";
  const std::string tab_id = tab->id;

  ASSERT_TRUE(app().services.storage->migrate_to_linked_folder(app(), "col-new"));
  // Linked already: left as it is.
  EXPECT_FALSE(app().services.storage->migrate_to_linked_folder(app(), "col-new"));
  EXPECT_FALSE(app().services.storage->migrate_to_linked_folder(app(), "nope"));
  const LibraryCollection *moved = collection_named(app(), "col-new");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->linked_path, (data() / "linked-collections" / "Orders 1").string());
  EXPECT_EQ(moved->selected_environment_id, "col-new/oc-env-prod");
  const auto &moved_folder = std::get<FolderNode>(moved->items[0]);
  EXPECT_EQ(moved_folder.id, "oc-folder-Admin");
  // Equal names get a file each.
  const std::string second_id = std::get<RequestItem>(moved_folder.children[1]).id;
  EXPECT_EQ(std::get<RequestItem>(moved_folder.children[0]).id, "oc-Admin/List orders.yml");
  EXPECT_NE(second_id, "oc-Admin/List orders.yml");
  EXPECT_EQ(shell::active_request_tab_mut(app().shell)->saved_request_id, second_id);

  save_and_flush();
  EXPECT_FALSE(app().status_is_error) << app().status_message;
  EXPECT_FALSE(holds(data() / "linked-collections", "MOVED-SECRET"));
  stop();

  start();
  moved = collection_named(app(), "col-new");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->linked_path, (data() / "linked-collections" / "Orders 1").string());
  EXPECT_EQ(moved->selected_environment_id, "col-new/oc-env-prod");
  ASSERT_EQ(moved->environments.size(), 2u);
  EXPECT_EQ(moved->environments[1].variables[0].value, "ENV-MOVED-SECRET");
  const RequestItem *back = find_request_in_tree(moved->items, second_id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->request.auth.token, "MOVED-SECRET");
  EXPECT_EQ(back->request.url, "http://127.0.0.1:9/b");
  bool tab_back = false;
  for (const auto &t : app().shell.tabs.request_tabs)
    if (t.id == tab_id)
      tab_back = t.saved_request_id == second_id;
  EXPECT_TRUE(tab_back);
  const LibraryCollection *first_moved = collection_named(app(), "col-1");
  ASSERT_TRUE(first_moved);
  EXPECT_EQ(std::get<RequestItem>(first_moved->items[0]).request.auth.token, "MANAGED-SECRET");
}

// The start's move is said with where each collection went. A collection the user unlinked stays
// where the unlink put it: a restart neither moves it out again nor puts its copy in the Trash.
TEST_F(StoredStartup, AnUnlinkedCollectionStaysInTheWorkspaceAfterARestart) {
  seed();
  const fs::path w1 = workspace_folder_path(data(), "w1");
  const fs::path orders = data() / "linked-collections" / "Orders";
  start();
  EXPECT_EQ(app().status_message, "Moved a collection into a folder of its own: \"Orders\" to " +
                                      orders.string() +
                                      "; the copy kept in the workspace goes once the new "
                                      "folder is written, to the Trash where it held folders");
  app().services.storage->flush_storage_writer();
  test_->run_until_parked();
  EXPECT_FALSE(fs::exists(w1 / "collections" / "orders--col-1"));
  app().services.sidebar->unlink_collection(app(), "col-1");
  app().services.storage->flush_storage_writer();
  test_->run_until_parked();
  ASSERT_TRUE(fs::exists(w1 / "collections" / "orders--col-1" / "opencollection.yml"));
  stop();

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    start();
    app().services.storage->flush_storage_writer();
    test_->run_until_parked();
    const LibraryCollection *c = collection_named(app(), "col-1");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->linked_path, "");
    EXPECT_EQ(app().collections().size(), 1u);
    EXPECT_EQ(app().status_message.find("Moved"), std::string::npos) << app().status_message;
    EXPECT_TRUE(fs::exists(w1 / "collections" / "orders--col-1" / "opencollection.yml"));
    EXPECT_FALSE(fs::exists(data() / "linked-collections" / "Orders 1"));
    stop();
  }
  // Given a folder again by the user, it is moved as asked and no longer kept.
  start();
  ASSERT_TRUE(app().services.storage->migrate_to_linked_folder(app(), "col-1"));
  app().services.storage->flush_storage_writer();
  stop();
  start();
  ASSERT_TRUE(collection_named(app(), "col-1"));
  EXPECT_NE(collection_named(app(), "col-1")->linked_path, "");
}

// A move whose new folder cannot be written loses nothing: the profile's copy stays with its
// secrets, the start after it shows the collection once, and a later save finishes the move.
TEST_F(StoredStartup, AMoveThatCannotBeWrittenLosesNothing) {
  seed(true);
  const fs::path w1 = workspace_folder_path(data(), "w1");
  // A file where the folder of moved collections goes.
  put(data() / "linked-collections", "in the way");
  start();
  app().services.storage->flush_storage_writer();
  test_->run_until_parked();
  EXPECT_TRUE(app().status_is_error);
  EXPECT_TRUE(fs::exists(w1 / "collections" / "orders--col-1" / "opencollection.yml"));
  stop();

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    start();
    ASSERT_EQ(app().collections().size(), 1u);
    const LibraryCollection &c = app().collections()[0];
    EXPECT_EQ(c.id, "col-1");
    ASSERT_EQ(c.items.size(), 1u);
    EXPECT_EQ(std::get<RequestItem>(c.items[0]).request.auth.token, "MANAGED-SECRET");
    ASSERT_EQ(c.environments.size(), 1u);
    EXPECT_EQ(c.environments[0].variables[0].value, "127.0.0.1");
    EXPECT_EQ(c.environments[0].name, "Local");
    if (round == 1)
      break;
    // The start's own save, which failed again, is done before the one that goes through.
    app().services.storage->flush_storage_writer();
    test_->run_until_parked();
    fs::remove(data() / "linked-collections");
    set_status(app(), "");
    save_and_flush();
    EXPECT_FALSE(app().status_is_error) << app().status_message;
    stop();
    EXPECT_FALSE(fs::exists(w1 / "collections" / "orders--col-1"));
    EXPECT_TRUE(fs::exists(data() / "linked-collections" / "Orders" / "opencollection.yml"));
  }
  EXPECT_EQ(app().collections()[0].linked_path,
            (data() / "linked-collections" / "Orders").string());
}

// A sent request's response is kept with its history entry and comes back into a tab after a
// restart, body checked against its digest; a body file that was tampered with gives none.
TEST_F(StoredStartup, ResponsesOfTheHistoryComeBackIntoTabs) {
  seed();
  start();
  shell::new_request_tab(app().shell);
  shell::active_request_tab_mut(app().shell)->request.url = "http://127.0.0.1:9/kept";
  ResponseRecord response;
  response.status = 201;
  response.status_text = "Created";
  response.ok = true;
  response.headers = {{"Content-Type", "application/json; charset=utf-8"}};
  response.body = "{\"made\":true}";
  response.size_bytes = response.body.size();
  storage::add_history_request(app(), "Sent");
  const auto id = app().services.storage->keep_response(response);
  ASSERT_TRUE(id);
  app().history.front().response_id = id;
  save_and_flush();
  const fs::path document = response_document_path(data(), *id);
  ASSERT_TRUE(fs::exists(document));
  EXPECT_NE(text_of(document).find("application/json"), std::string::npos);
  stop();

  start();
  ASSERT_FALSE(app().history.empty());
  EXPECT_EQ(app().history.front().response_id, id);
  shell::new_request_tab(app().shell);
  auto *tab = shell::active_request_tab_mut(app().shell);
  tab->response_id = id;
  storage::show_stored_response(app(), *tab);
  ASSERT_TRUE(tab->last_response);
  EXPECT_EQ(tab->last_response->status, 201);
  EXPECT_EQ(tab->last_response->status_text, "Created");
  EXPECT_EQ(tab->last_response->body, "{\"made\":true}");
  EXPECT_EQ(tab->last_response->display_text(), "{\n  \"made\": true\n}");

  // The body's bytes changed on disk: not shown as if it were the response.
  for (auto &e : fs::recursive_directory_iterator(data() / "local" / "blobs"))
    if (e.is_regular_file())
      put(e.path(), "not deflate");
  storage::show_stored_response(app(), *tab);
  EXPECT_FALSE(tab->last_response);
}

// A response with no body is stored as its document alone: no body reference, no body file.
TEST_F(StoredStartup, AResponseWithNoBodyStoresNoBodyFile) {
  start();
  struct Case {
    const char *what;
    bool received;
  } cases[] = {{"never had a body", false}, {"received no bytes", true}};
  for (const auto &c : cases) {
    shell::new_request_tab(app().shell);
    shell::active_request_tab_mut(app().shell)->request.url = "http://127.0.0.1:9/empty";
    ResponseRecord response;
    response.status = 204;
    response.status_text = "No Content";
    response.ok = true;
    response.headers = {{"Content-Type", "text/plain"}};
    if (c.received)
      take_received_bytes(response, std::string(), false);
    storage::add_history_request(app(), "Sent");
    const auto id = app().services.storage->keep_response(response);
    ASSERT_TRUE(id) << c.what;
    app().history.front().response_id = id;
    save_and_flush();
    const fs::path document = response_document_path(data(), *id);
    ASSERT_TRUE(fs::exists(document)) << c.what;
    EXPECT_NE(text_of(document).find("\"body\": null"), std::string::npos) << c.what;
    std::error_code ec;
    for (const auto &e : fs::recursive_directory_iterator(data() / "local" / "blobs", ec))
      EXPECT_FALSE(e.is_regular_file()) << c.what << ": " << e.path();
    auto stored = storage::load_stored_response(data(), *id);
    ASSERT_TRUE(stored) << c.what;
    EXPECT_EQ(stored->status, 204);
    EXPECT_TRUE(stored->body.empty()) << c.what;
  }
}

// A response applied as a send hands it over (prepared off the main thread, its bytes shared
// with the stored copy, not copied) is written with the bytes received: a large JSON body
// formatted later, bytes that are not UTF-8, an image.
TEST_F(StoredStartup, AppliedResponsesAreStoredWithTheBytesReceived) {
  start();
  shell::new_request_tab(app().shell);
  const std::string tab_id = shell::active_request_tab(app().shell).id;
  shell::active_request_tab_mut(app().shell)->request.url = "http://127.0.0.1:9/stored";
  std::string large = "[";
  for (int i = 0; large.size() < 300000; ++i)
    large += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(i) + "}";
  large += "]";
  struct Case {
    std::string type;
    std::string bytes;
  } cases[] = {
      {"application/json", large},
      {"application/octet-stream", std::string("\x00\x01\xFF\xFE"
                                               "bin\x80",
                                               8)},
      {"image/png", std::string("\x89PNG\r\n\x1A\n\xFF", 9)},
  };
  for (const auto &c : cases) {
    ResponseRecord r;
    r.status = 200;
    r.status_text = "OK";
    r.ok = true;
    r.headers = {{"Content-Type", c.type}};
    r.size_bytes = c.bytes.size();
    take_received_bytes(r, c.bytes, is_image_media_type(r.headers));
    send::apply_response_to_tab(app(), tab_id, send::ready_response(std::move(r)), test_->app());
    const auto &tab = shell::active_request_tab(app().shell);
    ASSERT_TRUE(tab.response_id) << c.type;
    EXPECT_EQ(app().history.front().response_id, tab.response_id);
    save_and_flush();
    ASSERT_TRUE(tab.last_response);
    EXPECT_EQ(tab.last_response->raw.value_or(tab.last_response->body), c.bytes) << c.type;
    if (c.bytes == large) {
      EXPECT_NE(tab.last_response->display_text().find("\n  {"), std::string::npos);
    }
    auto stored = storage::load_stored_response(data(), *tab.response_id);
    ASSERT_TRUE(stored) << c.type;
    EXPECT_EQ(stored->raw.value_or(stored->body), c.bytes) << c.type;
    const std::vector<HeaderPair> headers{{"Content-Type", c.type}};
    EXPECT_EQ(stored->headers, headers);
  }
}

// A stored response whose document or body does not check gives none, with no message: the tab
// shows no response.
TEST_F(StoredStartup, AStoredResponseThatDoesNotCheckGivesNone) {
  start();
  shell::new_request_tab(app().shell);
  const std::string tab_id = shell::active_request_tab(app().shell).id;
  shell::active_request_tab_mut(app().shell)->request.url = "http://127.0.0.1:9/checked";
  ResponseRecord r;
  r.status = 200;
  r.status_text = "OK";
  r.ok = true;
  r.headers = {{"Content-Type", "text/plain"}};
  r.size_bytes = 4;
  take_received_bytes(r, std::string("kept"), false);
  send::apply_response_to_tab(app(), tab_id, send::ready_response(std::move(r)), test_->app());
  save_and_flush();
  // The next save lets go of the copy kept in memory until the document was on disk.
  save_and_flush();
  const std::string id = *shell::active_request_tab(app().shell).response_id;
  const fs::path doc = response_document_path(data(), id);
  std::vector<fs::path> blobs;
  for (const auto &e : fs::recursive_directory_iterator(data() / "local" / "blobs"))
    if (e.is_regular_file())
      blobs.push_back(e.path());
  ASSERT_EQ(blobs.size(), 1u);
  const fs::path blob = blobs.front();
  const std::string doc_text = text_of(doc);
  const std::string blob_bytes = text_of(blob);
  ASSERT_TRUE(storage::load_stored_response(data(), id));

  const auto replaced = [&](const std::string &from, const std::string &to) {
    std::string text = doc_text;
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
      text.replace(at, from.size(), to);
    return text;
  };
  struct Case {
    std::string what;
    std::function<void()> damage;
  } cases[] = {
      {"body not deflate", [&] { put(blob, "not deflate"); }},
      {"body gone", [&] { fs::remove(blob); }},
      {"other kind", [&] { put(doc, replaced("selvor-response", "selvor-session")); }},
      {"newer version",
       [&] {
         std::string text = doc_text;
         text[text.find('1', text.find("\"schema_version\""))] = '2';
         put(doc, text);
       }},
      {"other id", [&] { put(doc, replaced(id, id.substr(0, 8) + "x" + id.substr(9))); }},
      {"not JSON", [&] { put(doc, doc_text + "}"); }},
      // Opening a pipe would wait for a writer, on the main thread.
      {"a pipe in place of the document",
       [&] {
         fs::remove(doc);
         ASSERT_EQ(std::system(("mkfifo '" + doc.string() + "'").c_str()), 0);
       }},
      {"a pipe in place of the body",
       [&] {
         fs::remove(blob);
         ASSERT_EQ(std::system(("mkfifo '" + blob.string() + "'").c_str()), 0);
       }},
      {"a link in place of the document",
       [&] {
         put(data().parent_path() / "elsewhere.json", doc_text);
         fs::remove(doc);
         fs::create_symlink(data().parent_path() / "elsewhere.json", doc);
       }},
  };
  for (const auto &c : cases) {
    c.damage();
    EXPECT_FALSE(storage::load_stored_response(data(), id)) << c.what;
    auto *tab = shell::active_request_tab_mut(app().shell);
    storage::show_stored_response(app(), *tab);
    EXPECT_FALSE(tab->last_response) << c.what;
    fs::remove(doc);
    fs::remove(blob);
    put(doc, doc_text);
    put(blob, blob_bytes);
  }
  EXPECT_TRUE(storage::load_stored_response(data(), id));
}

// The response a tab showed comes back with the tab after a restart, even once its history
// entry is gone; opening a history entry from the sidebar shows the response kept with it.
TEST_F(StoredStartup, RestoredTabsAndOpenedEntriesShowTheirStoredResponse) {
  seed();
  start();
  shell::new_request_tab(app().shell);
  auto *sent = shell::active_request_tab_mut(app().shell);
  sent->request.url = "http://127.0.0.1:9/shown";
  const std::string tab_id = sent->id;
  ResponseRecord response;
  response.status = 200;
  response.status_text = "OK";
  response.ok = true;
  response.headers = {{"Content-Type", "application/json"}};
  response.body = "{\"shown\":1}";
  response.size_bytes = response.body.size();
  sent->last_response = response;
  const auto shown = app().services.storage->keep_response(response);
  ASSERT_TRUE(shown);
  sent->response_id = shown;
  response.body = "{\"history\":2}";
  storage::add_history_request(app(), "Sent");
  const auto kept = app().services.storage->keep_response(response);
  ASSERT_TRUE(kept);
  app().history.front().response_id = kept;
  const std::string entry_id = app().history.front().id;
  save_and_flush();
  stop();

  start();
  const shell::RequestTab *restored = nullptr;
  for (const auto &tab : app().shell.tabs.request_tabs)
    if (tab.id == tab_id)
      restored = &tab;
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->response_id, shown);
  ASSERT_TRUE(restored->last_response);
  EXPECT_EQ(restored->last_response->status, 200);
  EXPECT_EQ(restored->last_response->display_text(), "{\n  \"shown\": 1\n}");

  sidebar::open_request_in_active_tab(app(), entry_id);
  const auto &opened = shell::active_request_tab(app().shell);
  ASSERT_TRUE(opened.last_response);
  EXPECT_EQ(opened.response_id, kept);
  EXPECT_EQ(opened.last_response->body, "{\"history\":2}");
  // The tab is tied to the entry it came from, a history entry as much as a saved request.
  EXPECT_EQ(opened.saved_request_id, entry_id);

  // With the history cleared, a tab alone keeps its response on disk.
  shell::active_request_tab_mut(app().shell)->response_id = shown;
  app().history.clear();
  save_and_flush();
  EXPECT_TRUE(fs::exists(response_document_path(data(), *shown)));
  EXPECT_FALSE(fs::exists(response_document_path(data(), *kept)));
}

// The projects opened recently are kept twelve at most, newest first, for this run of the
// program only: a restart starts the list empty.
TEST_F(StoredStartup, RecentProjectsLastUntilTheProgramEnds) {
  seed();
  start();
  for (int i = 0; i < 14; ++i)
    shell::remember_recent_project(app(), "gone-" + std::to_string(i));
  shell::switch_project(app(), "col-1");
  shell::close_project(app());
  const std::vector<std::string> recent = app().shell.recent_projects;
  ASSERT_EQ(recent.size(), shell::recent_projects_kept);
  EXPECT_EQ(recent.front(), "col-1");
  stop();

  start();
  EXPECT_TRUE(app().shell.recent_projects.empty());
  EXPECT_TRUE(shell::collection_picker_ids(app()).empty());
}

// A script of a request in a linked collection sets an environment value: it goes into the
// environment the collection has chosen, the one the send read, also after a restart has
// handed that choice over from the session; the workspace's environment stays as it was.
TEST_F(StoredStartup, ScriptWritesReachTheCollectionsChosenEnvironment) {
  support::ScriptedServer peer(200, "application/json", "{}");
  seed();
  const fs::path linked = dir_.path() / "linked";
  put(linked / "opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: Linked\n");
  put(linked / "environments" / "dev.yml",
      "name: Dev\nvariables:\n  - name: host\n    value: \"" + peer.url("") + "\"\n");
  const std::string prod = "name: Prod\nvariables:\n  - name: host\n    value: none\n";
  put(linked / "environments" / "prod.yml", prod);
  put(linked / "ping.yml", "info:\n  name: Ping\n  type: http\nhttp:\n  method: GET\n"
                           "  url: \"{{host}}/ping\"\nruntime:\n  scripts:\n    - type: tests\n"
                           "      syntax: postman\n      code: |-\n        pm.environment.set("
                           "\"token\", [\"tok\", \"from\", \"script\"].join(\"-\"));\n");
  link_folder(linked);
  start();
  sidebar::open_request_tab(app(), "oc-ping.yml");
  ASSERT_EQ(shell::active_request_tab(app().shell).collection_id, "lnk");
  sidebar::select_environment_by_name(app(), "Dev");
  app().active_environment_id = "wenv"; // the workspace tier keeps a choice of its own
  stop();

  // After the restart the collection's choice comes from the session.
  start();
  ASSERT_EQ(shell::active_request_tab(app().shell).collection_id, "lnk");
  ASSERT_EQ(collection("lnk").selected_environment_id, "lnk/oc-env-dev");
  ASSERT_EQ(app().active_environment_id, "wenv");
  send::send_request(app());
  ASSERT_TRUE(wait_for([&] {
    return app().sends.sending.empty() &&
           shell::active_request_tab(app().shell).last_response.has_value();
  }));
  ASSERT_EQ(peer.requests().size(), 1u) << app().status_message;
  EXPECT_EQ(peer.requests()[0].target, "/ping");
  stop();

  EXPECT_NE(text_of(linked / "environments" / "dev.yml").find("tok-from-script"), std::string::npos)
      << text_of(linked / "environments" / "dev.yml");
  EXPECT_EQ(text_of(linked / "environments" / "prod.yml"), prod);
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir_.path(), ec), end; !ec && it != end;
       it.increment(ec))
    if (it->is_regular_file() && it->path() != linked / "environments" / "dev.yml") {
      EXPECT_EQ(text_of(it->path()).find("tok-from-script"), std::string::npos) << it->path();
    }
  start();
  for (const auto &e : collection("lnk").environments)
    if (e.name == "Dev") {
      ASSERT_FALSE(e.variables.empty());
      EXPECT_EQ(e.variables.back().key, "token");
      EXPECT_EQ(e.variables.back().value, "tok-from-script");
    }
  ASSERT_EQ(app().environments.size(), 1u);
  ASSERT_EQ(app().environments[0].variables.size(), 1u);
}

// Environments of a linked folder whose names slug alike ("Dev 1" and "Dev-1", two Cyrillic
// names of one length), or that hold one name in two files, keep each its own secret, the
// choice of one and their files through a save and a restart; the next save leaves the files
// as they are.
TEST_F(StoredStartup, SlugAlikeEnvironmentsKeepTheirSecretsChoiceAndFiles) {
  struct Case {
    std::string what;
    std::vector<std::pair<std::string, std::string>> files; // in the order the reader lists
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"a space and a dash",
       {{"Dev 1.yml", "variables: []\n"}, {"Dev-1.yml", "variables: []\n"}},
       {"Dev 1", "Dev-1"}},
      {"Cyrillic of one length",
       {{"a.yml", "name: Прод\nvariables: []\n"}, {"b.yml", "name: Тест\nvariables: []\n"}},
       {"Прод", "Тест"}},
      {"one name in two files",
       {{"Dev.yml", "name: Dev\nvariables: []\n"}, {"other.yml", "name: Dev\nvariables: []\n"}},
       {"Dev", "Dev"}},
      {"an extension in capitals",
       {{"Dev.YML", "name: Dev\nvariables: []\n"}, {"dev.yml", "name: Prod\nvariables: []\n"}},
       {"Dev", "Prod"}},
  };
  auto listing = [](const fs::path &folder) {
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::directory_iterator(folder))
      files[entry.path().filename().string()] = text_of(entry.path());
    return files;
  };
  int n = 0;
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove_all(data());
    seed();
    const fs::path linked = dir_.path() / ("linked-" + std::to_string(n++));
    put(linked / "opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: Linked\n");
    put(linked / "ping.yml", "info:\n  name: Ping\n  type: http\nhttp:\n  method: GET\n"
                             "  url: http://127.0.0.1:9/\n");
    for (const auto &[name, text] : k.files)
      put(linked / "environments" / name, text);
    link_folder(linked);
    start();
    ASSERT_EQ(collection("lnk").environments.size(), 2u);
    std::vector<std::string> ids;
    for (auto &c : collections_mut(app()))
      for (std::size_t i = 0; c.id == "lnk" && i < c.environments.size(); ++i) {
        EXPECT_EQ(c.environments[i].name, k.names[i]);
        c.environments[i].variables = {
            {"token", "SECRET-" + std::to_string(i), true, true, false, std::nullopt}};
        ids.push_back(c.environments[i].id);
      }
    ASSERT_NE(ids[0], ids[1]);
    sidebar::select_collection_environment(app(), "lnk", ids[1]);
    stop();
    const auto saved = listing(linked / "environments");
    for (const auto &[name, text] : k.files)
      EXPECT_TRUE(saved.contains(name)) << name;
    EXPECT_EQ(saved.size(), k.files.size());
    EXPECT_FALSE(holds(linked, "SECRET-"));

    start();
    const LibraryCollection &c = collection("lnk");
    ASSERT_EQ(c.environments.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(c.environments[i].name, k.names[i]);
      ASSERT_EQ(c.environments[i].variables.size(), 1u);
      EXPECT_EQ(c.environments[i].variables[0].value, "SECRET-" + std::to_string(i));
    }
    EXPECT_EQ(c.selected_environment_id, c.environments[1].id);
    // A save with nothing of theirs changed.
    shell::active_request_tab_mut(app().shell)->request.url = "http://127.0.0.1:9/other";
    stop();
    EXPECT_EQ(listing(linked / "environments"), saved);
  }
}

// A secret row kept in the ".local.yml" file goes to the secrets store as a shared one does: no
// file of the folder holds its value, and it comes back after a restart.
TEST_F(StoredStartup, LocalSecretRowsOfALinkedEnvironmentStayOutOfItsFiles) {
  seed();
  const fs::path linked = dir_.path() / "linked";
  put(linked / "opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: Linked\n");
  put(linked / "environments" / "Dev 1.yml", "name: Dev 1\nvariables: []\n");
  link_folder(linked);
  start();
  ASSERT_EQ(collection("lnk").environments.size(), 1u);
  for (auto &c : collections_mut(app()))
    if (c.id == "lnk")
      c.environments[0].variables = {
          {"host", "example.test", true, false, false, std::nullopt},
          {"token", "LOCAL-SECRET", true, true, true, std::nullopt},
          {"shared", "SHARED-SECRET", true, true, false, std::nullopt},
          {"user", "me", true, false, true, std::nullopt},
          {"pin", "LOCAL-PIN", true, true, true, std::nullopt},
      };
  stop();
  EXPECT_FALSE(holds(linked, "SECRET")) << text_of(linked / "environments" / "Dev 1.local.yml");
  EXPECT_FALSE(holds(linked, "LOCAL-PIN"));
  const std::string local = text_of(linked / "environments" / "Dev 1.local.yml");
  for (const char *row :
       {"- name: token\n  secret: true\n", "- name: user\n", "- name: pin\n  secret: true\n"})
    EXPECT_NE(local.find(row), std::string::npos) << row << local;
  for (const char *value : {"LOCAL-SECRET", "SHARED-SECRET", "LOCAL-PIN"})
    EXPECT_TRUE(holds(data() / "local" / "secrets", value)) << value;

  const std::map<std::string, std::pair<std::string, bool>> expected = {
      {"host", {"example.test", false}},
      {"token", {"LOCAL-SECRET", true}},
      {"shared", {"SHARED-SECRET", false}},
      {"user", {"me", true}},
      {"pin", {"LOCAL-PIN", true}}};
  auto check = [&] {
    const auto &rows = collection("lnk").environments.at(0).variables;
    std::map<std::string, std::pair<std::string, bool>> read;
    for (const EnvVar &row : rows)
      read.emplace(row.key, std::pair(row.value, row.local));
    EXPECT_EQ(read, expected);
  };
  start();
  check();
  // A save with nothing of the environment's changed keeps the values where they were.
  shell::active_request_tab_mut(app().shell)->request.url = "http://127.0.0.1:9/other";
  stop();
  EXPECT_FALSE(holds(linked, "SECRET"));
  EXPECT_TRUE(holds(data() / "local" / "secrets", "LOCAL-SECRET"));
  start();
  check();
}

// An import's environments whose names slug alike get ids of their own: choosing one uses that
// one, a sync export carries both, and the choice and their values come back after a restart.
TEST_F(StoredStartup, AnImportsSlugAlikeEnvironmentsStayApart) {
  const std::pair<std::string, std::string> pairs[] = {{"Тест", "Прод"}, {"Dev 1", "Dev-1"}};
  int n = 0;
  for (const auto &[first, second] : pairs) {
    SCOPED_TRACE(first);
    fs::remove_all(data());
    seed();
    start();
    auto result = importing::empty_import_result(importing::ImportKind::BrunoCollection);
    LibraryCollection imported;
    imported.name = "Imp";
    RequestItem ping;
    ping.name = "ping";
    ping.request.url = "{{host}}/ping";
    imported.items.emplace_back(ping);
    imported.environments = {
        {"e1", first, {{"host", "http://first", true, false, false, std::nullopt}}, 0},
        {"e2", second, {{"host", "http://second", true, false, false, std::nullopt}}, 0}};
    result.collections = {imported};
    result.request_count = 1;
    importing::ImportResult fresh = reassign_import_ids(std::move(result), collect_used_ids(app()));
    prepare_import_result(fresh, app().settings.script_syntax);
    (void)insert_imported_collections(app(), std::move(fresh));
    const std::string id = app().collections().back().id;
    const auto chosen = [&]() -> std::string {
      const LibraryCollection &c = collection(id);
      for (const auto &env : c.environments)
        if (env.id == c.selected_environment_id)
          return env.name + " " + env.variables.at(0).value;
      return "none";
    };
    for (const auto &[name, shown] :
         {std::pair{second, second + " http://second"}, std::pair{first, first + " http://first"},
          std::pair{second, second + " http://second"}}) {
      const auto &envs = collection(id).environments;
      const auto env = std::find_if(envs.begin(), envs.end(),
                                    [&](const CollectionEnvironment &e) { return e.name == name; });
      ASSERT_NE(env, envs.end());
      sidebar::select_collection_environment(app(), id, env->id);
      EXPECT_EQ(chosen(), shown);
    }
    ASSERT_NE(collection(id).environments[0].id, collection(id).environments[1].id);

    // The sync export writes each of them.
    const fs::path target = dir_.path() / ("export-" + std::to_string(n++));
    const StoredEnvKey key{new_key_file(std::string(32, 'a'), "pw").value(), std::string(32, 'a')};
    SyncScope scope;
    scope.environments = true;
    const OwnCollections own = {collection(id)};
    const auto ws = workspace_folder_path(data(), "w1").filename().string();
    // As a sync does, after the save the import asked for.
    save_and_flush();
    const auto done = export_sync_tree(profile_folder_path(data()), target, scope, ws, &key, &own);
    ASSERT_TRUE(done) << done.error();
    std::set<std::string> exported;
    for (const auto &entry : fs::recursive_directory_iterator(target / "collections"))
      if (entry.path().parent_path().filename() == "environments") {
        const std::string repo_path = entry.path().lexically_relative(target).generic_string();
        auto text = open_env_file(key.key, repo_path, text_of(entry.path()));
        ASSERT_TRUE(text) << repo_path;
        for (const char *host : {"http://first", "http://second"})
          if (text->find(host) != std::string::npos)
            exported.insert(host);
      }
    EXPECT_EQ(exported, (std::set<std::string>{"http://first", "http://second"}));
    stop();

    start();
    EXPECT_EQ(chosen(), second + " http://second");
    stop();
  }
}

// A switch to another workspace and back: the tabs come back with the responses they showed,
// as after a restart; the import report of the workspace left is gone; a restored runner tab
// whose collection the workspace lacks is dropped, as at start-up.
TEST_F(StoredStartup, AWorkspaceSwitchRestoresResponsesAndKeepsNothingOfTheOther) {
  seed();
  {
    ProfileTreeSnapshot two;
    two.active_workspace_id = "w2";
    LibraryCollection c;
    c.id = "col-2";
    c.name = "Other";
    c.order = 1000;
    two.collections.push_back(c);
    for (const char *collection : {"col-1", "col-2"}) {
      SessionRunnerTab runner;
      runner.id = std::string("runner-tab-") + (collection[4] == '1' ? "1" : "2");
      runner.collection_id = collection;
      two.session.runner_tabs.push_back(runner);
    }
    two.session.active_runner_id = "runner-tab-1";
    std::set<fs::path> aside;
    ASSERT_FALSE(storage::apply_tree_write_plan(
                     write_profile_tree(data(), two, {{"w1", "One"}, {"w2", "Two"}}), aside)
                     .error);
    put(local_session_document_path(data()),
        R"({"kind":"selvor-local-session","schema_version":1,"active_workspace":"w1"})");
  }
  start();
  ASSERT_EQ(app().active_workspace_id, "w1");
  shell::new_request_tab(app().shell);
  auto *sent = shell::active_request_tab_mut(app().shell);
  const std::string tab_id = sent->id;
  ResponseRecord response;
  response.status = 200;
  response.status_text = "OK";
  response.ok = true;
  response.headers = {{"Content-Type", "application/json"}};
  response.body = "{\"kept\":1}";
  response.size_bytes = response.body.size();
  sent->last_response = response;
  sent->response_id = app().services.storage->keep_response(response);
  ASSERT_TRUE(sent->response_id);
  // A Postman import leaves its report, with the chip that opens it.
  const fs::path postman = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "postman" /
                           "gothinkster__realworld__Conduit.postman_collection.json";
  app().services.onboarding->begin_import(app(), postman);
  ASSERT_TRUE(wait_for([&] {
    return !app().services.onboarding->import_running(app()) &&
           app().services.onboarding->import_report_counts(app()).has_value();
  }));
  app().shell.overlays.import_report_open = true;
  auto settle = [&] { return wait_for([&] { return !app().workspace_switching; }); };

  shell::switch_workspace(app(), "w2");
  ASSERT_TRUE(settle());
  ASSERT_EQ(app().active_workspace_id, "w2");
  EXPECT_FALSE(app().services.onboarding->import_report_counts(app()));
  EXPECT_FALSE(app().shell.overlays.import_report_open);
  ASSERT_EQ(app().shell.tabs.runner_tabs.size(), 1u);
  EXPECT_EQ(app().shell.tabs.runner_tabs[0].collection_id, "col-2");
  EXPECT_FALSE(app().shell.tabs.active_runner_id);

  shell::switch_workspace(app(), "w1");
  ASSERT_TRUE(settle());
  ASSERT_EQ(app().active_workspace_id, "w1");
  const shell::RequestTab *back = nullptr;
  for (const auto &tab : app().shell.tabs.request_tabs)
    if (tab.id == tab_id)
      back = &tab;
  ASSERT_TRUE(back);
  ASSERT_TRUE(back->last_response);
  EXPECT_EQ(back->last_response->status, 200);
  EXPECT_EQ(back->last_response->display_text(), "{\n  \"kept\": 1\n}");
}

// Deleting a workspace takes its folder in the data folder with it, once nothing but what the
// program wrote was there: the folder it linked stays byte for byte, and a file the user put
// into a workspace's folder keeps that folder.
TEST_F(StoredStartup, ADeletedWorkspaceTakesItsFolderAndNothingOfTheUsers) {
  seed();
  const fs::path linked = dir_.path() / "linked";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", linked, fs::copy_options::recursive);
  const auto linked_files = files_below(linked);
  const fs::path w2 = workspace_folder_path(data(), "w2");
  put(w2 / "workspace.json",
      R"({"kind":"selvor-workspace","schema_version":1,"id":"w2","name":"Two","order":2000,)"
      R"("linked_collections":[{"id":"lnk","path":")" +
          linked.string() + R"("}]})");
  start();
  auto settle = [&] { return wait_for([&] { return !app().workspace_switching; }); };
  shell::switch_workspace(app(), "w2");
  ASSERT_TRUE(settle());
  ASSERT_EQ(app().active_workspace_id, "w2");
  ASSERT_TRUE(std::any_of(app().collections().begin(), app().collections().end(),
                          [](const LibraryCollection &c) { return c.id == "lnk"; }));
  shell::delete_workspace(app(), "w2");
  save_and_flush();
  EXPECT_EQ(app().status_message, "Deleted workspace \"Two\"");
  EXPECT_FALSE(fs::exists(w2)) << "the deleted workspace's folder stays";
  EXPECT_FALSE(fs::exists(session_document_path(data(), "w2")));
  EXPECT_EQ(files_below(linked), linked_files);
  EXPECT_TRUE(fs::exists(workspace_folder_path(data(), "w1") / "workspace.json"));

  shell::create_workspace(app(), "Three");
  ASSERT_TRUE(settle());
  const std::string three = *app().active_workspace_id;
  shell::switch_workspace(app(), "w1");
  ASSERT_TRUE(settle());
  const fs::path w3 = workspace_folder_path(data(), three);
  ASSERT_TRUE(fs::exists(w3 / "workspace.json"));
  put(w3 / "notes.txt", "mine");
  shell::delete_workspace(app(), three);
  save_and_flush();
  EXPECT_FALSE(fs::exists(w3 / "workspace.json"));
  EXPECT_EQ(text_of(w3 / "notes.txt"), "mine");
}

// The rows of a workspace's history show how their sends ended ("201 \u00b7 ...") after a
// restart, whichever workspace they are in: a switch reads them as the start does.
TEST_F(StoredStartup, HistoryRowsOfEveryWorkspaceKeepTheirStatusAfterARestart) {
  seed();
  start();
  auto settle = [&] { return wait_for([&] { return !app().workspace_switching; }); };
  shell::switch_workspace(app(), "w2");
  ASSERT_TRUE(settle());
  ResponseRecord response;
  response.status = 201;
  response.status_text = "Created";
  response.ok = true;
  response.body = "{}";
  response.size_bytes = response.body.size();
  const std::string entry = storage::add_history_request(app(), "Sent");
  app().history.front().response_id = app().services.storage->keep_response(response);
  ASSERT_TRUE(app().history.front().response_id);
  save_and_flush();
  shell::switch_workspace(app(), "w1");
  ASSERT_TRUE(settle());
  stop();

  start();
  ASSERT_EQ(app().active_workspace_id, "w1");
  shell::switch_workspace(app(), "w2");
  ASSERT_TRUE(settle());
  ASSERT_FALSE(app().history.empty());
  ASSERT_EQ(app().history.front().id, entry);
  const auto mark = app().sends.last_responses.find(last_response_key("", entry));
  ASSERT_NE(mark, app().sends.last_responses.end()) << "the row reads only its age";
  EXPECT_EQ(last_response_text(mark->second), "201");
}

// The starter tab of a first start comes back from another workspace as untouched as it left:
// no unsaved mark, no question on closing.
TEST_F(StoredStartup, TheStarterTabComesBackFromAnotherWorkspaceUntouched) {
  start();
  ASSERT_TRUE(wait_for([&] { return !app().collections_loading; }));
  ASSERT_EQ(app().shell.tabs.request_tabs.size(), 1u);
  ASSERT_FALSE(shell::tab_has_unsaved_edits(app(), app().shell.tabs.request_tabs[0]));
  const std::string first = *app().active_workspace_id;
  auto settle = [&] { return wait_for([&] { return !app().workspace_switching; }); };
  shell::create_workspace(app(), "Two");
  ASSERT_TRUE(settle());
  ASSERT_NE(app().active_workspace_id, first);
  shell::switch_workspace(app(), first);
  ASSERT_TRUE(settle());
  ASSERT_EQ(app().shell.tabs.request_tabs.size(), 1u);
  const auto &tab = app().shell.tabs.request_tabs[0];
  EXPECT_EQ(tab.request, sample_tab_request());
  EXPECT_FALSE(shell::tab_has_unsaved_edits(app(), tab)) << "the untouched tab reads unsaved";
}

// The environment panel's name field renames the environment it edits, saved at once: in a
// linked collection under git the file moves with its bytes (only its name line changes), and
// git sees one rename and nothing else. A name that is empty, taken or no file name keeps the
// old one and says why; the new name and the choice come back after a restart.
TEST_F(StoredStartup, TheNameFieldRenamesALinkedEnvironmentAndItsFile) {
  seed();
  const fs::path linked = dir_.path() / "linked";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection" / "usebruno__bruno", linked,
           fs::copy_options::recursive);
  const std::string git = "git -C " + linked.string() +
                          " -c user.name=T -c user.email=t@example.test -c core.autocrlf=false ";
  ASSERT_EQ(
      support::run_command(git + "init -q && " + git + "add -A && " + git + "commit -qm fixture")
          .status,
      0);
  const std::string local = text_of(linked / "environments" / "Local.yml");
  link_folder(linked);
  start();
  sidebar::open_request_tab(app(), "oc-response-time/delayed-headers.yml");
  ASSERT_EQ(shell::active_request_tab(app().shell).collection_id, "lnk");
  sidebar::select_environment_by_name(app(), "Local");
  sidebar::toggle_environment_panel(app());
  sidebar::set_env_editing_id(app(), "lnk/oc-env-local");
  ASSERT_EQ(sidebar::renamable_environment_name(app()), "Local");
  save_and_flush();
  auto status = [&] {
    return support::run_command(git + "add -A && " + git + "status --porcelain").out;
  };
  ASSERT_EQ(status(), "");
  const FieldId name_field = field(FieldKind::EnvName);
  // Typed, then committed as Enter commits it; the names typed on the way rename nothing.
  auto type = [&](const std::string &text) {
    const std::string before = status();
    shell::focus_field(app().shell, name_field);
    app().shell.field_texts[FieldKind::EnvName] = text.substr(0, text.size() / 2);
    shell::finish_field_edit(app(), name_field);
    app().shell.field_texts[FieldKind::EnvName] = text;
    shell::finish_field_edit(app(), name_field);
    app().services.storage->flush_storage_writer();
    test_->run_until_parked();
    EXPECT_EQ(status(), before) << "renamed before the name was committed: " << text;
    sidebar::commit_environment_name(app());
    app().services.storage->flush_storage_writer();
    test_->run_until_parked();
  };

  // A file the user keeps private (it may hold secrets) stays so under its new name.
  fs::permissions(linked / "environments" / "Local.yml",
                  fs::perms::owner_read | fs::perms::owner_write);
  type("Staging");
  EXPECT_EQ(fs::status(linked / "environments" / "Staging.yml").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(app().status_message, "Renamed environment: Staging");
  EXPECT_FALSE(app().status_is_error);
  EXPECT_EQ(sidebar::env_editing_id(app()), "lnk/oc-env-staging");
  EXPECT_EQ(collection("lnk").selected_environment_id, "lnk/oc-env-staging");
  EXPECT_EQ(app().shell.focus.focused_field, name_field); // typing goes on
  EXPECT_EQ(status(), "R  environments/Local.yml -> environments/Staging.yml\n");
  std::string expected = local;
  expected.replace(expected.find("name: Local"), 11, "name: Staging");
  EXPECT_EQ(text_of(linked / "environments" / "Staging.yml"), expected);

  struct Refusal {
    std::string typed, message;
  } refusals[] = {
      {"  ", "An environment needs a name \u2014 it stays \"Staging\""},
      {" prod", "Another environment of bruno-yml-testbench is named \"prod\" \u2014 it stays "
                "\"Staging\""},
      {"Dev/Test", "An environment name can't hold / \\ : * ? \" < > | or control characters "
                   "\u2014 it stays \"Staging\""},
  };
  for (const auto &r : refusals) {
    type(r.typed);
    EXPECT_EQ(app().status_message, r.message) << r.typed;
    EXPECT_TRUE(app().status_is_error) << r.typed;
    EXPECT_EQ(sidebar::renamable_environment_name(app()), "Staging") << r.typed;
    EXPECT_EQ(status(), "R  environments/Local.yml -> environments/Staging.yml\n") << r.typed;
  }
  shell::drop_focus(app().shell);
  stop();

  start();
  std::vector<std::string> names;
  for (const auto &e : collection("lnk").environments)
    names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Prod", "Staging"}));
  EXPECT_EQ(collection("lnk").selected_environment_id, "lnk/oc-env-staging");
  EXPECT_EQ(status(), "R  environments/Local.yml -> environments/Staging.yml\n");
}

} // namespace
} // namespace selvor
