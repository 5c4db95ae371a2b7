// Test result rows, header rows and saved examples of the response view.
#include "tests/features/request/rows/rows_window.h"

#include "features/request/rows/response_example_row.h"
#include "features/request/rows/response_header_row.h"
#include "features/request/rows/response_test_row.h"
#include "gui/platform/platform.h"
#include "gui/scene/scene.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using testing::RowsWindow;

// `skipped` stands apart from `passed`: the skipped case below has passed false and skipped true,
// so a badge taken from `passed` alone would read FAIL.
TestResult result(std::string name, bool passed, std::vector<std::string> via = {},
                  std::optional<std::string> error = std::nullopt, bool skipped = false) {
  TestResult r;
  r.name = std::move(name);
  r.passed = passed;
  r.via = std::move(via);
  r.error = std::move(error);
  r.skipped = skipped;
  return r;
}

TEST(ResponseTestRows, BadgeViaNameAndMessage) {
  // The position in this list is the number in the element ids. Row 1 fails with no error and must
  // show no message, while row 2 passes with an error and must show it: the message follows
  // `error`, not the outcome.
  const std::vector<TestResult> results = {
      result("status is 200", true),
      result("has token", false, {"Login", "Auth"}),
      result("kept", true, {}, "took 3 tries"),
      result("not run", false, {}, std::nullopt, true),
  };
  // The builder holds `results` by reference and runs again on later frames, so the list has to be
  // declared before the window and outlive it.
  RowsWindow w([&](const SelvorApp &, const gui::WeakEntity<SelvorApp> &) {
    std::vector<gui::AnyElement> out;
    for (std::size_t i = 0; i < results.size(); ++i)
      out.push_back(response_test_row(i, results[i], default_shell_colors()));
    // No expectation reads this row. It puts an 80-character name without a break, beside an empty
    // value, through the same drawing as the others.
    out.push_back(response_header_row(std::string(80, 'N'), "", default_shell_colors().border,
                                      default_shell_colors().info,
                                      default_shell_colors().text_muted));
    return out;
  });
  EXPECT_EQ(w.text("response-test-badge-0"), "PASS");
  EXPECT_FALSE(w.has("response-test-via-0"));
  EXPECT_EQ(w.text("response-test-badge-1"), "FAIL");
  // The mark follows each name, the last one too, since the test's own name comes after it.
  EXPECT_EQ(w.text("response-test-via-1"), "Login \u203a Auth \u203a");
  EXPECT_FALSE(w.has("response-test-message-1"));
  EXPECT_EQ(w.text("response-test-badge-2"), "PASS");
  EXPECT_EQ(w.text("response-test-message-2"), "took 3 tries");
  // A skipped result says so instead of passing or failing.
  EXPECT_EQ(w.text("response-test-badge-3"), "SKIP");
}

// Beside the 180 px name a narrow panel leaves little room: the value keeps room for words
// (the view scrolls sideways) and goes on the next line only after a blank or a hyphen.
TEST(ResponseHeaderRows, ANarrowPanelBreaksAValueOnlyBetweenWords) {
  const std::vector<std::string> values = {
      "gunicorn/19.9.0",
      "keep-alive",
      "max-age=31536000; includeSubDomains; preload; report-uri=/csp; upgrade-insecure",
  };
  for (const auto &value : values) {
    // The host pads 8 px on each side, so 230 px leaves 214, and the 180 px name leaves about 34
    // px for the value.
    RowsWindow w(
        [&](const SelvorApp &, const gui::WeakEntity<SelvorApp> &) {
          std::vector<gui::AnyElement> out;
          out.push_back(response_header_row("server", value, default_shell_colors().border,
                                            default_shell_colors().info,
                                            default_shell_colors().text_muted));
          return out;
        },
        {230, 200});
    // The scene is read directly below, without has() or text(), which would have drawn a frame
    // first.
    w.redraw();
    // Points into a layout the drawn scene refers to, so no new frame may be drawn before the loop
    // over its rows ends.
    const gui::TextLayout *shown = nullptr;
    for (const auto *t : w.window().window().scene().all<gui::TextPrimitive>())
      if (t->layout && t->layout->text() == value)
        shown = t->layout.get();
    ASSERT_TRUE(shown) << value;
    // A row's start is an offset into the value. The first row starts at 0 and has no character
    // before it, so the guard also keeps start - 1 from wrapping round.
    for (const auto &row : shown->rows())
      if (row.start > 0) {
        // In "keep-alive" a row may start at 5, after the hyphen at 4. "gunicorn/19.9.0" has
        // neither a blank nor a hyphen, so any second row fails.
        EXPECT_NE(std::string_view(" -").find(value[row.start - 1]), std::string_view::npos)
            << value << " broken at " << row.start;
      }
  }
}

// The index picks the edge cases: 1 has an empty URL and body, and 3 has status 0 with no status
// text. The tests rely on these positions.
std::vector<ResponseExample> examples(std::size_t n) {
  std::vector<ResponseExample> out;
  const std::uint16_t statuses[] = {200, 302, 500, 0};
  for (std::size_t i = 0; i < n; ++i) {
    ResponseExample e;
    e.name = "example " + std::to_string(i);
    e.status = statuses[i % 4];
    e.status_text = i % 4 == 3 ? "" : "Text";
    e.request_method = "GET";
    e.request_url = i == 1 ? "" : "https://api.test/items";
    e.headers = {{"Content-Type", "application/json"}};
    e.body = i == 1 ? "" : "{\"id\":" + std::to_string(i) + "}";
    out.push_back(std::move(e));
  }
  return out;
}

void copy_into_clipboard(SelvorApp &app, gui::Context<SelvorApp> &cx, gui::Window &w,
                         std::size_t index, const std::string &body) {
  cx.app().platform().write_to_clipboard(body);
  app.rows.hovered_option = index; // where the test can see which row copied
  (void)w;
}

// The builder captures `this`, so the view must outlive its window and stay where it is. The list
// is read anew on each build, and a list of exactly one sets the flag that marks a lone example.
struct ExamplesView {
  std::vector<ResponseExample> list;
  CopiedExample copied;
  gui::Instant now{};
  RowsWindow::Build build() {
    return [this](const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak) {
      std::vector<gui::AnyElement> out;
      for (std::size_t i = 0; i < list.size(); ++i)
        out.push_back(response_example_row(app, weak, i, list[i], list.size() == 1, copied, now,
                                           default_shell_colors(), copy_into_clipboard));
      return out;
    };
  }
};

// A saved pretty JSON body reads as it was saved: a line of the window per line of the body,
// indents kept, not one run-on paragraph.
TEST(ResponseExamples, APrettyBodyKeepsItsLines) {
  ExamplesView v{examples(1), {}, {}};
  // Mixes LF and CRLF endings with a blank line. The expected lines carry no carriage return, and
  // the blank one is left out of the comparison.
  v.list[0].body = "{\n  \"id\": 0,\r\n\n  \"tags\": [\"a\"]\n}";
  RowsWindow w(v.build());
  w.redraw();
  auto &tw = w.window();
  const char *lines[] = {"{", "  \"id\": 0,", "  \"tags\": [\"a\"]", "}"};
  float above = -1;
  for (const char *line : lines) {
    const auto baseline = tw.drawn_baseline(line);
    ASSERT_TRUE(baseline) << line;
    // Each baseline must lie more than 10 px below the one before, which proves separate lines in
    // the right order. Starting from -1, the first only has to be past 9.
    EXPECT_GT(*baseline, above + 10) << line;
    above = *baseline;
  }
}

// The example is open before any press, so the closing press has to be remembered: a default
// worked out afresh on each frame would open it again.
TEST(ResponseExamples, ASingleExampleStartsOpenAndStaysClosedOnceClosed) {
  ExamplesView v{examples(1), {}, {}};
  RowsWindow w(v.build());
  EXPECT_EQ(w.text("response-example-body-0"), "{\"id\":0}");
  w.press("response-example-header-0");
  EXPECT_FALSE(w.has("response-example-body-0"));
  w.redraw();
  EXPECT_FALSE(w.has("response-example-body-0"));
}

// Four examples turn the lone-example flag off, so all start closed. Row 1 is opened first because
// its empty body must show a placeholder, then row 2 must close it.
TEST(ResponseExamples, OneRowOpensAtATime) {
  ExamplesView v{examples(4), {}, {}};
  RowsWindow w(v.build());
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_FALSE(w.has("response-example-body-" + std::to_string(i)));
  w.press("response-example-header-1");
  EXPECT_EQ(w.text("response-example-body-1"), "(empty body)");
  w.press("response-example-header-2");
  EXPECT_FALSE(w.has("response-example-body-1"));
  EXPECT_TRUE(w.has("response-example-body-2"));
  // Status pills: a label only where there is one.
  EXPECT_EQ(w.text("response-example-status-0"), "200 Text");
  EXPECT_EQ(w.text("response-example-status-1"), "302 Text");
  EXPECT_FALSE(w.has("response-example-status-3"));
}

TEST(ResponseExamples, CopyGoesToTheHandlerWithTheBodyAndTheCheckLastsTwoSeconds) {
  ExamplesView v{examples(3), {}, {}};
  RowsWindow w(v.build());
  w.press("response-example-copy-2");
  ASSERT_TRUE(w.test().platform().clipboard);
  EXPECT_EQ(w.test().platform().clipboard->text(), "{\"id\":2}");
  EXPECT_EQ(w.app().rows.hovered_option, 2u);
  // The copy button does not open its row.
  EXPECT_FALSE(w.has("response-example-body-2"));
  // Time is passed in as an argument, so the limit is checked without waiting: 1999 ms still
  // counts, 2000 ms does not, and another row never shares the check.
  const gui::Instant t0{};
  const CopiedExample copied = std::pair<std::size_t, gui::Instant>{2, t0};
  EXPECT_TRUE(example_recently_copied(copied, 2, t0 + std::chrono::milliseconds(1999)));
  EXPECT_FALSE(example_recently_copied(copied, 2, t0 + std::chrono::milliseconds(2000)));
  EXPECT_FALSE(example_recently_copied(copied, 1, t0));
}

} // namespace
} // namespace selvor::ui
