// The response body's search, selection and copy as the keys reach them.
#include "app/dispatch/app_window.h"
#include "features/request/panels/response_body_ops.h"
#include "features/request/send/apply_response.h"
#include "features/request/send/response_actions.h"
#include "features/request/send/send_services.h"
#include "gui/testing/headless_platform.h"
#include "shell/focus.h"
#include "shell/tabs.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

using testing::AppWindow;

// Drives the app window with key presses. Tests load a response with show(), type a query with
// query() and then read the selection, the clipboard and the app state.
struct ResponseActions : ::testing::Test {
  AppWindow w;
  void SetUp() override {
    w.app().settings.onboarding_done = true;
    w.app().services.requests = std::make_shared<send::SendServices>();
  }
  SelvorApp &app() { return w.app(); }
  // Opens a new tab on each call and sends the record through apply_response_to_tab, so the tab
  // gets it the way that function delivers it. Status and ok say success even when an error is
  // given.
  void show(std::string body, std::optional<std::string> error = std::nullopt) {
    shell::new_request_tab(app().shell);
    ResponseRecord r;
    r.status = 200;
    r.ok = true;
    r.body = std::move(body);
    r.error = std::move(error);
    send::apply_response_to_tab(app(), app().shell.tabs.request_tabs.back().id, std::move(r),
                                w.test().app());
  }
  // Sets the field's text directly, with no key presses, so a test must press a key afterwards for
  // the search to act on it.
  void query(std::string q) { app().shell.field_texts[FieldKind::ResponseSearch] = std::move(q); }
  std::optional<std::pair<std::size_t, std::size_t>> selection() {
    return panels::active_response_selection(app());
  }
  // The placeholder tells a clipboard that was never written from one holding an empty text.
  std::string clipboard() {
    auto c = w.test().platform().clipboard;
    return c ? c->text() : "(empty)";
  }
};

TEST_F(ResponseActions, TheSearchKeyOpensTheBarWithItsQuerySelected) {
  show("alpha beta alpha");
  EXPECT_FALSE(app().panels.response_search_open);
  EXPECT_EQ(w.press("ctrl-shift-f").stage_operation, "focus_response_search");
  EXPECT_TRUE(app().panels.response_search_open);
  EXPECT_EQ(app().shell.focus.focused_field, field(FieldKind::ResponseSearch));
  // No query has been typed yet, so the first press only opens and focuses the bar.
  EXPECT_TRUE(w.text->edits.empty());
  query("beta");
  w.press("ctrl-shift-f");
  // With a query present the same key selects it, so that typing replaces it.
  EXPECT_EQ(w.text->edits, (std::vector<std::string>{"select_all"}));
}

TEST_F(ResponseActions, EnterStepsThroughTheMatchesAndEscapeClosesInTwoSteps) {
  show("alpha beta alpha");
  w.press("ctrl-shift-f");
  query("alpha");
  struct Step {
    const char *keys;
    std::optional<std::pair<std::size_t, std::size_t>> selected;
    const char *status;
  };
  // The text has "alpha" at 0 to 5 and at 11 to 16. The third Enter wraps from the last match to
  // the first, and Shift+Enter wraps back the other way. Each step starts from the state the one
  // before it left, so their order matters.
  const std::vector<Step> steps = {
      {"enter", std::pair<std::size_t, std::size_t>{0, 5}, "Response match 1/2"},
      {"enter", std::pair<std::size_t, std::size_t>{11, 16}, "Response match 2/2"},
      {"enter", std::pair<std::size_t, std::size_t>{0, 5}, "Response match 1/2"},
      {"shift-enter", std::pair<std::size_t, std::size_t>{11, 16}, "Response match 2/2"},
  };
  for (const auto &s : steps) {
    w.press(s.keys);
    EXPECT_EQ(selection(), s.selected) << s.keys << " " << s.status;
    EXPECT_EQ(app().status_message, s.status);
  }
  // A search without a match also drops the selection of the last good one.
  query("zeta");
  w.press("enter");
  EXPECT_EQ(app().status_message, "No response matches");
  EXPECT_EQ(selection(), std::nullopt);

  query("beta");
  w.press("enter");
  ASSERT_TRUE(selection());
  // The first Escape empties the query and drops the match, the bar stays.
  EXPECT_EQ(w.press("escape").stage_operation, "clear_response_search");
  EXPECT_TRUE(app().panels.response_search_open);
  EXPECT_EQ(selection(), std::nullopt);
  EXPECT_EQ(panels::response_search_query(app()), "");
  EXPECT_EQ(app().shell.focus.focused_field, field(FieldKind::ResponseSearch));
  // With the query already empty, the second Escape closes the bar and gives up its focus.
  w.press("escape");
  EXPECT_FALSE(app().panels.response_search_open);
  EXPECT_TRUE(app().shell.focus.focused_field.is_none());
}

// A tab left keeps where its response was: its match and its scroll come back with it. A new
// response for the tab meanwhile, even one of the same size, starts at its top with no match.
TEST_F(ResponseActions, ATabLeftKeepsItsPlaceUntilItGetsANewResponse) {
  std::string body;
  for (int row = 0; row < 200; ++row)
    body += row == 120 ? "beta\n" : "alpha\n";
  // 120 rows of six bytes come before the match, so it spans 720 to 724.
  const std::pair<std::size_t, std::size_t> match{body.find("beta"), body.find("beta") + 4};
  show(body);
  const std::string first = app().shell.tabs.active_request_tab_id;
  auto &scroll = app().panels.response_rows_scroll;
  // Activating a tab alone does not swap the search state; follow_response_search_tab has to run
  // after it.
  auto shown = [&](const std::string &id) {
    shell::activate_request_tab(app().shell, id);
    send::follow_response_search_tab(app()); // as the next frame does
  };
  send::follow_response_search_tab(app());
  w.press("ctrl-shift-f");
  query("beta");
  w.press("enter");
  ASSERT_EQ(selection(), match);
  // Any place other than the top will do; it is what must come back when the tab is shown again.
  scroll.set_list_position({40, 3});

  shell::new_request_tab(app().shell);
  const std::string second = app().shell.tabs.active_request_tab_id;
  send::follow_response_search_tab(app());
  EXPECT_EQ(selection(), std::nullopt);
  // Both tabs share this one scroll handle. Putting it at the top by hand means that the position
  // checked below can only come from the restore.
  scroll.set_list_position({});
  shown(first);
  EXPECT_EQ(selection(), match);
  EXPECT_EQ(scroll.list_position(), (gui::ScrollHandle::ListPosition{40, 3}));

  shown(second);
  scroll.set_list_position({});
  ResponseRecord again;
  again.status = 200;
  // Status and text equal the old ones, so comparing sizes or content could not tell that this is
  // a new response.
  again.body = body; // the same text, sent again

  // Applied while the second tab is active; the first tab's kept place has to go although the tab
  // is not on screen.
  send::apply_response_to_tab(app(), first, std::move(again), w.test().app());
  shown(first);
  EXPECT_EQ(selection(), std::nullopt);
  EXPECT_EQ(scroll.list_position(), gui::ScrollHandle::ListPosition{});
}

TEST_F(ResponseActions, SelectAllAndCopy) {
  show("{\"id\": 1}");
  shell::drop_focus(app().shell);
  // With no selection the whole body is copied, in its formatted form and not as it was received.
  EXPECT_EQ(w.press("ctrl-c").stage_operation, "copy_response_selection");
  EXPECT_EQ(clipboard(), "{\n  \"id\": 1\n}");
  EXPECT_EQ(app().status_message, "Copied response body");
  EXPECT_TRUE(app().panels.response_copied_at);

  shell::focus_field(app().shell, field(FieldKind::Url));
  w.text->edits.clear();
  // With a field focused, Ctrl+A is the field's.
  EXPECT_EQ(w.press("ctrl-a").stage_operation, "select_all");
  shell::drop_focus(app().shell);
  EXPECT_EQ(w.press("ctrl-a").stage_operation, "select_all_response_body");
  // Offsets count in the formatted text, which has 13 characters; the received body has only 9.
  EXPECT_EQ(selection(), (std::pair<std::size_t, std::size_t>{0, 13}));
  // The formatted text starts with a brace, a newline and two spaces, so 4 to 8 covers "id" with
  // its quotes.
  panels::set_response_selection(app(), 4, 8);
  w.press("ctrl-c");
  EXPECT_EQ(clipboard(), "\"id\"");
  EXPECT_EQ(app().status_message, "Copied response selection");
}

TEST_F(ResponseActions, AFailedResponseCopiesItsErrorAndNoResponseCopiesNothing) {
  // No tab has a response yet, so the call reports that it copied nothing.
  EXPECT_FALSE(send::copy_response_selection(app(), w.test().app()));
  show("", "Connection refused");
  // show() leaves the status at 200 here, so it is the error alone that makes the error text the
  // thing to copy.
  EXPECT_TRUE(send::copy_response_selection(app(), w.test().app()));
  EXPECT_EQ(clipboard(), "Request failed: Connection refused");
  EXPECT_EQ(app().status_message, "Copied error message");
}

} // namespace
} // namespace selvor
