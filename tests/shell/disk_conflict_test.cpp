// The disk conflict modal over a real linked folder: each button's answer reaches the file or
// the tab, and Escape dismisses as Dismiss does.
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/empty_script_packages.h"
#include "app/startup/run_startup.h"
#include "domain/persistence/data_layout.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "shell/tabs.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace selvor::ui {
namespace {

namespace fs = std::filesystem;

void put(const fs::path &path, const std::string &text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The real start-up over a data folder linking one folder with the request "Ping", open in
// the active tab.
class DiskConflict : public ::testing::Test {
protected:
  void SetUp() override {
    register_selvor_actions();
    put(linked() / "opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: Linked\n");
    put(file(), "info:\n  name: Ping\n  type: http\nhttp:\n  method: GET\n  url: "
                "http://127.0.0.1:9/disk-1\n");
    put(persistence::workspace_folder_path(data(), "w1") / "workspace.json",
        R"({"kind":"selvor-workspace","schema_version":1,"id":"w1","name":"One","order":1000,)"
        R"("linked_collections":[{"id":"lnk","path":")" +
            linked().string() + R"("}]})");
    put(persistence::local_session_document_path(data()),
        R"({"kind":"selvor-local-session","schema_version":1,"active_workspace":"w1"})");
    test_ = std::make_unique<gui::TestApp>();
    StartupOptions options;
    options.services = default_app_services();
    options.data_folder = data();
    options.on_window_opened = [this](gui::WindowId id, const gui::Entity<SelvorApp> &e) {
      window_.emplace(*test_, id);
      entity_ = e;
    };
    on_app_launched(test_->app(), std::move(options));
    test_->run_until_parked();
    ASSERT_TRUE(entity_);
    const auto &c = app().collections();
    ASSERT_EQ(c.size(), 1u);
    ASSERT_EQ(c[0].items.size(), 1u);
    const RequestItem ping = std::get<RequestItem>(c[0].items[0]);
    shell::new_request_tab(app().shell);
    auto *tab = shell::active_request_tab_mut(app().shell);
    tab->request = ping.request;
    tab->collection_id = "lnk";
    tab->saved_request_id = ping.id;
  }
  void TearDown() override {
    if (window_) {
      window_->platform_window().close();
      test_->run_until_parked();
    }
    window_.reset();
    entity_.reset();
    test_.reset();
  }

  fs::path data() const { return dir_.path() / "data"; }
  fs::path linked() const { return dir_.path() / "linked"; }
  fs::path file() const { return linked() / "ping.yml"; }
  SelvorApp &app() { return const_cast<SelvorApp &>(entity_->read()); }
  gui::TestWindow &win() { return *window_; }
  std::string on_disk() { return support::read_text_file(file()); }
  std::string tab_url() { return shell::active_request_tab_mut(app().shell)->request.url; }
  void redraw() {
    win().window().refresh();
    win().run_until_parked();
    win().draw();
  }
  bool shown() { return win().find("disk-conflict-modal").has_value(); }

  // The tab gets `edit`, the file changes outside from `from` to `to`, and the modal comes up.
  void raise(const std::string &edit, const std::string &from, const std::string &to) {
    shell::active_request_tab_mut(app().shell)->request.url = "http://127.0.0.1:9/" + edit;
    std::string text = on_disk();
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, from.size(), to);
    put(file(), text);
    for (int i = 0; i < 500 && app().linked.due.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      test_->run_until_parked();
    }
    ASSERT_FALSE(app().linked.due.empty()) << "no change came in for " << file();
    test_->advance_clock(std::chrono::milliseconds(300));
    redraw();
    ASSERT_EQ(app().linked.disk_conflicts.size(), 1u);
    ASSERT_TRUE(shown());
  }
  void settle_writes() {
    app().services.storage->flush_storage_writer();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    test_->run_until_parked();
    test_->advance_clock(std::chrono::milliseconds(300));
    redraw();
  }

  support::TempDir dir_;
  std::unique_ptr<gui::TestApp> test_;
  std::optional<gui::Entity<SelvorApp>> entity_;
  std::optional<gui::TestWindow> window_;
};

TEST_F(DiskConflict, EachAnswerReachesTheFileOrTheTab) {
  raise("tab-1", "disk-1", "disk-2");
  auto text = win().text_of("disk-conflict-card").value_or("");
  EXPECT_NE(text.find("Changed on disk"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Ping\" was modified on disk while you have local edits. Reload the "
                      "disk version, or overwrite the file with your edits."),
            std::string::npos)
      << text;
  // A press on the scrim outside the card changes nothing.
  win().mouse_down({20, 700});
  win().mouse_up({20, 700});
  redraw();
  EXPECT_TRUE(shown());

  // Dismiss: the tab keeps its edits and the file stays as the other program wrote it.
  ASSERT_TRUE(win().click("disk-conflict-dismiss"));
  redraw();
  EXPECT_FALSE(shown());
  EXPECT_TRUE(app().linked.disk_conflicts.empty());
  EXPECT_EQ(tab_url(), "http://127.0.0.1:9/tab-1");
  EXPECT_NE(on_disk().find("disk-2"), std::string::npos);

  // Escape answers the same; the next change of the file raises the modal again.
  raise("tab-1", "disk-2", "disk-3");
  ASSERT_TRUE(win().keystrokes("escape"));
  redraw();
  EXPECT_FALSE(shown());
  EXPECT_TRUE(app().linked.disk_conflicts.empty());
  EXPECT_EQ(tab_url(), "http://127.0.0.1:9/tab-1");
  EXPECT_NE(on_disk().find("disk-3"), std::string::npos);

  // Overwrite Disk writes the tab's edits over the file, and that write raises nothing.
  raise("tab-2", "disk-3", "disk-4");
  ASSERT_TRUE(win().click("disk-conflict-overwrite"));
  settle_writes();
  EXPECT_FALSE(shown());
  EXPECT_EQ(app().status_message, "Saved local edits to disk");
  EXPECT_NE(on_disk().find("tab-2"), std::string::npos) << on_disk();
  EXPECT_EQ(on_disk().find("disk-4"), std::string::npos) << on_disk();

  // Reload Disk Version takes the file into the tab, dropping its edits.
  raise("tab-3", "tab-2", "disk-5");
  ASSERT_TRUE(win().click("disk-conflict-reload"));
  redraw();
  EXPECT_FALSE(shown());
  EXPECT_EQ(tab_url(), "http://127.0.0.1:9/disk-5");
  EXPECT_EQ(app().status_message, "Reloaded request from disk");
  EXPECT_NE(on_disk().find("disk-5"), std::string::npos);
}

} // namespace
} // namespace selvor::ui
