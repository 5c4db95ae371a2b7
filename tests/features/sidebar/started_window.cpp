/*
 * Runs the program through start_program on a data folder and can stop and start it again within
 * one test. data_ outlives each run while the app, entity and window id are replaced, so a second
 * start() reads what the first run saved. References from app() or test() must not be kept across
 * stop().
 */
#include "tests/features/sidebar/started_window.h"

#include "app/build_selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "features/sidebar/sidebar_services.h"
#include "keymap/app_actions.h"
#include "support/started_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>

namespace selvor::testing {

namespace fs = std::filesystem;

StartedWindow::StartedWindow() {
  register_selvor_actions();
  start();
}

StartedWindow::StartedWindow(fs::path data) : data_(std::move(data)) {
  register_selvor_actions();
  start();
}

StartedWindow::~StartedWindow() { stop(); }

fs::path StartedWindow::copy_of_fixture(const std::string &name) {
  fs::path target = dir_.path() / "linked" / name;
  fs::create_directories(target.parent_path());
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection" / name, target,
           fs::copy_options::recursive);
  return target;
}

void StartedWindow::start() {
  test_ = std::make_unique<gui::TestApp>();
  start_program(*test_, data(), window_, entity_);
  settle();
  // On failure this leaves start() only; the constructor still completes, with entity_ empty.
  ASSERT_TRUE(entity_);
  app().settings.onboarding_done = true;
  // The setting was changed outside an update, so a redraw is requested by hand.
  window().window().refresh();
  settle();
}

void StartedWindow::stop() {
  // Lets the destructor run after a test's own stop().
  if (!test_)
    return;
  if (entity_) {
    window().platform_window().close();
    test_->run_until_parked();
  }
  // The handle is released before the app it came from.
  entity_.reset();
  test_.reset();
}

void StartedWindow::settle() {
  for (int i = 0; i < 6; ++i) {
    test_->run_until_parked();
    test_->advance_clock(std::chrono::milliseconds(20));
    // start() settles before it has checked that entity_ was filled.
    if (entity_)
      window().draw();
  }
}

void StartedWindow::open(const fs::path &folder) {
  test_->platform().answer_next_open_dialog(std::vector<std::string>{folder.string()});
  (void)entity_->update([](SelvorApp &a, gui::Context<SelvorApp> &) {
    a.services.sidebar->open_collection_folder(a);
  });
  settle();
}

void StartedWindow::click(const std::string &id) {
  // Tests change the app's state directly, outside an update that would notify.
  test_->app().notify(entity_->id());
  window().draw();
  EXPECT_TRUE(window().click(id)) << id;
  settle();
}

void StartedWindow::type(const std::string &text) {
  window().type_text(text);
  settle();
}

void StartedWindow::type_by_key(const std::string &text) {
  // Goes byte by byte, so text must be ASCII: "é" in UTF-8 would arrive as two broken pieces.
  for (char c : text) {
    window().type_text(std::string(1, c));
    window().draw();
  }
  settle();
}

bool StartedWindow::shown(const std::string &id) {
  // Tests change the app's state directly, outside an update that would notify.
  test_->app().notify(entity_->id());
  window().draw();
  return window().find(id).has_value();
}

void StartedWindow::flush() { app().services.storage->flush_storage_writer(); }

} // namespace selvor::testing
