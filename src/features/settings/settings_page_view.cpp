/*
 * Draws the content area of the settings window: the section's title, then either one whole panel
 * or a stack of theme, script syntax and switch rows. It works from `SettingsPageInputs`, the
 * palette and the section table, and leaves reading the app to the caller. Its controls act
 * through `settings_press`, which stops the event, runs the change on the app and refreshes the
 * window, so a new value shows at the next drawing. The body scrolls on its own while the close
 * button stays in place.
 */
#include "features/settings/settings_page_view.h"

#include "components/button.h"
#include "components/chip.h"
#include "components/icon_button.h"
#include "components/switch_track.h"
#include "features/settings/keymap_page_view.h"
#include "features/settings/settings_pages.h"
#include "features/settings/settings_toggles.h"
#include "features/themes/themes_views.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/platform/platform.h"
#include "gui/window/window.h"

namespace selvor::ui {
namespace {

using shell::SettingsPanel;

// `order` fixes the sequence on screen independently of the enum's own values. The position also
// numbers the pill's id, so reordering the array changes which id belongs to which syntax.
gui::AnyElement script_syntax_block(ScriptSyntax chosen, const ShellColors &c,
                                    const shell::ViewUpdate &update) {
  auto pills = gui::div().flex_row().flex_wrap().gap(6);
  constexpr ScriptSyntax order[] = {ScriptSyntax::scrivel, ScriptSyntax::postman,
                                    ScriptSyntax::bruno};
  for (std::size_t i = 0; i < std::size(order); ++i)
    // Like every control of the settings page, a pill acts when the button goes down.
    pills.child(settings_choice(gui::ElementId("settings-script-syntax", i),
                                std::string(shell::script_syntax_label(order[i])),
                                chosen == order[i], c)
                    .on_mouse_down(gui::MouseButton::left,
                                   settings_press(update, [s = order[i]](SelvorApp &a, auto &) {
                                     // The syntax was copied into the handler, because `order` and
                                     // `i` no longer exist when the press arrives.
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
          "Scrivel). Switching between Postman and Bruno converts existing scripts of the other "
          "syntax where it can; the rest keep the syntax they have.",
          c))
      .child(std::move(pills));
}

// `folder` is only the text on display. The button doesn't use it: the press takes the folder from
// the app again.
gui::AnyElement data_folder_block(const std::string &folder, const ShellColors &c,
                                  const shell::ViewUpdate &update) {
  const components::ButtonLook look{.height = 28,
                                    .padding_x = 10,
                                    .gap = 6,
                                    .radius = 6,
                                    .border = 1,
                                    .border_color = c.border,
                                    .text = c.text,
                                    .text_size = 12.5f,
                                    .icon = "icons/stock/folder_open.svg",
                                    .icon_size = 14,
                                    .icon_color = c.text_muted,
                                    .hover_fill = c.element_hover};
  // `self_start` keeps the button at its own width, where the column would otherwise stretch it
  // across the page.
  auto open = components::button("settings-data-open-folder", "Open Folder", look)
                  .self_start()
                  .on_mouse_down(gui::MouseButton::left,
                                 settings_press(update, [](SelvorApp &a, gui::Window &w) {
                                   if (auto address = shell::prepare_data_folder(a))
                                     w.app().platform().open_url(*address);
                                 }));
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
                 .child(gui::text(folder)))
      .child(std::move(open));
}

// Placed absolutely, so it takes no room in the layout and needs the `relative()` page container
// as its anchor.
gui::AnyElement close_button(const ShellColors &c, const shell::ViewUpdate &update) {
  return components::icon_button("settings-close", "icons/x.svg", c.text_placeholder,
                                 c.element_hover, components::IconButtonSize{24, 14, 6})
      .access_name("Close Settings")
      .absolute()
      .top(12)
      .right(12)
      .on_mouse_down(gui::MouseButton::left, settings_press(update, [](SelvorApp &a, auto &) {
                       shell::close_settings_overlay(a);
                     }));
}

} // namespace

// Mixed from two palette colours instead of a fixed one, so the tint follows the theme.
gui::Hsla accent_tint(const ShellColors &c) { return c.background.towards(c.text_accent, 0.1f); }

// `on` is tested before `dimmed`, so a chosen pill keeps the accent colour even in a dimmed row.
// The fill is left unset for the others, which leaves them with the hover fill alone. It returns a
// `Div` so that the caller can still add the press handler.
gui::Div settings_choice(gui::ElementId id, std::string label, bool on, const ShellColors &c,
                         bool dimmed) {
  return components::chip(std::move(id), std::move(label),
                          {.height = 24,
                           .padding_x = 10,
                           .radius = 4,
                           .text_size = 12,
                           .text = on       ? c.text_accent
                                   : dimmed ? c.text_placeholder
                                            : c.text_muted,
                           .fill = on ? std::optional(accent_tint(c)) : std::nullopt,
                           .hover_fill = c.element_hover});
}

// The title is copied into the element, so its view need only last for this call. `min_w(0)` lets
// the block become narrower than its text, which can then wrap.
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

// The press handler keeps a reference to `row`, so the row must outlive the drawn element: pass an
// entry of a lasting table, not a temporary. `knob` runs from 0 for off to 1 for on, and may lie
// between the two.
gui::AnyElement settings_toggle_row(const shell::SettingsToggle &row, float knob, bool last,
                                    const ShellColors &c, const shell::ViewUpdate &update) {
  // The track is the row's id numbered 1, and the switch alone takes the press: the title and
  // the description are text to read.
  auto track = components::switch_track(std::string(row.id) + "-1", knob, c)
                   .access_name(std::string(row.title))
                   .cursor_pointer()
                   .on_mouse_down(gui::MouseButton::left,
                                  settings_press(update, [&row](SelvorApp &a, gui::Window &w) {
                                    // The window's time of the press goes along with the row, so
                                    // the toggle works with the same clock as the window.
                                    shell::press_settings_toggle(a, row, w.now());
                                  }));
  auto out = gui::div()
                 .id(std::string(row.id))
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .gap(16)
                 .ml(32)
                 .mr(32)
                 .pt(16)
                 .pb(last ? 32 : 16)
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
  // Lines stand only between rows: three rows get two of them, and the last one gets 32 of bottom
  // padding instead of 16.
  if (!last)
    out.border(gui::layout::Edges{0, 0, 1, 0}).border_color(c.border_variant);
  return out;
}

// `match` refers into `in`, so `in` must stay whole until the body is built. `embedded` is moved
// from in one branch at most, since the panel branches exclude one another.
gui::AnyElement render_settings_page(SettingsPageInputs in, std::optional<gui::AnyElement> embedded,
                                     const ShellColors &c, const shell::ViewUpdate &update) {
  const auto &match = in.shown;
  auto body = gui::div().flex_col().w_full().pb(8);
  // Without a match there is no section to index, so the message is the whole body.
  if (!match) {
    body.child(gui::div()
                   .px(32)
                   .pt(24)
                   .text_size(13)
                   .text_color(c.text_placeholder)
                   .child(gui::text("No settings found for \"" + in.query + "\"")));
  } else {
    const auto &section = shell::settings_sections()[match->section];
    // The sync sub-page brings its own breadcrumb, and the section title above it would make a
    // second heading.
    if (!in.sync_subpage)
      body.child(gui::div()
                     .px(32)
                     .pt(24)
                     .pb(8)
                     .text_size(16)
                     .font_weight(gui::FontWeight::semibold)
                     .text_color(c.text)
                     .child(gui::text(std::string(section.name))));
    // The enum's value is the index into `panels`, so the two must keep the same order.
    auto shown = [&](SettingsPanel p) { return match->panels[static_cast<std::size_t>(p)]; };
    // The first panel that is shown wins and hides the rest, switch rows included. A match with
    // both the data folder and sync draws the data folder, which is why the caller builds the sync
    // panel only when the data folder isn't shown.
    if (shown(SettingsPanel::keymap)) {
      // If the inputs for a panel are absent, the title stands alone and nothing fails.
      if (in.keymap)
        body.child(render_keymap_page(*in.keymap, c, update));
    } else if (shown(SettingsPanel::import)) {
      if (embedded)
        body.child(std::move(*embedded));
    } else if (shown(SettingsPanel::data_folder)) {
      body.child(data_folder_block(in.data_folder, c, update));
    } else if (shown(SettingsPanel::sync)) {
      if (embedded)
        body.child(std::move(*embedded));
    } else {
      // The flag says whether switch rows follow the theme block.
      if (shown(SettingsPanel::theme) && in.theme)
        body.child(render_theme_section(*in.theme, !match->rows.empty(), c, update));
      if (shown(SettingsPanel::script_syntax))
        body.child(script_syntax_block(in.script_syntax, c, update));
      // Knobs are found by place in the match, rows by their index in the section. If a search
      // keeps rows 1 and 3 of five, `k` = 0 draws row 1 with a line below it and `k` = 1 draws row
      // 3 as the last. The second bound keeps a short knob list from being read past its end; rows
      // without a knob aren't drawn.
      for (std::size_t k = 0; k < match->rows.size() && k < in.row_knobs.size(); ++k)
        body.child(settings_toggle_row(section.rows[match->rows[k]], in.row_knobs[k],
                                       k + 1 == match->rows.size(), c, update));
    }
  }
  // The close button is a sibling of the scrolling part, not a child, so it doesn't move with the
  // content. Being added last, it lies above the body.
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
                 .track_scroll(in.scroll)
                 .child(std::move(body)))
      .child(close_button(c, update));
}

} // namespace selvor::ui
