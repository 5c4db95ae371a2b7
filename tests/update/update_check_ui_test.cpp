#include "app/services/updates_crash_services.h"
#include "support/scripted_server.h"
#include "tests/shell/shell_app.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace selvor::update {
namespace {

using namespace std::chrono_literals;

// "Check for Updates" in the window, against a feed that answers with `status` and `body`.
struct MenuCheck {
  testing::ShellApp shell;
  support::ScriptedServer feed;
  MenuCheck(int status, std::string body) : feed(status, "application/json", std::move(body)) {
    setenv("SELVOR_UPDATE_API_URL", feed.url("/feed").c_str(), 1);
  }
  ~MenuCheck() { unsetenv("SELVOR_UPDATE_API_URL"); }
  void check() {
    (void)shell.entity.update([](SelvorApp &a, gui::Context<SelvorApp> &) {
      a.services.updates_crash->check_for_updates_from_menu(a);
    });
  }
  void settle() {
    for (int i = 0; i < 3; ++i) {
      shell.test.run_until_parked();
      shell.test.advance_clock(150ms);
    }
    shell.test.run_until_parked();
    shell.window.draw();
  }
  UpdateStatus status() { return shell.app().services.updates_crash->update_status(shell.app()); }
};

TEST(UpdateCheckUi, MenuCheckShowsEachOutcome) {
  struct Case {
    int status;
    std::string body;
    const char *message;
    bool error;
    UpdateState state;
  } cases[] = {
      {404, "", "Selvor is up to date", false, UpdateState::idle},
      {503, "down", "Update check failed: release service answered 503 Service Unavailable: down",
       true, UpdateState::idle},
      // This build may not replace itself, so a found update ends as one to fetch by hand.
      {200, R"({"version":"99.0.0","url":"https://example.com/u.tar.gz"})",
       "Update download failed: development builds are not updated", true,
       UpdateState::download_manually},
  };
  for (const auto &c : cases) {
    MenuCheck m(c.status, c.body);
    m.check();
    EXPECT_EQ(m.shell.app().status_message, "Checking for Selvor updates…");
    EXPECT_EQ(m.status().state, UpdateState::checking);
    EXPECT_TRUE(m.status().manual_check);
    m.settle();
    EXPECT_EQ(m.shell.app().status_message, c.message) << c.body;
    EXPECT_EQ(m.shell.app().status_is_error, c.error) << c.body;
    EXPECT_EQ(m.status().state, c.state) << c.body;
    if (c.state == UpdateState::download_manually) {
      EXPECT_EQ(m.status().version, "99.0.0");
      EXPECT_TRUE(m.shell.window.find("update-available")) << "the status bar offers the page";
    }
  }
}

} // namespace
} // namespace selvor::update
