/*
 * Builds the app entity for send tests and drives it. The constructor puts in the counting storage
 * before the entity is created, then attaches the shell and after it the send road.
 */
#include "tests/features/request/send/send_fixture.h"

#include "features/request/send/send_road.h"
#include "shell/attach_shell.h"
#include "shell/tabs.h"

#include <thread>

namespace selvor::testing {

SendFixture::SendFixture() {
  SelvorApp a;
  a.services = default_app_services();
  a.services.storage = storage;
  entity_ = test_.app().create<SelvorApp>(std::move(a));
  (void)entity_.update([](SelvorApp &a, gui::Context<SelvorApp> &) { attach_shell(a); });
  send::attach_send_road(test_.app(), entity_);
}

shell::RequestTab &SendFixture::add_tab(const std::string &url) {
  auto &s = app().shell;
  shell::new_request_tab(s);
  auto *tab = shell::active_request_tab_mut(s);
  tab->request.url = url;
  return *tab;
}

bool SendFixture::run_until(const std::function<bool()> &done, std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    test_.run_until_parked();
    if (done())
      return true;
    // Each pass moves the test clock by 10 ms, while the real sleep gives other threads time to
    // work.
    test_.advance_clock(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Picks up work that became ready during the last sleep before the final verdict.
  test_.run_until_parked();
  return done();
}

} // namespace selvor::testing
