/*
 * Renders a template field in one of two modes. The focused field shows its live TextInput when
 * one is hosted for it; otherwise the text is drawn statically with coloured placeholders. The
 * static mode copies the model's text into the hosted input, so a press starts editing from the
 * current value, while the editing mode updates the input's mask, placeholder and highlights and
 * leaves its text alone. Both modes share the frame built by frame_for.
 */
#include "ui/fields/template_field.h"

#include "app/selvor_app.h"
#include "app/shell/hosted_fields.h"
#include "app/text_input/app_text_input.h"
#include "domain/template/template.h"
#include "gui/element/child_view.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "input/field_colouring.h"
#include "input/template_preview.h"

#include <algorithm>

namespace selvor::ui {
namespace {

using input::TextInput;

// These kinds are masked in the editing input whatever the layout and the secret option say.
bool always_masked(FieldKind k) {
  return k == FieldKind::SyncEnvPassword || k == FieldKind::SyncEnvPasswordConfirm ||
         k == FieldKind::SyncEnvUnlock;
}

bool completions_shown(SelvorApp &app, FieldId field) {
  const AppTextInput *ti = app_text_input(app);
  if (!ti)
    return false;
  // Template completions take precedence: while they are open for another field this returns
  // false, without looking at the script completions.
  if (ti->templates.state())
    return ti->templates.state()->field == field;
  return ti->scripts.state() && ti->scripts.state()->field == field;
}

gui::Div frame_for(FieldId field, const TemplateFieldOptions &o, bool focused,
                   const ShellColors &c) {
  auto box = gui::div()
                 .id(field_element_id(field))
                 .relative()
                 .flex_row()
                 .items_center()
                 .min_w(0)
                 .px(10)
                 .whitespace_nowrap()
                 .text_color(o.text_color.value_or(c.text))
                 .cursor(gui::CursorStyle::ibeam);
  if (o.layout == TemplateFieldLayout::CellExpanded) {
    // An expanded cell keeps a fixed height. Unfocused it is also clipped to a fixed width;
    // focused it has neither limit on its width and can grow with its text. The builder calls
    // change box in place, so it stays usable after std::move.
    std::move(box).py(4.5f).h(19);
    if (!focused)
      std::move(box).w(123).overflow_hidden();
  } else {
    std::move(box).overflow_hidden();
  }
  if (o.layout == TemplateFieldLayout::Standalone)
    std::move(box)
        .border(1)
        .rounded(6)
        .border_color(focused ? c.border_focused : c.border)
        .bg(c.background);
  return box;
}

// The runs of the shown text: placeholders in their colours, the rest inherited.
std::vector<gui::Highlight> placeholder_runs(std::string_view shown, const VariableContext &scope,
                                             const ShellColors &c) {
  std::vector<gui::Highlight> runs;
  // The spans are offsets into the string passed in, so it must be the very string that is drawn.
  // A date preview can differ in length from the model's text.
  for (const TemplateSpan &span : classify_template_spans(shown, scope)) {
    gui::HighlightStyle style;
    style.color = span.resolves ? c.text_accent : c.error;
    runs.push_back({span.start, span.end, style});
  }
  return runs;
}

gui::Div editing_mode(SelvorApp &app, FieldId field, gui::Entity<TextInput> input,
                      std::string_view placeholder, const TemplateFieldOptions &o,
                      const ShellColors &c) {
  // The secret option masks the input only in the standalone layout; a secret in a cell is
  // readable while it is being edited, and display_mode follows the same rule.
  const bool masked =
      (o.layout == TemplateFieldLayout::Standalone && o.secret) || always_masked(field.kind);
  const bool showing = completions_shown(app, field);
  const VariableContext scope = template_variable_context(app);
  input::FieldTheme theme;
  theme.accent = c.text_accent;
  theme.error = c.error;
  (void)input.update([&](TextInput &t, TextInput::Cx &icx) {
    // Notifies only when a flag changed, because this runs during rendering and would otherwise
    // ask for a new render each time.
    if (t.masked != masked || t.showing_completions != showing) {
      t.masked = masked;
      t.showing_completions = showing;
      icx.notify();
    }
    t.set_placeholder(placeholder, icx);
    // Recomputed on each render from the input's own text, so the colours follow both typing and
    // changes to the variables.
    t.set_highlight_layer(1, input::placeholder_highlights(t.text, scope, theme), icx);
  });
  return frame_for(field, o, true, c).child(gui::child_view(input));
}

gui::Div display_mode(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId field,
                      std::string_view text, std::string_view placeholder,
                      const TemplateFieldOptions &o, const ShellColors &c) {
  // Can be true here: a focused field without a hosted input is also drawn by this function.
  const bool focused = app.shell.focus.focused_field == field;
  // The model owns the text: the input a press will show starts from it.
  if (auto input = shell::hosted_field_input(app, cx, field); input && input->read().text != text)
    (void)input->update([&](TextInput &t, TextInput::Cx &icx) { t.set_text(text, icx); });
  auto box = frame_for(field, o, focused, c);
  if (text.empty()) {
    std::move(box).child(
        gui::div().text_color(c.text_placeholder).child(gui::text(std::string(placeholder))));
  } else if (o.secret && (o.layout == TemplateFieldLayout::Standalone || !focused)) {
    // One asterisk per byte of the value, so "abc" shows as three.
    std::move(box).child(gui::text(std::string(text.size(), '*')));
  } else {
    const VariableContext scope = template_variable_context(app);
    // Out of focus, the text goes through template_date_preview with the current time; in focus it
    // is shown as written.
    std::string shown = focused ? std::string(text)
                                : input::template_date_preview(text, CapturedTime::now(), scope);
    auto runs = placeholder_runs(shown, scope, c);
    std::move(box).child(gui::styled_text(std::move(shown), std::move(runs)));
  }
  std::move(box).on_mouse_down(
      gui::MouseButton::left,
      [weak = cx.weak_self(), field](const gui::MouseDownEvent &e, gui::Window &w) {
        (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &x) {
          // If the click could not be handed to an input, the field is still marked as focused and
          // the window redrawn.
          if (!shell::focus_field_from_click(a, x, field, e.position, e.click_count, w)) {
            a.shell.focus.focused_field = field;
            w.refresh();
          }
          x.notify();
        });
      });
  return box;
}

} // namespace

gui::Div render_template_field(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldId field,
                               std::string_view text, std::string_view placeholder,
                               const TemplateFieldOptions &options, const ShellColors &c) {
  if (app.shell.focus.focused_field == field)
    if (auto input = shell::hosted_field_input(app, cx, field))
      return editing_mode(app, field, *input, placeholder, options, c);
  return display_mode(app, cx, field, text, placeholder, options, c);
}

} // namespace selvor::ui
