/*
 * Builds an app in-process around recording storage and import objects, then drives its sidebar
 * through a headless window. Opening a folder and clicking both end in settle(), so a test can
 * check state as soon as they return.
 */
#include "tests/features/sidebar/sidebar_window.h"

#include "features/sidebar/sidebar_services.h"

#include <chrono>

namespace selvor::testing {

namespace fs = std::filesystem;

SidebarWindow::SidebarWindow() {
  register_selvor_actions();
  StartupEssentials essentials;
  AppServices services = default_app_services();
  // The fixture keeps its own pointers to both recorders, so tests can read what the app called.
  services.storage = storage;
  services.onboarding = import;
  auto data = dir_.path() / "data";
  fs::create_directories(data);
  SelvorApp built =
      build_selvor_app(test_.app(), std::move(essentials), std::move(services), AppFiles{data});
  built.collections_loading = false;
  entity_ = test_.app().create<SelvorApp>(std::move(built));
  window_.emplace(test_.open(*entity_, {1040, 720}));
  window_->draw();
}

void SidebarWindow::settle() {
  // A fixed 20 rounds, 400 ms of test clock in total; work scheduled later than that stays
  // pending.
  for (int i = 0; i < 20; ++i) {
    test_.run_until_parked();
    test_.advance_clock(std::chrono::milliseconds(20));
    window_->draw();
  }
}

fs::path SidebarWindow::fixture_copy(const std::string &name) {
  fs::path source = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection";
  if (!name.empty())
    source /= name;
  fs::path target = dir_.path() / "copies" / (name.empty() ? "set" : name);
  fs::create_directories(target.parent_path());
  // Existing files are not overwritten: copying the same name twice in one window throws.
  fs::copy(source, target, fs::copy_options::recursive);
  return target;
}

fs::path SidebarWindow::folder(const std::string &name) {
  fs::path p = dir_.path() / "folders" / name;
  fs::create_directories(p);
  return p;
}

void SidebarWindow::open(const fs::path &folder) {
  // Queued before the flow starts, so the answer is there when it asks.
  test_.platform().answer_next_open_dialog(std::vector<std::string>{folder.string()});
  (void)entity_->update([](SelvorApp &a, gui::Context<SelvorApp> &) {
    a.services.sidebar->open_collection_folder(a);
  });
  settle();
}

void SidebarWindow::click(const std::string &id) {
  window_->draw();
  auto r = window_->click(id);
  EXPECT_TRUE(r) << id;
  settle();
}

} // namespace selvor::testing
