/*
 * Builds the styled frames that text fields are drawn in, one for plain fields and one for editors
 * with decorations. Both take their colours from the args or else from the default theme held
 * here, bring the input's settings up to date, add the input as a child view and let on_press wire
 * the mouse. Without an input the frame holds no text view, and presses and drawn bounds go to the
 * caller's callbacks instead.
 */
#include "input/field_view.h"

#include "gui/element/child_view.h"
#include "gui/element/media.h"
#include "input/field_kinds.h"
#include "input/input_text_layout.h"

#include <algorithm>

namespace selvor::input {
namespace {

FieldTheme default_theme;

void on_press(gui::Div &frame, const FieldViewArgs &args, bool editor) {
  auto focus = args.focus_field;
  FieldId field = args.field;
  std::optional<gui::FocusHandle> handle;
  // Stays empty without an input; the listener then leaves the window's focus alone.
  if (args.input)
    handle = args.input->read().focus_handle;
  auto press_at = args.input ? nullptr : args.press_at;
  // The input's own listener has placed the caret by the time the frame's runs.
  std::function<void(const FieldId &, size_t)> clicked_at;
  // Set only when there is an input, which is what lets the listener read the input after testing
  // clicked_at alone.
  if (editor && args.input && field.kind != FieldKind::CodeEditor)
    clicked_at = args.clicked_at;
  // Everything is captured by value because the listener runs after args may be gone.
  frame.on_mouse_down(gui::MouseButton::left,
                      [focus, field, handle, press_at, clicked_at, input = args.input,
                       focused = args.focused](const gui::MouseDownEvent &e, gui::Window &w) {
                        // press_at replaces the focus callback, even on a focused field, since a
                        // press there must still move the caret. A click count of 0 is passed on
                        // as 1.
                        if (press_at)
                          press_at(field, std::max(e.click_count, 1), e.position);
                        else if (!focused && focus)
                          focus(field);
                        // Asked of the window at press time: the focused flag dates from when the
                        // frame was built and may not match the window's focus.
                        if (handle && !handle->is_focused(w))
                          handle->focus(w);
                        // The second and later presses of a multiple click are not reported, so a
                        // double click calls this once.
                        if (clicked_at && e.click_count <= 1)
                          clicked_at(field, input->read().head());
                        // The press goes on: the window's own press closes the open menus, a
                        // click in a field being a click outside them, and a row holding a
                        // field (a rename) tells that press apart itself.
                        w.refresh();
                      });
  // The root's model places the caret from where the frame was drawn.
  if (!args.input && args.drawn_at)
    frame.child(gui::canvas([drawn = args.drawn_at, field](gui::Bounds b,
                                                           gui::Window &) { drawn(field, b); },
                            [](gui::Bounds, gui::Window &) {})
                    .absolute()
                    .top(0)
                    .left(0)
                    .size_full());
}

// A box one line high at the caret, where the completion list hangs; at the top-left corner
// until the input has been laid out.
gui::Div caret_anchor(const TextInput &in) {
  auto anchor = gui::div().absolute().left(0).top(0);
  if (!in.last_layout)
    return anchor;
  // The caret is the moving end of the selection: for 3 to 8 selected backwards it is 3, otherwise
  // 8.
  const size_t at = in.selection_reversed ? in.sel_start : in.sel_end;
  const gui::Point p = position_for_index(in, *in.last_layout, at);
  // The layout position ignores scrolling and the line-number gutter: x 120 with scroll 30 and
  // gutter 40 lands at 130.
  return anchor.left(p.x - in.scroll_x + gutter_width(in))
      .top(p.y - in.scroll_y)
      .h(in.last_layout->line_height);
}

} // namespace

// Kept as a copy, so the caller's theme need not outlive the call. Fields whose args carry a theme
// do not use it.
void set_default_field_theme(const FieldTheme &theme) { default_theme = theme; }

gui::Div single_line_field(const FieldViewArgs &args) {
  const FieldTheme &t = args.theme ? *args.theme : default_theme;
  // Compared first so that an unchanged label does not notify on every build.
  if (args.input && args.input->read().label != args.label)
    (void)args.input->update([&](TextInput &in, TextInput::Cx &cx) {
      in.label = args.label;
      cx.notify();
    });
  // The editors of several lines: bodies, scripts, the code panel, commit and feedback messages.
  bool multi = field_kind_row(args.field.kind).mode == InputMode::full;
  auto frame = gui::div()
                   .id(field_element_id(args.field))
                   .flex_row()
                   .relative()
                   .min_w(0)
                   .px(10)
                   .border(1)
                   .rounded(6)
                   .border_color(args.focused ? t.focused_border : t.border)
                   .bg(t.field_background)
                   .text_color(t.text)
                   .overflow_hidden()
                   .cursor(gui::CursorStyle::ibeam);
  if (multi)
    frame.py(6).items_start();
  else
    frame.items_center();
  // Passing false means clicked_at is never called from this frame, even for a kind whose mode is
  // full.
  on_press(frame, args, false);
  if (args.input)
    frame.child(gui::child_view(*args.input));
  return frame;
}

gui::Div multiline_field(const FieldViewArgs &args, EditorMode mode, std::string_view placeholder,
                         const EditorDecorations &decorations) {
  const FieldTheme &t = args.theme ? *args.theme : default_theme;
  auto frame = gui::div()
                   .id(field_element_id(args.field))
                   .relative()
                   .flex_col()
                   .font_family("JetBrains Mono")
                   .text_size(13.5f)
                   .line_height(gui::LineHeight::px(23))
                   .text_color(t.text)
                   .overflow_hidden()
                   .cursor(gui::CursorStyle::ibeam);
  if (mode == EditorMode::Code) {
    frame.py(8).px(12);
  } else {
    frame.p(12)
        .border(1)
        .rounded(6)
        .border_color(args.focused ? t.focused_border : t.border)
        .bg(t.field_background);
  }
  if (args.input) {
    (void)args.input->update([&](TextInput &in, TextInput::Cx &cx) {
      in.set_placeholder(placeholder, cx);
      bool wrap = mode != EditorMode::Plain;
      bool numbers = mode == EditorMode::Code;
      // Building the frame again with the same mode and colour must not notify, so the three
      // settings are written only when one differs.
      if (in.wrap != wrap || in.show_line_numbers != numbers ||
          in.line_number_color.to_rgba() != t.placeholder.to_rgba()) {
        in.wrap = wrap;
        in.show_line_numbers = numbers;
        in.line_number_color = t.placeholder;
        cx.notify();
      }
      // Runs on every build, outside the test above, because matches and diagnostics can change
      // while the wrap and number settings stay the same.
      apply_editor_layers(in, cx, decorations, t);
    });
    // The relative box gives the absolute caret anchor the input's own corner as origin, inside
    // the frame's padding.
    auto box = gui::div().relative().size_full().child(gui::child_view(*args.input));
    // Completions are asked for only while the field is focused, and may return nothing. The popup
    // must be attached before the box is moved into the frame.
    if (args.focused && args.completions)
      if (auto popup = args.completions())
        box.child(caret_anchor(args.input->read()).child(std::move(*popup)));
    frame.child(std::move(box));
  }
  on_press(frame, args, true);
  return frame;
}

} // namespace selvor::input
