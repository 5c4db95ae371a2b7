#include "app/text_input/field_pointer.h"

#include "app/selvor_app.h"
#include "app/text_input/app_text_input.h"
#include "input/text_boundaries.h"
#include "shell/field_text.h"
#include "shell/focus.h"

#include <algorithm>
#include <cmath>

namespace selvor {
namespace {

// Single-line fields without a layout are measured with a fixed advance: no shaping needed.
constexpr float char_advance = 7.2f;
constexpr float field_padding = 10.f;
constexpr float caret_margin = 12.f;

const FieldPointerState *pointer_of(const SelvorApp &app) {
  auto *ti = dynamic_cast<const AppTextInput *>(app.services.text_input.get());
  return ti ? &ti->pointer : nullptr;
}

FieldPointerState *pointer_of(SelvorApp &app) {
  auto *ti = app_text_input(app);
  return ti ? &ti->pointer : nullptr;
}

// The offset after `n` characters, the text's end when it has fewer.
size_t offset_after_chars(std::string_view text, long n) {
  size_t at = 0;
  for (long i = 0; i < n && at < text.size(); ++i)
    at = input::next_char_boundary(text, at);
  return at;
}

size_t index_in_line(const FieldPointerState::Line &line, float x) {
  const float probe_y = line.layout->line_height() / 2;
  return line.start + line.layout->index_for_point({x - line.origin.x, probe_y});
}

std::optional<size_t> index_in_lines(const std::vector<FieldPointerState::Line> &lines, float x,
                                     float y) {
  if (lines.empty())
    return std::nullopt;
  std::optional<float> gap_top; // bottom of the drawn line before the undrawn run
  size_t undrawn_from = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto &line = lines[i];
    if (!line.layout)
      continue;
    const float top = line.origin.y, height = line.layout->line_height();
    if (y < top) {
      const size_t undrawn = i - undrawn_from;
      if (undrawn == 0)
        return index_in_line(line, x);
      // The undrawn lines share the gap above this one evenly.
      const float from = gap_top.value_or(top - height * static_cast<float>(undrawn));
      const float share = std::max(top - from, 1.f) / static_cast<float>(undrawn);
      const auto k = static_cast<size_t>(
          std::clamp(std::floor((y - from) / share), 0.f, static_cast<float>(undrawn - 1)));
      return lines[undrawn_from + k].start;
    }
    if (y < top + height)
      return index_in_line(line, x);
    gap_top = top + height;
    undrawn_from = i + 1;
  }
  return lines.back().start;
}

size_t index_by_bounds(const FieldPointerState::Bounds &b, float scroll, std::string_view text,
                       float x) {
  const float lo = b.x + field_padding;
  const float hi = std::max(lo, b.x + b.width - field_padding);
  if (scroll == 0) {
    if (x <= lo)
      return 0;
    if (x >= hi)
      return text.size();
  }
  const float clamped = std::clamp(x, lo, hi);
  const long n = std::lround((scroll + (clamped - lo)) / char_advance);
  return offset_after_chars(text, n);
}

bool word_char_at(std::string_view text, size_t pos) {
  return pos < text.size() &&
         input::char_class(input::char_at(text, pos).first) == input::CharClass::Word;
}

void select_word_at(SelvorApp &app, const std::string &text) {
  auto &focus = app.shell.focus;
  const size_t caret = focus.focused_input_cursor;
  const bool after = word_char_at(text, caret);
  const bool before = caret > 0 && word_char_at(text, input::prev_char_boundary(text, caret));
  if (!after && !before) {
    focus.focused_input_selection = {!text.empty(), 0, text.size()};
    focus.focused_input_cursor = text.size();
    return;
  }
  size_t lo = caret, hi = caret;
  while (lo > 0 && word_char_at(text, input::prev_char_boundary(text, lo)))
    lo = input::prev_char_boundary(text, lo);
  while (word_char_at(text, hi))
    hi = input::next_char_boundary(text, hi);
  focus.focused_input_selection = {lo < hi, lo, hi};
  focus.focused_input_cursor = hi;
}

} // namespace

void store_field_layout(SelvorApp &app, const FieldId &field,
                        std::vector<FieldPointerState::Line> lines) {
  if (auto *p = pointer_of(app))
    p->layouts[field] = std::move(lines);
}

void store_field_bounds(SelvorApp &app, const FieldId &field, float x, float width) {
  if (auto *p = pointer_of(app))
    p->bounds[field] = {x, width};
}

size_t index_at_field_point(const SelvorApp &app, const FieldId &field, float x, float y) {
  const std::string text = shell::field_model_text(app, field).value_or(std::string());
  const FieldPointerState *p = pointer_of(app);
  if (!p)
    return text.size();
  size_t at = text.size();
  if (auto lines = p->layouts.find(field); lines != p->layouts.end()) {
    if (auto found = index_in_lines(lines->second, x, y))
      at = *found;
  } else if (auto b = p->bounds.find(field); b != p->bounds.end()) {
    // Only the focused field keeps a scroll.
    float scroll = 0;
    if (auto s = p->scroll.find(field);
        s != p->scroll.end() && app.shell.focus.focused_field == field)
      scroll = s->second;
    at = index_by_bounds(b->second, scroll, text, x);
  }
  return input::clamp_floor(text, at);
}

void focus_field_at(SelvorApp &app, const FieldId &field, bool select_all, float x, float y) {
  auto &focus = app.shell.focus;
  const size_t at = select_all ? 0 : index_at_field_point(app, field, x, y);
  if (focus.focused_field != field)
    shell::focus_field(app.shell, field);
  app.shell.code_copied = false;
  app.panels.response_selection.reset();
  app.panels.response_drag_anchor.reset();
  const std::string text = shell::field_model_text(app, field).value_or(std::string());
  auto *ti = app_text_input(app);
  if (ti) {
    ti->pointer.pressed_field = field;
    ti->pointer.press_anchor = at;
  }
  if (select_all) {
    focus.focused_input_cursor = text.size();
    focus.focused_input_selection = {!text.empty(), 0, text.size()};
    if (ti)
      ti->templates.close();
    return;
  }
  focus.focused_input_cursor = at;
  focus.focused_input_selection = {};
  if (ti)
    ti->refresh_template_completions(app);
}

void click_in_field(SelvorApp &app, const FieldId &field, int clicks, float x, float y) {
  if (clicks >= 3)
    return focus_field_at(app, field, true, x, y);
  focus_field_at(app, field, false, x, y);
  if (clicks == 2)
    select_word_at(app, shell::field_model_text(app, field).value_or(std::string()));
}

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
  size_t to = lines[target].start;
  if (current && lines[*current].layout && lines[target].layout) {
    const auto &from = lines[*current];
    const float x = from.origin.x + from.layout->position_for_index(caret - from.start).x;
    to = index_in_line(lines[target], x);
  }
  to = input::clamp_floor(text, to);
  if (extend) {
    const auto &sel = focus.focused_input_selection;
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
  if (c - s > visible - caret_margin)
    s = c - visible + caret_margin;
  else if (c - s < caret_margin)
    s = c - caret_margin;
  p->scroll[focused] = std::clamp(s, 0.f, widest);
}

std::optional<UnresolvedVariable> unresolved_placeholder_at(const SelvorApp &app,
                                                            const FieldId &field, size_t pos) {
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
      if (span.end - span.start < 4)
        return std::nullopt;
      return unresolved_placeholder_variable(
          std::string_view(*text).substr(span.start + 2, span.end - span.start - 4), context);
    }
  return std::nullopt;
}

} // namespace selvor
