// The keyboard alone in the window: Tab through the controls in reading order, Space and Enter
// press them, the sidebar's rows under the arrows, a modal keeping Tab inside it, and the
// welcome page holding the keys of the request page it covers.
#include "app/selvor_app.h"
#include "gui/window/window.h"
#include "shell/focus.h"
#include "shell/tabs.h"
#include "tests/features/sidebar/sidebar_window.h"
#include "tests/shell/shell_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace selvor {
namespace {

namespace fs = std::filesystem;

// The id of the element the keyboard is on (a text field's input is "text-input"), or "none".
std::string keyboard_on(gui::Window &w) {
  const auto at = w.keyboard_stop();
  if (!at)
    return "none";
  const auto hitbox = w.keyboard_stops()[*at].hitbox;
  for (const auto &r : w.elements())
    if (hitbox != gui::no_hitbox && r.hitbox == hitbox)
      return r.id;
  return "?";
}

const gui::ElementRecord *record_of(gui::Window &w, const std::string &id) {
  for (const auto &r : w.elements())
    if (r.id == id)
      return &r;
  return nullptr;
}

// Presses keys one by one, a frame after each, as a person types (and the frame one asks for
// after it, as a menu the key opened takes the keyboard).
void press(gui::TestApp &t, gui::TestWindow &w, const std::string &keys) {
  std::size_t from = 0;
  while (from < keys.size()) {
    const std::size_t to = std::min(keys.find(' ', from), keys.size());
    ASSERT_TRUE(w.keystrokes(keys.substr(from, to - from))) << keys;
    t.run_until_parked();
    w.window().refresh();
    w.draw();
    w.draw();
    from = to + 1;
  }
}

// Tab until the keyboard is on `id`; false when a whole round did not reach it.
bool tab_to(gui::TestApp &t, gui::TestWindow &w, const std::string &id) {
  for (std::size_t i = 0; i <= w.window().keyboard_stops().size(); ++i) {
    if (keyboard_on(w.window()) == id)
      return true;
    press(t, w, "tab");
  }
  return keyboard_on(w.window()) == id;
}

struct RequestPageKeys : ::testing::Test {
  testing::ShellApp f;
  void SetUp() override {
    f.app().settings.onboarding_done = true;
    f.window.window().refresh();
    f.window.draw();
  }
  SelvorApp &app() { return f.app(); }
  gui::Window &window() { return f.window.window(); }
  void keys(const std::string &k) { press(f.test, f.window, k); }
  void click(const std::string &id) {
    ASSERT_TRUE(f.window.click(id)) << id;
    f.test.run_until_parked();
    window().refresh();
    f.window.draw();
  }
};

TEST_F(RequestPageKeys, TabReachesTheControlsAroundTheUrlInReadingOrder) {
  click("url-field");
  ASSERT_EQ(app().shell.focus.focused_field, field(FieldKind::Url));
  // Past the URL: Send, then the request's sub-tabs, one stop on the selected tab, walked by
  // the arrows; Tab leaves them whole and Shift+Tab comes back to the selected one.
  keys("tab");
  EXPECT_EQ(keyboard_on(window()), "send-button");
  EXPECT_TRUE(app().shell.focus.focused_field.is_none());
  std::vector<std::string> walked;
  for (const char *k : {"tab", "right", "right", "left", "tab", "shift-tab"}) {
    keys(k);
    walked.push_back(keyboard_on(window()));
  }
  EXPECT_EQ(walked[4].rfind("request-tab-", 0), std::string::npos) << walked[4];
  walked[4] = "out";
  EXPECT_EQ(walked, (std::vector<std::string>{"request-tab-params", "request-tab-headers",
                                              "request-tab-auth", "request-tab-headers", "out",
                                              "request-tab-params"}));
  // Back the same way: Shift+Tab from Send is in the URL again, its text selected.
  keys("shift-tab shift-tab");
  EXPECT_EQ(app().shell.focus.focused_field, field(FieldKind::Url));
  // And before the URL, the method's menu trigger.
  keys("shift-tab");
  EXPECT_EQ(keyboard_on(window()), "method-selector");
  EXPECT_TRUE(app().shell.focus.focused_field.is_none());
}

TEST_F(RequestPageKeys, SpaceAndEnterPressTheControlTheKeyboardIsOn) {
  struct Case {
    std::string control; // Tab's stop
    std::string arrows;  // then to the control pressed
    std::string key;
    std::function<bool(const SelvorApp &)> pressed;
  };
  const std::vector<Case> cases = {
      {"request-tab-params", "right", "space",
       [](const SelvorApp &a) {
         return a.shell.menus.request_panel == shell::request_panel_headers;
       }},
      {"request-tab-headers", "right right", "enter",
       [](const SelvorApp &a) { return a.shell.menus.request_panel == shell::request_panel_body; }},
      {"method-selector", "", "enter",
       [](const SelvorApp &a) { return a.shell.menus.method_menu_open; }},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(tab_to(f.test, f.window, c.control)) << c.control;
    if (!c.arrows.empty())
      keys(c.arrows);
    EXPECT_FALSE(c.pressed(app())) << c.control;
    keys(c.key);
    EXPECT_TRUE(c.pressed(app())) << c.control << " " << c.key << ": "
                                  << app().last_input.stage_operation;
  }
}

// A drop-down opened from the keyboard takes it to its chosen item; the arrows move, Enter
// chooses, Escape closes unchanged, Tab stays among the items, and closing it gives the
// keyboard back to the button that opened it.
TEST_F(RequestPageKeys, AMenuIsWalkedWithTheArrowsAndChosenWithEnter) {
  const auto method = [&] { return shell::active_request_tab(app().shell).request.method; };
  ASSERT_EQ(method(), "GET");
  ASSERT_TRUE(tab_to(f.test, f.window, "method-selector"));
  struct Step {
    std::string key;
    std::string on; // where the keyboard is after it
    bool open;      // the menu
    std::string method;
  };
  const Step steps[] = {
      {"enter", "method-option-0", true, "GET"}, // the chosen one
      {"down", "method-option-1", true, "GET"},
      {"down", "method-option-2", true, "GET"},
      {"up", "method-option-1", true, "GET"},
      {"home", "method-option-0", true, "GET"},
      {"up", "method-option-4", true, "GET"}, // wraps round
      {"end", "method-option-4", true, "GET"},
      {"tab", "method-option-0", true, "GET"}, // Tab keeps inside
      {"escape", "method-selector", false, "GET"},
      {"enter", "method-option-0", true, "GET"},
      {"down", "method-option-1", true, "GET"},
      {"enter", "method-selector", false, "POST"},
      {"enter", "method-option-1", true, "POST"}, // the chosen one is POST now
  };
  for (const Step &s : steps) {
    keys(s.key);
    EXPECT_EQ(keyboard_on(window()), s.on) << s.key << " to " << s.on;
    EXPECT_EQ(app().shell.menus.method_menu_open, s.open) << s.key << " to " << s.on;
    EXPECT_EQ(method(), s.method) << s.key << " to " << s.on;
  }
}

TEST_F(RequestPageKeys, AModalKeepsTabInsideItAndEnterClosesItFromItsButton) {
  app().shell.overlays.about_open = true;
  window().refresh();
  f.window.draw();
  std::vector<std::string> walked;
  for (int i = 0; i < 3; ++i) {
    keys("tab");
    walked.push_back(keyboard_on(window()));
  }
  // Round the modal's two buttons, never to the page behind it.
  EXPECT_EQ(walked, (std::vector<std::string>{"about-ok", "about-copy", "about-ok"}));
  keys("shift-tab shift-tab");
  EXPECT_EQ(keyboard_on(window()), "about-ok");
  keys("enter");
  EXPECT_FALSE(app().shell.overlays.about_open);
  EXPECT_EQ(record_of(window(), "about-card"), nullptr);
}

// The welcome page covers the request page: the keys that would act on it do nothing, and its
// own steps are finished with Tab and Enter.
TEST(WelcomePageKeys, HoldsTheRequestPagesKeysAndIsFinishedFromTheKeyboard) {
  testing::ShellApp f;
  ASSERT_FALSE(f.app().settings.onboarding_done);
  const std::size_t tabs = f.app().shell.tabs.request_tabs.size();
  const auto *tab = shell::active_request_tab_mut(f.app().shell);
  ASSERT_NE(tab, nullptr);
  const std::string url = tab->request.url;
  for (const char *k : {"ctrl-n", "ctrl-l", "ctrl-enter", "f5", "x", "enter"}) {
    // The starter tab's URL is focused behind the page, as is a request's opened from the
    // sidebar: the first key lets it go.
    shell::focus_field(f.app().shell, field(FieldKind::Url));
    press(f.test, f.window, k);
    EXPECT_EQ(f.app().shell.tabs.request_tabs.size(), tabs) << k;
    EXPECT_EQ(shell::active_request_tab_mut(f.app().shell)->request.url, url) << k;
    EXPECT_TRUE(f.app().shell.focus.focused_field.is_none()) << k;
  }
  EXPECT_EQ(f.app().sends.send_counter, 0u);

  // Continue with Enter, then Finish Setup with Space.
  ASSERT_TRUE(tab_to(f.test, f.window, "onboarding-finish"));
  press(f.test, f.window, "enter");
  EXPECT_EQ(f.app().shell.onboarding_page, 1);
  ASSERT_TRUE(tab_to(f.test, f.window, "onboarding-finish"));
  press(f.test, f.window, "space");
  EXPECT_TRUE(f.app().settings.onboarding_done);
}

TEST(SidebarTreeKeys, ArrowsHomeAndEndMoveExpandAndCollapseAndEnterOpensARequest) {
  testing::SidebarWindow w;
  w.app().settings.onboarding_done = true;
  const fs::path collection = w.folder("collection");
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  w.open(collection);
  ASSERT_EQ(w.app().collections().size(), 1u);
  const std::string cid = w.app().collections()[0].id;
  const std::string header = "collection-header-" + cid;
  auto keys = [&](const std::string &k) { press(w.test(), w.window(), k); };
  auto shown = [&](const std::string &id) { return record_of(w.window().window(), id) != nullptr; };
  ASSERT_TRUE(tab_to(w.test(), w.window(), header));
  struct Step {
    std::string key;
    std::string on;  // where the keyboard is after it
    bool rows_shown; // the collection's requests listed
  };
  const Step steps[] = {
      {"left", header, false}, // expanded after opening: collapses
      {"left", header, false}, // collapsed already: nothing
      {"right", header, true}, // expands
      {"down", "collection-item-oc-health.yml", true},
      {"down", "collection-item-oc-note.yml", true},
      {"down", "collection-item-oc-note.yml", true}, // the last row: stays
      {"up", "collection-item-oc-health.yml", true},
      {"end", "collection-item-oc-note.yml", true},
      {"left", header, true}, // a child's Left: its parent, left expanded
      {"end", "collection-item-oc-note.yml", true},
      {"home", header, true},
      {"down", "collection-item-oc-health.yml", true},
  };
  for (const Step &s : steps) {
    keys(s.key);
    EXPECT_EQ(keyboard_on(w.window().window()), s.on) << s.key;
    EXPECT_EQ(shown("collection-item-oc-health.yml"), s.rows_shown) << s.key;
  }
  keys("enter");
  const auto *tab = shell::active_request_tab_mut(w.app().shell);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->request.url, "http://127.0.0.1:9/health");
}

} // namespace
} // namespace selvor
