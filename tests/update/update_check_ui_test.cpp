#include "app/services/updates_crash_services.h"
#include "support/scripted_server.h"
#include "tests/app/window_scenario.h"
#include "tests/shell/shell_app.h"
#include "update/app_updates.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace selvor::update {
namespace {

using namespace std::chrono_literals;

// "Check for Updates" in the window, against a feed that answers with `status` and `body`.
struct MenuCheck {
  testing::ShellApp shell;
  support::ScriptedServer feed;
  MenuCheck(int status, std::string body, std::string_view channel = "stable")
      : feed(status, "application/json", std::move(body)) {
    setenv("SELVOR_UPDATE_API_URL", feed.url("/feed").c_str(), 1);
    shell.app().services.updates_crash = std::make_shared<AppUpdates>(channel);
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
  const std::string offered = R"({"version":"99.0.0","url":"https://example.com/u.tar.gz"})";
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
      // A release without this build's archive is a fault of the feed, not "up to date".
      {200,
       R"([{"tag_name":"v99.0.0","assets":[{"name":"other.zip","browser_download_url":"x"}]}])",
       "Update check failed: release 99.0.0 has no selvor-linux-x86_64.tar.gz asset", true,
       UpdateState::idle},
      // This build may not replace itself, so a found update ends as one to fetch by hand.
      {200, offered, "Update download failed: this build carries no update key", true,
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
      ASSERT_TRUE(m.shell.window.find("update-available")) << "the status bar offers the build";
      // The feed the environment chose offered this build; our own page does not have it.
      ASSERT_TRUE(m.shell.window.click("update-available"));
      m.shell.test.run_until_parked();
      EXPECT_EQ(m.shell.test.platform().opened_urls,
                std::vector<std::string>{"https://example.com/u.tar.gz"});
    }
  }
}

TEST(UpdateCheckUi, DevelopmentBuildNeverAsksTheFeed) {
  MenuCheck m(200, R"({"version":"99.0.0","url":"https://example.com/u.tar.gz"})", "dev");
  m.check();
  m.settle();
  EXPECT_EQ(m.shell.app().status_message, "Development builds are not updated");
  EXPECT_FALSE(m.shell.app().status_is_error);
  EXPECT_EQ(m.status().state, UpdateState::idle);
  EXPECT_FALSE(m.shell.window.find("update-available"));
  EXPECT_TRUE(m.feed.requests().empty());
}

// The same in the real window: the menu's check says so at once and offers no download.
TEST(UpdateCheckUi, DevelopmentBuildSaysSoInTheWindow) {
  support::ScriptedServer feed(200, "application/json",
                               R"({"version":"0.2.0","url":"https://example.com/u.tar.gz"})");
  setenv("SELVOR_UPDATE_API_URL", feed.url("/feed").c_str(), 1);
  support::TempDir dir;
  auto r = testing::run_scenario(std::filesystem::path(SELVOR_FIXTURES_DIR) / "scenarios" /
                                     "update_check_dev.json",
                                 dir.path(), "");
  unsetenv("SELVOR_UPDATE_API_URL");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
  EXPECT_TRUE(feed.requests().empty());
}

} // namespace
} // namespace selvor::update
