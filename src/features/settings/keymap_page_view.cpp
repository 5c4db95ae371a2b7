/*
 * Lays out the Keymap section of the settings from a prepared set of inputs: the base keymap card
 * with its drop-down menu, the reset card, the search box and the grouped shortcut rows. Drawing
 * keeps no state of its own; what is open, lit, recording or filtered comes in through the inputs.
 * Presses go the other way, through `update` into the settings actions, which change the app, and
 * the result is seen when the page is built again from fresh inputs. Small helpers build the
 * cards, key caps and rows, and the page function at the end stacks them from top to bottom.
 */
#include "features/settings/keymap_page_view.h"

#include "app/keymap_runtime.h"
#include "components/button.h"
#include "components/icon_button.h"
#include "features/settings/keymap_page.h"
#include "features/settings/settings_page_view.h"
#include "gui/element/child_view.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "input/field_id.h"
#include "shell/hosted_fields.h"

#include <fmt/format.h>

#include <utility>

namespace selvor::ui {
namespace {

// The order here is the order in the menu, and a position in this array is the index kept as the
// hovered option, so the two must stay in step.
constexpr KeymapPreset presets[] = {KeymapPreset::Selvor, KeymapPreset::Bruno,
                                    KeymapPreset::Postman, KeymapPreset::Yaak};

// The left side is held to 66 percent of the width, so that a long description wraps instead of
// crowding the control on the right.
gui::AnyElement card_row(gui::ElementId id, gui::AnyElement left, gui::AnyElement right) {
  return gui::div()
      .id(std::move(id))
      .relative()
      .px(32)
      .child(gui::div()
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .gap(24)
                 .py(16)
                 .child(gui::div().max_w(gui::layout::Length::percent(66)).child(std::move(left)))
                 .child(std::move(right)));
}

// Without `flex_none` a column short of height could shrink the one-unit line away.
gui::AnyElement divider(const ShellColors &c) {
  return gui::div().w_full().h(1).flex_none().bg(c.border_variant);
}

// The minimum width equals the height, so a one-letter key gets a square cap, while a longer name
// widens it and keeps 6 of padding on both sides. The text colour is passed in because a locked
// row uses a fainter one.
gui::AnyElement key_cap(std::string label, const ShellColors &c, gui::Hsla text) {
  return gui::div()
      .h(20)
      .min_w(20)
      .px(6)
      .rounded(4)
      .border(1)
      .border_color(c.border_variant)
      .bg(c.background)
      .flex_row()
      .items_center()
      .justify_center()
      .text_size(11)
      .font_family("JetBrains Mono")
      .text_color(text)
      .child(gui::text(std::move(label)));
}

gui::AnyElement preset_selector(const KeymapPageInputs &in, const ShellColors &c,
                                const shell::ViewUpdate &update) {
  // Taken out of the palette so that the `[=]` callback below copies one colour and not the whole
  // palette.
  const gui::Hsla hover = c.element_hover;
  auto selector =
      gui::div()
          .id("keymap-preset-selector")
          .w(160)
          .h(28)
          .px(10)
          .rounded(6)
          .border(1)
          .border_color(in.preset_menu_open ? c.border_focused : c.border)
          .bg(c.element_background)
          .flex_row()
          .items_center()
          .justify_between()
          .cursor_pointer()
          .text_size(12.5f)
          .text_color(c.text)
          .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
          .on_mouse_down(gui::MouseButton::left, settings_press(update,
                                                                [](SelvorApp &a, gui::Window &) {
                                                                  settings::toggle_preset_menu(a);
                                                                }))
          .child(gui::text(std::string(settings::keymap_preset_display_name(in.preset))))
          .child(gui::svg("icons/chevron-down.svg").size(12).color(c.text_placeholder));
  // The holder is `relative` to give the absolutely placed menu its origin. The menu's top of 34
  // is the selector's height of 28 plus a gap of 6, and both are 160 wide, so their edges line up.
  // A change to the selector's size has to be carried over to the menu.
  auto holder = gui::div().relative().child(std::move(selector));
  if (!in.preset_menu_open)
    return holder;
  // The menu takes presses that land on its padding or in the gaps between options, so they do not
  // travel on to the elements around it.
  auto menu =
      gui::div()
          .absolute()
          .top(34)
          .right(0)
          .w(160)
          .p(4)
          .rounded(6)
          .border(1)
          .border_color(c.border)
          .bg(c.elevated_surface_background)
          .flex_col()
          .gap(2)
          .on_mouse_down(gui::MouseButton::left,
                         [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
  for (std::size_t i = 0; i < std::size(presets); ++i) {
    const bool current = presets[i] == in.preset;
    // Controls the text colour only. The current preset stays lit wherever the pointer is, so with
    // the pointer on another option two of them are lit.
    const bool lit = current || in.hovered_preset == std::optional(i);
    const gui::Hsla hover = c.element_hover;
    auto option =
        gui::div()
            .id(gui::ElementId("keymap-preset-option", i))
            .h(30)
            .px(9)
            .rounded(5)
            .flex_row()
            .items_center()
            .cursor_pointer()
            .font_family("JetBrains Mono")
            .font_weight(gui::FontWeight::semibold)
            .text_size(12.5f)
            .text_color(lit ? c.text_accent : c.text_muted)
            .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
            .on_hover([update, i](bool over, gui::Window &w) {
              // The index is captured by value because the callback runs after this loop has
              // ended.
              update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
                settings::hover_preset_option(a, i, over);
              });
              // The lit text colour is worked out from the app's state while building, unlike the
              // hover background, so the window has to be drawn again for it to change.
              w.refresh();
            })
            .on_mouse_down(gui::MouseButton::left,
                           settings_press(update,
                                          [p = presets[i]](SelvorApp &a, gui::Window &) {
                                            settings::choose_page_keymap_preset(a, p);
                                          }))
            .child(gui::text(std::string(settings::keymap_preset_display_name(presets[i]))));
    if (current)
      option.bg(c.element_selected);
    menu.child(std::move(option));
  }
  // Drawn after the rest of the page, so that the rows below never cover it.
  return holder.child(gui::deferred(std::move(menu)));
}

// A non-empty message takes the place of the prompt and turns the border to the error colour. The
// row is still recording then, and the prompt returns once the message is cleared.
gui::AnyElement recording_box(const std::string &message, const ShellColors &c) {
  auto box =
      gui::div().h(24).px(8).gap(6).rounded(4).bg(c.background).border(1).flex_row().items_center();
  if (!message.empty())
    return box.border_color(c.error).child(
        gui::div().text_size(11).text_color(c.error).child(gui::text(message)));
  return box.border_color(c.text_accent)
      .child(gui::div()
                 .text_size(11)
                 .text_color(c.text_accent)
                 .child(gui::text("Press keys to bind\u2026")))
      .child(gui::div()
                 .text_size(10)
                 .text_color(c.text_placeholder)
                 .child(gui::text("(Esc to cancel)")));
}

// Builds one shortcut line: the action's name and badge on the left, and on the right the
// recording box, a fixed label or the key caps. The whole line is the press target for recording.
gui::AnyElement shortcut_row(const KeymapPageInputs &in, const settings::KeymapRow &row,
                             const ShellColors &c, const shell::ViewUpdate &update) {
  const gui::Hsla hover = c.element_hover;
  // The id comes from the action and not from the row's position, so a row keeps its identity when
  // the search removes others above it.
  auto out =
      gui::div()
          .id("keybinding-row-" + std::string(app_action_keymap_id(row.action)))
          .h(34)
          .px(6)
          .gap(16)
          .rounded(5)
          .flex_row()
          .items_center()
          .justify_between()
          .cursor_pointer()
          .on_mouse_down(gui::MouseButton::left,
                         settings_press(update, [a = row.action](SelvorApp &s, gui::Window &) {
                           // A locked row sends its press here as well; the action itself turns it
                           // down.
                           settings::toggle_shortcut_recording(s, a);
                         }));
  // The order sets which look wins: recording, then the success tint, then plain hover. A row
  // pressed again within its highlight time therefore shows the focus border and not the tint.
  if (row.recording)
    out.bg(c.elevated_surface_background).border(1).border_color(c.border_focused);
  else if (row.recently_rebound)
    out.bg(c.success.with_alpha(0.15f));
  else
    out.hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });
  // This draws the line between neighbouring rows. A recording row is left out because the call
  // would replace the full border set just above.
  if (!row.last_in_group && !row.recording)
    out.border(gui::layout::Edges{0, 0, 1, 0}).border_color(c.border_variant);

  auto left = gui::div().flex_row().items_center().gap(8).child(
      gui::div()
          .text_size(12.5f)
          .font_weight(row.recording ? gui::FontWeight::medium : gui::FontWeight::normal)
          .text_color(row.recording ? c.text : c.text_muted)
          .child(gui::text(std::string(app_action_display_name(row.action)))));
  if (row.modified)
    left.child(gui::div()
                   .py(1)
                   .px(4)
                   .rounded(3)
                   .bg(c.warning.with_alpha(0.15f))
                   .text_size(9.5f)
                   .text_color(c.warning)
                   .child(gui::text("modified")));

  auto right = gui::div().flex_row().items_center().gap(8);
  // Recording is tested first, so the box replaces the keys while a new binding is awaited. A
  // locked row shows a fixed label and does not read `row.binding`.
  if (row.recording) {
    right.child(recording_box(in.recording_message, c));
  } else if (row.locked) {
    right.child(key_cap(std::string(tab_group_label), c, c.text_placeholder));
  } else {
    auto caps = gui::div().flex_row().items_center().gap(3);
    bool first = true;
    for (auto &cap : keystroke_key_caps(row.binding)) {
      // `exchange` returns true once and false from then on, so the plus sign goes before every
      // cap but the first: three caps get two signs, and a binding without caps leaves the box
      // empty.
      if (!std::exchange(first, false))
        caps.child(gui::div().text_size(9.5f).text_color(c.text_placeholder).child(gui::text("+")));
      caps.child(key_cap(std::move(cap), c, c.text_muted));
    }
    right.child(std::move(caps));
  }
  // Independent of the branches above, so the tick can stand beside the key caps or the recording
  // box.
  if (row.recently_rebound)
    right.child(gui::svg("icons/check.svg").size(13).color(c.success));
  // The button is offered only where there is an override to drop, and it gives way to the
  // recording box, although the "modified" badge stays during recording.
  if (row.modified && !row.recording)
    right.child(
        components::icon_button(gui::ElementId("reset-row", row.action), "icons/refresh-sync.svg",
                                c.text_placeholder, hover, components::bar_icon_button)
            .on_mouse_down(gui::MouseButton::left,
                           settings_press(update, [a = row.action](SelvorApp &s, gui::Window &) {
                             settings::reset_shortcut_row(s, a);
                           })));
  return out.child(std::move(left)).child(std::move(right));
}

} // namespace

// Adds the blocks in the order they appear on screen. Filtering has already been done in
// `in.groups`; this function only draws what is left.
gui::AnyElement render_keymap_page(const KeymapPageInputs &in, const ShellColors &c,
                                   const shell::ViewUpdate &update) {
  auto page = gui::div().flex_col().w_full();
  page.child(card_row(
      "settings-base-keymap",
      settings_block_header("Base Keymap", "The name of a base set of key bindings to use.", c),
      preset_selector(in, c, update)));
  page.child(divider(c));
  // With nothing overridden, the card and its divider are both left out, so no double line
  // remains.
  if (in.overridden) {
    components::ButtonLook look{.height = 26,
                                .padding_x = 10,
                                .gap = 5,
                                .radius = 6,
                                .border = 1,
                                .border_color = c.border_variant,
                                .fill = c.element_background,
                                .text = c.text,
                                .text_size = 12,
                                .icon = "icons/refresh-sync.svg",
                                .icon_color = c.text_placeholder,
                                .fixed = false,
                                .hover_fill = c.element_hover,
                                .hover_border = c.border};
    auto reset = components::button("keymap-reset-all-btn", "Reset Defaults", look)
                     .on_mouse_down(gui::MouseButton::left,
                                    settings_press(update, [](SelvorApp &a, gui::Window &) {
                                      settings::reset_all_shortcuts(a);
                                    }));
    page.child(
        card_row("settings-keymap-reset",
                 settings_block_header("Reset Keybindings",
                                       "Restore every shortcut to the active base keymap.", c),
                 std::move(reset)));
    page.child(divider(c));
  }

  // A basis of 0 with grow lets the field take the width the icon leaves, whatever the length of
  // its text.
  auto field_box =
      gui::div().grow().shrink().basis(0).h_full().flex_row().items_center().text_size(12.5f);
  // Without an input entity the frame and icon are still drawn, only with no field inside.
  if (in.search_input)
    field_box.child(gui::child_view(*in.search_input));
  page.child(gui::div().pt(16).pr(32).pb(4).pl(32).child(
      gui::div()
          .id("settings-keymap-search")
          .w_full()
          .h(28)
          .pl(8)
          .gap(6)
          .rounded(6)
          .border(1)
          .border_color(in.search_focused ? c.border_focused : c.border)
          .bg(c.element_background)
          .flex_row()
          .items_center()
          .on_mouse_down(gui::MouseButton::left,
                         [update](const gui::MouseDownEvent &e, gui::Window &w) {
                           w.stop_propagation();
                           // The field takes the focus in the app's state in this press: left
                           // to the window's focus events, the settings search, focused a
                           // moment ago, is given it back first.
                           update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
                             // Recording has to end first, because the recorder takes the key
                             // downs and would compete with the field for what is typed.
                             settings::stop_recording(a);
                             shell::focus_field_from_click(a, cx, field(FieldKind::KeymapSearch),
                                                           e.position, e.click_count, w);
                           });
                           w.refresh();
                         })
          .child(gui::svg("icons/search.svg").size(13).flex_none().color(c.text_placeholder))
          .child(std::move(field_box))));

  const std::string &search = in.search;
  const auto &groups = in.groups;
  // The count in the heading is of the rows kept by the search: a group of nine actions with two
  // matches reads "2 shortcuts".
  for (const auto &g : groups) {
    auto block = gui::div().flex_col().pt(16).px(32);
    block.child(gui::div()
                    .flex_row()
                    .items_center()
                    .justify_between()
                    .pb(6)
                    .child(gui::div()
                               .font_family("JetBrains Mono")
                               .text_size(11)
                               .font_weight(gui::FontWeight::medium)
                               .text_color(c.text_muted)
                               .child(gui::text(std::string(g.title))))
                    .child(gui::div()
                               .text_size(10.5f)
                               .text_color(c.text_placeholder)
                               .child(gui::text(fmt::format("{} shortcuts", g.rows.size())))));
    for (const auto &row : g.rows)
      block.child(shortcut_row(in, row, c, update));
    page.child(std::move(block));
  }
  // Both conditions are needed: with an empty search there is no text to quote. The quoted text is
  // the lower-cased form, so a search typed as "Tab" is shown as "tab".
  if (groups.empty() && !search.empty())
    page.child(gui::div()
                   .py(24)
                   .px(32)
                   .flex_row()
                   .justify_center()
                   .text_size(13)
                   .text_color(c.text_placeholder)
                   .child(gui::text("No shortcuts matching \"" + search + "\"")));
  // Leaves room under the last row; `flex_none` keeps the column from squeezing it out.
  page.child(gui::div().h(24).flex_none());
  return page;
}

} // namespace selvor::ui
