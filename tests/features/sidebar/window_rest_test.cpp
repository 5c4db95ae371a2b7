#include "input/blink_manager.h"
#include "shell/tabs.h"
#include "tests/features/sidebar/started_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace selvor::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto rest = 5s;
// A focused field's caret blinks: one frame per toggle is all it may draw.
constexpr auto caret_frames = static_cast<size_t>(rest / input::BlinkManager::interval);

// Once what an action set off has ended (a transition, a delayed fade, the open's own work), a
// window left alone draws no frame beyond `allowed` and asks for none: frames counted over
// five seconds.
void expect_rest(StartedWindow &w, const std::string &after, size_t allowed = 0) {
  w.test().advance_clock(1s);
  w.test().run_until_parked();
  const auto frames = w.window().window().frame_count();
  for (auto t = 0s; t < rest; t += 1s) {
    w.test().advance_clock(1s);
    w.test().run_until_parked();
  }
  EXPECT_LE(w.window().window().frame_count() - frames, allowed) << "at rest after " << after;
  EXPECT_FALSE(w.window().window().frame_requested()) << "at rest after " << after;
}

TEST(SidebarRest, TheWindowRestsAfterTheStartCtrlOASendAndTheSettingsPage) {
  StartedWindow w;
  expect_rest(w, "the start");

  w.test().platform().answer_next_open_dialog(
      std::vector<std::string>{w.copy_of_fixture("DerfingTest__TestCollection").string()});
  ASSERT_TRUE(w.window().keystrokes("ctrl-o"));
  for (int i = 0;
       i < 100 && (w.app().collections().empty() || w.app().sidebar.open_collection_flow); ++i)
    w.settle();
  ASSERT_FALSE(w.app().collections().empty());
  ASSERT_TRUE(w.shown("collections-list"));
  expect_rest(w, "Ctrl+O of a folder");

  // Nothing listens on port 9: the send ends with its error shown.
  shell::new_request_tab(w.app().shell);
  w.app().shell.tabs.request_tabs.back().request.url = "http://127.0.0.1:9/";
  w.settle();
  ASSERT_TRUE(w.window().keystrokes("f5"));
  for (int i = 0; i < 100 && !w.app().shell.sending_tabs.empty(); ++i)
    w.settle();
  ASSERT_TRUE(w.app().shell.sending_tabs.empty());
  expect_rest(w, "a send", caret_frames);

  ASSERT_TRUE(w.window().keystrokes("ctrl-,"));
  w.settle();
  ASSERT_TRUE(w.shown("settings-window"));
  expect_rest(w, "opening the settings page", caret_frames);
}

} // namespace
} // namespace selvor::testing
