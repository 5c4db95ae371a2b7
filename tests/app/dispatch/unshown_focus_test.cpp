// Keys reach only a field on screen: in the started program on its real storage, a field left
// focused under the settings page, or one that is not drawn, takes none of the keys typed next
// (a frame after each key, as a person types); a field in sight takes them.
#include "app/selvor_app.h"
#include "gui/keymap/keystroke.h"
#include "gui/window/window.h"
#include "shell/app_menu_rows.h"
#include "shell/focus.h"
#include "shell/tabs.h"
#include "support/file_states.h"
#include "tests/features/sidebar/started_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace selvor {
namespace {

void type_keys(testing::StartedWindow &w, const std::string &text) {
  for (char ch : text) {
    gui::Keystroke k;
    k.key = std::string(1, ch);
    k.key_char = k.key;
    w.window().window().dispatch(gui::KeyDownEvent{k, false});
    w.settle();
  }
}

FieldId field_of(FieldKind kind) { return FieldId::of(kind); }

TEST(UnshownFocus, KeysReachOnlyAFieldOnScreen) {
  struct Case {
    const char *what;
    // Leaves the focus where the case says, the URL focused and in sight before.
    std::function<void(SelvorApp &)> leave;
    bool url_takes_keys;
  };
  const Case cases[] = {
      {"the URL in sight", [](SelvorApp &) {}, true},
      {"the URL focused again under the settings page (a flow ending there)",
       [](SelvorApp &a) {
         shell::toggle_settings(a.shell);
         shell::focus_field(a.shell, field_of(FieldKind::Url));
       },
       false},
      {"the active tab focused under the settings page",
       [](SelvorApp &a) {
         shell::toggle_settings(a.shell);
         shell::focus_active_tab(a.shell);
       },
       false},
      {"the sidebar's search while the sidebar is collapsed",
       [](SelvorApp &a) {
         a.layout.sidebar_collapsed = true;
         shell::focus_field(a.shell, field_of(FieldKind::SidebarSearch));
       },
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    testing::StartedWindow w;
    const auto collection = w.copy_of_fixture("DEFRA__waste-regulator-case-management");
    w.open(collection);
    w.click("collection-item-main-oc-cancel-case.yml");
    w.click("url-field");
    ASSERT_TRUE(w.window().keystrokes("end"));
    w.settle();
    auto &app = w.app();
    ASSERT_EQ(app.shell.focus.focused_field.kind, FieldKind::Url);
    const std::string url = shell::active_request_tab(app.shell).request.url;
    ASSERT_NE(url.find("/actions/cancel"), std::string::npos) << url;
    w.flush();
    const auto before = support::file_states(collection);

    c.leave(app);
    w.window().window().refresh();
    w.settle();
    type_keys(w, "zz");
    // Past the autosave's wait, then every queued write.
    for (int i = 0; i < 10; ++i) {
      w.test().advance_clock(std::chrono::milliseconds(300));
      w.settle();
    }
    w.flush();

    const std::string now = shell::active_request_tab(app.shell).request.url;
    if (c.url_takes_keys) {
      EXPECT_EQ(now, url + "zz");
      EXPECT_EQ(support::changed_files(before, support::file_states(collection)),
                std::set<std::string>{"cancel-case.yml"});
    } else {
      EXPECT_EQ(now, url);
      EXPECT_TRUE(app.shell.focus.focused_field.is_none());
      EXPECT_EQ(app.shell.field_texts[FieldKind::SidebarSearch], "");
      EXPECT_EQ(support::changed_files(before, support::file_states(collection)),
                std::set<std::string>{});
    }
  }
}

} // namespace
} // namespace selvor
