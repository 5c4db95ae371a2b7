#include "features/request/panels/copy_generated_code.h"
#include "gui/testing/test_app.h"
#include "tests/shell/shell_host.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using namespace std::chrono_literals;
using testing::ShellHost;

struct Fixture {
  gui::TestApp app;
  gui::Entity<ShellHost> host = app.app().create<ShellHost>();
  gui::TestWindow window = app.open(host, {1040, 720});
  std::vector<std::string> statuses;
  const shell::ShellState &s() { return host.read().s; }
  void copy() {
    ShellUpdate update =
        [weak = host.downgrade()](const std::function<void(shell::ShellState &)> &fn) {
          (void)weak.update([&](ShellHost &h, gui::Context<ShellHost> &) { fn(h.s); });
        };
    copy_generated_code(
        window.window(), update, [this](std::string m) { statuses.push_back(std::move(m)); },
        "curl https://example.com");
  }
};

TEST(CopiedCode, TheLabelTurnsBackAbout2sAfterTheLatestCopy) {
  Fixture f;
  f.copy();
  EXPECT_TRUE(f.s().code_copied);
  EXPECT_EQ(f.app.platform().clipboard->text(), "curl https://example.com");
  EXPECT_EQ(f.statuses, std::vector<std::string>{"Copied generated code"});
  f.app.advance_clock(1s);
  f.copy();
  // The first copy's task finds the newer copy less than 2 s old.
  f.app.advance_clock(1050ms);
  EXPECT_TRUE(f.s().code_copied);
  f.app.advance_clock(950ms);
  EXPECT_TRUE(f.s().code_copied);
  f.app.advance_clock(50ms);
  EXPECT_FALSE(f.s().code_copied);
  EXPECT_FALSE(f.s().code_copied_at);
}

TEST(CopiedCode, ALabelClearedMeanwhileStaysCleared) {
  Fixture f;
  f.copy();
  (void)f.host.update([](ShellHost &h, gui::Context<ShellHost> &) { h.s.code_copied = false; });
  f.app.advance_clock(1500ms);
  EXPECT_FALSE(f.s().code_copied);
  f.app.advance_clock(2500ms);
  EXPECT_FALSE(f.s().code_copied);
  EXPECT_TRUE(f.s().code_copied_at);
}

} // namespace
} // namespace selvor::ui
