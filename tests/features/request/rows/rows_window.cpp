/*
 * Runs row builders in a test window around a real root object whose storage and request services
 * are replaced by counting ones. The root entity is created first, then a host entity that
 * rebuilds the rows from it on each render. Lookups and presses draw a frame beforehand, so they
 * see what the test has just changed.
 */
#include "tests/features/request/rows/rows_window.h"

#include "gui/element/div.h"
#include "keymap/app_actions.h"
#include "shell/attach_shell.h"
#include "shell/tabs.h"
#include "support/idle_services.h"

#include <gtest/gtest.h>

namespace selvor::testing {
namespace {

struct RowsCountingStorage : IdleCollectionStorage {
  explicit RowsCountingStorage(std::shared_ptr<RowsRecorder> r) : rec(std::move(r)) {}
  std::shared_ptr<RowsRecorder> rec;
  void save_profile_tree(SelvorApp &) override { ++rec->saves; }
};
struct CountingRequests : IdleRequestExecution {
  explicit CountingRequests(std::shared_ptr<RowsRecorder> r) : rec(std::move(r)) {}
  std::shared_ptr<RowsRecorder> rec;
  void save_cookie_jar(SelvorApp &) override { ++rec->jar_writes; }
};

struct RowsHost {
  gui::Entity<SelvorApp> app;
  RowsWindow::Build build;
  gui::AnyElement render(gui::Window &, gui::Context<RowsHost> &) {
    const SelvorApp &a = app.read();
    return gui::div().id("rows").size_full().flex_col().gap(4).p(8).children(
        build(a, app.downgrade()));
  }
};

} // namespace

// The services go in before the object is moved into its entity, and the shell is attached before
// the first window opens. `recorder` already exists here, so both services share the test's
// counters.
RowsWindow::RowsWindow(Build build, gui::Size size) {
  register_selvor_actions();
  SelvorApp built;
  built.services = default_app_services();
  built.services.storage = std::make_shared<RowsCountingStorage>(recorder);
  built.services.requests = std::make_shared<CountingRequests>(recorder);
  entity_ = test_.app().create<SelvorApp>(std::move(built));
  (void)entity_->update([](SelvorApp &a, gui::Context<SelvorApp> &) { attach_shell(a); });
  auto host = test_.app().create<RowsHost>(RowsHost{*entity_, std::move(build)});
  window_.emplace(test_.open(host, size));
}

void RowsWindow::redraw() {
  // Tests change the object through app(), which notifies nobody, so without this the rows could
  // stay as last drawn.
  entity_->notify();
  window_->run_until_parked();
  window_->draw();
}

void RowsWindow::press(const std::string &id) {
  redraw();
  auto b = window_->find(id);
  // A failed assertion leaves only this method; the calling test runs on.
  ASSERT_TRUE(b) << id;
  gui::Point centre{b->origin.x + b->size.width / 2, b->origin.y + b->size.height / 2};
  window_->mouse_down(centre);
  window_->mouse_up(centre);
  window_->run_until_parked();
  window_->draw();
}

bool RowsWindow::has(const std::string &id) {
  redraw();
  return window_->find(id).has_value();
}

std::string RowsWindow::text(const std::string &id) {
  redraw();
  auto t = window_->text_of(id);
  // A failed lookup comes back as its message in angle brackets, so a comparison shows the reason.
  return t ? *t : "<" + t.error().message + ">";
}

void open_request(SelvorApp &app, RequestState request) {
  attach_shell(app);
  shell::new_request_tab(app.shell);
  // Replaces the new tab's whole request, including any defaults it was given.
  shell::active_request_tab_mut(app.shell)->request = std::move(request);
}

const RequestState &active_request(const SelvorApp &app) {
  return shell::active_request_tab(app.shell).request;
}

} // namespace selvor::testing
