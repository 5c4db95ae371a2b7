/*
 * Builds the rows of the settings page: a label column beside a switch or a number field, in one
 * fixed row width. Nothing is stored here; values, colours and callbacks come in as arguments.
 * Pressing a switch goes through the update callback to shell::press_switch_setting, which changes
 * the setting and starts the knob animation, and the window is then asked to redraw. The number
 * row leaves the editing to row_field and adds only the frame and the unit.
 */
#include "features/settings/settings_rows.h"

#include "components/switch_track.h"
#include "features/settings/settings_toggles.h"
#include "gui/element/div.h"
#include "gui/element/text.h"

namespace selvor::ui {

// The widths add up to the row's 224: 140 for the label, a gap of 12 and 72 for the number cell.
gui::AnyElement render_field_label(std::string text, const ShellColors &c) {
  return gui::div()
      .w(140)
      .flex_none()
      .text_size(12)
      .text_color(c.text_muted)
      .child(gui::text(std::move(text)));
}

gui::AnyElement render_switch_setting_row(const std::string &id, std::string label,
                                          const std::string &key, float knob, const ShellColors &c,
                                          const shell::ViewUpdate &update,
                                          std::function<void(SelvorApp &)> toggle,
                                          std::function<bool(const SelvorApp &)> getter) {
  // The label is read here for the accessible name, so moving it into the row has to come later.
  auto track = components::switch_track(id, knob, c)
                   .access_name(label)
                   .cursor_pointer()
                   .on_mouse_down(
                       gui::MouseButton::left,
                       [update, key, toggle, getter](const gui::MouseDownEvent &, gui::Window &w) {
                         // This inner callback borrows key, toggle and getter by reference from
                         // the handler's own copies, so it has to run before the handler returns.
                         update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
                           shell::press_switch_setting(a, key, toggle, getter, w.now());
                         });
                         w.refresh();
                       });
  return gui::div()
      .w(224)
      .flex_none()
      .flex_row()
      .items_center()
      .gap(12)
      .child(render_field_label(std::move(label), c))
      .child(std::move(track));
}

gui::AnyElement render_number_setting_row(std::string label, FieldId field, const std::string &text,
                                          const ShellColors &c, const RowFields *fields,
                                          std::string unit) {
  // Without row fields nothing counts as focused and the border keeps its plain colour.
  const bool focused = fields && fields->focused == field;
  auto number = row_field(fields, field, text, "0", {c.text}, c)
                    .w(72)
                    .h(32)
                    .flex_none()
                    .px(10)
                    .rounded(6)
                    .border(1)
                    .border_color(focused ? c.border_focused : c.border)
                    .font_family("JetBrains Mono")
                    .text_size(12.5f);
  auto row = gui::div().w(224).flex_none().flex_row().items_center().gap(12);
  if (unit.empty())
    return row.child(render_field_label(std::move(label), c)).child(std::move(number));
  // The unit stands in the label's column, beside its name: a count typed in the wrong unit is
  // off by a thousand, and the cell keeps the width of the others, so it wraps as they do.
  return row
      .child(gui::div()
                 .w(140)
                 .flex_none()
                 .flex_row()
                 .gap(6)
                 .text_size(12)
                 .text_color(c.text_muted)
                 .child(gui::text(std::move(label)))
                 .child(gui::div().id("setting-unit").child(gui::text(std::move(unit)))))
      .child(std::move(number));
}

} // namespace selvor::ui
