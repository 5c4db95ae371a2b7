/*
 * Checks the shell's operations on menus, focus, panels and request tabs by calling them straight
 * on a ShellState and reading the state back. A fixture supplies that state together with
 * recording services, which count the calls that leave the shell, such as saves, and stand in for
 * the text of the fields. Request edits run against a tab opened first with new_request_tab, since
 * they act on the active one. The last test uses a started window instead, because it depends on
 * real key presses, drawing and text selection.
 */
#include "features/request/panels/request_badges.h"
#include "features/request/request.h"
#include "shell/focus.h"
#include "shell/request_edits.h"
#include "shell/tabs.h"
#include "tests/features/sidebar/started_window.h"
#include "tests/shell/recording_services.h"

#include <gtest/gtest.h>

namespace selvor::shell {
namespace {

using testing::RecordingServices;

// Built anew in each test, so call counts and tab numbers start over. The reference s is bound by
// calling seams.state(), so seams has to stay declared before it: members are initialized in
// declaration order.
struct Fixture {
  RecordingServices seams;
  ShellState &s = seams.state();
};

// The return value tells whether something was open, not whether anything was done: the first call
// answers false and still drops the half-typed text and resets the project diff.
TEST(Focus, DismissingWithNothingOpenStillResetsEditsAndTheProjectDiff) {
  Fixture f;
  f.s.focus.pending_edit_texts[0] = "half";
  EXPECT_FALSE(dismiss_overlays(f.s));
  EXPECT_FALSE(f.s.focus.pending_edit_texts[0]);
  EXPECT_EQ(f.seams.count("reset project diff"), 1u);
  f.s.menus.app_menu_open = true;
  f.s.overlays.response_menu_open = true;
  EXPECT_TRUE(dismiss_overlays(f.s));
  EXPECT_FALSE(f.s.menus.app_menu_open);
  EXPECT_FALSE(f.s.overlays.response_menu_open);
  // Both menus are closed by now, so the git state alone has to make the result true.
  f.seams.git_open_state = true;
  EXPECT_TRUE(dismiss_overlays(f.s));
}

// The toggles are chained on one state. The method menu closes the app menu but spares the auth
// type menu and the environment picker; the body mode menu then closes the first two request
// menus, and the folder picker closes its neighbour and the body mode menu.
TEST(Focus, EachMenuToggleClosesOnlyTheMenusOfItsRow) {
  Fixture f;
  f.s.menus.app_menu_open = true;
  f.s.menus.auth_type_menu_open = true;
  f.s.menus.env_collection_picker_open = true;
  f.s.menus.menu_highlight = 4;
  toggle_method_menu(f.s);
  EXPECT_TRUE(f.s.menus.method_menu_open);
  EXPECT_FALSE(f.s.menus.app_menu_open);
  EXPECT_TRUE(f.s.menus.auth_type_menu_open);
  EXPECT_TRUE(f.s.menus.env_collection_picker_open);
  // The highlight is one index shared by the menus, so 4 left from another menu has to go back to
  // 0 when a new one opens.
  EXPECT_EQ(f.s.menus.menu_highlight, 0u);
  toggle_body_mode_menu(f.s);
  EXPECT_FALSE(f.s.menus.auth_type_menu_open);
  EXPECT_FALSE(f.s.menus.method_menu_open);
  toggle_env_folder_picker(f.s);
  EXPECT_FALSE(f.s.menus.env_collection_picker_open);
  EXPECT_FALSE(f.s.menus.body_mode_menu_open);
}

TEST(Focus, OpeningTheCollectionMenuClosesEveryOtherSmallMenu) {
  Fixture f;
  f.s.menus.auth_type_menu_open = true;
  f.s.menus.env_collection_picker_open = true;
  f.s.menus.env_folder_picker_open = true;
  f.s.menus.method_menu_open = true;
  toggle_collection_menu(f.s);
  EXPECT_TRUE(f.s.menus.collection_menu_open);
  EXPECT_FALSE(f.s.menus.auth_type_menu_open);
  EXPECT_FALSE(f.s.menus.env_collection_picker_open);
  EXPECT_FALSE(f.s.menus.env_folder_picker_open);
  EXPECT_FALSE(f.s.menus.method_menu_open);
}

// The search text is emptied at both ends: "old" goes when the menu opens, and "typed" goes when
// another menu's toggle closes it, along with the focus.
TEST(Focus, TheCollectionMenuOwnsItsSearchField) {
  Fixture f;
  f.s.field_texts[FieldKind::NewCollection] = "old";
  toggle_collection_menu(f.s);
  EXPECT_EQ(f.s.focus.focused_field, field(FieldKind::NewCollection));
  EXPECT_EQ(f.s.field_texts[FieldKind::NewCollection], "");
  f.s.field_texts[FieldKind::NewCollection] = "typed";
  toggle_app_menu(f.s);
  EXPECT_TRUE(f.s.focus.focused_field.is_none());
  EXPECT_EQ(f.s.field_texts[FieldKind::NewCollection], "");
  EXPECT_FALSE(f.s.menus.collection_menu_open);
}

TEST(Focus, FocusingPlacesTheCaretAndOpensEveryFold) {
  Fixture f;
  f.seams.texts[FieldKind::Url] = "https://example.com";
  f.s.focus.collapsed_response_folds = {3, 7};
  f.s.code_copied = true;
  focus_field(f.s, field(FieldKind::Url));
  EXPECT_EQ(f.s.focus.focused_input_cursor, 19u);
  EXPECT_TRUE(f.s.focus.collapsed_response_folds.empty());
  EXPECT_EQ(f.s.focus.response_fold_generation, 1u);
  EXPECT_FALSE(f.s.code_copied);
  focus_field(f.s, field(FieldKind::Body));
  EXPECT_EQ(f.s.focus.focused_input_cursor, 0u);
  new_request_tab(f.s);
  EXPECT_EQ(f.s.focus.focused_field, field(FieldKind::Url));
  EXPECT_EQ(f.s.focus.focused_input_cursor, 0u);
}

// With the clock at 1000, a cookie expiring at 999 or at exactly 1000 is dropped, one at 5000
// stays, and one without an expiry stays as a session cookie. The order of the survivors is kept.
TEST(Focus, TheCookiesPanelExpiresCookiesAndSavesOnlyWhenSomeWent) {
  Fixture f;
  auto cookie = [](std::string name, std::optional<std::uint64_t> expires) {
    Cookie c;
    c.name = std::move(name);
    c.domain = "example.com";
    c.path = "/";
    c.expires_at = expires;
    return c;
  };
  f.seams.app().cookie_jar = {cookie("gone", 999), cookie("session", std::nullopt),
                              cookie("later", 5000), cookie("also-gone", 1000)};
  select_request_panel(f.s, request_panel_cookies, 1000);
  // The second selection finds nothing left to expire. That is why the cookies are saved once,
  // while the plain save is counted for both calls.
  select_request_panel(f.s, request_panel_cookies, 1000);
  std::vector<std::string> kept;
  for (auto &c : f.seams.app().cookie_jar)
    kept.push_back(c.name);
  EXPECT_EQ(kept, (std::vector<std::string>{"session", "later"}));
  EXPECT_EQ(f.seams.count("save cookies"), 1u);
  EXPECT_EQ(f.seams.count("save"), 2u);
  // The scroll position counts the children of the tab strip, so the panel number is offset by the
  // index of the first button.
  EXPECT_EQ(f.s.menus.request_panel_tabs_scroll.pending_item(),
            std::optional<size_t>(request_panel_tabs_first_button + request_panel_cookies));
}

TEST(Focus, SubTabsDropOnlyTheirOwnEditorsAndSaveOnChange) {
  Fixture f;
  focus_field(f.s, field(FieldKind::ScopeScript));
  set_script_tab(f.s, 1);
  EXPECT_EQ(f.s.focus.focused_field, field(FieldKind::ScopeScript));
  focus_field(f.s, field(FieldKind::ScriptTests));
  // Choosing tab 1 again changes nothing, so the save count stays at 1 and the tests editor keeps
  // its focus. Moving to tab 2 takes that editor away and its focus with it.
  set_script_tab(f.s, 1);
  EXPECT_EQ(f.s.focus.focused_field, field(FieldKind::ScriptTests));
  EXPECT_EQ(f.seams.count("save"), 1u);
  set_script_tab(f.s, 2);
  EXPECT_TRUE(f.s.focus.focused_field.is_none());
  focus_field(f.s, field(FieldKind::RequestVarKey, 2));
  set_vars_tab(f.s, 1);
  EXPECT_TRUE(f.s.focus.focused_field.is_none());
}

TEST(RequestEdits, MethodTakesOnlyTheFiveUpperCaseNames) {
  Fixture f;
  new_request_tab(f.s);
  // A refused name leaves the menu open as well as the method unchanged, so a refusal can be told
  // from choosing GET again.
  for (const char *m : {"HEAD", "get", "Post", ""}) {
    f.s.menus.method_menu_open = true;
    set_request_method(f.s, m);
    EXPECT_EQ(active_request_tab(f.s).request.method, "GET") << m;
    EXPECT_TRUE(f.s.menus.method_menu_open) << m;
  }
  set_request_method(f.s, "DELETE");
  EXPECT_EQ(active_request_tab(f.s).request.method, "DELETE");
  EXPECT_FALSE(f.s.menus.method_menu_open);
}

TEST(RequestEdits, SwitchingTheSchemeMovesTheFocusOnlyFromAuthFields) {
  struct Case {
    FieldKind focused;
    AuthKind scheme;
    FieldId expected;
  };
  // An auth field that has the focus hands it to the first field of the new scheme, or to nothing
  // when the scheme is none. The URL keeps its focus, and so does the OAuth access token field,
  // which is not among the fields that move it.
  const Case cases[] = {
      {FieldKind::AuthPassword, AuthKind::bearer, field(FieldKind::AuthToken)},
      {FieldKind::Url, AuthKind::bearer, field(FieldKind::Url)},
      {FieldKind::AuthToken, AuthKind::none, FieldId::none()},
      {FieldKind::AuthToken, AuthKind::ntlm, field(FieldKind::AuthUsername)},
      {FieldKind::AuthToken, AuthKind::akamai_edgegrid, field(FieldKind::AuthEdgeGridAccessToken)},
      {FieldKind::AuthOAuthAccessToken, AuthKind::basic, field(FieldKind::AuthOAuthAccessToken)},
  };
  for (const auto &c : cases) {
    // A fresh fixture for each row keeps the focus and scheme of the previous case out of the
    // next.
    Fixture f;
    new_request_tab(f.s);
    focus_field(f.s, field(c.focused));
    set_auth_scheme(f.s, static_cast<std::uint8_t>(c.scheme));
    EXPECT_EQ(f.s.focus.focused_field, c.expected) << field_kind_name(c.focused);
    EXPECT_EQ(active_request_tab(f.s).request.auth.kind, c.scheme);
  }
}

TEST(RequestEdits, BadgesCountEnabledNamedRowsAndTheBlankTabCountsNothing) {
  Fixture f;
  // The Headers badge the request view draws.
  auto headers_badge = [&] {
    // Looks the active tab up at each call, so the same lambda serves the blank state, the new tab
    // and the tab after a row is added. Index 1 is the Headers count.
    return panels::request_panel_counts(active_request_tab(f.s).request, 0)[1];
  };
  EXPECT_EQ(headers_badge(), 0u);
  new_request_tab(f.s);
  auto &headers = active_request_tab_mut(f.s)->request.headers;
  // Only the first row counts: the second is disabled and the third has no name.
  headers = {{"A", "1", "", true}, {"B", "2", "", false}, {"", "3", "", true}};
  EXPECT_EQ(headers_badge(), 1u);
  // The Add header button's own operation.
  panels::add_header_row(f.seams.app());
  // The new row goes behind rows 0 to 2, so its key field is number 3. It has no name yet, and the
  // badge stays at 1.
  EXPECT_EQ(f.s.focus.focused_field, field(FieldKind::HeaderKey, 3));
  EXPECT_EQ(headers_badge(), 1u);
}

TEST(RequestEdits, SendingStateFollowsTheActiveTab) {
  Fixture f;
  new_request_tab(f.s);
  EXPECT_FALSE(is_active_tab_sending(f.s));
  f.s.sending_tabs.insert("request-tab-1");
  f.s.send_started_at["request-tab-1"] = gui::Instant{std::chrono::seconds(5)};
  EXPECT_TRUE(is_active_tab_sending(f.s));
  EXPECT_EQ(active_send_started_at(f.s), gui::Instant{std::chrono::seconds(5)});
  // The first tab is still marked as sending, but both lookups go by the active tab's id, which is
  // now the second one's.
  new_request_tab(f.s);
  EXPECT_FALSE(is_active_tab_sending(f.s));
  EXPECT_FALSE(active_send_started_at(f.s));
}

// Ctrl+L selects the URL, whether the URL field had the focus or not, and the next keys replace
// the selection: none are lost.
TEST(FocusUrlWindow, CtrlLSelectsTheUrlAndTheNextKeysReplaceIt) {
  selvor::testing::StartedWindow w;
  w.click("url-field");
  ASSERT_TRUE(w.window().keystrokes("ctrl-a"));
  w.type("https://old.test/a");
  ASSERT_EQ(*w.window().text_of("url-field"), "https://old.test/a");

  // Inside the field.
  ASSERT_TRUE(w.window().keystrokes("ctrl-l"));
  // The text is sent without settling after the shortcut, so it arrives before the test lets
  // another frame run. Keys lost in that gap would show here.
  w.window().type_text("new.test");
  w.settle();
  EXPECT_EQ(*w.window().text_of("url-field"), "new.test");
  // The selection is used up by the first text, so further typing is appended instead of replacing
  // "new.test".
  w.window().type_text("/b");
  w.settle();
  EXPECT_EQ(*w.window().text_of("url-field"), "new.test/b");

  // From elsewhere: the sidebar's search field has the focus.
  ASSERT_TRUE(w.window().keystrokes("ctrl-f"));
  w.settle();
  ASSERT_TRUE(w.window().keystrokes("ctrl-l"));
  w.window().type_text("third.test");
  w.settle();
  EXPECT_EQ(*w.window().text_of("url-field"), "third.test");
}

} // namespace
} // namespace selvor::shell
