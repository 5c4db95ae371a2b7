/*
 * Connects template fields to the running application. It takes a snapshot of focus, caret,
 * selection, open completion lists and variable scope, adds what belongs to one field, and hands
 * the result to the drawing code. A single field goes through render_template_field and a set of
 * rows through row_fields; both rely on host_template_field for the per-field part. Presses enter
 * through press_template_field, which settles focus and caret before the variable popup follows
 * the press.
 */
#include "app/selvor_app.h"
#include "app/text_input/app_text_input.h"
#include "app/text_input/field_pointer.h"
#include "features/request/panels/completion_popup.h"
#include "features/request/panels/kv_layout.h"
#include "features/request/panels/variable_suggestions.h"
#include "features/request/rows/row_cells.h"
#include "features/request/rows/template_field.h"
#include "gui/window/window.h"
#include "shell/field_kinds.h"
#include "shell/hosted_fields.h"

#include <memory>

// The template field's side in the window: the inputs it is drawn from and what its presses do.
namespace selvor::ui {
namespace {

// Search boxes and renames live in menus and pickers: Tab does not walk into them from the page.
bool takes_tab(FieldKind kind) { return shell::field_kind_row(kind).takes_tab; }

} // namespace

// Takes what is common to the fields of a frame; the input and the width are left to
// host_template_field, which fills them for one field.
TemplateFieldInputs template_field_inputs(SelvorApp &app) {
  TemplateFieldInputs in;
  in.focused = app.shell.focus.focused_field;
  in.cursor = app.shell.focus.focused_input_cursor;
  in.selection = app.shell.focus.focused_input_selection;
  if (const AppTextInput *ti = app_text_input(app)) {
    if (ti->templates.state())
      in.template_completions = ti->templates.state()->field;
    if (ti->scripts.state())
      in.script_completions = ti->scripts.state()->field;
  }
  // Copies of the inputs share this context through the pointer, so it is not built again for each
  // field.
  in.scope = std::make_shared<const VariableContext>(template_variable_context(app));
  return in;
}

// Overwrites the per-field parts of `in`, so one object can serve field after field. The closing
// has to come before the lists are read again, or `in` would still name a list closed here.
void host_template_field(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId field,
                         TemplateFieldInputs &in) {
  // The caret a press put inside the placeholder would list completions for its name; the
  // popup offering places for it is the one asked for.
  if (const auto &ask = app.panels.variable_suggestion; ask && ask->field == field)
    if (AppTextInput *ti = app_text_input(app);
        ti && ti->templates.state() && ti->templates.state()->field == field)
      ti->templates.close();
  if (AppTextInput *ti = app_text_input(app); ti && takes_tab(field.kind))
    ti->tab_order.push_back(field);
  // The lists as they are now: one closed for an earlier field of the frame stays closed.
  in.template_completions.reset();
  in.script_completions.reset();
  // The reads below assign only when a list is open, so without the resets above a value from the
  // snapshot would survive the closing.
  if (const AppTextInput *ti = app_text_input(app)) {
    if (ti->templates.state())
      in.template_completions = ti->templates.state()->field;
    if (ti->scripts.state())
      in.script_completions = ti->scripts.state()->field;
  }
  in.input = shell::hosted_field_input(app, cx, field);
  // A field with no recorded width must not inherit that of the field hosted before it with the
  // same inputs.
  in.width.reset();
  if (auto it = app.panels.field_widths.find(field); it != app.panels.field_widths.end())
    in.width = it->second;
}

gui::Div render_template_field(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId field,
                               std::string_view text, std::string_view placeholder,
                               const TemplateFieldOptions &options, const ShellColors &c) {
  TemplateFieldInputs in = template_field_inputs(app);
  host_template_field(app, cx, field, in);
  return render_template_field(in, shell::view_update_of(cx), field, text, placeholder, options, c);
}

RowFields row_fields(SelvorApp &app, gui::Context<SelvorApp> &cx) {
  RowFieldInputs in;
  in.fields = template_field_inputs(app);
  in.always_show_full = app.settings.always_show_full_kv;
  in.widths = app.panels.field_widths;
  // The callbacks hold `app` by reference, and this one `cx` too, so they may be called only while
  // both are alive.
  in.host = [&app, &cx](FieldId id, TemplateFieldInputs &field) {
    host_template_field(app, cx, id, field);
  };
  // Only joins the tab order, without the rest of the hosting; a field passed to both this and
  // `host` would be listed twice.
  in.tab_stop = [&app](FieldId id) {
    if (AppTextInput *ti = app_text_input(app); ti && takes_tab(id.kind))
      ti->tab_order.push_back(id);
  };
  in.popup = [&app, weak = cx.weak_self()](FieldId id, const ShellColors &c) {
    return render_completions_popup(app, weak, id, c);
  };
  return row_fields(std::move(in), shell::view_update_of(cx));
}

// A press at offset 5 inside an unresolved placeholder replaces the popup state with that name and
// this field, whichever field held it before. A press elsewhere, or without an offset, clears the
// state only when it belongs to this field.
void follow_template_press(SelvorApp &app, FieldId field, std::optional<std::size_t> offset) {
  std::optional<UnresolvedVariable> ask;
  if (offset)
    ask = unresolved_placeholder_at(app, field, *offset);
  auto &state = app.panels.variable_suggestion;
  if (ask)
    state = panels::VariableSuggestionState{std::move(ask->name), field, ask->unqualified};
  else if (state && state->field == field)
    state.reset();
}

void press_template_field(SelvorApp &app, gui::Context<SelvorApp> &cx, gui::Window &window,
                          FieldId field, gui::Point position, int click_count,
                          std::optional<std::size_t> offset) {
  // On false the focus is set directly: with offset 7 the caret goes to 7 and the selection is
  // emptied, while without an offset both keep their values.
  if (!shell::focus_field_from_click(app, cx, field, position, click_count, window)) {
    app.shell.focus.focused_field = field;
    if (offset) {
      app.shell.focus.focused_input_cursor = *offset;
      app.shell.focus.focused_input_selection = {};
    }
    window.refresh();
  }
  // The second press of a double click, with a count of 2, leaves the popup as it is.
  if (click_count == 1)
    follow_template_press(app, field, offset);
}

void record_template_field_width(SelvorApp &app, gui::Window &window, FieldId field, float width) {
  if (panels::record_field_width(app, field, width))
    window.refresh();
}

} // namespace selvor::ui
