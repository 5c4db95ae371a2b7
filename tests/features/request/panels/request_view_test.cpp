// The request tab bar and the panels under it, headless.
#include "app/dispatch/app_window.h"
#include "app/startup/recording_storage.h"
#include "features/request/panels/kv_edits.h"
#include "features/request/panels/request_badges.h"
#include "features/request/panels/request_settings_edits.h"
#include "features/request/panels/response_view_edits.h"
#include "features/request/panels/variable_suggestions.h"
#include "shell/tabs.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

using namespace std::chrono_literals;

// Runs the whole app in a test window. Tests change the app's state directly or press elements,
// then call `redraw()` before they look at what is drawn.
struct RequestViewTest : ::testing::Test {
  testing::AppWindow w;
  // The panels sit on the request page, which shows once onboarding is done.
  void SetUp() override { w.app().settings.onboarding_done = true; }
  SelvorApp &app() { return w.app(); }
  gui::TestWindow &win() { return w.window(); }
  // The result is dereferenced unchecked, so a request tab must be open and active before this is
  // called. It is looked up anew each time and so follows a change of the active tab.
  RequestState &request() { return shell::active_request_tab_mut(app().shell)->request; }
  // Tests often write to the state without going through a handler, so the window is told to
  // refresh before it draws.
  void redraw() {
    win().window().refresh();
    win().draw();
  }
  // The fallback tells an element that is not drawn from one whose text is empty.
  std::string text(std::string_view id) { return win().text_of(id).value_or("(none)"); }
  // Whether an element with the id is drawn inside the element `within`.
  bool inside(std::string_view id, std::string_view within) {
    // The id path names the elements around this one. The slash after `within` keeps
    // "script-tab-1" from matching inside "script-tab-10", but the start is open: a longer id that
    // ends in `within` matches too.
    for (const auto &r : win().window().elements())
      if (r.id == id && r.id_path.find(std::string(within) + "/") != std::string::npos)
        return true;
    return false;
  }
  int saves() {
    // The cast is unchecked, so the storage service must be the recording one. Tests compare the
    // count with an earlier reading, since setup may have saved already.
    return std::static_pointer_cast<testing::RecordingStorage>(app().services.storage)->saves();
  }
};

TEST(RequestBadges, CountsByPanel) {
  RequestState r = default_request_state();
  r.params = {{"a", "1", "", true}, {"", "2", "", true}, {"b", "3", "", false}};
  r.path_params = {{"id", "", "", false}};
  r.headers = {{"Accept", "*/*", "", true}, {"X", "", "", false}};
  r.runtime.scripts = {{ScriptKind::before_request, "  \n", ScriptSyntax::scrivel},
                       {ScriptKind::tests, "test()", ScriptSyntax::scrivel}};
  r.runtime.assertions = {{"res.status", "eq", "200", "", false}, {"x", "eq", "", "", true}};
  r.vars.pre_request.push_back({});
  r.vars.pre_request.back().enabled = false;
  r.vars.post_response.push_back({});
  auto n = panels::request_panel_counts(r, 4);
  // The counts stand in tab order, from params to cookies. The disabled header is left out, which
  // gives 1. Scripts and assertions share one count, and the two variable lists share another. The
  // last number is the cookie count passed in, here 4.
  EXPECT_EQ(n, (std::array<std::size_t, 8>{2, 1, 0, 0, 2, 1, 0, 4}));
  // The values follow the field order of the settings struct, and the count is the number of
  // fields that differ from the defaults. The last row changes all six.
  struct Case {
    RequestSettings settings;
    std::size_t changed;
  } cases[] = {
      {{}, 0},
      {{true, 10, 0, true, "   ", true}, 0}, // a proxy of spaces is none
      {{false, 10, 0, true, "", true}, 1},
      {{false, 3, 5, false, "http://p", false}, 6},
  };
  for (const Case &c : cases)
    EXPECT_EQ(panels::changed_settings_count(c.settings), c.changed);
}

TEST_F(RequestViewTest, BadgesShowOnTheTabs) {
  shell::new_request_tab(app().shell);
  request().headers = {{"Accept", "*/*", "", true}, {"X-A", "1", "", true}};
  redraw();
  EXPECT_EQ(text("request-tab-headers"), "Headers2");
  EXPECT_EQ(text("request-tab-body"), "Body");
  EXPECT_EQ(text("request-tab-settings"), "Settings");
}

TEST_F(RequestViewTest, AddButtonsMoveIntoThePanelBelow720) {
  shell::new_request_tab(app().shell);
  // 720 itself still keeps the buttons in the bar and 719.9 is the first step below. The last case
  // is wide again, so the press after the loop lands on the button in the bar.
  struct Case {
    float width;
    bool in_bar;
  } cases[] = {{720, true}, {719.9f, false}, {1000, true}};
  for (const Case &c : cases) {
    // The probe measures the real width; the decision reads what it stored.
    app().panels.panel_width = c.width;
    // One draw only, because the width is measured again as the page is drawn. That is also why
    // each case stores its width anew.
    win().window().refresh();
    win().window().draw();
    EXPECT_EQ(inside("add-param-button", "request-tab-bar"), c.in_bar) << c.width;
    EXPECT_EQ(inside("add-param-button", "params-panel"), !c.in_bar) << c.width;
    // The bulk toggle stays in the bar at every width.
    EXPECT_TRUE(inside("bulk-edit-toggle-0", "request-tab-bar")) << c.width;
    EXPECT_FALSE(inside("bulk-edit-toggle-0", "params-panel")) << c.width;
  }
  ASSERT_TRUE(win().click("add-param-button"));
  EXPECT_EQ(request().params.size(), 1u);
  // The new row's key field takes the focus, so the user can type at once.
  EXPECT_EQ(app().shell.focus.focused_field, field(FieldKind::ParamKey, 0));
}

TEST_F(RequestViewTest, AVariableSuggestionOfAnEnvironmentChoosesAndEditsIt) {
  shell::new_request_tab(app().shell);
  app().environments.push_back({"w-dev", "Dev", {}, 0});
  app().environments.push_back({"w-new", "new environment", {}, 0});
  // Choosing an existing environment does three things: it makes it the active one, adds a
  // variable with the missing name, and puts the focus on that variable's value.
  panels::apply_variable_suggestion(
      app(), {panels::SuggestionKind::environment, std::string("w-dev"), "Dev"}, "token");
  EXPECT_EQ(app().active_environment_id, "w-dev");
  ASSERT_EQ(app().environments[0].variables.size(), 1u);
  EXPECT_EQ(app().environments[0].variables[0].key, "token");
  EXPECT_EQ(app().shell.focus.focused_field, field(FieldKind::EnvVarValue, 0));
  EXPECT_EQ(app().status_message, "Activated Dev");
  // A new environment's name is free whatever its letter case.
  panels::apply_variable_suggestion(app(), {panels::SuggestionKind::new_environment, {}, ""},
                                    "token");
  EXPECT_EQ(app().environments.back().name, "New Environment 2");
  EXPECT_EQ(app().status_message, "Add a value for this variable");
}

TEST_F(RequestViewTest, SettingsNumbersTakeDecimalsWithAnOptionalPlus) {
  shell::new_request_tab(app().shell);
  // The rows run in order on one request, and a refused text leaves the value as it was, so `want`
  // often repeats the row above. "12a" leaves the default 10, "+7" sets 7, then "+" and "-3" keep
  // 7. Spaces around a number are dropped, so " 8 " gives 8.
  struct Case {
    FieldKind field;
    const char *text;
    std::uint64_t want;
  } cases[] = {
      {FieldKind::SettingsMaxRedirects, "12a", 10},
      {FieldKind::SettingsMaxRedirects, "+7", 7},
      {FieldKind::SettingsMaxRedirects, "+", 7},
      {FieldKind::SettingsMaxRedirects, "-3", 7},
      {FieldKind::SettingsMaxRedirects, " 8 ", 8},
      {FieldKind::SettingsMaxRedirects, "", 8},
      // Beyond 32 bits is refused rather than cut to the low bits (which would read 0).
      {FieldKind::SettingsMaxRedirects, "4294967296", 8},
      {FieldKind::SettingsMaxRedirects, "4294967295", 4294967295},
      {FieldKind::SettingsTimeout, "30", 30},
      {FieldKind::SettingsTimeout, "", 30},
      {FieldKind::SettingsTimeout, "0", 0},
      {FieldKind::SettingsTimeout, "18446744073709551616", 0},
  };
  for (const Case &c : cases) {
    panels::apply_settings_field_text(app(), c.field, c.text);
    const auto &s = request().settings;
    // Both numbers are compared as 64-bit values, so the largest 32-bit redirect limit,
    // 4294967295, is checked in full.
    EXPECT_EQ(c.field == FieldKind::SettingsTimeout ? s.timeout_secs : s.max_redirects, c.want)
        << c.text;
  }
  panels::apply_settings_field_text(app(), FieldKind::SettingsProxyUrl, "http://127.0.0.1:3128");
  EXPECT_EQ(request().settings.proxy_url, "http://127.0.0.1:3128");
}

TEST_F(RequestViewTest, SwitchesToggleSaveAndResetToDefaults) {
  shell::new_request_tab(app().shell);
  app().shell.menus.request_panel = shell::request_panel_settings;
  redraw();
  // The limit's field is drawn only while redirects are followed, so it must be here now and gone
  // after the switch is pressed.
  EXPECT_TRUE(win().find(field_element_id(field(FieldKind::SettingsMaxRedirects)).to_string()));
  EXPECT_FALSE(win().find("reset-request-settings"));
  // Read just before the press, so that the difference is this press's own save.
  const int before = saves();
  ASSERT_TRUE(win().click("request-follow-redirects"));
  EXPECT_FALSE(request().settings.follow_redirects);
  EXPECT_EQ(app().status_message, "Redirects: returned as-is");
  EXPECT_EQ(saves(), before + 1);
  redraw();
  EXPECT_FALSE(win().find(field_element_id(field(FieldKind::SettingsMaxRedirects)).to_string()));
  ASSERT_TRUE(win().click("request-verify-ssl"));
  EXPECT_EQ(app().status_message, "TLS certificate checks off for this request");
  ASSERT_TRUE(win().click("request-cookies-enabled"));
  EXPECT_FALSE(app().settings.cookies_enabled);
  EXPECT_EQ(app().status_message, "Cookies disabled");
  redraw();
  // Three switches were pressed but the badge says 2: following redirects and the certificate
  // check belong to the request, while the cookies switch belongs to the app.
  EXPECT_EQ(text("request-tab-settings"), "Settings2");
  ASSERT_TRUE(win().click("reset-request-settings"));
  EXPECT_EQ(request().settings, RequestSettings{});
  EXPECT_EQ(app().status_message, "Request settings reset");
  EXPECT_FALSE(app().settings.cookies_enabled); // not a request setting
}

// The reset slides the switches it turns back on, as a press on them would.
TEST_F(RequestViewTest, TheResetSlidesTheSwitchesItChanges) {
  shell::new_request_tab(app().shell);
  app().shell.menus.request_panel = shell::request_panel_settings;
  redraw();
  ASSERT_TRUE(win().click("request-encode-url"));
  // Lets the slide finish, so that `off` is the knob's resting place and not a point on the way.
  w.advance(500ms);
  redraw();
  const float off = win().find("request-encode-url-knob")->left();
  const float verify_on = win().find("request-verify-ssl-knob")->left();
  ASSERT_TRUE(win().click("reset-request-settings"));
  redraw();
  // The knob travels 14 px. No time has passed since the press, so it must still be in the first
  // half, below off + 7; a jump straight to the end would fail here.
  EXPECT_LT(win().find("request-encode-url-knob")->left(), off + 7); // on its way
  w.advance(500ms);
  redraw();
  EXPECT_NEAR(win().find("request-encode-url-knob")->left(), off + 14, 0.5);
  // This switch was on before the reset and stays on, so its knob must not move at all, and the
  // comparison is exact.
  EXPECT_EQ(win().find("request-verify-ssl-knob")->left(), verify_on); // unchanged, still
}

TEST_F(RequestViewTest, ASwitchOnAnotherTabShowsItsOwnSetting) {
  shell::new_request_tab(app().shell);
  app().shell.menus.request_panel = shell::request_panel_settings;
  redraw();
  ASSERT_TRUE(win().click("request-encode-url"));
  w.advance(500ms);
  redraw();
  const float off = win().find("request-encode-url-knob")->left();
  shell::new_request_tab(app().shell); // encode URL on here
  // A new tab opens on Params: its own Settings are chosen on it.
  EXPECT_EQ(app().shell.menus.request_panel, shell::request_panel_params);
  app().shell.menus.request_panel = shell::request_panel_settings;
  redraw();
  // The clock is not advanced after the tab change. The knob rests at off + 14 when on, so being
  // past off + 10 in the first draw shows that it did not slide over from the other tab's
  // position.
  EXPECT_GT(win().find("request-encode-url-knob")->left(), off + 10);
}

TEST_F(RequestViewTest, AnUnknownActiveTabIsNotEdited) {
  shell::new_request_tab(app().shell);
  // No tab has this id, so there is no active request. The toggle must neither open a tab nor fall
  // back to the one that exists. `request()` can't be used from here on, so the tabs are read
  // directly.
  app().shell.tabs.active_request_tab_id = "request-tab-99";
  const auto tabs = app().shell.tabs.request_tabs.size();
  panels::toggle_follow_redirects(app());
  EXPECT_EQ(app().shell.tabs.request_tabs.size(), tabs);
  for (const auto &t : app().shell.tabs.request_tabs)
    EXPECT_TRUE(t.request.settings.follow_redirects);
}

// In a narrow window the strip scrolls: the panel chosen by key brings its own tab into view.
TEST_F(RequestViewTest, SelectingAPanelBringsItsTabIntoView) {
  // The width must be too small for the whole strip, which the assertion below makes sure of;
  // otherwise each tab would be in view from the start.
  win().platform_window().resize({640, 600});
  shell::new_request_tab(app().shell);
  redraw();
  // The first draw records where the tabs stand, and the second one can use those places. The same
  // pair follows each key press below.
  redraw();
  // A tab counts as in view only when both its edges lie within the strip, with half a pixel
  // allowed for rounding. A missing strip or tab counts as out of view.
  auto in_view = [&](const char *id) {
    auto strip = win().find("request-tabs-scroll");
    auto tab = win().find(id);
    return strip && tab && tab->left() >= strip->left() - 0.5f &&
           tab->right() <= strip->right() + 0.5f;
  };
  ASSERT_FALSE(in_view("request-tab-cookies")) << "the window must be narrow enough to scroll";
  // Each step starts from the panel the last one chose, and the first from Params. The keys wrap
  // at both ends: "ctrl-[" on Params goes to Cookies, the last tab, and "ctrl-]" returns to
  // Params. The last two steps go back twice, which ends on Settings.
  const struct {
    const char *keys;
    std::uint8_t panel;
    const char *tab;
  } steps[] = {{"ctrl-[", shell::request_panel_cookies, "request-tab-cookies"},
               {"ctrl-]", shell::request_panel_params, "request-tab-params"},
               {"ctrl-[", shell::request_panel_cookies, "request-tab-cookies"},
               {"ctrl-[", shell::request_panel_settings, "request-tab-settings"}};
  for (const auto &s : steps) {
    ASSERT_TRUE(win().keystrokes(s.keys));
    redraw();
    redraw();
    EXPECT_EQ(app().shell.menus.request_panel, s.panel) << s.tab;
    EXPECT_TRUE(in_view(s.tab)) << s.tab;
  }
}

// The add buttons append a blank row and save nothing: the row is saved once typed into.
TEST_F(RequestViewTest, AddingABlankRowSavesNothing) {
  shell::new_request_tab(app().shell);
  // Opening the tab may save by itself, so the count is read after it.
  const int before = saves();
  panels::add_param_row(app());
  panels::add_header_row(app());
  panels::add_assertion(app());
  panels::add_form_param(app());
  panels::add_multipart_param(app());
  EXPECT_EQ(saves(), before);
  EXPECT_EQ(request().params.size(), 1u);
  EXPECT_EQ(request().headers.size(), 1u);
  EXPECT_EQ(request().runtime.assertions.size(), 1u);
  EXPECT_EQ(request().form_params.size(), 1u);
  EXPECT_EQ(request().multipart_params.size(), 1u);
  // The variable and capture rows save as they are added.
  panels::add_request_variable(app());
  EXPECT_EQ(saves(), before + 1);
}

TEST_F(RequestViewTest, CookiesPanelListsTheJarAndClearsIt) {
  // Counts the jar's writes, which go through the requests service and not through the storage
  // that `saves()` counts.
  struct JarWrites : testing::FakeRequests {
    int writes = 0;
    void save_cookie_jar(SelvorApp &) override { ++writes; }
  };
  // The test keeps its own pointer beside the app's, so it can read the count after the press.
  auto jar = std::make_shared<JarWrites>();
  app().services.requests = jar;
  shell::new_request_tab(app().shell);
  app().shell.menus.request_panel = shell::request_panel_cookies;
  redraw();
  EXPECT_NE(text("request-cookies-panel").find("No cookies stored yet"), std::string::npos);
  EXPECT_FALSE(win().find("clear-all-cookies"));
  Cookie a;
  a.name = "sid";
  a.value = "1";
  a.domain = "b.example";
  Cookie b = a;
  b.domain = "a.example";
  // The jar holds b.example first, so finding a.example ahead of it in the panel shows that the
  // list is sorted by domain.
  app().cookie_jar = {a, b};
  // With cookies off the jar is still listed, counted in the badge and open to clearing; the panel
  // only adds a notice.
  app().settings.cookies_enabled = false;
  redraw();
  EXPECT_EQ(text("request-tab-cookies"), "Cookies2");
  const std::string listed = text("request-cookies-panel");
  EXPECT_NE(listed.find("Cookies are off"), std::string::npos);
  EXPECT_LT(listed.find("a.example"), listed.find("b.example"));
  ASSERT_TRUE(win().click("clear-all-cookies"));
  EXPECT_TRUE(app().cookie_jar.empty());
  EXPECT_EQ(app().status_message, "Cleared all cookies");
  EXPECT_EQ(jar->writes, 1);
}

TEST_F(RequestViewTest, GetShowsTheBodyNotice) {
  shell::new_request_tab(app().shell);
  // The new tab's method is GET, so this body is held by the request but not offered for editing.
  request().body = "{\"kept\":true}";
  app().shell.menus.request_panel = shell::request_panel_body;
  redraw();
  EXPECT_EQ(text("body-panel"),
            "GET and HEAD requests don't send a body. Switch the method to enable this tab.");
  request().method = "POST";
  redraw();
  // The raw editor takes the panel back; the body was kept through the GET.
  EXPECT_NE(text("raw-body-panel"), "(none)");
  EXPECT_EQ(request().body, "{\"kept\":true}");
}

TEST_F(RequestViewTest, TheUnderlineSlidesToTheSelectedTab) {
  shell::new_request_tab(app().shell);
  redraw();
  redraw();
  ASSERT_TRUE(win().click("request-tab-headers"));
  EXPECT_EQ(app().shell.menus.request_panel, shell::request_panel_headers);
  // Long enough for the slide to end, so the underline is compared at rest.
  w.advance(1s);
  redraw();
  redraw();
  EXPECT_NEAR(win().find("request-tab-underline")->left(),
              win().find("request-tab-headers")->left(), 0.5f);
  // The tabs differ in width with their labels, so the underline must take on the new tab's width
  // as well as its place.
  EXPECT_NEAR(win().find("request-tab-underline")->size.width,
              win().find("request-tab-headers")->size.width, 0.5f);
  // Hover slides the highlight there too.
  ASSERT_TRUE(win().hover("request-tab-auth"));
  w.advance(1s);
  redraw();
  EXPECT_NEAR(win().find("request-tab-hover")->left(), win().find("request-tab-auth")->left(),
              0.5f);
}

// The collection menu's Favorites row adds the request, then removes it; each press closes
// the menu, drops the search focus and saves. A request without a URL changes nothing.
TEST_F(RequestViewTest, TheFavoritesRowOfTheCollectionMenuTogglesTheFavorite) {
  shell::new_request_tab(app().shell);
  request().url = "https://api.test/orders";
  redraw();
  ASSERT_TRUE(inside("request-collection-button", "request-tab-bar"));
  // `favorites` is the number after the press. `saves` is the total since `before`, not the saves
  // of one step, so it reads 1 and then 2.
  struct Step {
    std::size_t favorites;
    const char *status;
    int saves;
  } steps[] = {{1, "Added to favorites: /orders", 1}, {0, "Removed from favorites: /orders", 2}};
  const int before = saves();
  for (const Step &s : steps) {
    ASSERT_TRUE(win().click("request-collection-button"));
    redraw();
    ASSERT_TRUE(win().find("collection-menu"));
    // Opening the menu puts the focus in its search field. The check after the press makes sure
    // that the focus does not stay on a field that is no longer drawn.
    EXPECT_EQ(app().shell.focus.focused_field.kind, FieldKind::NewCollection);
    // The row shows the count before the press, which is the opposite of the step's result:
    // "Favorites0" ahead of the step that ends with 1, then "Favorites1".
    EXPECT_EQ(text("collection-menu-favorites"), "Favorites" + std::to_string(1 - s.favorites));
    // 9 px padding, the 14 px icon and the row's 8 px gap ahead of the label.
    for (const auto *t : win().window().scene().all<gui::TextPrimitive>()) {
      // A text without a layout is skipped before its words are read.
      if (t->layout && t->layout->text() == "Favorites") {
        EXPECT_NEAR(t->origin.x - win().find("collection-menu-favorites")->left(), 31, 0.5f);
      }
    }
    ASSERT_TRUE(win().click("collection-menu-favorites"));
    redraw();
    EXPECT_EQ(app().favorites.size(), s.favorites);
    EXPECT_EQ(app().status_message, s.status);
    EXPECT_EQ(saves() - before, s.saves);
    EXPECT_FALSE(win().find("collection-menu"));
    EXPECT_NE(app().shell.focus.focused_field.kind, FieldKind::NewCollection);
  }
  // Only spaces, which counts as no URL.
  request().url = "  ";
  // Clears the last step's message, so the empty status below shows that this press wrote none.
  app().status_message.clear();
  redraw();
  ASSERT_TRUE(win().click("request-collection-button"));
  redraw();
  ASSERT_TRUE(win().click("collection-menu-favorites"));
  redraw();
  EXPECT_TRUE(app().favorites.empty());
  EXPECT_EQ(app().status_message, "");
  EXPECT_FALSE(win().find("collection-menu"));
  // The total is still the 2 from the steps above, so the press closed the menu without a save.
  EXPECT_EQ(saves() - before, 2);
}

// A sub-tab shows its dot when it holds something; blank scripts hold nothing.
TEST_F(RequestViewTest, SubTabsShowADotWhenTheyHoldSomething) {
  shell::new_request_tab(app().shell);
  // The first script holds a space, a line break, a tab and a no-break space, and all of these
  // count as blank.
  request().runtime.scripts = {{ScriptKind::tests, " \n\t\u00a0", ScriptSyntax::scrivel},
                               {ScriptKind::before_request, "log(1)", ScriptSyntax::scrivel}};
  // A variable row with nothing filled in is still something held, so its sub-tab gets the dot,
  // unlike a blank script.
  request().vars.post_response.push_back({});
  struct Case {
    std::uint8_t panel;
    const char *tab;
    bool dot;
  } cases[] = {{shell::request_panel_script, "script-tab-0", false},
               {shell::request_panel_script, "script-tab-1", true},
               {shell::request_panel_script, "script-tab-3", false},
               {shell::request_panel_vars, "vars-tab-0", false},
               {shell::request_panel_vars, "vars-tab-1", true}};
  for (const Case &c : cases) {
    app().shell.menus.request_panel = c.panel;
    redraw();
    // Several sub-tabs are drawn at once with the same dot id, so the dot is looked for inside the
    // one tab.
    EXPECT_EQ(inside("tab-dot", c.tab), c.dot) << c.tab;
  }
}

// The headers' layout fills their slots; a slot follows any change of its header, however
// small, and a steady layout asks for no further frame.
TEST_F(RequestViewTest, TabHeadersRecordWhereTheyStand) {
  shell::new_request_tab(app().shell);
  redraw();
  redraw();
  // A reference to the live slots, so the values that the calls below record can be read through
  // it.
  const auto &m = app().shell.tab_metrics;
  for (std::size_t i = 0; i < m.request.size(); ++i) {
    EXPECT_TRUE(m.request[i].set) << i;
    EXPECT_GT(m.request[i].width, 0) << i;
  }
  EXPECT_GT(m.request[1].offset, m.request[0].offset);
  // A slot stores its offset from the start of the row, while the recorder takes a place in the
  // window. 50 past the row's start is therefore stored as offset 50.
  const float left = m.request_row_x + 50;
  // The recorder returns whether the slot changed. The same call again must return false, or a
  // steady layout would keep asking for frames.
  EXPECT_TRUE(panels::record_request_tab_slot(app(), 0, left, 60, 0));
  EXPECT_FALSE(panels::record_request_tab_slot(app(), 0, left, 60, 0));
  EXPECT_TRUE(panels::record_request_tab_slot(app(), 0, left, 60.25f, 0));
  EXPECT_FLOAT_EQ(m.request[0].width, 60.25f);
  EXPECT_TRUE(panels::record_request_tab_slot(app(), 0, left + 0.25f, 60.25f, 0));
  EXPECT_NEAR(m.request[0].offset, 50.25f, 1e-3);
  // In a scrolled strip the slot is the header's place in the strip's content.
  EXPECT_TRUE(panels::record_request_tab_slot(app(), 0, left - 20, 60.25f, -30));
  EXPECT_NEAR(m.request[0].offset, 60, 1e-3);

  // The response's recorder takes no scroll offset. Its slots are measured from the response row's
  // own start, so 40.25 past it is stored as 40.25.
  EXPECT_TRUE(panels::record_response_tab_slot(app(), 2, m.response_row_x + 40, 30));
  EXPECT_FALSE(panels::record_response_tab_slot(app(), 2, m.response_row_x + 40, 30));
  EXPECT_TRUE(panels::record_response_tab_slot(app(), 2, m.response_row_x + 40.25f, 30));
  EXPECT_NEAR(m.response[2].offset, 40.25f, 1e-3);
}

} // namespace
} // namespace selvor
