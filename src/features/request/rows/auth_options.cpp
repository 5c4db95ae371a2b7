/*
 * Builds the rows of the auth scheme menu and the strips of chips that choose one option of a
 * setting. The elements keep no choice themselves: what is current or selected comes in as
 * arguments, and a press goes through `row_press` to a handler that changes the app. The scheme
 * rows edit through `select_auth_kind`, while a chip only reports its position to the caller's
 * `ChoiceHandler`, so the strip works for any list of labels.
 */
#include "features/request/rows/auth_options.h"

#include "components/menu_item.h"
#include "features/request/rows/auth_edits.h"
#include "features/request/rows/body_edits.h"
#include "features/request/rows/row_press.h"
#include "gui/element/div.h"
#include "gui/element/text.h"

#include <array>
#include <utility>

namespace selvor::ui {

std::string_view auth_scheme_label(AuthKind kind) {
  // Indexed by the numeric value of `AuthKind`, so the order here must follow the enum's: a kind
  // added in the middle of the enum needs its label at the same place.
  static constexpr std::array<std::string_view, 11> labels = {
      "No Auth",       "Basic",  "Bearer Token", "API Key", "OAuth 2.0",      "OAuth 1.0a",
      "AWS Signature", "Digest", "NTLM",         "WSSE",    "Akamai EdgeGrid"};
  auto i = static_cast<std::size_t>(kind);
  // A value past the table reads as "No Auth" instead of indexing out of bounds: 10 gives "Akamai
  // EdgeGrid", 11 falls back to the first label.
  return i < labels.size() ? labels[i] : labels[0];
}

gui::AnyElement auth_type_option_row(const rows::RowsState &rows, AuthKind current_kind,
                                     const shell::ViewUpdate &update, AuthKind kind,
                                     std::size_t position, const ShellColors &c) {
  bool current = current_kind == kind;
  // The current row and the hovered row share the accent text, but only the current one gets a
  // fill, so the two stay distinguishable while the pointer moves.
  bool lit = current || rows.hovered_option == position;
  const components::MenuItemLook look = {.height = 32,
                                         .padding_x = 9,
                                         .text = lit ? c.text_accent : c.text_muted,
                                         .fill = current ? std::optional(c.element_selected)
                                                         : std::nullopt};
  return components::menu_item(gui::ElementId("auth-type-option", position),
                               std::string(auth_scheme_label(kind)), look, c)
      .on_hover([update, position](bool entered, gui::Window &) {
        // `position` is both the element id and the value stored as the hover, so it must be the
        // same number that `rows.hovered_option` is compared with above.
        update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
          rows::hover_option(a, position, entered);
        });
      })
      .on_mouse_down(gui::MouseButton::left,
                     row_press(update, [kind](SelvorApp &a, auto &, gui::Window &) {
                       rows::select_auth_kind(a, kind);
                     }));
}

gui::AnyElement segmented_option(const shell::ViewUpdate &update, std::string choice_id,
                                 std::string_view label, bool selected, std::size_t position,
                                 ChoiceHandler on_pick, const ShellColors &c) {
  // The hover closure copies this one colour and so holds no reference to `c`.
  const gui::Hsla hover = c.element_hover;
  auto option = gui::div()
                    .id(gui::ElementId(std::move(choice_id), position))
                    .flex_row()
                    .items_center()
                    .h(24)
                    .px(10)
                    .rounded(4)
                    .text_size(11.5f)
                    .cursor_pointer()
                    .text_color(selected ? c.text_accent : c.text_muted)
                    .on_mouse_down(gui::MouseButton::left,
                                   row_press(update, [on_pick = std::move(on_pick), position](
                                                         SelvorApp &a, auto &,
                                                         gui::Window &) { on_pick(a, position); }))
                    .child(gui::text(std::string(label)));
  // The selected chip keeps its tint under the pointer; only the others get a hover fill.
  if (selected)
    option.bg(c.background.towards(c.text_accent, 0.1f));
  else
    option.hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });
  return option;
}

gui::AnyElement choice_chip_row(const shell::ViewUpdate &update, const std::string &choice_id,
                                const std::vector<std::string> &labels, std::size_t selected,
                                const ChoiceHandler &on_pick, const ShellColors &c) {
  auto row = gui::div().flex_row().items_center().gap(2).p(2).rounded(6).bg(c.element_background);
  // Each chip takes its own copy of `on_pick` and passes its index: pressing the third label calls
  // it with 2. A `selected` past the end leaves every chip unselected.
  for (std::size_t i = 0; i < labels.size(); ++i)
    row.child(segmented_option(update, choice_id, labels[i], i == selected, i, on_pick, c));
  return row;
}

} // namespace selvor::ui
