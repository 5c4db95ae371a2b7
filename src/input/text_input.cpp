/*
 * Holds the editing core of a text field: text splices, undo history, selection and the setters a
 * view pushes values through. User edits pass through replace_range_recorded or apply_edits, which
 * splice text and line index together, shift the highlights, settle the selection, record history
 * and then emit events. Undo and redo replay recorded groups through the same splice without
 * recording again. set_text stands apart: it replaces the whole text and drops the history, since
 * recorded offsets fit only the text they were made on.
 */
#include "input/text_input.h"

#include "gui/platform/platform.h"
#include "input/blink_manager.h"
#include "input/text_boundaries.h"

#include <algorithm>
#include <cstring>
#include <ranges>

namespace selvor::input {
namespace {

// The window runs from the group's last edit, not its first: edits at 0, 200 and 400 ms form one
// undo step.
constexpr auto undo_group_window = std::chrono::milliseconds(300);

bool same_color(const gui::Hsla &a, const gui::Hsla &b) { return a == b; }

bool same_color(const std::optional<gui::Hsla> &a, const std::optional<gui::Hsla> &b) {
  // The test of `a` comes before the dereference, so two unset colours compare equal without
  // reading a value.
  return a.has_value() == b.has_value() && (!a || same_color(*a, *b));
}

gui::Instant now_of(TextInput::Cx &cx) { return cx.app().platform().clock().now(); }

// Where an offset of the text before an edit lands after it.
size_t map_offset(size_t x, size_t start, size_t end, size_t inserted_len) {
  // An insertion at a range's start leaves the start in place, so the range grows over the new
  // text; one at its end leaves the end in place, so the range does not grow.
  if (x <= start)
    return x;
  // An offset inside the replaced part has no counterpart and goes behind the insertion: with 2..6
  // replaced by one byte, 4 becomes 3.
  if (x < end)
    return start + inserted_len;
  // With 4..7 replaced by five bytes, 10 becomes 10 + 5 - 3 = 12.
  return x + inserted_len - (end - start);
}

} // namespace

std::string_view input_mode_name(InputMode mode) {
  switch (mode) {
  case InputMode::single_line:
    return "single_line";
  case InputMode::auto_height:
    return "auto_height";
  case InputMode::full:
    return "full";
  }
  return "single_line";
}

bool operator==(const StyledRange &a, const StyledRange &b) {
  const auto &x = a.style, &y = b.style;
  return a.start == b.start && a.end == b.end && same_color(x.color, y.color) &&
         same_color(x.background, y.background) && x.font_weight == y.font_weight &&
         x.font_style == y.font_style && x.underline == y.underline &&
         x.strikethrough == y.strikethrough && x.fade == y.fade;
}

bool operator==(const LineHighlight &a, const LineHighlight &b) {
  return a.line == b.line && same_color(a.color, b.color);
}

bool operator==(const InputColors &a, const InputColors &b) {
  return same_color(a.text, b.text) && same_color(a.caret, b.caret) &&
         same_color(a.placeholder, b.placeholder) && same_color(a.selection, b.selection);
}

std::string TextInput::replace_text_range(size_t start, size_t end, std::string_view new_text) {
  start = clamp_floor(text, start);
  // A reversed range collapses to an insertion at `start`, which keeps the length below from
  // wrapping.
  end = std::max(start, clamp_floor(text, end));
  std::string removed = text.substr(start, end - start);
  text.replace(start, end - start, new_text);
  // The index gets the removed length because the old text is already gone from `text` here.
  line_index.apply_edit(start, removed.size(), new_text);
  return removed;
}

// Callers set text and selection to their final values first. Both events go out, even when the
// selection ends up where it was.
void TextInput::emit_edit_events(Cx &cx) {
  ++version;
  scroll_to_cursor = true;
  restart_caret_blink(cx);
  cx.emit(TextInputEvent{TextInputEventKind::changed, {}});
  cx.emit(TextInputEvent{TextInputEventKind::selection_changed, {}});
  cx.notify();
}

void TextInput::replace_range_recorded(size_t start, size_t end, std::string_view new_text,
                                       Cx &cx) {
  if (read_only)
    return;
  start = clamp_floor(text, start);
  end = std::max(start, clamp_floor(text, end));
  // An edit that removes and inserts nothing is no edit: history and events stay.
  if (start == end && new_text.empty())
    return;
  // Taken before the splice, because undo brings this selection back.
  SelectionState before = selection_state();
  std::string removed = replace_text_range(start, end, new_text);
  map_through_edit(start, end, new_text.size());
  // The caret goes behind the insertion before history is recorded, since selection_state() below
  // is stored as the state redo restores.
  sel_start = sel_end = start + new_text.size();
  selection_reversed = false;
  preferred_x.reset();
  record_undo_edit(start, std::move(removed), std::string(new_text), before, selection_state(),
                   now_of(cx));
  emit_edit_events(cx);
}

void TextInput::apply_edits(std::vector<RangeEdit> edits, const SelectionState &after, Cx &cx) {
  if (read_only || edits.empty())
    return;
  // Working from the back keeps the remaining offsets valid: with insertions at 2 and 8, the one
  // at 8 goes first and 2 still means the same place. This relies on ranges that do not overlap.
  std::stable_sort(edits.begin(), edits.end(),
                   [](const RangeEdit &a, const RangeEdit &b) { return a.start > b.start; });
  SelectionState before = selection_state();
  gui::Instant now = now_of(cx);
  // Closing the last group makes the first edit open a new one. The others share its `now`, so
  // they are zero milliseconds apart and join it: one undo reverts the batch.
  close_undo_group();
  for (auto &e : edits) {
    size_t s = clamp_floor(text, e.start);
    size_t en = std::max(s, clamp_floor(text, e.end));
    std::string removed = replace_text_range(s, en, e.text);
    map_through_edit(s, en, e.text.size());
    record_undo_edit(s, std::move(removed), e.text, before, after, now);
  }
  close_undo_group();
  // `after` counts in the text as it stands once the batch is done, so it can be clamped only
  // here.
  sel_start = clamp_floor(text, after.start);
  sel_end = std::max(sel_start, clamp_floor(text, after.end));
  preferred_x = after.preferred_x;
  selection_reversed = after.reversed;
  emit_edit_events(cx);
}

void TextInput::record_undo_edit(size_t offset, std::string removed, std::string inserted,
                                 const SelectionState &before, const SelectionState &after,
                                 gui::Instant now) {
  // Redo offsets fit the text as it was before this edit, so a new edit makes them useless.
  redo_stack.clear();
  if (!undo_stack.empty()) {
    UndoGroup &g = undo_stack.back();
    // A clock reading earlier than the last edit counts as recent; the subtraction is then
    // skipped.
    bool recent = now < g.last_edit_at || now - g.last_edit_at < undo_group_window;
    // During a composition the time limit does not apply. A joining edit replaces only the
    // selection after, so the group keeps the selection from before its first edit.
    if (!g.closed && (composing || recent)) {
      g.edits.push_back({offset, std::move(removed), std::move(inserted)});
      g.selection_after = after;
      g.last_edit_at = now;
      return;
    }
  }
  UndoGroup g;
  g.edits.push_back({offset, std::move(removed), std::move(inserted)});
  g.selection_before = before;
  g.selection_after = after;
  g.last_edit_at = now;
  undo_stack.push_back(std::move(g));
}

void TextInput::close_undo_group() {
  if (!undo_stack.empty())
    undo_stack.back().closed = true;
}

void TextInput::map_through_edit(size_t start, size_t end, size_t inserted_len) {
  for (auto &[layer, ranges] : highlights) {
    for (auto &r : ranges) {
      r.start = map_offset(r.start, start, end, inserted_len);
      r.end = map_offset(r.end, start, end, inserted_len);
    }
    // A range whose text was wholly deleted has shrunk to nothing: 3..5 becomes 3..3 when 3..5 is
    // removed. Undo does not bring it back.
    std::erase_if(ranges, [](const StyledRange &r) { return r.end <= r.start; });
  }
}

void TextInput::paste_text(std::string_view pasted, Cx &cx) {
  if (read_only)
    return;
  if (report_pastes) {
    cx.emit(TextInputEvent{TextInputEventKind::pasted, std::string(pasted)});
    return;
  }
  // Closed before and after, so a paste is its own undo step even between quick keystrokes.
  close_undo_group();
  replace_range_recorded(sel_start, sel_end, pasted, cx);
  close_undo_group();
}

void TextInput::set_text(std::string_view new_text, Cx &cx) {
  // Pushing in the text the field already holds keeps caret, history and scroll position.
  if (new_text == text)
    return;
  text = new_text;
  line_index.reset(text);
  widest_line = 0;
  // Another text: the offset scrolled along the old one means nothing for it.
  scroll_x = 0;
  ++version;
  undo_stack.clear();
  redo_stack.clear();
  composing = false;
  marked_range.reset();
  sel_start = sel_end = text.size();
  selection_reversed = false;
  preferred_x.reset();
  for (auto &[layer, ranges] : highlights)
    std::erase_if(ranges, [&](const StyledRange &r) { return r.end > text.size(); });
  scroll_to_cursor = true;
  cx.notify();
}

// Call it after set_text, which requests the caret's reveal again.
void TextInput::scroll_to_start() {
  scroll_x = scroll_y = 0;
  scroll_to_cursor = false;
}

void TextInput::undo(Cx &cx) {
  if (read_only)
    return;
  marked_range.reset();
  if (undo_stack.empty())
    return;
  UndoGroup g = std::move(undo_stack.back());
  undo_stack.pop_back();
  // Each offset counts in the text just before its own edit, so the last edit must be unwound
  // first. After "a" at 0 and "b" at 1, "b" goes first.
  for (const auto &edit : std::views::reverse(g.edits)) {
    replace_text_range(edit.offset, edit.offset + edit.inserted.size(), edit.removed);
    map_through_edit(edit.offset, edit.offset + edit.inserted.size(), edit.removed.size());
  }
  // Stays closed through a later redo, so new typing does not join an old step.
  g.closed = true;
  composing = false;
  const SelectionState s = g.selection_before;
  redo_stack.push_back(std::move(g));
  sel_start = clamp_floor(text, s.start);
  sel_end = std::max(sel_start, clamp_floor(text, s.end));
  preferred_x = s.preferred_x;
  selection_reversed = s.reversed;
  emit_edit_events(cx);
}

void TextInput::redo(Cx &cx) {
  if (read_only || redo_stack.empty())
    return;
  UndoGroup g = std::move(redo_stack.back());
  redo_stack.pop_back();
  // Forward order here, as each edit expects the result of the one before it.
  for (auto &e : g.edits) {
    replace_text_range(e.offset, e.offset + e.removed.size(), e.inserted);
    map_through_edit(e.offset, e.offset + e.removed.size(), e.inserted.size());
  }
  g.closed = true;
  const SelectionState s = g.selection_after;
  undo_stack.push_back(std::move(g));
  sel_start = clamp_floor(text, s.start);
  sel_end = std::max(sel_start, clamp_floor(text, s.end));
  preferred_x = s.preferred_x;
  selection_reversed = s.reversed;
  emit_edit_events(cx);
}

void TextInput::restart_caret_blink(Cx &) {
  if (blink_manager)
    (void)blink_manager.update(
        [](BlinkManager &m, gui::Context<BlinkManager> &c) { m.pause_blinking(c); });
}

void TextInput::finish_selection_change(Cx &cx) {
  scroll_to_cursor = true;
  restart_caret_blink(cx);
  cx.emit(TextInputEvent{TextInputEventKind::selection_changed, {}});
  cx.notify();
}

void TextInput::set_selection(size_t start, size_t end, bool reversed, Cx &cx, bool keep_goal) {
  start = clamp_floor(text, start);
  end = clamp_floor(text, end);
  // Swapping the ends also flips the direction, so the head stays put: 9 and 4, not reversed,
  // become 4..9 reversed, with the head at 4.
  if (end < start) {
    std::swap(start, end);
    reversed = !reversed;
  }
  sel_start = start;
  sel_end = end;
  // An empty selection has no direction.
  selection_reversed = start < end && reversed;
  if (!keep_goal)
    preferred_x.reset();
  finish_selection_change(cx);
}

void TextInput::extend_to(size_t offset, Cx &cx, bool keep_goal) {
  // With the anchor at 5, an offset of 2 gives 2..5 reversed; a later 8 gives 5..8 forward.
  size_t a = anchor();
  offset = clamp_floor(text, offset);
  set_selection(std::min(a, offset), std::max(a, offset), offset < a, cx, keep_goal);
}

void TextInput::set_placeholder(std::string_view p, Cx &cx) {
  if (p == placeholder)
    return;
  placeholder = p;
  cx.notify();
}

void TextInput::set_highlight_layer(uint8_t layer, std::vector<StyledRange> ranges, Cx &cx) {
  auto it = highlights.find(layer);
  // A missing layer counts as empty, so clearing one that was never set causes no redraw.
  if (it != highlights.end() ? it->second == ranges : ranges.empty())
    return;
  highlights[layer] = std::move(ranges);
  cx.notify();
}

void TextInput::set_line_highlights(std::vector<LineHighlight> lines, Cx &cx) {
  if (lines == line_highlights)
    return;
  line_highlights = std::move(lines);
  cx.notify();
}

void TextInput::set_colors(const InputColors &c, Cx &cx) {
  if (c == colors)
    return;
  colors = c;
  cx.notify();
}

gui::Entity<TextInput> new_text_input(gui::App &app, TextInputOptions options) {
  auto blink = app.create<BlinkManager>();
  auto input = app.create<TextInput>();
  (void)input.update([&](TextInput &t, TextInput::Cx &cx) {
    t.blink_manager = blink;
    t.mode = options.mode;
    t.max_lines = options.max_lines;
    t.placeholder = std::move(options.placeholder);
    t.colors = options.colors;
    // set_text leaves the caret at the end and asks for its reveal; scroll_to_start must follow to
    // show the first line.
    t.set_text(options.text, cx);
    t.scroll_to_start();
    // Each change of the blink state redraws the field.
    cx.observe(blink, [](TextInput &, TextInput::Cx &c) { c.notify(); }).detach();
  });
  return input;
}

} // namespace selvor::input
