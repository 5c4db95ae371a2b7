/*
 * Runs the text field's named actions. perform_text_input_action looks the name up in one table
 * and calls its handler, which works out offsets from the boundary helpers and then goes through
 * the field's own edit and selection methods, so history and events are handled there. Actions
 * that rewrite whole lines hand apply_edits their edits together with the selection that fits the
 * new text. The result tells the caller whether the action was taken: false means an unknown name
 * or a handler that declined in the field's present state.
 */
#include "input/text_input_actions.h"

#include "gui/platform/platform.h"
#include "input/text_boundaries.h"
#include "input/text_input_editing.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace selvor::input {

// Each name is also a key of the table in handlers(); a name added here alone makes
// perform_text_input_action return false. The size is part of the type: an extra name does not
// compile without raising it, and a removed one leaves an empty entry at the end.
const std::array<std::string_view, 44> text_input_action_names{
    "text_input::Backspace",
    "text_input::Delete",
    "text_input::DeleteToPreviousWordStart",
    "text_input::DeleteToNextWordEnd",
    "text_input::DeleteToBeginningOfLine",
    "text_input::DeleteToEndOfLine",
    "text_input::DeleteLine",
    "text_input::Cut",
    "text_input::Copy",
    "text_input::Paste",
    "text_input::Undo",
    "text_input::Redo",
    "text_input::Indent",
    "text_input::Outdent",
    "text_input::Tab",
    "text_input::Backtab",
    "text_input::Newline",
    "text_input::Cancel",
    "text_input::MoveLeft",
    "text_input::MoveRight",
    "text_input::MoveUp",
    "text_input::MoveDown",
    "text_input::MoveToBeginningOfLine",
    "text_input::MoveToEndOfLine",
    "text_input::MoveToBeginning",
    "text_input::MoveToEnd",
    "text_input::MoveToPreviousWordStart",
    "text_input::MoveToNextWordEnd",
    "text_input::MoveLineUp",
    "text_input::MoveLineDown",
    "text_input::SelectLeft",
    "text_input::SelectRight",
    "text_input::SelectUp",
    "text_input::SelectDown",
    "text_input::SelectToBeginningOfLine",
    "text_input::SelectToEndOfLine",
    "text_input::SelectToBeginning",
    "text_input::SelectToEnd",
    "text_input::SelectToPreviousWordStart",
    "text_input::SelectToNextWordEnd",
    "text_input::SelectAll",
    "text_input::SelectLine",
    "text_input::ToggleComments",
    "text_input::ShowCharacterPalette",
};

namespace {

using Cx = TextInput::Cx;
using Handler = std::function<bool(TextInput &, Cx &)>;

gui::Platform &platform(Cx &cx) { return cx.app().platform(); }

// A selection takes precedence over the offered range. The two offsets may come in either order,
// and equal ones remove nothing and leave no history.
void delete_or(TextInput &t, Cx &cx, size_t from, size_t to) {
  if (t.has_selection())
    t.replace_range_recorded(t.sel_start, t.sel_end, "", cx);
  else
    t.replace_range_recorded(std::min(from, to), std::max(from, to), "", cx);
}

// The range Copy and Cut take: the selection, or the caret's whole line in a multi-line
// field; nothing otherwise.
std::optional<std::pair<size_t, size_t>> clipboard_range(const TextInput &t) {
  if (t.has_selection())
    return std::pair{t.sel_start, t.sel_end};
  if (t.is_single_line() || t.text.empty())
    return std::nullopt;
  // In "ab\ncd" with the caret in the first line this is 0..3, line feed included.
  return line_range_for(t.text, t.head(), t.head());
}

void delete_line(TextInput &t, Cx &cx) {
  if (t.read_only)
    return;
  auto [ls, le] = line_range_for(t.text, t.sel_start, t.sel_end);
  // A last line without a line feed takes the one before it along, else an empty line would
  // remain. In "ab\ncd" with the caret in "cd", 3..5 becomes 2..5 and "ab" is left.
  if (le == t.text.size() && !t.text.empty() && t.text.back() != '\n' && ls > 0)
    --ls;
  if (ls == le)
    return;
  t.apply_edits({{ls, le, ""}}, {std::nullopt, ls, ls, false}, cx);
  // After such a last line is removed the caret stands at the end of the line above; this puts it
  // at that line's start, 0 in the example.
  size_t at = line_start_of(t.text, std::min(ls, t.text.size()));
  t.sel_start = t.sel_end = at;
  t.selection_reversed = false;
  t.preferred_x.reset();
}

// Swaps the selected lines with their neighbour by one replacement over both, so undo takes one
// step. The selection moves along with its lines.
void move_lines(TextInput &t, int direction, Cx &cx) {
  auto [bs, be] = line_range_for(t.text, t.sel_start, t.sel_end);
  std::string block = t.text.substr(bs, be - bs);
  if (direction < 0) {
    if (bs == 0)
      return;
    // The byte before the block is the line feed of the line above, so its line range is that
    // whole line.
    auto [ps, pe] = line_range_for(t.text, bs - 1, bs - 1);
    std::string above = t.text.substr(ps, bs - ps);
    // When the block is the unterminated last line, it takes over the line feed of the line above.
    // "a\nb" becomes "b\na", and the text still ends without one.
    if (block.empty() || block.back() != '\n') {
      block += '\n';
      if (!above.empty())
        above.pop_back();
    }
    // Taken from the positions, as `above` may have lost its line feed by now. In the example the
    // selection moves back by 2.
    size_t shift = bs - ps;
    SelectionState after{std::nullopt, t.sel_start - shift, t.sel_end - shift,
                         t.selection_reversed};
    t.apply_edits({{ps, be, block + above}}, after, cx);
  } else {
    // Nothing follows the block, not even after a final line feed, so there is no line to swap
    // with.
    if (be >= t.text.size())
      return;
    auto [ns, ne] = line_range_for(t.text, be, be);
    std::string below = t.text.substr(be, ne - be);
    // The mirror case: the line below is the unterminated last one and gets the block's line feed.
    if (below.empty() || below.back() != '\n') {
      below += '\n';
      if (!block.empty())
        block.pop_back();
    }
    // Measured after the line feed was added, since the block starts behind it: for "a\nb" the
    // shift is 2.
    size_t shift = below.size();
    SelectionState after{std::nullopt, t.sel_start + shift, t.sel_end + shift,
                         t.selection_reversed};
    t.apply_edits({{bs, ne, below + block}}, after, cx);
  }
}

void select_line(TextInput &t, Cx &cx) {
  auto r = line_range_for(t.text, t.sel_start, t.sel_end);
  // Repeating the action on whole lines takes in the next one. In "aa\nbb", 0..3 is asked again as
  // 0..4 and becomes 0..5.
  if (r.first == t.sel_start && r.second == t.sel_end && t.sel_end < t.text.size())
    r = line_range_for(t.text, t.sel_start, t.sel_end + 1);
  t.set_selection(r.first, r.second, false, cx);
}

void toggle_comments(TextInput &t, Cx &cx) {
  // The prefix must be set; the ToggleComments handler checks this before calling.
  const std::string &prefix = *t.comment_prefix;
  std::string shortp = prefix;
  // Dropping the trailing blanks lets "//x" count as commented when the prefix is "// ".
  while (!shortp.empty() && (shortp.back() == ' ' || shortp.back() == '\t'))
    shortp.pop_back();
  struct Line {
    size_t start, indent;
    // A view into the field's text, valid only until apply_edits changes it.
    std::string_view rest;
  };
  std::vector<Line> lines;
  for (size_t s : line_starts_in(t.text, t.sel_start, t.sel_end)) {
    auto [ls, len] = line_indent_at(t.text, s);
    size_t end = line_end_of(t.text, ls);
    std::string_view rest = std::string_view(t.text).substr(ls + len, end - ls - len);
    // Lines with nothing after their indentation are left out: they get no prefix and do not stop
    // the others from being uncommented.
    if (!rest.empty())
      lines.push_back({ls, len, rest});
  }
  if (lines.empty())
    return;
  // One line without a prefix is enough to comment them all, so lines already commented get a
  // second prefix and the next toggle restores them.
  bool all = std::all_of(lines.begin(), lines.end(),
                         [&](const Line &l) { return l.rest.starts_with(shortp); });
  std::vector<RangeEdit> edits;
  if (all) {
    for (auto &l : lines) {
      // With the prefix "// ", "// x" loses three bytes and "//x" two.
      size_t n = l.rest.starts_with(prefix) ? prefix.size() : shortp.size();
      edits.push_back({l.start + l.indent, l.start + l.indent + n, ""});
    }
  } else {
    // The smallest indentation puts the prefixes in one column: for indents of 2 and 4, both go in
    // after 2 bytes.
    size_t m = lines.front().indent;
    for (auto &l : lines)
      m = std::min(m, l.indent);
    for (auto &l : lines)
      edits.push_back({l.start + m, l.start + m, prefix});
  }
  // Must come before the edits are moved into the call below.
  SelectionState after{std::nullopt, map_offset_through_edits(t.sel_start, edits),
                       map_offset_through_edits(t.sel_end, edits), t.selection_reversed};
  t.apply_edits(std::move(edits), after, cx);
}

bool tab(TextInput &t, Cx &cx) {
  // Declined here, the key remains free for the caller to use in another way.
  if (t.is_single_line() || t.filter_newlines || t.showing_completions || t.is_commit_message)
    return false;
  // A selection that crosses a line feed is indented line by line instead of being replaced.
  if (t.selected_text().find('\n') != std::string_view::npos) {
    indent_lines(t, cx);
    return true;
  }
  const std::string &u = t.indent_unit;
  if (!u.empty() && u.find_first_not_of(' ') == std::string::npos) {
    // Spaces fill up to the next multiple of the unit: with a unit of 4, column 6 gets 2 spaces
    // and column 8 gets 4.
    size_t n = u.size(), c = column_at(t.text, t.sel_start);
    t.replace_range_recorded(t.sel_start, t.sel_end, std::string(n - c % n, ' '), cx);
  } else {
    // A unit with a tab or other character goes in as it is, whatever the column.
    t.replace_range_recorded(t.sel_start, t.sel_end, u, cx);
  }
  return true;
}

bool newline(TextInput &t, Cx &cx) {
  if (t.is_single_line() || t.filter_newlines || t.enter_accepts_completion)
    return false;
  auto [ls, len] = line_indent_at(t.text, t.sel_start);
  std::string insert = "\n";
  // With the caret inside the indentation, the rest of it moves down with the text, so copying it
  // would indent too far. In "  ab", offset 3 inserts a line feed and two spaces, offset 1 only
  // the line feed.
  if (t.sel_start >= ls + len)
    insert += t.text.substr(ls, len);
  t.replace_range_recorded(t.sel_start, t.sel_end, insert, cx);
  return true;
}

const std::unordered_map<std::string_view, Handler> &handlers() {
  // Built once, on the first call. The keys are views of string literals, which last as long as
  // the program.
  static const std::unordered_map<std::string_view, Handler> table{
      {"text_input::Backspace",
       [](TextInput &t, Cx &cx) {
         // The beep is for a caret with nothing before it; a selection starting at 0 is still
         // deleted.
         if (!t.has_selection() && t.head() == 0)
           platform(cx).beep();
         else
           delete_or(t, cx, prev_grapheme_boundary(t.text, t.head()), t.head());
         return true;
       }},
      {"text_input::Delete",
       [](TextInput &t, Cx &cx) {
         if (!t.has_selection() && t.head() >= t.text.size())
           platform(cx).beep();
         else
           delete_or(t, cx, t.head(), next_grapheme_boundary(t.text, t.head()));
         return true;
       }},
      {"text_input::DeleteToPreviousWordStart",
       [](TextInput &t, Cx &cx) {
         delete_or(t, cx, prev_word_start(t.text, t.head()), t.head());
         return true;
       }},
      {"text_input::DeleteToNextWordEnd",
       [](TextInput &t, Cx &cx) {
         delete_or(t, cx, t.head(), next_word_end(t.text, t.head()));
         return true;
       }},
      {"text_input::DeleteToBeginningOfLine",
       [](TextInput &t, Cx &cx) {
         // At the line's start the range is empty, so the line feed before it stays.
         delete_or(t, cx, line_start_of(t.text, t.head()), t.head());
         return true;
       }},
      {"text_input::DeleteToEndOfLine",
       [](TextInput &t, Cx &cx) {
         // The range stops before the line feed, so this does not join lines.
         delete_or(t, cx, t.head(), line_end_of(t.text, t.head()));
         return true;
       }},
      {"text_input::DeleteLine",
       [](TextInput &t, Cx &cx) {
         // A single-line field changes nothing, yet the action counts as taken.
         if (!t.is_single_line())
           delete_line(t, cx);
         return true;
       }},
      {"text_input::Cut",
       [](TextInput &t, Cx &cx) {
         auto r = clipboard_range(t);
         // A masked field gives nothing to the clipboard, and a read-only one does not fall back
         // to copying.
         if (t.masked || t.read_only || !r)
           return true;
         // The copy must precede the removal, which takes these bytes out of the text.
         platform(cx).write_to_clipboard(t.text.substr(r->first, r->second - r->first));
         t.replace_range_recorded(r->first, r->second, "", cx);
         return true;
       }},
      {"text_input::Copy",
       [](TextInput &t, Cx &cx) {
         auto r = clipboard_range(t);
         // Unlike Cut, this works in a read-only field. Without a range the clipboard keeps what
         // it had.
         if (!t.masked && r)
           platform(cx).write_to_clipboard(t.text.substr(r->first, r->second - r->first));
         return true;
       }},
      {"text_input::Paste",
       [](TextInput &t, Cx &cx) {
         auto item = platform(cx).read_from_clipboard();
         // A clipboard without text leaves the field alone, but the action is still taken.
         if (item && !item->texts.empty())
           t.paste_text(item->text(), cx);
         return true;
       }},
      {"text_input::Undo",
       [](TextInput &t, Cx &cx) {
         t.undo(cx);
         return true;
       }},
      {"text_input::Redo",
       [](TextInput &t, Cx &cx) {
         t.redo(cx);
         return true;
       }},
      {"text_input::Indent",
       [](TextInput &t, Cx &cx) {
         if (!t.is_single_line())
           indent_lines(t, cx);
         return true;
       }},
      {"text_input::Outdent",
       [](TextInput &t, Cx &cx) {
         if (!t.is_single_line())
           outdent_lines(t, cx);
         return true;
       }},
      {"text_input::Tab", tab},
      {"text_input::Backtab",
       [](TextInput &t, Cx &cx) {
         // Shown completions do not stop this one, unlike Tab.
         if (t.is_single_line() || t.filter_newlines || t.is_commit_message)
           return false;
         outdent_lines(t, cx);
         return true;
       }},
      {"text_input::Newline", newline},
      {"text_input::Cancel",
       [](TextInput &t, Cx &cx) {
         // With no selection to drop, the action is declined.
         if (!t.has_selection())
           return false;
         t.move_to(t.head(), cx);
         return true;
       }},
      {"text_input::MoveLeft",
       [](TextInput &t, Cx &cx) {
         // A selection collapses to its left edge without a further step: 3..7 gives 3, and
         // MoveRight gives 7.
         t.move_to(t.has_selection() ? t.sel_start : prev_grapheme_boundary(t.text, t.head()), cx);
         return true;
       }},
      {"text_input::MoveRight",
       [](TextInput &t, Cx &cx) {
         t.move_to(t.has_selection() ? t.sel_end : next_grapheme_boundary(t.text, t.head()), cx);
         return true;
       }},
      {"text_input::MoveUp",
       [](TextInput &t, Cx &cx) {
         // Declined while completions are shown, so the caret does not move under the list.
         if (t.is_single_line() || t.showing_completions)
           return false;
         move_vertically(t, -1, false, cx);
         return true;
       }},
      {"text_input::MoveDown",
       [](TextInput &t, Cx &cx) {
         if (t.is_single_line() || t.showing_completions)
           return false;
         move_vertically(t, 1, false, cx);
         return true;
       }},
      {"text_input::MoveToBeginningOfLine",
       [](TextInput &t, Cx &cx) {
         t.move_to(line_start_target(t, t.head()), cx);
         return true;
       }},
      {"text_input::MoveToEndOfLine",
       [](TextInput &t, Cx &cx) {
         t.move_to(line_end_target(t, t.head()), cx);
         return true;
       }},
      {"text_input::MoveToBeginning",
       [](TextInput &t, Cx &cx) {
         t.move_to(0, cx);
         return true;
       }},
      {"text_input::MoveToEnd",
       [](TextInput &t, Cx &cx) {
         t.move_to(t.text.size(), cx);
         return true;
       }},
      {"text_input::MoveToPreviousWordStart",
       [](TextInput &t, Cx &cx) {
         t.move_to(prev_word_start(t.text, t.head()), cx);
         return true;
       }},
      {"text_input::MoveToNextWordEnd",
       [](TextInput &t, Cx &cx) {
         t.move_to(next_word_end(t.text, t.head()), cx);
         return true;
       }},
      {"text_input::MoveLineUp",
       [](TextInput &t, Cx &cx) {
         if (!t.is_single_line())
           move_lines(t, -1, cx);
         return true;
       }},
      {"text_input::MoveLineDown",
       [](TextInput &t, Cx &cx) {
         if (!t.is_single_line())
           move_lines(t, 1, cx);
         return true;
       }},
      {"text_input::SelectLeft",
       [](TextInput &t, Cx &cx) {
         t.extend_to(prev_grapheme_boundary(t.text, t.head()), cx);
         return true;
       }},
      {"text_input::SelectRight",
       [](TextInput &t, Cx &cx) {
         t.extend_to(next_grapheme_boundary(t.text, t.head()), cx);
         return true;
       }},
      {"text_input::SelectUp",
       [](TextInput &t, Cx &cx) {
         // A single-line field has no line above, so the selection runs to the start of the text;
         // MoveUp declines there instead.
         if (t.is_single_line())
           t.extend_to(0, cx);
         else
           move_vertically(t, -1, true, cx);
         return true;
       }},
      {"text_input::SelectDown",
       [](TextInput &t, Cx &cx) {
         if (t.is_single_line())
           t.extend_to(t.text.size(), cx);
         else
           move_vertically(t, 1, true, cx);
         return true;
       }},
      {"text_input::SelectToBeginningOfLine",
       [](TextInput &t, Cx &cx) {
         t.extend_to(line_start_target(t, t.head()), cx);
         return true;
       }},
      {"text_input::SelectToEndOfLine",
       [](TextInput &t, Cx &cx) {
         t.extend_to(line_end_target(t, t.head()), cx);
         return true;
       }},
      {"text_input::SelectToBeginning",
       [](TextInput &t, Cx &cx) {
         t.extend_to(0, cx);
         return true;
       }},
      {"text_input::SelectToEnd",
       [](TextInput &t, Cx &cx) {
         t.extend_to(t.text.size(), cx);
         return true;
       }},
      {"text_input::SelectToPreviousWordStart",
       [](TextInput &t, Cx &cx) {
         t.extend_to(prev_word_start(t.text, t.head()), cx);
         return true;
       }},
      {"text_input::SelectToNextWordEnd",
       [](TextInput &t, Cx &cx) {
         t.extend_to(next_word_end(t.text, t.head()), cx);
         return true;
       }},
      {"text_input::SelectAll",
       [](TextInput &t, Cx &cx) {
         // The head ends up at the end of the text, so extending afterwards moves that end.
         t.set_selection(0, t.text.size(), false, cx);
         return true;
       }},
      {"text_input::SelectLine",
       [](TextInput &t, Cx &cx) {
         if (!t.is_single_line())
           select_line(t, cx);
         return true;
       }},
      {"text_input::ToggleComments",
       [](TextInput &t, Cx &cx) {
         if (!t.is_single_line() && t.comment_prefix)
           toggle_comments(t, cx);
         return true;
       }},
      // The Linux window has no character palette.
      {"text_input::ShowCharacterPalette", [](TextInput &, Cx &) { return true; }},
  };
  return table;
}

} // namespace

bool perform_text_input_action(TextInput &input, std::string_view name, TextInput::Cx &cx) {
  auto &table = handlers();
  auto it = table.find(name);
  if (it == table.end())
    return false;
  return it->second(input, cx);
}

} // namespace selvor::input
