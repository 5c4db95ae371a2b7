/*
 * Builds the pieces of a feedback field: a bordered frame around a hosted input, whose colour
 * depends on error and focus, and a label stacked over that frame with a hint beneath. The error
 * flag and the hint code are passed separately, so a caller has to derive both from the same check
 * for the red border and the text to agree.
 */
#include "features/feedback/feedback_fields.h"

#include "gui/element/child_view.h"
#include "gui/element/text.h"

namespace selvor::ui {

// Code 3 and anything above it give nullopt, which leaves the hint out.
std::optional<std::string_view> feedback_hint_text(std::uint8_t hint) {
  switch (hint) {
  case 0:
    return "Give the report a title.";
  case 1:
    return "Describe what happened.";
  case 2:
    return "That doesn't look like an email address. Leave it empty to send without one.";
  default:
    return std::nullopt;
  }
}

gui::Hsla feedback_frame_border(FieldId field, FieldId focused, bool error, const ShellColors &c) {
  if (error)
    return c.error;
  // Two none ids could compare equal, so the none check keeps an unfocused form from lighting a
  // border.
  if (!focused.is_none() && focused == field)
    return c.border_focused;
  // At rest the muted border, so that only a focused or refused field stands out.
  return c.border_variant;
}

gui::Div feedback_field_frame(FieldId field, FieldId focused,
                              std::optional<gui::Entity<input::TextInput>> input, bool error,
                              const ShellColors &c) {
  auto frame = gui::div()
                   .w_full()
                   .h(30)
                   .px(8)
                   .flex_row()
                   .items_center()
                   .border(1)
                   .rounded(6)
                   .border_color(feedback_frame_border(field, focused, error, c))
                   .bg(c.background)
                   .text_size(12.5f);
  // Without an input the frame is still drawn, empty and at the same height. The zero minimum
  // width lets long text shrink to the frame.
  if (input)
    frame.child(gui::div().grow().min_w(0).child(gui::child_view(*input)));
  return frame;
}

gui::Div feedback_field_label(std::string label, std::uint8_t hint, gui::Div framed,
                              const ShellColors &c) {
  auto stack = gui::div()
                   .flex_col()
                   .gap(6)
                   .child(gui::div()
                              .text_size(12.5f)
                              .font_weight(gui::FontWeight::medium)
                              .text_color(c.text)
                              .child(gui::text(std::move(label))))
                   .child(std::move(framed));
  // The hint is added only when there is text, so a valid field leaves no gap under its frame.
  if (auto text = feedback_hint_text(hint))
    stack.child(gui::div()
                    .text_size(11)
                    .line_height(gui::LineHeight::px(15))
                    .text_color(c.error)
                    .child(gui::text(std::string(*text))));
  return stack;
}

} // namespace selvor::ui
