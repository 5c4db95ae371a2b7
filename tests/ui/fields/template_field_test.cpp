// The URL bar as a template field in the window, with the real text input.
#include "app/selvor_app.h"
#include "app/shell/focus.h"
#include "app/shell/shell_app.h"
#include "app/shell/tabs.h"
#include "domain/dynamic/captured_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fmt/format.h>

namespace selvor {
namespace {

// Each test starts with one active environment that defines only host, and with the URL field
// drawn but out of focus. Tests change the app state directly and call redraw before they read the
// window again.
struct TemplateFieldTest : ::testing::Test {
  testing::ShellApp f;
  void SetUp() override {
    f.app().settings.onboarding_done = true;
    EnvVar host;
    host.key = "host";
    host.value = "api.test";
    Environment env;
    env.id = "e1";
    env.name = "Dev";
    env.variables = {host};
    f.app().environments = {env};
    f.app().active_environment_id = "e1";
    // Accent and error get different hues, 0.6 and 0, so runs coloured from them can be told
    // apart.
    f.app().palette.accent = gui::hsla(0.6f, 0.8f, 0.6f, 1);
    f.app().palette.error = gui::hsla(0, 0.8f, 0.6f, 1);
    // The three placeholders cover a variable of the active environment, a dynamic value and a
    // name nobody defines. Their order matters, since the tests index the highlight runs by it.
    request().url = "https://{{host}}/{{$today}}/{{missing}}";
    // A new tab focuses its URL; the test starts away from it.
    shell::drop_focus(f.app().shell);
    redraw();
  }
  RequestState &request() { return shell::active_request_tab_mut(f.app().shell)->request; }
  void redraw() {
    f.window.window().refresh();
    f.window.draw();
  }
  // The fallback makes an absent field fail a comparison visibly instead of passing for empty
  // text.
  std::string url_text() { return f.window.text_of("url-field").value_or("<none>"); }
};

TEST_F(TemplateFieldTest, AnUnfocusedUrlPreviewsDatesAndAFocusedOneShowsTheText) {
  const auto today = std::chrono::floor<std::chrono::days>(CapturedTime::now().local());
  const std::chrono::year_month_day ymd(today);
  const std::string date =
      fmt::format("{:04}-{:02}-{:02}", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  // Only the date gains a value, inside its braces; host keeps its bare name although it resolves,
  // and so does missing.
  EXPECT_EQ(url_text(), "https://{{host}}/{{$today:" + date + "}}/{{missing}}");
  ASSERT_TRUE(f.window.click("url-field"));
  f.test.run_until_parked();
  redraw();
  EXPECT_EQ(f.app().shell.focus.focused_field, field(FieldKind::Url));
  EXPECT_EQ(url_text(), request().url);
  // Typing goes to the request through the field's input.
  f.window.type_text("x");
  f.test.run_until_parked();
  redraw();
  EXPECT_TRUE(request().url.find('x') != std::string::npos) << request().url;
}

TEST_F(TemplateFieldTest, TheFieldsInputColoursItsPlaceholdersByWhetherTheyResolve) {
  ASSERT_TRUE(f.window.click("url-field"));
  f.test.run_until_parked();
  redraw();
  auto in = f.input_of(field(FieldKind::Url));
  auto it = in.read().highlights.find(1);
  ASSERT_NE(it, in.read().highlights.end());
  const auto &runs = it->second;
  // This has to stop the test on a wrong count, because the lines below index runs 0 to 2.
  ASSERT_EQ(runs.size(), 3u);
  // {{host}} and {{$today}} resolve and share a colour; {{missing}} takes another.
  EXPECT_EQ(runs[0].style.color, runs[1].style.color);
  EXPECT_NE(runs[0].style.color, runs[2].style.color);
  // Runs hold start and end offsets into the URL. Here the last one spans 28 to 39, the 11
  // characters of {{missing}}.
  EXPECT_EQ(request().url.substr(runs[2].start, runs[2].end - runs[2].start), "{{missing}}");
}

} // namespace
} // namespace selvor
