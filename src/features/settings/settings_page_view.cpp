#include "features/settings/settings_page_view.h"

#include "app/selvor_app.h"
#include "components/chip.h"
#include "components/switch_track.h"
#include "features/import/import_views.h"
#include "features/settings/keymap_page_view.h"
#include "features/settings/settings_pages.h"
#include "features/settings/settings_toggles.h"
#include "features/settings/switch_position.h"
#include "features/themes/themes_views.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/platform/platform.h"
#include "gui/window/window.h"
#include "shell/animations.h"
#include "shell/app_menu_rows.h"

namespace selvor::ui {
namespace {

using shell::SettingsPanel;

gui::AnyElement script_syntax_block(RootFrame &f, const SelvorApp &app) {
  const ShellColors &c = f.colors;
  auto pills = gui::div().flex_row().flex_wrap().gap(6);
  constexpr ScriptSyntax order[] = {ScriptSyntax::scrivel, ScriptSyntax::postman,
                                    ScriptSyntax::bruno};
  for (std::size_t i = 0; i < std::size(order); ++i)
    pills.child(settings_choice(gui::ElementId("settings-script-syntax", i),
                                std::string(shell::script_syntax_label(order[i])),
                                app.settings.script_syntax == order[i], c)
                    .on_mouse_down(gui::MouseButton::left,
                                   settings_press(f.update, [s = order[i]](SelvorApp &a, auto &) {
                                     shell::set_script_syntax(a, s);
                                   })));
  return gui::div()
      .id("settings-script-syntax")
      .flex_col()
      .gap(10)
      .ml(32)
      .mr(32)
      .py(16)
      .child(settings_block_header(
          "Script Syntax",
          "Write scripts with pm.* (Postman) or bru.* / req / res (Bruno) and keep them that "
          "way \u2014 they are translated to Scrivel each time they run, and anything Scrivel "
          "can't do is flagged under the editor. Imports keep their original syntax when it "
          "matches; otherwise they are converted (Postman \u2192 Bruno, anything else \u2192 "
          "Scrivel). Existing scripts keep the syntax they have.",
          c))
      .child(std::move(pills));
}

gui::AnyElement data_folder_block(RootFrame &f, const SelvorApp &app) {
  const ShellColors &c = f.colors;
  const gui::Hsla hover = c.element_hover;
  auto open = gui::div()
                  .id("settings-data-open-folder")
                  .flex_none()
                  .h(28)
                  .px(10)
                  .gap(6)
                  .flex_row()
                  .items_center()
                  .self_start()
                  .rounded(6)
                  .border(1)
                  .border_color(c.border)
                  .cursor_pointer()
                  .text_size(12.5f)
                  .text_color(c.text)
                  .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
                  .on_mouse_down(gui::MouseButton::left,
                                 settings_press(f.update,
                                                [](SelvorApp &a, gui::Window &w) {
                                                  if (auto address = shell::prepare_data_folder(a))
                                                    w.app().platform().open_url(*address);
                                                }))
                  .child(gui::svg("icons/folder_open.svg").size(14).flex_none().color(c.text_muted))
                  .child(gui::text("Open Folder"));
  return gui::div()
      .id("settings-data-folder")
      .flex_col()
      .gap(8)
      .px(32)
      .py(16)
      .child(gui::div().text_size(14).text_color(c.text).child(gui::text("Data Folder")))
      .child(gui::div()
                 .text_size(12)
                 .text_color(c.text_placeholder)
                 .child(gui::text(
                     "Your workspaces, settings, history and saved responses live here.")))
      .child(gui::div()
                 .id("settings-data-folder-path")
                 .px(10)
                 .py(6)
                 .rounded(6)
                 .border(1)
                 .border_color(c.border_variant)
                 .bg(c.panel_background)
                 .font_family("JetBrains Mono")
                 .text_size(12)
                 .line_height(gui::LineHeight::px(18))
                 .text_color(c.text_muted)
                 .child(gui::text(app.data_folder.string())))
      .child(std::move(open));
}

gui::AnyElement close_button(RootFrame &f) {
  const ShellColors &c = f.colors;
  const gui::Hsla hover = c.element_hover;
  return gui::div()
      .id("settings-close")
      .absolute()
      .top(12)
      .right(12)
      .size(24)
      .rounded(6)
      .flex_row()
      .items_center()
      .justify_center()
      .cursor_pointer()
      .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
      .on_mouse_down(gui::MouseButton::left, settings_press(f.update,
                                                            [](SelvorApp &a, auto &) {
                                                              if (a.shell.overlays.settings_open)
                                                                shell::toggle_settings(a.shell);
                                                            }))
      .child(gui::svg("icons/x.svg").size(14).color(c.text_placeholder));
}

} // namespace

gui::Hsla accent_tint(const ShellColors &c) { return c.background.towards(c.text_accent, 0.1f); }

gui::Div settings_choice(gui::ElementId id, std::string label, bool on, const ShellColors &c) {
  return components::chip(std::move(id), std::move(label),
                          {.height = 26,
                           .radius = 6,
                           .text_size = 12.5f,
                           .border = 1,
                           .border_color = on ? c.text_accent.with_alpha(0.32f) : c.border_variant,
                           .text = on ? c.text_accent : c.text_muted,
                           .fill = on ? std::optional(accent_tint(c)) : std::nullopt,
                           .hover_fill = c.element_hover});
}

gui::AnyElement settings_block_header(std::string_view title, std::string description,
                                      const ShellColors &c) {
  return gui::div()
      .flex_col()
      .gap(2)
      .min_w(0)
      .child(gui::div()
                 .text_size(13)
                 .font_weight(gui::FontWeight::medium)
                 .text_color(c.text)
                 .child(gui::text(std::string(title))))
      .child(gui::div()
                 .text_size(11.5f)
                 .line_height(gui::LineHeight::px(16))
                 .text_color(c.text_placeholder)
                 .child(gui::text(std::move(description))));
}

gui::AnyElement settings_toggle_row(RootFrame &f, gui::Window &window,
                                    const shell::SettingsToggle &row, bool last) {
  const ShellColors &c = f.colors;
  const SelvorApp &app = *f.shell.app;
  const bool on = row.get(app);
  const std::string key = "settings/" + std::string(row.id);
  // The track is the row's id numbered 1; the whole row takes the press.
  auto track = components::switch_track(std::string(row.id) + "-1",
                                        switch_position(key, on, f.shell, window), c);
  auto out =
      gui::div()
          .id(std::string(row.id))
          .flex_row()
          .items_center()
          .justify_between()
          .gap(16)
          .ml(32)
          .mr(32)
          .pt(16)
          .pb(last ? 32 : 16)
          .cursor_pointer()
          .on_mouse_down(gui::MouseButton::left,
                         settings_press(f.update,
                                        [&row, key](SelvorApp &a, gui::Window &w) {
                                          row.set(a);
                                          shell::animate_switch(a.shell, key, row.get(a), w.now());
                                        }))
          .child(gui::div()
                     .flex_col()
                     .max_w(gui::layout::Length::percent(66))
                     .gap(2)
                     .child(gui::div()
                                .text_size(13)
                                .font_weight(gui::FontWeight::medium)
                                .text_color(c.text)
                                .child(gui::text(std::string(row.title))))
                     .child(gui::div()
                                .text_size(11.5f)
                                .line_height(gui::LineHeight::px(16))
                                .text_color(c.text_placeholder)
                                .child(gui::text(std::string(row.description)))))
          .child(std::move(track));
  if (!last)
    out.border(gui::layout::Edges{0, 0, 1, 0}).border_color(c.border_variant);
  return out;
}

gui::AnyElement render_settings_page(RootFrame &f, gui::Window &window,
                                     const std::optional<shell::SettingsSearchMatch> &match,
                                     std::string_view query) {
  const ShellColors &c = f.colors;
  auto body = gui::div().flex_col().w_full().pb(8);
  if (!match) {
    body.child(gui::div()
                   .px(32)
                   .pt(24)
                   .text_size(13)
                   .text_color(c.text_placeholder)
                   .child(gui::text("No settings found for \"" + std::string(query) + "\"")));
  } else {
    const SelvorApp &app = *f.shell.app;
    const auto &section = shell::settings_sections()[match->section];
    body.child(gui::div()
                   .px(32)
                   .pt(24)
                   .pb(8)
                   .text_size(16)
                   .font_weight(gui::FontWeight::semibold)
                   .text_color(c.text)
                   .child(gui::text(std::string(section.name))));
    auto shown = [&](SettingsPanel p) { return match->panels[static_cast<std::size_t>(p)]; };
    if (shown(SettingsPanel::keymap)) {
      body.child(render_keymap_page(f, window));
    } else if (shown(SettingsPanel::import)) {
      body.child(render_import_sources_page(f, app));
    } else if (shown(SettingsPanel::data_folder)) {
      body.child(data_folder_block(f, app));
    } else if (shown(SettingsPanel::sync)) {
      body.child(render_sync_section(f, window));
    } else {
      if (shown(SettingsPanel::theme))
        body.child(render_theme_section(f, !match->rows.empty()));
      if (shown(SettingsPanel::script_syntax))
        body.child(script_syntax_block(f, app));
      for (std::size_t k = 0; k < match->rows.size(); ++k)
        body.child(settings_toggle_row(f, window, section.rows[match->rows[k]],
                                       k + 1 == match->rows.size()));
    }
  }
  return gui::div()
      .id("settings-page")
      .relative()
      .flex_col()
      .grow()
      .shrink()
      .basis(0)
      .min_w(0)
      .h_full()
      .child(gui::div()
                 .id("settings-page-scroll")
                 .size_full()
                 .overflow_y_scroll()
                 .track_scroll(f.shell.settings_page_scroll)
                 .child(std::move(body)))
      .child(close_button(f));
}

} // namespace selvor::ui
