/*
 * Moves the caret and scrolls text for fields the app's own model edits, and finds the unresolved
 * placeholder at a text position. Vertical moves read the line layouts in FieldPointerState, while
 * horizontal scrolling estimates widths from a fixed character advance and stores an offset there.
 * Both read the focused field and its caret from the shell's focus state, and only the vertical
 * move changes them.
 */
#include "app/text_input/field_pointer.h"

#include "app/selvor_app.h"
#include "app/text_input/app_text_input.h"
#include "input/text_boundaries.h"
#include "shell/field_text.h"
#include "shell/focus.h"

#include <algorithm>

namespace selvor {
namespace {

// Single-line fields without a layout are measured with a fixed advance: no shaping needed.
constexpr float char_advance = 7.2f;
// Taken off both sides of the box: a width of 200 leaves 180 visible.
constexpr float field_padding = 10.f;
constexpr float caret_margin = 12.f;

FieldPointerState *pointer_of(SelvorApp &app) {
  auto *ti = app_text_input(app);
  return ti ? &ti->pointer : nullptr;
}

// `x` is a window coordinate, so the line's origin is subtracted before asking the layout. Probing
// at half the line height lands inside the row instead of on its edge. The layout answers relative
// to the line, hence the added start.
size_t index_in_line(const FieldPointerState::Line &line, float x) {
  const float probe_y = line.layout->line_height() / 2;
  return line.start + line.layout->index_for_point({x - line.origin.x, probe_y});
}

} // namespace

void move_caret_vertically(SelvorApp &app, int direction, bool extend) {
  auto &focus = app.shell.focus;
  const FieldPointerState *p = pointer_of(app);
  if (!p)
    return;
  auto found = p->layouts.find(focus.focused_field);
  if (found == p->layouts.end() || found->second.empty())
    return;
  const auto &lines = found->second;
  const std::string text = shell::field_model_text(app, focus.focused_field).value_or("");
  const size_t caret = input::clamp_floor(text, focus.focused_input_cursor);
  // The line holding the caret: the greatest start at or before it.
  std::optional<size_t> current;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].start <= caret)
      current = i;
  size_t target = 0;
  if (!current) {
    if (direction < 0)
      return;
  } else if (direction > 0) {
    if (*current + 1 >= lines.size())
      return;
    target = *current + 1;
  } else {
    if (*current == 0)
      return;
    target = *current - 1;
  }
  // The start of the target line is the fallback when either line has no layout to measure.
  size_t to = lines[target].start;
  if (current && lines[*current].layout && lines[target].layout) {
    const auto &from = lines[*current];
    const float x = from.origin.x + from.layout->position_for_index(caret - from.start).x;
    to = index_in_line(lines[target], x);
  }
  // The layouts may be older than the text, so the index is brought back within the current text.
  to = input::clamp_floor(text, to);
  if (extend) {
    const auto &sel = focus.focused_input_selection;
    // An existing selection keeps its anchor, otherwise the old caret becomes one. Moving back
    // onto the anchor leaves nothing selected.
    const size_t anchor = sel.has_selection ? sel.anchor : caret;
    focus.focused_input_selection = {anchor != to, anchor, to};
  } else {
    focus.focused_input_selection = {};
  }
  focus.focused_input_cursor = to;
}

void scroll_cursor_into_view(SelvorApp &app) {
  FieldPointerState *p = pointer_of(app);
  if (!p)
    return;
  const FieldId focused = app.shell.focus.focused_field;
  // Only the focused field keeps an offset; the others lose theirs as soon as focus moves.
  std::erase_if(p->scroll, [&](const auto &entry) { return entry.first != focused; });
  auto b = p->bounds.find(focused);
  if (focused.is_none() || b == p->bounds.end())
    return;
  const std::string text = shell::field_model_text(app, focused).value_or("");
  const float visible = std::max(b->second.width - 2 * field_padding, 0.f);
  const float widest =
      std::max(static_cast<float>(input::char_count(text)) * char_advance - visible, 0.f);
  if (widest == 0) {
    p->scroll.erase(focused);
    return;
  }
  float s = p->scroll.contains(focused) ? p->scroll[focused] : 0.f;
  const size_t caret = input::clamp_floor(text, app.shell.focus.focused_input_cursor);
  const float c =
      static_cast<float>(input::char_count(std::string_view(text).substr(0, caret))) * char_advance;
  // With 180 visible, 40 characters are 288 wide, so `widest` is 108. A caret after 30 characters
  // sits at 216, past 168, and the offset goes from 0 to 48. At the very end the offset would be
  // 120 and the clamp gives 108, so the margin yields at the text's ends.
  if (c - s > visible - caret_margin)
    s = c - visible + caret_margin;
  else if (c - s < caret_margin)
    s = c - caret_margin;
  p->scroll[focused] = std::clamp(s, 0.f, widest);
}

std::optional<UnresolvedVariable> unresolved_placeholder_at(const SelvorApp &app,
                                                            const FieldId &field, size_t pos) {
  // A hosted input's current text is preferred; the model's text is used when no hosted input is
  // found for the field.
  std::optional<std::string> text;
  if (auto *ti = dynamic_cast<const AppTextInput *>(app.services.text_input.get()))
    if (auto in = ti->hosted.find(field, field_owners(app)))
      text = in->read().text;
  if (!text)
    text = shell::field_model_text(app, field);
  if (!text)
    return std::nullopt;
  const VariableContext context = template_variable_context(app);
  for (const TemplateSpan &span : classify_template_spans(*text, context))
    if (!span.resolves && span.start <= pos && pos < span.end) {
      // Two bytes are cut from each end of the span, so anything shorter than 4 would wrap the
      // unsigned length. A span from 5 to 13 gives the 4 bytes from 7.
      if (span.end - span.start < 4)
        return std::nullopt;
      return unresolved_placeholder_variable(
          std::string_view(*text).substr(span.start + 2, span.end - span.start - 4), context);
    }
  return std::nullopt;
}

} // namespace selvor
