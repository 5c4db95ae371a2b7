/*
 * Runs each text-input request inside an update of the weakly held field, turning UTF-16 offsets
 * into byte offsets of its UTF-8 text on the way in and back on the way out. compose_text,
 * commit_text and end_composition share marked_range and composing: the first sets them, the other
 * two clear them and close the undo group. The geometry queries need the layout kept in the field
 * and answer nullopt until there is one.
 */
#include "input/text_input_handler.h"

#include "gui/platform/platform.h"
#include "gui/text/utf.h"
#include "input/input_text_layout.h"
#include "input/text_boundaries.h"

#include <algorithm>

namespace selvor::input {
namespace {

size_t to_utf16(const std::string &text, size_t byte) {
  return gui::utf8_to_utf16_offset(text, clamp_floor(text, byte));
}

// An explicit range wins, then the marked text, then the selection. With bytes 3 to 6 marked, a
// call without a range replaces 3 to 6, so new composition text overwrites the previous one.
std::pair<size_t, size_t> target_range(const TextInput &t, std::optional<gui::Utf16Range> r) {
  if (r)
    return utf16_range_to_bytes(t.text, r->start, r->end);
  if (t.marked_range)
    return *t.marked_range;
  return {t.sel_start, t.sel_end};
}

} // namespace

// The return type is deduced, so this body must stand above its callers. When the field is gone
// they get R{}: nullopt, 0 or false.
template <class F> auto TextInputHandler::with(F fn) {
  using R = std::invoke_result_t<F, TextInput &, TextInput::Cx &>;
  auto r = input_.update(fn);
  if constexpr (std::is_void_v<R>)
    return;
  else
    return r ? std::move(*r) : R{};
}

std::optional<gui::Utf16Selection> TextInputHandler::utf16_selection(bool ignore_read_only) {
  return with([&](TextInput &t, TextInput::Cx &) -> std::optional<gui::Utf16Selection> {
    if (t.read_only && !ignore_read_only)
      return std::nullopt;
    return gui::Utf16Selection{{to_utf16(t.text, t.sel_start), to_utf16(t.text, t.sel_end)},
                               t.selection_reversed};
  });
}

std::optional<gui::Utf16Range> TextInputHandler::utf16_marked_range() {
  return with([&](TextInput &t, TextInput::Cx &) -> std::optional<gui::Utf16Range> {
    if (!t.marked_range)
      return std::nullopt;
    return gui::Utf16Range{to_utf16(t.text, t.marked_range->first),
                           to_utf16(t.text, t.marked_range->second)};
  });
}

std::optional<std::string> TextInputHandler::text_in_utf16_range(gui::Utf16Range range,
                                                                 gui::Utf16Range &adjusted) {
  return with([&](TextInput &t, TextInput::Cx &) -> std::optional<std::string> {
    auto [a, b] = utf16_range_to_bytes(t.text, range.start, range.end);
    adjusted = {to_utf16(t.text, a), to_utf16(t.text, b)};
    // An empty range gives an empty string, because nullopt is the answer for a field that is
    // gone.
    if (b <= a)
      return std::string();
    return t.text.substr(a, b - a);
  });
}

void TextInputHandler::commit_text(std::optional<gui::Utf16Range> replace,
                                   const std::string &text) {
  with([&](TextInput &t, TextInput::Cx &cx) {
    if (t.read_only)
      return;
    if ((t.is_single_line() || t.filter_newlines) &&
        (text == "\t" || text == "\n" || text == "\r" || text == "\r\n"))
      return;
    // Read before the marking is reset, because target_range may take the marked text as the
    // target.
    auto [a, b] = target_range(t, replace);
    t.marked_range.reset();
    t.replace_range_recorded(a, b, text, cx);
    if (t.composing) {
      t.composing = false;
      t.close_undo_group();
    }
  });
}

void TextInputHandler::compose_text(std::optional<gui::Utf16Range> replace, const std::string &text,
                                    std::optional<gui::Utf16Range> selected) {
  with([&](TextInput &t, TextInput::Cx &cx) {
    if (t.read_only)
      return;
    auto [a, b] = target_range(t, replace);
    if (!t.composing) {
      t.close_undo_group();
      t.composing = true;
    }
    t.replace_range_recorded(a, b, text, cx);
    // The marking covers just the inserted bytes: a three-byte character composed at byte 4 marks
    // 4 to 7. Empty text removes the marking but leaves composing set until a commit or
    // end_composition.
    size_t s = clamp_floor(t.text, a);
    if (text.empty())
      t.marked_range.reset();
    else
      t.marked_range = std::pair{s, s + text.size()};
    if (selected) {
      // The selection counts from the start of the composed text, not of the field, so it is
      // converted against `text` and then shifted by s.
      auto [x, y] = utf16_range_to_bytes(text, selected->start, selected->end);
      size_t p = s + x, q = s + y;
      t.sel_start = std::min(p, q);
      t.sel_end = std::max(p, q);
      t.selection_reversed = q < p;
      t.preferred_x.reset();
    }
    cx.notify();
  });
}

// Keeps the composed text as it stands in the field; only the marking and the open undo group end.
void TextInputHandler::end_composition() {
  with([&](TextInput &t, TextInput::Cx &cx) {
    t.marked_range.reset();
    if (t.composing) {
      t.composing = false;
      t.close_undo_group();
    }
    cx.notify();
  });
}

void TextInputHandler::paste_item(const gui::ClipboardItem &item) {
  if (item.texts.empty())
    return;
  with([&](TextInput &t, TextInput::Cx &cx) { t.paste_text(item.text(), cx); });
}

std::optional<gui::Bounds> TextInputHandler::utf16_range_bounds(gui::Utf16Range range) {
  return with([&](TextInput &t, TextInput::Cx &) -> std::optional<gui::Bounds> {
    if (!t.last_layout)
      return std::nullopt;
    auto [a, b] = utf16_range_to_bytes(t.text, range.start, range.end);
    const auto &l = *t.last_layout;
    gui::Point pa = position_for_index(t, l, a), pb = position_for_index(t, l, b);
    // A range that ends on another line falls back to its start, and the next line makes it one
    // pixel wide. From x 20 to x 50 on one line the width is 30; for a caret it is 1.
    float right = pb.y == pa.y ? pb.x : pa.x;
    right = std::max(right, pa.x + 1);
    gui::Point origin = t.text_origin.value_or(bounds_.origin);
    return gui::Bounds{{origin.x + pa.x - t.scroll_x, origin.y + pa.y - t.scroll_y},
                       {right - pa.x, l.line_height}};
  });
}

std::optional<size_t> TextInputHandler::utf16_index_at_point(gui::Point point) {
  return with([&](TextInput &t, TextInput::Cx &) -> std::optional<size_t> {
    if (!t.last_layout || !t.text_origin)
      return std::nullopt;
    // The inverse of the mapping in utf16_range_bounds: layout positions ignore scrolling, so the
    // offset is added here and subtracted there.
    gui::Point p{point.x - t.text_origin->x + t.scroll_x, point.y - t.text_origin->y + t.scroll_y};
    return to_utf16(t.text, index_for_point(t, *t.last_layout, p));
  });
}

void TextInputHandler::select_utf16_range(gui::Utf16Range range) {
  with([&](TextInput &t, TextInput::Cx &cx) {
    auto [a, b] = utf16_range_to_bytes(t.text, range.start, range.end);
    t.set_selection(std::min(a, b), std::max(a, b), b < a, cx);
  });
}

size_t TextInputHandler::utf16_length() {
  return with([&](TextInput &t, TextInput::Cx &) { return gui::utf16_length(t.text); });
}

bool TextInputHandler::accepts_text() {
  return with([&](TextInput &t, TextInput::Cx &) { return !t.read_only; });
}

} // namespace selvor::input
