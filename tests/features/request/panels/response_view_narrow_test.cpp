// The response view drawn with no app: everything it shows comes from the panels' state and its
// inputs, and its listeners reach the app only through the handles they are given.
#include "domain/response/body_view.h"
#include "features/request/panels/panels_state.h"
#include "features/request/panels/response_body_ops.h"
#include "features/request/panels/response_view.h"
#include "gui/element/div.h"
#include "gui/testing/test_app.h"
#include "shell/shell_colors.h"
#include "support/drawn_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace selvor {
namespace {

// The inputs point at this fixture's own members and the callbacks capture it, so a drawn window
// must not outlive the test body. A test changes members, calls fill_body() again and then draws.
class ResponseViewNarrow : public ::testing::Test {
protected:
  ResponseViewNarrow() {
    response.status = 200;
    response.status_text = "OK";
    response.headers = {{"Content-Type", "application/json"}, {"X-Trace", "t-42"}};
    response.body = std::string(R"({"a":1,"b":[1,2]})");
    response.size_bytes = response.body.size();
    response.duration_ms = 12;
    // One pass and one failure, so the chip must report the failure and leave the pass uncounted.
    response.test_results = {{"status is 200", true, std::nullopt, {}, false},
                             {"has b", false, "expected b", {}, false}};
    // Formatting has to come before fill_body(), which reads the row starts and folds it leaves in
    // the record.
    format_response_body(response);
    example.name = "Saved";
    example.status = 201;
    example.body = "{}";
    examples = {example};
    in.response = &response;
    in.tab_id = "t1";
    in.animate = false;
    in.tab_indicator = &indicator;
    in.examples = &examples;
    in.rows = &rows;
    in.quiet = [this](const shell::AppChange &) { ++quiet_changes; };
    fill_body();
  }
  // The Body's inputs as the window gathers them for the response.
  void fill_body() {
    // Part of this is a snapshot: the response pointer, the headers flag, the visible rows and the
    // matches are taken now. Changing in.tab, in.response, folded or matches later has no effect
    // on the body until this runs again.
    ui::ResponseBodyInputs &b = in.body;
    b.response = in.response;
    b.headers = in.tab == ResponsePanelTab::headers;
    b.visible = std::make_shared<const VisibleRows>(
        compute_visible_rows(response.row_starts.size(), folded, response.folds));
    b.matches = std::make_shared<const std::vector<TextMatch>>(matches);
    b.has_text = true;
    b.quiet = in.quiet;
    b.scrollbar_drag = [] { return std::optional<float>(); };
    // Rows are looked up when the view asks for them, through pointers into the response, while
    // the visible rows and matches stay the shared snapshots made above.
    b.live_rows = [this](ui::ResponseBodyRowInputs &x, gui::Window &) {
      x.view = &response;
      x.text = shown_response_text(response);
      x.row_starts = &response.row_starts;
      x.folds = &response.folds;
      x.folded = &folded;
      x.visible = in.body.visible;
      x.matches = in.body.matches;
      // The seven formatted rows need a single digit, so the text starts at 1 × 8.5 + 30 = 38.5.
      x.gutter_width = panels::response_text_x(response.row_starts.size(), false);
      return true;
    };
  }
  // The callback reads the inputs each time it renders. The tests open a new window for each state
  // they check.
  support::DrawnWindow drawn() {
    return support::DrawnWindow(
        [this](gui::Window &w) {
          return gui::div().size_full().flex_col().child(
              ui::response_view(panels, in, w, c, update, gui::layout::Length::percent(100)));
        },
        {1000, 600});
  }
  // A missing element reads as "(none)", so a failed comparison prints that instead of reading an
  // empty optional.
  static std::string text(support::DrawnWindow &w, std::string_view id) {
    return w.window().text_of(id).value_or("(none)");
  }

  const ui::ShellColors &c = ui::default_shell_colors();
  panels::PanelsState panels;
  ResponseRecord response;
  ResponseExample example;
  std::vector<ResponseExample> examples;
  rows::RowsState rows;
  FoldedRows folded;
  std::vector<TextMatch> matches;
  shell::AnimationRecord indicator;
  ui::ResponseViewInputs in;
  // Two counters keep changes sent through the ordinary handle apart from the quiet ones. Neither
  // handler applies the change it receives.
  int changes = 0, quiet_changes = 0;
  shell::ViewUpdate update = [this](const shell::AppChange &) { ++changes; };
};

TEST_F(ResponseViewNarrow, EachTabShowsItsContentAndTheStatusAreaFromTheInputs) {
  const struct {
    ResponsePanelTab tab;
    const char *shown;
    // Null means that only the element's presence is checked.
    const char *text; // of `shown`, when it is checked
  } cases[] = {
      {ResponsePanelTab::body, "response-row-2", "3  \"b\": ["},
      {ResponsePanelTab::headers, "response-body", "X-Tracet-42"},
      {ResponsePanelTab::tests, "response-test-name-1", "has b"},
      {ResponsePanelTab::visualizer, "response-visualizer", nullptr},
      {ResponsePanelTab::examples, "response-example-row-0", nullptr},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.shown);
    in.tab = k.tab;
    fill_body();
    auto w = drawn();
    ASSERT_TRUE(w.window().find(k.shown).has_value());
    // The headers share one element whose text runs names and values together, "X-Trace" and
    // "t-42" giving "X-Tracet-42", so this looks for a part of it rather than the whole.
    if (k.text && k.tab == ResponsePanelTab::headers) {
      EXPECT_NE(text(w, k.shown).find(k.text), std::string::npos) << text(w, k.shown);
    } else if (k.text) {
      EXPECT_EQ(text(w, k.shown), k.text);
    }
    // The status area does not depend on the chosen tab, so the same three texts are expected in
    // each case.
    EXPECT_EQ(text(w, "response-pill-status"), "200 OK");
    EXPECT_EQ(text(w, "response-meta-time"), "12ms");
    EXPECT_EQ(text(w, "response-tests-chip"), "1 failed");
  }
  // A send in flight: only the pill, empty until the response starts to arrive.
  in.sending = true;
  {
    // The earlier response is still set here, yet its time must be hidden while sending.
    auto w = drawn();
    EXPECT_FALSE(w.window().find("response-meta-time").has_value());
    EXPECT_TRUE(w.window().find("response-leg-icon").has_value());
  }
  // No response, and a failed one.
  in.tab = ResponsePanelTab::body;
  in.sending = false;
  in.response = nullptr;
  // The body holds its own copy of the response pointer, so clearing in.response alone would leave
  // the body showing the old one.
  fill_body();
  {
    auto w = drawn();
    EXPECT_NE(text(w, "response-body").find("Send a request"), std::string::npos);
    EXPECT_EQ(text(w, "response-pill-status"), "-");
  }
  // The status is still 200: an error takes precedence over the code in the pill, and the size is
  // hidden as well.
  response.error = "refused";
  in.response = &response;
  fill_body();
  auto w = drawn();
  EXPECT_EQ(text(w, "response-error"), "Request failed: refused");
  EXPECT_EQ(text(w, "response-pill-status"), "Failed");
  EXPECT_FALSE(w.window().find("response-meta-size").has_value());
}

TEST_F(ResponseViewNarrow, TheSearchCounterComesFromTheGatheredMatches) {
  panels.response_search_open = true;
  const struct {
    std::vector<TextMatch> matches;
    // Counted from zero, so 1 is shown as 2. With no current match the counter starts at 1 if
    // there are matches, and the ellipsis stands for a search still running.
    std::optional<std::size_t> current;
    bool running;
    const char *query;
    const char *counter;
  } cases[] = {
      {{{0, 1}, {4, 5}}, 1, false, "x", "2/2"},
      {{{0, 1}, {4, 5}}, std::nullopt, true, "x", "1/2\u2026"},
      {{}, std::nullopt, true, "x", "\u2026"},
      {{}, std::nullopt, false, "x", "0/0"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.counter);
    // The matches must be set before fill_body(), which copies them. The query, current match and
    // running flag are not touched by it and can follow.
    matches = k.matches;
    fill_body();
    in.body.search_query = k.query;
    in.body.search_current = k.current;
    in.body.search_running = k.running;
    auto w = drawn();
    EXPECT_EQ(text(w, "response-search-counter"), k.counter);
  }
}

TEST_F(ResponseViewNarrow, PressesGoThroughTheHandlesItWasGiven) {
  auto w = drawn();
  ASSERT_TRUE(w.window().click("response-tab-headers"));
  // The press is only counted and in.tab stays on the body, so the copy button is pressed with the
  // body tab still chosen.
  EXPECT_EQ(changes, 1);
  ASSERT_TRUE(w.window().click("response-copy-body"));
  EXPECT_EQ(changes, 2);
  // The frame's measurements go through the handle that does not redraw.
  EXPECT_GT(quiet_changes, 0);
}

} // namespace
} // namespace selvor
