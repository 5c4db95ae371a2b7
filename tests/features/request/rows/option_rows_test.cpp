// Method options, body-mode options, the raw-format menu and the form rows.
#include "tests/features/request/rows/rows_window.h"

#include "domain/themes/contrast.h"
#include "features/request/rows/body_edits.h"
#include "features/request/rows/option_rows.h"
#include "features/themes/app_themes.h"
#include "gui/element/div.h"
#include "gui/scene/scene.h"
#include "shell/focus.h"
#include "shell/shell_colors.h"
#include "shell/tabs.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace selvor::ui {
namespace {

using testing::active_request;
using testing::open_request;
using testing::RowsWindow;

std::vector<gui::AnyElement> method_menu(const SelvorApp &app,
                                         const gui::WeakEntity<SelvorApp> &weak) {
  std::vector<gui::AnyElement> out;
  for (std::size_t i = 0; i < request_methods.size(); ++i)
    out.push_back(method_option_row(app, weak, i, request_methods[i], default_shell_colors()));
  return out;
}

std::vector<gui::AnyElement> body_panel(const SelvorApp &app,
                                        const gui::WeakEntity<SelvorApp> &weak) {
  auto selector = gui::div().id("body-modes").flex_row().gap(2);
  for (std::size_t i = 0; i < body_mode_order.size(); ++i)
    selector.child(body_mode_option(app, weak, i, default_shell_colors()));
  std::vector<gui::AnyElement> out;
  out.push_back(std::move(selector));
  const auto &rows = active_request(app).form_params;
  for (std::size_t i = 0; i < rows.size(); ++i)
    out.push_back(form_row(app, weak, i, rows[i], default_shell_colors()));
  return out;
}

TEST(MethodOptions, ColoursFollowTheMethodAndGetSharesItWithUnknownNames) {
  // On black every status colour reads as it is.
  ShellColors c = default_shell_colors();
  const gui::Hsla black = gui::hsla(0, 0, 0, 1);
  c.background = c.panel_background = c.title_bar_background = c.element_hover =
      c.element_selected = black;
  c.success = gui::hsla(0.33f, 1, 0.6f, 1);
  c.warning = gui::hsla(0.12f, 1, 0.6f, 1);
  c.info = gui::hsla(0.6f, 1, 0.7f, 1);
  c.magenta = gui::hsla(0.8f, 1, 0.75f, 1);
  c.error = gui::hsla(0, 1, 0.7f, 1);
  EXPECT_EQ(method_color("GET", c), c.success);
  EXPECT_EQ(method_color("OPTIONS", c), c.success);
  EXPECT_EQ(method_color("get", c), c.success);
  EXPECT_EQ(method_color("POST", c), c.warning);
  EXPECT_EQ(method_color("PUT", c), c.info);
  EXPECT_EQ(method_color("PATCH", c), c.magenta);
  EXPECT_EQ(method_color("DELETE", c), c.error);
}

// Every built-in theme's method labels read at 4.5:1 on the backgrounds they are drawn on and
// on the sidebar badge's tint; a colour that does not read as it is is moved (Ayu Light's POST,
// 1.9:1 on its editor).
TEST(MethodOptions, MethodLabelsReadInEveryBuiltInTheme) {
  support::TempDir dir;
  const ThemeList list = AppThemes(dir.path()).builtin_theme_families({});
  ASSERT_EQ(list.entries.size(), 11u);
  auto rgba = [](gui::Hsla h) { return theme_rgba(h.to_rgba()); };
  for (const auto &theme : list.entries) {
    const ShellColors c = shell_colors_of(theme.colors);
    const ThemeRgba sidebar = rgba(c.panel_background.with_alpha(1));
    for (const char *method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
      const ThemeRgba label = rgba(method_color(method, c));
      for (gui::Hsla under :
           {c.background, c.panel_background, c.title_bar_background, c.element_hover})
        EXPECT_GE(contrast_ratio(label, rgba(under.with_alpha(1))), 4.5f)
            << theme.name << " " << method;
      EXPECT_GE(contrast_ratio(
                    label, composite_over({label.red, label.green, label.blue, 0.16f}, sidebar)),
                4.5f)
          << theme.name << " " << method << " badge";
    }
  }
  auto named = [&](std::string_view name) {
    return shell_colors_of(std::ranges::find(list.entries, name, &ThemeEntry::name)->colors);
  };
  // Ayu Light's own warning colour does not read: the label is not drawn in it.
  const ShellColors light = named("Ayu Light");
  EXPECT_NE(
      method_color("POST", light),
      theme_hsla(std::ranges::find(list.entries, "Ayu Light", &ThemeEntry::name)->colors.warning));
  // Moved, the methods keep their own colours.
  for (const auto &theme : list.entries) {
    const ShellColors c = shell_colors_of(theme.colors);
    const std::vector<const char *> own{"GET", "POST", "PUT", "PATCH", "DELETE"};
    for (std::size_t i = 0; i < own.size(); ++i)
      for (std::size_t j = i + 1; j < own.size(); ++j)
        EXPECT_NE(method_color(own[i], c), method_color(own[j], c))
            << theme.name << " " << own[i] << " " << own[j];
  }
}

TEST(MethodOptions, ChoosingARowWithNoTabOpensOneAndClosesTheMenu) {
  RowsWindow w(method_menu);
  w.app().shell.menus.method_menu_open = true;
  EXPECT_EQ(w.text("method-option-3"), "PATCH");
  EXPECT_TRUE(w.app().shell.tabs.request_tabs.empty());
  w.press("method-option-3");
  ASSERT_EQ(w.app().shell.tabs.request_tabs.size(), 1u);
  EXPECT_EQ(active_request(w.app()).method, "PATCH");
  EXPECT_FALSE(w.app().shell.menus.method_menu_open);
}

TEST(MethodOptions, HoverOfTheNextRowThatArrivesFirstIsKept) {
  SelvorApp app;
  rows::hover_option(app, 2, true);
  rows::hover_option(app, 3, true); // enter of row 3 before the leave of row 2
  rows::hover_option(app, 2, false);
  EXPECT_EQ(app.rows.hovered_option, 3u);
  rows::hover_option(app, 3, false);
  EXPECT_FALSE(app.rows.hovered_option);
  // Through the rows: the pointer over row 1 and then off the menu.
  RowsWindow w(method_menu);
  auto b = w.window().find("method-option-1");
  ASSERT_TRUE(b);
  w.window().mouse_move({b->origin.x + 5, b->origin.y + 5});
  w.redraw();
  EXPECT_EQ(w.app().rows.hovered_option, 1u);
  w.window().mouse_move({890, 590});
  w.redraw();
  EXPECT_FALSE(w.app().rows.hovered_option);
}

std::vector<gui::AnyElement> language_list(const SelvorApp &app,
                                           const gui::WeakEntity<SelvorApp> &weak) {
  std::vector<gui::AnyElement> out;
  for (std::size_t i = 0; i < 5; ++i)
    out.push_back(code_language_option(app, weak, i, default_shell_colors()));
  return out;
}

// The current language and the one under the pointer are both lit; choosing the current one
// keeps it and still closes the list; the code editor's focus goes back to the tab.
TEST(CodeLanguageOptions, CurrentAndHoveredAreLitAndAPressChoosesAndCloses) {
  RowsWindow w(language_list);
  w.app().layout.code_language = 0;
  w.app().shell.menus.code_language_menu_open = true;
  w.app().shell.code_copied = true;
  auto go = w.window().find("lang-option-2");
  ASSERT_TRUE(go);
  w.window().mouse_move({go->origin.x + 5, go->origin.y + 5});
  w.redraw();
  EXPECT_EQ(w.app().rows.hovered_option, 2u);
  // Both are drawn emphasised, the one under the pointer too; the others have no fill.
  auto fill_of = [&](const char *id) {
    auto b = w.window().find(id);
    for (const auto *q : w.window().window().scene().all<gui::QuadPrimitive>())
      if (b && q->bounds == *b)
        return q->background;
    return gui::Fill{};
  };
  const ShellColors &c = default_shell_colors();
  EXPECT_EQ(fill_of("lang-option-0"), gui::Fill::solid(c.element_selected));
  EXPECT_EQ(fill_of("lang-option-2"), gui::Fill::solid(c.element_selected));
  EXPECT_FALSE(fill_of("lang-option-1").visible());
  EXPECT_EQ(w.text("lang-option-4"), "cURL");
  w.press("lang-option-0");
  EXPECT_EQ(w.app().layout.code_language, 0u);
  EXPECT_FALSE(w.app().shell.menus.code_language_menu_open);
  EXPECT_FALSE(w.app().shell.code_copied);
  shell::new_request_tab(w.app().shell);
  shell::focus_field(w.app().shell, field(FieldKind::CodeEditor));
  w.app().shell.menus.code_language_menu_open = true;
  w.press("lang-option-3");
  EXPECT_EQ(w.app().layout.code_language, 3u);
  // The code is rebuilt for the new language: the keys go back to the request's URL.
  EXPECT_EQ(w.app().shell.focus.focused_field, field(FieldKind::Url));
  rows::set_code_language(w.app(), 9); // past the list: kept as it was
  EXPECT_EQ(w.app().layout.code_language, 3u);
}

TEST(BodyModeOptions, RawOpensItsMenuAtOnceAndFurtherPressesFlipIt) {
  RowsWindow w(body_panel);
  RequestState r;
  r.body_mode = BodyMode::form_url_encoded;
  open_request(w.app(), r);
  EXPECT_EQ(w.text("body-mode-4"), "Raw");
  EXPECT_FALSE(w.has("raw-format-menu"));
  w.press("body-mode-4");
  EXPECT_EQ(active_request(w.app()).body_mode, BodyMode::raw);
  EXPECT_EQ(w.app().status_message, "Body mode: Raw");
  EXPECT_TRUE(w.has("raw-format-menu"));
  EXPECT_EQ(w.text("raw-format-label"), "Text");
  w.press("body-mode-4");
  EXPECT_FALSE(w.has("raw-format-menu"));
  w.press("body-mode-4");
  EXPECT_TRUE(w.has("raw-format-menu"));
  // GraphQL while the menu is open selects it and closes the menu.
  w.press("body-mode-2");
  EXPECT_EQ(active_request(w.app()).body_mode, BodyMode::graph_ql);
  EXPECT_EQ(w.app().status_message, "Body mode: GraphQL");
  EXPECT_FALSE(w.app().shell.menus.body_mode_menu_open);
  // The selected mode again changes nothing and says nothing.
  w.app().status_message.clear();
  w.press("body-mode-2");
  EXPECT_EQ(w.app().status_message, "");
}

TEST(BodyModeOptions, FormatRowsSetTheFormatOnceAndAlwaysCloseTheMenu) {
  RowsWindow w(body_panel);
  open_request(w.app(), RequestState{});
  w.press("body-mode-4");
  ASSERT_TRUE(w.has("raw-format-1"));
  EXPECT_EQ(w.text("raw-format-3"), "SPARQL");
  w.press("raw-format-1");
  EXPECT_EQ(active_request(w.app()).raw_format, RawFormat::json);
  EXPECT_EQ(w.app().status_message, "Body format: JSON");
  EXPECT_FALSE(w.has("raw-format-menu"));
  EXPECT_EQ(w.text("raw-format-label"), "JSON");
  w.app().status_message.clear();
  w.press("body-mode-4");
  w.press("raw-format-1");
  EXPECT_EQ(w.app().status_message, "");
  EXPECT_FALSE(w.app().shell.menus.body_mode_menu_open);
  // A switch of mode keeps every body of the request.
  auto &req = shell::active_request_tab_mut(w.app().shell)->request;
  req.body = "{\"a\":1}";
  req.form_params = {{"k", "v", "", true}};
  rows::set_body_mode(w.app(), BodyMode::form_url_encoded);
  EXPECT_EQ(active_request(w.app()).body, "{\"a\":1}");
  EXPECT_EQ(active_request(w.app()).form_params.size(), 1u);
}

TEST(FormRows, ToggleAndDeleteActOnTheirRowAndDeleteDropsTheFocus) {
  RowsWindow w(body_panel);
  RequestState r;
  r.body_mode = BodyMode::form_url_encoded;
  r.form_params = {{"a", "1", "", true}, {"b", "2", "", false}, {"c", "3", "", true}};
  open_request(w.app(), r);
  EXPECT_EQ(w.text("form-value-1"), "2");
  w.press("form-enabled-1");
  EXPECT_TRUE(active_request(w.app()).form_params[1].enabled);
  shell::focus_field(w.app().shell, field(FieldKind::FormValue, 2));
  w.press("form-delete-0");
  const auto &rows = active_request(w.app()).form_params;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].key, "b");
  EXPECT_EQ(rows[1].key, "c");
  EXPECT_TRUE(w.app().shell.focus.focused_field.is_none());
  EXPECT_EQ(w.recorder->saves, 2);
}

} // namespace
} // namespace selvor::ui
