/*
 * Builds one editable row for an extra OAuth 2.0 parameter out of three pill controls, two text
 * cells and a remove button. The row is drawn from the parameter passed in and changes nothing
 * itself: a press goes through `update` to an edit function that gets the app and the row's index.
 * The three pill controls share one builder, which tells them apart by an id name, a first id and
 * the `OAuth2ParamPill` value handed on with the press.
 */
#include "features/request/rows/oauth2_param_row.h"

#include "components/icon_button.h"
#include "components/segmented_control.h"
#include "features/request/rows/auth_edits.h"
#include "features/request/rows/auth_options.h"
#include "features/request/rows/row_cells.h"
#include "features/request/rows/row_press.h"
#include "features/request/send/oauth2_runs.h"
#include "gui/element/div.h"
#include "gui/element/media.h"

#include <array>
#include <span>
#include <string_view>

namespace selvor::ui {
namespace {

// The pills of one control; ids start at `first`, the press passes the pill's own k.
gui::Div pill_group(const shell::ViewUpdate &update, const char *id, std::size_t first,
                    std::span<const std::string_view> labels, std::size_t selected, std::size_t row,
                    rows::OAuth2ParamPill pill, const ShellColors &c) {
  auto group = components::segmented_frame(c);
  for (std::size_t k = 0; k < labels.size(); ++k)
    group.child(segmented_option(
        update, id, labels[k], k == selected, first + k,
        [row, pill, first](SelvorApp &a, std::size_t position) {
          // `position` is the id number `first + k`, so taking `first` off gives the choice within
          // this control: in row 2 the stage pills start at 6, and a press on "Refresh" at 8
          // passes 2.
          rows::press_oauth2_param_pill(a, row, pill, position - first);
        },
        c));
  return group;
}

gui::Div param_cell(const RowFields *fields, FieldId id, std::string_view text,
                    std::string_view placeholder, float width, const ShellColors &c) {
  // Without `fields` no cell counts as focused, and the null check must come before the read.
  const bool focused = fields && fields->focused == id;
  return gui::div().relative().w(width).flex_none().child(boxed_field(
      row_field(fields, id, text, placeholder, {c.text, false}, c).w_full(), focused, c));
}

} // namespace

gui::AnyElement oauth2_param_row(const OAuth2Param &param, std::size_t row, const RowFields *fields,
                                 const shell::ViewUpdate &update, const ShellColors &c) {
  // A single pill works as a switch: index 0 lights it, while 1 for a disabled parameter matches
  // no label and leaves it unlit.
  static constexpr std::array<std::string_view, 1> on = {"On"};
  // The enum's numeric value picks the lit label, so the order here and in `places` must follow
  // the enumerators of `stage` and `placement`.
  static constexpr std::array<std::string_view, 3> stages = {"Auth", "Token", "Refresh"};
  static constexpr std::array<std::string_view, 3> places = {"Header", "Query", "Body"};
  using rows::OAuth2ParamPill;
  return gui::div()
      .flex_row()
      .items_center()
      .gap(6)
      .child(pill_group(update, "oauth2-param-enabled", 2 * row, on, param.enabled ? 0 : 1, row,
                        OAuth2ParamPill::enabled, c))
      .child(
          param_cell(fields, field(FieldKind::AuthOAuthParamName, row), param.name, "name", 140, c))
      .child(param_cell(fields, field(FieldKind::AuthOAuthParamValue, row), param.value, "value",
                        180, c))
      .child(pill_group(update, "oauth2-param-stage", 3 * row, stages,
                        static_cast<std::size_t>(param.stage), row, OAuth2ParamPill::stage, c))
      .child(pill_group(update, "oauth2-param-placement", 3 * row, places,
                        static_cast<std::size_t>(param.placement), row, OAuth2ParamPill::placement,
                        c))
      .child(components::icon_button(gui::ElementId("oauth2-param-remove", row), "icons/x.svg",
                                     c.text_placeholder, c.element_hover, {32, 12, 6})
                 .on_mouse_down(gui::MouseButton::left,
                                row_press(update, [row](SelvorApp &a, auto &, gui::Window &) {
                                  // The press runs after this call has returned, so it holds the
                                  // index by value and not the `param` reference.
                                  send::remove_oauth2_param(a, row);
                                })));
}

} // namespace selvor::ui
