#include "features/request/panels/panels_state.h"
#include "features/request/panels/request_view.h"
#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/testing/test_app.h"
#include "shell/menu_state.h"
#include "shell/shell_colors.h"
#include "support/drawn_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace selvor {
namespace {

// The request editor drawn with no app: the tab bar and the panel come from its inputs, and
// what it places (the collection button, an embedded panel, the settings switches) from the
// caller's slots.
class RequestViewNarrow : public ::testing::Test {
protected:
  RequestViewNarrow() {
    panels.panel_width = 900; // wide: the bar carries the add buttons
    // The inputs keep addresses of the fixture's members, so a test may change the request or the
    // cookies later without setting the inputs again.
    in.request = &request;
    in.has_tab = true;
    in.tab_id = "t1";
    in.cookies = &cookies;
    in.tab_indicator = &indicator;
    in.tabs_scroll = &scroll;
    in.measure = [](const shell::AppChange &) {};
    in.collection_button = [] { return gui::div().id("slot-collection").child(gui::text("C")); };
    in.embedded_panel = [] { return gui::div().id("slot-panel").child(gui::text("P")); };
    // The id carries the switch's number, so the four switches are found as slot-switch-0 to
    // slot-switch-3.
    in.setting_switch = [](ui::RequestSettingSwitch which) {
      return gui::div()
          .id(gui::ElementId("slot-switch", static_cast<std::size_t>(which)))
          .child(gui::text("S"));
    };
  }
  // Each call opens another window over the same fixture. The render callback captures `this`, so
  // the fixture must outlive the window.
  support::DrawnWindow drawn() {
    return support::DrawnWindow(
        [this](gui::Window &w) {
          return gui::div().size_full().flex_col().child(
              ui::request_view(panels, in, w, c, update));
        },
        {1000, 600});
  }
  bool shows(support::DrawnWindow &w, const char *id) { return w.window().find(id).has_value(); }

  const ui::ShellColors &c = ui::default_shell_colors();
  panels::PanelsState panels;
  RequestState request = default_request_state();
  CookieList cookies;
  shell::AnimationRecord indicator;
  gui::ScrollHandle scroll;
  ui::RequestViewInputs in;
  int changes = 0;
  // Counts the changes without applying them, so a press here leaves the request as it was.
  shell::ViewUpdate update = [this](const shell::AppChange &) { ++changes; };
};

TEST_F(RequestViewNarrow, EachPanelShowsItsOwnContentAndBarActions) {
  request.method = "POST";
  const struct {
    std::uint8_t panel;
    const char *content;
    const char *action; // none: the bar has no action there
  } cases[] = {
      {shell::request_panel_params, "params-panel", "add-param-button"},
      {shell::request_panel_headers, "headers-panel", "add-header-button"},
      {shell::request_panel_auth, "slot-panel", nullptr},
      {shell::request_panel_body, "slot-panel", nullptr},
      {shell::request_panel_script, "slot-panel", "add-assertion-button"},
      {shell::request_panel_vars, "vars-panel", "add-request-variable"},
      {shell::request_panel_settings, "request-settings-panel", nullptr},
      {shell::request_panel_cookies, "request-cookies-panel", nullptr},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.content);
    in.panel = k.panel;
    auto w = drawn();
    EXPECT_TRUE(shows(w, "slot-collection"));
    EXPECT_TRUE(shows(w, k.content));
    // A null action only means that there is no button to look for; the table does not check that
    // the bar is empty.
    if (k.action) {
      EXPECT_TRUE(shows(w, k.action));
    }
    // The jar is empty and the settings are at their defaults, so neither button shows, even on
    // the cookies and settings panels.
    EXPECT_FALSE(shows(w, "clear-all-cookies"));
    EXPECT_FALSE(shows(w, "reset-request-settings"));
  }
}

TEST_F(RequestViewNarrow, BadgesCountTheShownRequestAndOnlyCookiesWithoutATab) {
  request.headers = {KeyValue{.key = "A", .value = "1", .description = ""}};
  Cookie jar_cookie;
  jar_cookie.name = "sid";
  jar_cookie.domain = "a.example";
  // The same cookie twice counts as 2: the badge gives the length of the list, not the number of
  // distinct cookies.
  cookies = {jar_cookie, jar_cookie};
  {
    auto w = drawn();
    EXPECT_EQ(w.window().text_of("request-tab-headers").value_or(""), "Headers1");
    EXPECT_EQ(w.window().text_of("request-tab-cookies").value_or(""), "Cookies2");
  }
  // `in.request` still points at the request with one header, so it is the flag alone that takes
  // the headers badge away. The cookie count comes from the jar and stays.
  in.has_tab = false;
  auto w = drawn();
  EXPECT_EQ(w.window().text_of("request-tab-headers").value_or(""), "Headers");
  EXPECT_EQ(w.window().text_of("request-tab-cookies").value_or(""), "Cookies2");
}

TEST_F(RequestViewNarrow, SettingsPlaceTheSwitchesAndMaxRedirectsOnlyWhileFollowing) {
  in.panel = shell::request_panel_settings;
  request.settings.follow_redirects = true;
  {
    auto w = drawn();
    for (const char *id : {"slot-switch-0", "slot-switch-1", "slot-switch-2", "slot-switch-3"})
      EXPECT_TRUE(shows(w, id)) << id;
    EXPECT_NE(w.window().text_of("request-settings-panel").value_or("").find("Max redirects"),
              std::string::npos);
  }
  request.settings.follow_redirects = false;
  auto w = drawn();
  EXPECT_EQ(w.window().text_of("request-settings-panel").value_or("").find("Max redirects"),
            std::string::npos);
  // A setting changed from its default offers the reset, which goes through the update.
  ASSERT_TRUE(shows(w, "reset-request-settings"));
  // The request is still not following redirects afterwards, as the handle only counts.
  ASSERT_TRUE(w.window().click("reset-request-settings"));
  EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace selvor
