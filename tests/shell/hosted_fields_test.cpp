#include "app/selvor_app.h"
#include "app/services/empty_script_packages.h"
#include "app/text_input/app_text_input.h"
#include "domain/themes/theme_colors.h"
#include "features/themes/theme_services.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "shell/attach_shell.h"
#include "shell/focus.h"
#include "shell/hosted_fields.h"
#include "shell/switchers.h"
#include "shell/tabs.h"
#include "tests/shell/shell_app.h"

#include <gtest/gtest.h>

#include <functional>

namespace selvor::shell {
namespace {

using input::TextInput;
using selvor::testing::ShellApp;

TEST(HostedFields, AppLevelFieldsFollowTheirModelTextsEveryFrame) {
  ShellApp f;
  auto &hosted = f.inputs().hosted;
  auto settings = hosted.find(field(FieldKind::SettingsSearch), field_owners(f.app()));
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->read().placeholder, "Search settings");
  f.app().shell.field_texts[FieldKind::SettingsSearch] = "proxy";
  f.app().shell.overlays.workspace_switcher_creating = true;
  f.window.window().refresh();
  f.window.draw();
  EXPECT_EQ(settings->read().text, "proxy");
  auto ws = hosted.find(field(FieldKind::WorkspaceSearch), field_owners(f.app()));
  ASSERT_TRUE(ws);
  EXPECT_EQ(ws->read().placeholder, "Type to create workspace...");
}

TEST(HostedFields, EditsReachTheModelAndOnlyTheCurrentInputCounts) {
  ShellApp f;
  auto url = f.input_of(field(FieldKind::Url));
  EXPECT_EQ(url.read().text, "https://one.test");
  f.type_into(url, "/users");
  EXPECT_EQ(active_request_tab(f.app().shell).request.url, "https://one.test/users");

  // A newer input for the same field replaces the old one, whose edits are then ignored.
  std::optional<gui::Entity<TextInput>> newer;
  (void)f.entity.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
    newer = create_text_input(a, cx, field(FieldKind::Url));
  });
  f.type_into(url, "/stale");
  EXPECT_EQ(active_request_tab(f.app().shell).request.url, "https://one.test/users");
  f.type_into(*newer, "?page=2");
  EXPECT_EQ(active_request_tab(f.app().shell).request.url, "https://one.test/users?page=2");

  // Each tab has its own input for the same field.
  new_request_tab(f.app().shell);
  auto second = f.input_of(field(FieldKind::Url));
  EXPECT_NE(second.id(), newer->id());
  f.type_into(second, "https://two.test");
  EXPECT_EQ(f.app().shell.tabs.request_tabs[0].request.url, "https://one.test/users?page=2");
  EXPECT_EQ(f.app().shell.tabs.request_tabs[1].request.url, "https://two.test");
}

TEST(HostedFields, EditsOfVariableFieldsAreSavedAtOnce) {
  ShellApp f;
  const int before = f.storage->saves();
  auto name = f.input_of(field(FieldKind::EnvName));
  f.type_into(name, "Staging");
  EXPECT_EQ(f.storage->saves(), before + 1);
  auto search = f.input_of(field(FieldKind::SettingsSearch));
  f.type_into(search, "font");
  EXPECT_EQ(f.storage->saves(), before + 1);
  EXPECT_EQ(f.app().shell.field_texts[FieldKind::SettingsSearch], "font");
}

TEST(HostedFields, FocusFollowsTheInputThatHoldsTheWindowFocus) {
  ShellApp f;
  // Opening the switcher focuses its search; the shown input then takes the window focus.
  open_workspace_switcher(f.app().shell);
  f.window.window().refresh();
  f.window.draw();
  f.test.run_until_parked();
  ASSERT_TRUE(f.window.find("workspace-switcher-panel"));
  auto search = f.input_of(field(FieldKind::WorkspaceSearch));
  EXPECT_TRUE(search.read().focus_handle.is_focused(f.window.window()));
  EXPECT_EQ(f.app().shell.focus.focused_field, field(FieldKind::WorkspaceSearch));
  f.window.type_text("Staging");
  EXPECT_EQ(f.app().shell.field_texts[FieldKind::WorkspaceSearch], "Staging");
  // The window focus leaving every field drops the app's focused field.
  f.app().shell.root_focus.focus(f.window.window());
  f.test.run_until_parked();
  EXPECT_TRUE(f.app().shell.focus.focused_field.is_none());
  // The app focusing a field moves the window focus into its input, and dropping the field
  // gives the window focus back to the root.
  focus_field(f.app().shell, field(FieldKind::WorkspaceSearch));
  f.window.window().refresh();
  f.window.draw();
  f.test.run_until_parked();
  EXPECT_TRUE(search.read().focus_handle.is_focused(f.window.window()));
  drop_focus(f.app().shell);
  f.window.window().refresh();
  f.window.draw();
  EXPECT_TRUE(f.app().shell.root_focus.is_focused(f.window.window()));
}

TEST(HostedFields, ClicksFocusOnlyFieldsWithTextAndTheInputHoldsTheCaret) {
  ShellApp f;
  bool took = false;
  auto click = [&](FieldId id) {
    (void)f.entity.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
      took = focus_field_from_click(a, cx, id, {10, 10}, 2, f.window.window());
    });
    return took;
  };
  EXPECT_FALSE(click(field(FieldKind::AuthOAuthAccessToken)));
  EXPECT_FALSE(click(field(FieldKind::HeaderKey, 4))); // no such row
  EXPECT_TRUE(click(field(FieldKind::Url)));
  EXPECT_EQ(f.app().shell.focus.focused_field, field(FieldKind::Url));
  auto url = f.input_of(field(FieldKind::Url));
  EXPECT_EQ(url.read().pending_click, std::make_pair(gui::Point{10, 10}, 2));

  // The input holds the caret and selection: the app's moves land in it, not in a copy.
  const auto before = f.app().shell.focus;
  (void)f.entity.update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
    place_focused_caret(a, {true, 5, 2});
  });
  f.test.run_until_parked();
  EXPECT_EQ(url.read().anchor(), 5u);
  EXPECT_EQ(url.read().head(), 2u);
  EXPECT_EQ(f.app().shell.focus.focused_input_cursor, before.focused_input_cursor);
  EXPECT_EQ(f.app().shell.focus.focused_input_selection, before.focused_input_selection);
}

// The shell's own searches keep their caret in their inputs alone: focused by the app it goes
// to the end, and a move by the app lands in the input, each seen after the next frame.
TEST(HostedFields, TheShellsSearchesKeepTheirCaretInTheirInputs) {
  const FieldId searched = field(FieldKind::SidebarSearch);
  struct Case {
    const char *name;
    std::function<void(ShellApp &, gui::Entity<TextInput> &)> act;
    std::size_t anchor, head;
  };
  const Case cases[] = {
      {"focused by the app",
       [&](ShellApp &f, gui::Entity<TextInput> &) { focus_field(f.app().shell, searched); }, 5, 5},
      {"moved by the app while focused",
       [](ShellApp &f, gui::Entity<TextInput> &) {
         (void)f.entity.update([](SelvorApp &a, gui::Context<SelvorApp> &) {
           place_focused_caret(a, {true, 4, 1});
         });
       },
       4, 1},
  };
  for (const Case &c : cases) {
    ShellApp f;
    const auto frame = [&] {
      f.window.window().refresh();
      f.window.draw();
      f.test.run_until_parked();
    };
    f.app().shell.field_texts[FieldKind::SidebarSearch] = "fonts";
    focus_field(f.app().shell, searched);
    frame();
    auto search = f.input_of(searched);
    ASSERT_EQ(search.read().text, "fonts");
    (void)search.update([](TextInput &t, TextInput::Cx &cx) { t.set_selection(2, 2, false, cx); });
    frame();
    const auto copy = f.app().shell.focus;
    c.act(f, search);
    frame();
    EXPECT_EQ(f.app().shell.focus.focused_field, searched) << c.name;
    EXPECT_EQ(search.read().anchor(), c.anchor) << c.name;
    EXPECT_EQ(search.read().head(), c.head) << c.name;
    if (std::string_view(c.name) != "focused by the app") {
      EXPECT_EQ(f.app().shell.focus.focused_input_selection, copy.focused_input_selection)
          << c.name;
    }
  }
}

TEST(HostedFields, PastesIntoTheUrl) {
  struct Case {
    const char *pasted;
    const char *url;
    bool error;
  };
  const Case cases[] = {
      // A curl command becomes the request it sends.
      {"curl https://x.test \\\n  -H 'A: b'", "https://x.test/", false},
      {"https://a.test/\\\r\nmore", "https://one.testhttps://a.test/more", false},
  };
  for (const auto &c : cases) {
    ShellApp f;
    auto url = f.input_of(field(FieldKind::Url));
    (void)url.update([](TextInput &t, TextInput::Cx &cx) { t.move_to(t.text.size(), cx); });
    f.paste_into(url, c.pasted);
    EXPECT_EQ(active_request_tab(f.app().shell).request.url, c.url) << c.pasted;
    EXPECT_EQ(f.app().status_is_error, c.error) << c.pasted;
  }
}

TEST(HostedFields, InputsOfClosedTabsAndGoneRowsAreDropped) {
  ShellApp f;
  auto &tabs = f.app().shell.tabs.request_tabs;
  tabs[0].request.headers.push_back({"A", "1", "", true});
  (void)f.input_of(field(FieldKind::Url));
  (void)f.input_of(field(FieldKind::HeaderKey, 0));
  const auto owner = tabs[0].id;
  auto count_of = [&] {
    std::size_t n = 0;
    f.inputs().hosted.for_each(
        [&](const input::HostedKey &k, input::HostedInput &) { n += k.owner == owner; });
    return n;
  };
  f.window.window().refresh();
  f.window.draw();
  EXPECT_EQ(count_of(), 2u);
  tabs[0].request.headers.clear();
  f.window.window().refresh();
  f.window.draw();
  EXPECT_EQ(count_of(), 1u);
  close_tab(f.app().shell, owner);
  f.window.window().refresh();
  f.window.draw();
  EXPECT_EQ(count_of(), 0u);
}

// Two themes, the first selected: a dark one and a light one with other text colours.
ThemeList dark_and_light() {
  ThemeList list;
  ThemeColors dark = fallback_theme_colors();
  dark.text = ThemeRgba{0.98f, 0.95f, 0.78f, 1};
  ThemeColors light = fallback_theme_colors();
  light.text = ThemeRgba{0.14f, 0.15f, 0.16f, 1};
  light.accent = ThemeRgba{0.36f, 0.47f, 0.89f, 1};
  list.entries.push_back({"Dark", dark, {}});
  list.entries.push_back({"Light", light, {}});
  list.selected = 0;
  return list;
}

// A theme change reaches every input, also those no view recolours each frame (the URL, the
// body) and those of a tab or a panel not shown: none keeps the old theme's text colour.
TEST(HostedFields, EveryInputTakesTheColoursOfTheNewTheme) {
  ShellApp f;
  f.app().themes = dark_and_light();
  f.window.window().refresh();
  f.window.draw();
  auto url = f.input_of(field(FieldKind::Url));
  auto body = f.input_of(field(FieldKind::Body));
  new_request_tab(f.app().shell);
  auto other_url = f.input_of(field(FieldKind::Url));
  f.window.window().refresh();
  f.window.draw();
  EXPECT_EQ(url.read().colors.text, theme_hsla(f.app().themes.entries[0].colors.text));

  f.app().themes.selected = 1;
  f.window.window().refresh();
  f.window.draw();
  const ThemeColors &light = f.app().themes.entries[1].colors;
  for (auto *in : {&url, &body, &other_url}) {
    EXPECT_EQ(in->read().colors.text, theme_hsla(light.text));
    EXPECT_EQ(in->read().colors.caret, theme_hsla(light.accent));
  }
  // No theme selected: the inputs' own built-in colours.
  f.app().themes.selected = f.app().themes.entries.size();
  f.window.window().refresh();
  f.window.draw();
  for (auto *in : {&url, &body, &other_url}) {
    EXPECT_EQ(in->read().colors.text->to_rgba(), 0x4D5069FFu);
    EXPECT_EQ(in->read().colors.caret->to_rgba(), 0x8737EDFFu);
    EXPECT_EQ(in->read().colors.placeholder.to_rgba(), 0x7C7F92FFu);
    EXPECT_EQ(in->read().colors.selection.to_rgba(), 0x8737ED2Eu);
  }
}

} // namespace
} // namespace selvor::shell
