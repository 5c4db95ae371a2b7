/*
 * Draws the settings window over the app: a left column with the search field, the sections that
 * match it and a close hint, and on the right a page for the section that is lit. The window is
 * rebuilt from the shell state on each call. The search text gives the matches, the matches and
 * the remembered section give the lit one, and that match decides which rows and panels the page
 * shows. A press on a switch or a section goes through the frame's update callback to the live
 * shell state and then asks for a redraw, so the change shows in a later frame.
 */
#include "ui/shell/settings_overlay.h"

#include "app/selvor_app.h"
#include "app/shell/animations.h"
#include "app/shell/app_menu_rows.h"
#include "app/shell/settings_sections.h"
#include "gui/element/child_view.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "ui/layout/onboarding_page.h"
#include "ui/shell/modal_layer.h"

#include <algorithm>

namespace selvor::ui {
namespace {

using shell::SettingsPanel;

// The handler runs after the frame that built it has been drawn, so it owns a copy of `update` and
// of `fn` and keeps no reference to the frame. The lambda is not mutable, so `fn` must be callable
// as const.
template <class F> auto press(const ShellUpdate &update, F fn) {
  return [update, fn = std::move(fn)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    update([&](shell::ShellState &s) {
      // The app is read at press time, not when the row was drawn. Without one the press changes
      // nothing, but it is still stopped here and still redraws.
      if (s.app)
        fn(*s.app, w);
    });
    w.refresh();
  };
}

// Alpha is mixed apart from the colour and runs towards `alpha_to`, not towards the alpha of `to`.
// With from.a 1, alpha_to 0.45 and q 0.5 the result has alpha 1 + (0.45 - 1) * 0.5 = 0.725.
gui::Hsla blend(gui::Hsla from, gui::Hsla to, float q, float alpha_to) {
  gui::Hsla mixed = from.towards(to, q);
  return mixed.with_alpha(from.a + (alpha_to - from.a) * q);
}

// A settings row: title and description on the left, the switch on the right.
gui::AnyElement toggle_row(RootFrame &f, gui::Window &window, const shell::SettingsToggle &row) {
  const ShellColors &c = f.colors;
  const SelvorApp &app = *f.shell.app;
  const bool on = app.settings.*row.field;
  const std::string key = "settings/" + std::string(row.id);
  // The resting position: 0 is off, 1 is on.
  float p = on ? 1.f : 0.f;
  auto it = f.shell.animations.switch_animations.find(key);
  // An animation counts only if it heads for the setting's present value. If the setting was
  // changed without one, say to off while the stored target is still 1, the switch is drawn at
  // rest at 0 and does not slide to the wrong side.
  if (it != f.shell.animations.switch_animations.end() && it->second.target[0] == p) {
    p = shell::animated_value(f.shell, key, on, window.now());
    // Frames are asked for only while the slide lasts. Without this the knob would stand still
    // part way until something else caused a redraw.
    if (it->second.start && window.now() - *it->second.start < shell::switch_duration)
      window.request_animation_frame();
  }
  // Colours and opacity need a share within 0 to 1, so they take the clamped value; the knob's
  // margin below takes `p` itself.
  const float q = std::clamp(p, 0.f, 1.f);
  // Of the 32 px width, the borders take 2 and the padding 4, which leaves 26. The 12 px knob can
  // therefore travel 14, which is the factor of its left margin: 0 at off, 14 at on. Change one of
  // these sizes and the factor must change too.
  auto track =
      gui::div()
          .id(std::string(row.id))
          .w(32)
          .h(20)
          .flex_none()
          .rounded(9999)
          .border(1)
          .pl(2)
          .pr(2)
          .flex_row()
          .items_center()
          .cursor_pointer()
          .bg(blend(c.element_hover, c.text_accent, q, 0.45f))
          .border_color(blend(c.border, c.text_accent, q, 0.3f))
          .on_mouse_down(gui::MouseButton::left,
                         press(f.update,
                               [&row, key](SelvorApp &a, gui::Window &w) {
                                 // The setting is flipped first, because the animation's target is
                                 // then read back from the same field. `row` is held by reference,
                                 // so it must outlive the handler: the page passes entries of the
                                 // settings_sections() table, not local copies.
                                 shell::toggle_setting(a, row);
                                 shell::animate_switch(a.shell, key, a.settings.*row.field,
                                                       w.now());
                               }))
          .child(gui::div().size(12).flex_none().rounded(9999).bg(c.text).ml(14 * p).opacity(
              0.5f + 0.5f * q));
  return gui::div()
      .flex_row()
      .items_center()
      .gap(16)
      .py(10)
      .border(gui::layout::Edges{0, 0, 1, 0})
      .border_color(c.border_variant)
      .child(gui::div()
                 .flex_col()
                 .grow()
                 .min_w(0)
                 .gap(2)
                 .child(gui::div().text_size(13).text_color(c.text).child(
                     gui::text(std::string(row.title))))
                 .child(gui::div()
                            .text_size(12)
                            .text_color(c.text_muted)
                            .child(gui::text(std::string(row.description)))))
      .child(std::move(track));
}

gui::AnyElement panel_heading(std::string text, const ShellColors &c) {
  return gui::div()
      .pt(14)
      .pb(8)
      .text_size(12)
      .font_weight(gui::FontWeight::medium)
      .text_color(c.text_muted)
      .child(gui::text(std::move(text)));
}

// Draws the page for one match. The order is fixed: heading, theme choices, switches, keymap
// choices, import sources, with those the match leaves out skipped.
gui::AnyElement settings_page(RootFrame &f, gui::Window &window,
                              const std::optional<shell::SettingsSearchMatch> &match) {
  const ShellColors &c = f.colors;
  auto page = gui::div()
                  .id("settings-page")
                  .flex_col()
                  .grow()
                  .shrink()
                  .basis(0)
                  .min_w(0)
                  .h_full()
                  .px(24)
                  .py(18)
                  .overflow_y_scroll()
                  .track_scroll(f.shell.settings_page_scroll);
  // Without a match there is no section to index, so this must return before `match` is
  // dereferenced below.
  if (!match) {
    page.child(gui::div()
                   .text_size(13)
                   .text_color(c.text_placeholder)
                   .child(gui::text("No settings match your search")));
    return page;
  }
  // Not checked here: render_settings_overlay returns early when there is no app.
  const SelvorApp &app = *f.shell.app;
  const auto &section = shell::settings_sections()[match->section];
  page.child(gui::div()
                 .text_size(18)
                 .font_weight(gui::FontWeight::semibold)
                 .text_color(c.text)
                 .pb(6)
                 .child(gui::text(std::string(section.name))));
  const auto &weak = f.shell.self;
  // `panels` is indexed by the enum's numeric value, so the two must keep the same order and size.
  auto shown = [&](SettingsPanel p) { return match->panels[static_cast<std::size_t>(p)]; };
  if (shown(SettingsPanel::theme))
    page.child(panel_heading("Theme", c)).child(theme_choices(app, c, weak));
  // `rows` holds indexes into the section's full list, not copies of rows. A match with rows 0 and
  // 2 draws the first and third switch.
  for (std::size_t i : match->rows)
    page.child(toggle_row(f, window, section.rows[i]));
  if (shown(SettingsPanel::keymap))
    page.child(panel_heading("Base Keymap", c)).child(keymap_choices(app, c, weak));
  if (shown(SettingsPanel::import)) {
    page.child(gui::div()
                   .text_size(12)
                   .text_color(c.text_muted)
                   .pb(8)
                   .child(gui::text("Bring your collections over from other API clients")));
    page.child(import_source_rows(app, c, weak));
  }
  return page;
}

} // namespace

gui::AnyElement render_settings_overlay(RootFrame &f, gui::Window &window) {
  const ShellColors &c = f.colors;
  // This check is what lets the helpers above dereference the app freely.
  if (!f.shell.app)
    return {};
  // A field that has no stored text yet counts as an empty search.
  auto q = f.shell.field_texts.find(FieldKind::SettingsSearch);
  const auto matches =
      shell::settings_search_matches(q == f.shell.field_texts.end() ? "" : q->second);
  // May be empty; then no section is lit in the list and the page shows the no-match text.
  const auto lit = shell::highlighted_settings_section(matches, f.shell.settings_section);

  const bool focused = f.shell.focus.focused_field.kind == FieldKind::SettingsSearch;
  auto field_box =
      gui::div().grow().shrink().basis(0).h_full().flex_row().items_center().text_size(12.5f);
  // Both the callback and its result can be missing. The box is then empty but keeps its place in
  // the search bar.
  if (f.field_input)
    if (auto input = f.field_input(field(FieldKind::SettingsSearch)))
      field_box.child(gui::child_view(*input));
  auto search =
      gui::div()
          .h(28)
          .mb(12)
          .pl(8)
          .flex_none()
          .border(1)
          .rounded(6)
          .border_color(focused ? c.border_focused : c.border)
          .bg(c.background)
          .flex_row()
          .items_center()
          .gap(6)
          .child(gui::svg("icons/search.svg").size(13).flex_none().color(c.text_placeholder))
          .child(std::move(field_box));

  // Takes the height left between the search field and the footer; the zero minimum lets it shrink
  // below its content.
  auto nav = gui::div().flex_col().grow().shrink().basis(0).min_h(0);
  // Taken out of `c` so the hover closure below captures one colour. Naming `c` there would copy
  // the whole colour set into each row's closure.
  const gui::Hsla hover = c.element_hover;
  for (const auto &m : matches) {
    const bool on = lit && *lit == m.section;
    // The id carries the section's index in the full table, not its place among the matches, so a
    // row keeps its identity while the search narrows the list.
    auto row = gui::div()
                   .id(gui::ElementId("settings-nav-page", m.section))
                   .h(28)
                   .flex_none()
                   .flex_row()
                   .items_center()
                   .px(8)
                   .rounded(5)
                   .cursor_pointer()
                   .text_size(13)
                   .on_mouse_down(gui::MouseButton::left,
                                  press(f.update,
                                        [section = m.section](SelvorApp &a, auto &) {
                                          // `section` is captured by value because `matches` is
                                          // gone by the time the press comes.
                                          shell::select_settings_section(a, section);
                                        }))
                   .child(gui::text(std::string(shell::settings_sections()[m.section].name)));
    // The lit row gets no hover style, so pointing at it does not replace its selected fill.
    if (on)
      row.bg(c.element_selected).text_color(c.text);
    else
      row.text_color(c.text_muted).hover([=](gui::Style &s) {
        s.background = gui::Fill::solid(hover);
      });
    nav.child(std::move(row));
  }
  auto footer = gui::div()
                    .flex_none()
                    .border(gui::layout::Edges{1, 0, 0, 0})
                    .border_color(c.border_variant)
                    .mt(8)
                    .pt(8)
                    .flex_row()
                    .items_center()
                    .gap(6)
                    .child(gui::div()
                               .px(5)
                               .rounded(4)
                               .border(1)
                               .border_color(c.border_variant)
                               .bg(c.elevated_surface_background)
                               .font_family("JetBrains Mono")
                               .text_size(10)
                               .line_height(gui::LineHeight::px(16))
                               .text_color(c.text_muted)
                               .child(gui::text("esc")))
                    .child(gui::div()
                               .text_size(11)
                               .text_color(c.text_placeholder)
                               .child(gui::text("Close Settings")));
  // The left corners have radius 9: the window's radius of 10 less its 1 px border, so the
  // column's fill follows the inside of the frame.
  auto column = gui::div()
                    .w(216)
                    .h_full()
                    .flex_none()
                    .p(10)
                    .border(gui::layout::Edges{0, 1, 0, 0})
                    .border_color(c.border)
                    .bg(c.panel_background)
                    .rounded(gui::Corners<float>{9, 0, 0, 9})
                    .flex_col()
                    .child(std::move(search))
                    .child(std::move(nav))
                    .child(std::move(footer));

  // Stays empty when nothing is lit, which settings_page takes as "no match".
  std::optional<shell::SettingsSearchMatch> shown;
  for (const auto &m : matches)
    if (lit && m.section == *lit)
      shown = m;
  // The size is a wish, capped at 92 percent of the space around it: where 800 px are available
  // the width is 736, not 860. The press handler stops presses inside the window from going on to
  // what lies behind it.
  auto win =
      gui::div()
          .id("settings-window")
          .w(860)
          .h(540)
          .max_w(gui::layout::Length::percent(92))
          .max_h(gui::layout::Length::percent(92))
          .rounded(10)
          .border(1)
          .border_color(c.border)
          .bg(c.background)
          .shadow({{0, 10}, 30, 0, gui::hsla(0, 0, 0, 0.35f)})
          .overflow_hidden()
          .flex_row()
          .on_mouse_down(gui::MouseButton::left,
                         [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); })
          .child(std::move(column))
          .child(settings_page(f, window, shown));
  // The close callback outlives `f`, so it takes a copy of `update`. It toggles only while the
  // settings are open; otherwise a repeated close could open them again.
  return render_modal_layer("settings-overlay", std::move(win), [update = f.update](gui::Window &) {
    update([](shell::ShellState &s) {
      if (s.overlays.settings_open)
        shell::toggle_settings(s);
    });
  });
}

} // namespace selvor::ui
