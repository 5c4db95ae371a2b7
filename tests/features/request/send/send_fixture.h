#pragma once

#include "app/selvor_app.h"
#include "gui/testing/test_app.h"
#include "support/idle_services.h"

#include <gtest/gtest.h>

#include <string>

namespace selvor::testing {

// Counts the saves asked for instead of reporting them unavailable.
struct CountingStorage : IdleCollectionStorage {
  int saves = 0;
  void save_profile_tree(SelvorApp &) override { ++saves; }
};

// A root object on the headless platform with the send road attached and no window.
class SendFixture {
public:
  SendFixture();
  SelvorApp &app() { return const_cast<SelvorApp &>(entity_.read()); }
  gui::TestApp &test() { return test_; }
  gui::Entity<SelvorApp> &entity() { return entity_; }

  template <class F> void update(F &&fn) {
    (void)entity_.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) { fn(a, cx.app()); });
  }
  // Appends a tab with that URL and makes it active.
  shell::RequestTab &add_tab(const std::string &url);
  // Runs foreground and background work until `done` holds or `limit` of real time passed.
  bool run_until(const std::function<bool()> &done,
                 std::chrono::milliseconds limit = std::chrono::seconds(20));

  std::shared_ptr<CountingStorage> storage = std::make_shared<CountingStorage>();

private:
  gui::TestApp test_;
  gui::Entity<SelvorApp> entity_;
};

} // namespace selvor::testing
