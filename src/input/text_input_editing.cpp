/*
 * Works out edits and selections for a field and hands them back to the field to apply. The line
 * commands build a batch of edits in offsets of the current text and map the selection through it,
 * while motions and pointer input set the selection directly and then call
 * finish_selection_change. Motion and hit testing read the last painted layout when there is one,
 * and without it fall back to counting characters or to the end of the text. A press records the
 * drag unit and origin that later drag calls extend from.
 */
#include "input/text_input_editing.h"

#include "input/input_text_layout.h"
#include "input/text_boundaries.h"

#include <algorithm>
#include <cmath>

namespace selvor::input {

// Each test uses the original offset, so edit ranges are in coordinates of the old text. An edit
// ending at or before the offset shifts it by the change in length, so an insertion exactly at the
// caret pushes the caret right. An offset inside a replaced range falls back to its start: with
// edit 4..8 and offset 6, the sum is 6 + 4 - 6 = 4.
size_t map_offset_through_edits(size_t offset, const std::vector<RangeEdit> &edits) {
  long result = static_cast<long>(offset);
  for (auto &e : edits) {
    if (e.end <= offset)
      result += static_cast<long>(e.text.size()) - static_cast<long>(e.end - e.start);
    else if (e.start < offset)
      result += static_cast<long>(e.start) - static_cast<long>(offset);
  }
  return result < 0 ? 0 : static_cast<size_t>(result);
}

namespace {

void apply_mapped(TextInput &input, std::vector<RangeEdit> edits, TextInput::Cx &cx) {
  if (edits.empty())
    return;
  // The selection is mapped before the batch is moved into apply_edits, while both still refer to
  // the old text.
  SelectionState after;
  after.start = map_offset_through_edits(input.sel_start, edits);
  after.end = map_offset_through_edits(input.sel_end, edits);
  after.reversed = input.selection_reversed;
  input.apply_edits(std::move(edits), after, cx);
}

} // namespace

void indent_lines(TextInput &input, TextInput::Cx &cx) {
  std::vector<RangeEdit> edits;
  for (size_t s : line_starts_in(input.text, input.sel_start, input.sel_end))
    edits.push_back({s, s, input.indent_unit});
  apply_mapped(input, std::move(edits), cx);
}

void outdent_lines(TextInput &input, TextInput::Cx &cx) {
  size_t n = std::max<size_t>(1, input.indent_unit.size());
  std::vector<RangeEdit> edits;
  for (size_t s : line_starts_in(input.text, input.sel_start, input.sel_end)) {
    auto [ls, len] = line_indent_at(input.text, s);
    if (len == 0)
      continue;
    // A leading tab counts as one whole level. With a four-space unit, an indent of six spaces
    // loses four and an indent of two loses both.
    size_t cut = input.text[ls] == '\t' ? 1 : std::min(n, len);
    edits.push_back({ls, ls + cut, ""});
  }
  apply_mapped(input, std::move(edits), cx);
}

void move_vertically(TextInput &input, int direction, bool extend, TextInput::Cx &cx) {
  // A plain move first collapses the selection to its edge in the direction of travel. If a
  // preferred x is still held, it starts from the head instead.
  if (!extend && input.has_selection() && !input.preferred_x) {
    size_t to = direction < 0 ? input.sel_start : input.sel_end;
    input.sel_start = input.sel_end = to;
    input.selection_reversed = false;
  }
  size_t head = input.head();
  size_t target = head;
  float goal = 0;
  if (input.last_layout) {
    const auto &layout = *input.last_layout;
    gui::Point p = position_for_index(input, layout, head);
    // The goal outlives the move through preferred_x, so passing over a short row does not lose
    // the original horizontal place.
    goal = input.preferred_x.value_or(p.x);
    float lh = layout.line_height;
    // Aims at the middle of the neighbouring row, half a line away from either boundary. From the
    // first row going up this gives -0.5 lines, which selects the start of the text.
    float y = p.y + static_cast<float>(direction) * lh + 0.5f * lh;
    float height = static_cast<float>(input.line_index.total_rows()) * lh;
    if (input.is_single_line())
      height = lh;
    if (y < 0)
      target = 0;
    else if (y >= height)
      target = input.text.size();
    else
      target = index_for_point(input, layout, {goal, y});
  } else {
    // Without a layout the goal is a column instead of a pixel position.
    size_t col =
        input.preferred_x ? static_cast<size_t>(*input.preferred_x) : column_at(input.text, head);
    goal = static_cast<float>(col);
    size_t ls = line_start_of(input.text, head);
    if (direction < 0) {
      if (ls == 0) {
        target = 0;
      } else {
        size_t prev = line_start_of(input.text, ls - 1);
        target = prev;
        for (size_t i = 0; i < col && target < ls - 1; ++i)
          target = next_char_boundary(input.text, target);
      }
    } else {
      size_t le = line_end_of(input.text, head);
      if (le >= input.text.size()) {
        target = input.text.size();
      } else {
        // The walk stops at the end of a shorter line: in "abcd\nef", going down from column 4
        // starts at 5 and stops at 7.
        size_t next = le + 1, next_end = line_end_of(input.text, next);
        target = next;
        for (size_t i = 0; i < col && target < next_end; ++i)
          target = next_char_boundary(input.text, target);
      }
    }
  }
  target = clamp_floor(input.text, target);
  if (extend) {
    size_t a = input.anchor();
    input.sel_start = std::min(a, target);
    input.sel_end = std::max(a, target);
    input.selection_reversed = target < a;
  } else {
    input.sel_start = input.sel_end = target;
    input.selection_reversed = false;
  }
  input.preferred_x = goal;
  input.finish_selection_change(cx);
}

// On a continuation row the first call yields the row's start. Otherwise the result alternates
// between the first character after the indent and the line start: with four leading spaces, 7
// gives 4, 4 gives 0 and 0 gives 4.
size_t line_start_target(const TextInput &input, size_t offset) {
  offset = clamp_floor(input.text, offset);
  size_t ls = line_start_of(input.text, offset);
  if (input.last_layout && !input.is_single_line()) {
    auto [rs, re] = row_range_at(input, *input.last_layout, offset);
    if (rs > ls && offset != rs)
      return rs;
  }
  auto [start, len] = line_indent_at(input.text, offset);
  size_t first = start + len;
  return offset == first ? ls : first;
}

size_t line_end_target(const TextInput &input, size_t offset) {
  offset = clamp_floor(input.text, offset);
  size_t le = line_end_of(input.text, offset);
  if (input.last_layout && !input.is_single_line()) {
    auto [rs, re] = row_range_at(input, *input.last_layout, offset);
    // A wrapped row ends where the next begins; stop before that row's last character.
    size_t row_end = re < le ? prev_char_boundary(input.text, re) : re;
    // An offset already at the row's end goes on to the end of the whole line, and so does a
    // one-character row, where stepping back would land on its start.
    if (re < le && row_end != offset && row_end > rs)
      return row_end;
  }
  return le;
}

size_t offset_at_window_point(const TextInput &input, gui::Point point) {
  if (!input.last_layout || !input.text_origin)
    return input.text.size();
  // Undoes the painting offset: with the origin at x 100 and a scroll of 30, a pointer at 150 is
  // at 80 in the text.
  gui::Point p{point.x - input.text_origin->x + input.scroll_x,
               point.y - input.text_origin->y + input.scroll_y};
  return clamp_floor(input.text, index_for_point(input, *input.last_layout, p));
}

void mouse_down(TextInput &input, gui::Point point, int click_count, bool shift,
                TextInput::Cx &cx) {
  size_t off = offset_at_window_point(input, point);
  input.close_undo_group();
  if (shift) {
    size_t a = input.anchor();
    input.sel_start = std::min(a, off);
    input.sel_end = std::max(a, off);
    input.selection_reversed = off < a;
    input.preferred_x.reset();
    input.drag_unit = DragUnit::character;
    // The anchor becomes the drag origin, so a following drag still extends from it.
    input.drag_origin = {a, a};
  } else {
    std::pair<size_t, size_t> r{off, off};
    if (click_count <= 1) {
      input.drag_unit = DragUnit::character;
    } else if (click_count == 2) {
      r = word_range_at(input.text, off);
      input.drag_unit = DragUnit::word;
    } else if (click_count == 3) {
      r = line_range_for(input.text, off, off);
      input.drag_unit = DragUnit::line;
    } else {
      r = {0, input.text.size()};
      input.drag_unit = DragUnit::all;
    }
    input.sel_start = r.first;
    input.sel_end = r.second;
    input.selection_reversed = false;
    input.preferred_x.reset();
    // Keeps the whole clicked word or line, so dragging back across it cannot deselect it.
    input.drag_origin = r;
  }
  input.finish_selection_change(cx);
  input.mouse_selecting = true;
  input.last_mouse = point;
}

void mouse_drag(TextInput &input, gui::Point point, TextInput::Cx &cx) {
  if (!input.mouse_selecting)
    return;
  // Stored before the early returns below, because painting reuses this point to scroll while the
  // pointer rests outside the field.
  input.last_mouse = point;
  size_t off = offset_at_window_point(input, point);
  size_t s = input.sel_start, e = input.sel_end;
  bool rev = input.selection_reversed;
  auto [os, oe] = input.drag_origin;
  switch (input.drag_unit) {
  case DragUnit::character: {
    size_t a = input.anchor();
    s = std::min(a, off);
    e = std::max(a, off);
    rev = off < a;
    break;
  }
  case DragUnit::word:
  case DragUnit::line: {
    auto r = input.drag_unit == DragUnit::word ? word_range_at(input.text, off)
                                               : line_range_for(input.text, off, off);
    // The selection is the union of the first unit and the one under the pointer: from word 10..14
    // back to word 3..7 gives 3..14, reversed.
    s = std::min(os, r.first);
    e = std::max(oe, r.second);
    rev = off < os;
    break;
  }
  case DragUnit::all:
    return;
  }
  // Pointer moves within the same character or unit change nothing and skip the notification.
  if (s == input.sel_start && e == input.sel_end && rev == input.selection_reversed &&
      !input.preferred_x)
    return;
  input.sel_start = s;
  input.sel_end = e;
  input.selection_reversed = s < e && rev;
  input.preferred_x.reset();
  input.finish_selection_change(cx);
}

void replace_input_selection(TextInput &input, std::string_view text, TextInput::Cx &cx) {
  input.replace_range_recorded(input.sel_start, input.sel_end, text, cx);
}

} // namespace selvor::input
