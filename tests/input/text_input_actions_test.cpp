// Every text_input action through its default Linux keys, in a headless window.
#include "field_window.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::input;
using namespace selvor::input::testing;
using namespace std::chrono_literals;

// One row of the table: the field gets text and a selection, the keys are pressed, and text,
// selection and passed action are compared. Selection offsets are bytes with start <= end,
// whichever way the selection was made.
struct KeyCase {
  const char *name;
  InputMode mode;
  std::string text;
  size_t start, end;
  // True when the head, the end that moves, is at start. Escape collapses onto it, so 1..3
  // reversed gives 1.
  bool reversed;
  // Keystrokes separated by spaces and pressed in order.
  const char *keys;
  std::string want_text;
  size_t want_start, want_end;
  // Null means that the field must handle the keys itself and let no action through.
  const char *passes = nullptr; // the action that reached the root instead
};

const InputMode S = InputMode::single_line, A = InputMode::auto_height, F = InputMode::full;
// A letter with a combining accent: one cluster of three bytes. (Emoji would make the font
// fallback of the test machine's fontconfig leak.)
const std::string accented = "e\xCC\x81";

// Must stay below accented, which it copies during start-up: objects at namespace scope in one
// file are initialised in order. Selections move with the inserted text: indenting "a\nb" adds 2
// bytes per line, so 0..3 becomes 2..7. Deleting the last line also takes the line feed before it,
// so "ab\ncd" leaves "ab". Enter inside an indent adds no spaces, because those after the caret
// already indent the new line.
const KeyCase key_cases[] = {
    {"backspace", S, "abc", 3, 3, false, "backspace", "ab", 2, 2},
    {"backspace deletes a whole cluster", S, "a" + accented, 4, 4, false, "backspace", "a", 1, 1},
    {"backspace deletes the selection", S, "abcd", 1, 3, false, "backspace", "ad", 1, 1},
    {"delete", S, "abc", 0, 0, false, "delete", "bc", 0, 0},
    {"ctrl-backspace", S, "foo bar", 7, 7, false, "ctrl-backspace", "foo ", 4, 4},
    {"ctrl-delete", S, "foo bar", 0, 0, false, "ctrl-delete", " bar", 0, 0},
    {"ctrl-shift-k deletes the line", F, "one\ntwo\nthree", 5, 5, false, "ctrl-shift-k",
     "one\nthree", 4, 4},
    {"ctrl-shift-k on the last line", F, "ab\ncd", 4, 4, false, "ctrl-shift-k", "ab", 0, 0},
    {"ctrl-shift-k does nothing in single-line", S, "ab", 1, 1, false, "ctrl-shift-k", "ab", 1, 1},
    {"ctrl-z", S, "", 0, 0, false, "x y ctrl-z", "", 0, 0},
    {"ctrl-y", S, "", 0, 0, false, "x ctrl-z ctrl-y", "x", 1, 1},
    {"ctrl-shift-z", S, "", 0, 0, false, "x ctrl-z ctrl-shift-z", "x", 1, 1},
    {"ctrl-] indents", F, "a\nb", 0, 3, false, "ctrl-]", "  a\n  b", 2, 7},
    {"ctrl-[ outdents", F, "  a\n\tb\nc", 0, 9, false, "ctrl-[", "a\nb\nc", 0, 5},
    {"tab to the next stop", F, "abc", 3, 3, false, "tab", "abc ", 4, 4},
    {"tab indents selected lines", F, "a\nb", 0, 3, false, "tab", "  a\n  b", 2, 7},
    {"tab passes in single-line", S, "a", 1, 1, false, "tab", "a", 1, 1, "text_input::Tab"},
    {"shift-tab outdents", F, "  a", 3, 3, false, "shift-tab", "a", 1, 1},
    {"shift-tab passes in single-line", S, "a", 1, 1, false, "shift-tab", "a", 1, 1,
     "text_input::Backtab"},
    {"enter keeps the indent", F, "  ab", 4, 4, false, "enter", "  ab\n  ", 7, 7},
    {"enter inside the indent", F, "    ab", 2, 2, false, "enter", "  \n  ab", 3, 3},
    {"enter in single-line is menu::Confirm", S, "a", 1, 1, false, "enter", "a", 1, 1,
     "menu::Confirm"},
    {"shift-enter in auto-height", A, "ab", 1, 1, false, "shift-enter", "a\nb", 2, 2},
    {"enter in auto-height is menu::Confirm", A, "ab", 1, 1, false, "enter", "ab", 1, 1,
     "menu::Confirm"},
    {"escape collapses onto the head", S, "abcd", 1, 3, true, "escape", "abcd", 1, 1},
    {"escape passes without a selection", S, "ab", 1, 1, false, "escape", "ab", 1, 1,
     "text_input::Cancel"},
    {"left", S, "ab", 2, 2, false, "left", "ab", 1, 1},
    {"left collapses to the start", S, "abcd", 1, 3, false, "left", "abcd", 1, 1},
    {"right", S, "a" + accented, 1, 1, false, "right", "a" + accented, 4, 4},
    {"right collapses to the end", S, "abcd", 1, 3, true, "right", "abcd", 3, 3},
    {"up on the first row goes to 0", F, "abc\ndef", 2, 2, false, "up", "abc\ndef", 0, 0},
    {"down on the last row goes to the end", F, "abc\ndef", 5, 5, false, "down", "abc\ndef", 7, 7},
    {"up keeps the column", F, "abc\ndef", 6, 6, false, "up", "abc\ndef", 2, 2},
    {"up passes in single-line", S, "ab", 1, 1, false, "up", "ab", 1, 1, "text_input::MoveUp"},
    {"down passes in single-line", S, "ab", 1, 1, false, "down", "ab", 1, 1,
     "text_input::MoveDown"},
    {"home to the first non-blank", F, "    ab", 6, 6, false, "home", "    ab", 4, 4},
    {"home twice to the line start", F, "    ab", 6, 6, false, "home home", "    ab", 0, 0},
    {"home three times", F, "    ab", 6, 6, false, "home home home", "    ab", 4, 4},
    {"end", F, "ab\ncd", 0, 0, false, "end", "ab\ncd", 2, 2},
    {"ctrl-home", F, "ab\ncd", 4, 4, false, "ctrl-home", "ab\ncd", 0, 0},
    {"ctrl-end", F, "ab\ncd", 0, 0, false, "ctrl-end", "ab\ncd", 5, 5},
    {"ctrl-left", S, "foo bar", 7, 7, false, "ctrl-left", "foo bar", 4, 4},
    {"ctrl-right", S, "foo bar", 0, 0, false, "ctrl-right", "foo bar", 3, 3},
    {"alt-up swaps with the line above", F, "a\nb", 2, 2, false, "alt-up", "b\na", 0, 0},
    {"alt-up on the first line", F, "a\nb", 0, 0, false, "alt-up", "a\nb", 0, 0},
    {"alt-down", F, "a\nb", 1, 1, false, "alt-down", "b\na", 3, 3},
    {"alt-down on the last line", F, "a\nb", 3, 3, false, "alt-down", "a\nb", 3, 3},
    {"shift-left", S, "abc", 2, 2, false, "shift-left shift-left", "abc", 0, 2},
    {"shift-right", S, "abc", 0, 0, false, "shift-right", "abc", 0, 1},
    {"shift-up in single-line selects to 0", S, "abc", 2, 2, false, "shift-up", "abc", 0, 2},
    {"shift-down in single-line selects to the end", S, "abc", 1, 1, false, "shift-down", "abc", 1,
     3},
    {"shift-up in full", F, "abc\ndef", 6, 6, false, "shift-up", "abc\ndef", 2, 6},
    {"shift-down in full", F, "abc\ndef", 1, 1, false, "shift-down", "abc\ndef", 1, 5},
    {"shift-home", F, "  ab", 4, 4, false, "shift-home", "  ab", 2, 4},
    {"shift-end", F, "ab\ncd", 0, 0, false, "shift-end", "ab\ncd", 0, 2},
    {"ctrl-shift-home", F, "ab\ncd", 4, 4, false, "ctrl-shift-home", "ab\ncd", 0, 4},
    {"ctrl-shift-home at 0", F, "ab", 0, 0, false, "ctrl-shift-home", "ab", 0, 0},
    {"ctrl-shift-end", F, "ab\ncd", 1, 1, false, "ctrl-shift-end", "ab\ncd", 1, 5},
    {"ctrl-shift-left", S, "foo bar", 7, 7, false, "ctrl-shift-left", "foo bar", 4, 7},
    {"ctrl-shift-right", S, "foo bar", 0, 0, false, "ctrl-shift-right", "foo bar", 0, 3},
    {"ctrl-a", S, "abc", 1, 1, false, "ctrl-a", "abc", 0, 3},
    {"ctrl-l selects the line", F, "a\nb\nc", 0, 0, false, "ctrl-l", "a\nb\nc", 0, 2},
    {"ctrl-l twice adds the next line", F, "a\nb\nc", 0, 0, false, "ctrl-l ctrl-l", "a\nb\nc", 0,
     4},
    {"ctrl-l stops at the end", F, "a\nb\nc", 0, 0, false, "ctrl-l ctrl-l ctrl-l ctrl-l", "a\nb\nc",
     0, 5},
    {"ctrl-/ comments at the smallest indent", F, "a\n  b\n", 0, 5, false, "ctrl-/",
     "// a\n//   b\n", 3, 11},
    {"ctrl-/ uncomments", F, "// a\n//b", 0, 8, false, "ctrl-/", "a\nb", 0, 3},
    {"ctrl-alt-space changes nothing", S, "ab", 1, 1, false, "ctrl-alt-space", "ab", 1, 1},
    {"typing replaces the selection", S, "abcd", 1, 3, false, "x", "axd", 2, 2},
};

TEST(TextInputActions, DefaultKeysPerformTheirActions) {
  // One window serves all rows, so each row has to reset the state that an earlier one could leave
  // behind.
  FieldWindow fw(mode(S));
  for (const auto &c : key_cases) {
    SCOPED_TRACE(c.name);
    fw.edit([&](TextInput &t, TextInput::Cx &cx) {
      t.mode = c.mode;
      t.comment_prefix = "// ";
      // Setting an equal text would keep the undo history. "-" differs from the texts in the
      // table, so the history is dropped even when two rows in turn use the same text.
      t.set_text("-", cx); // a fresh history for every case
      // The old layout was made for the previous row's text and mode, and vertical moves must not
      // be worked out from it.
      t.last_layout.reset();
    });
    fw.set(c.text, c.start, c.end, c.reversed);
    fw.keys(c.keys);
    EXPECT_EQ(fw.text(), c.want_text);
    EXPECT_EQ(fw.sel(), (std::pair{c.want_start, c.want_end}));
    // The whole list is compared, so a second passed action fails the row too. In the other branch
    // front() is read only when the expectation fails, which means the list has an entry.
    if (c.passes)
      EXPECT_EQ(fw.passed, std::vector<std::string>{c.passes});
    else
      EXPECT_TRUE(fw.passed.empty()) << fw.passed.front();
  }
}

// Tab, Backtab and Newline in a multi-line field: which flags make them pass on to the views
// around the field, and how wide a soft tab is.
TEST(TextInputActions, TabBacktabAndNewlinePassOnByTheFieldsFlagsAndTabToTheNextStop) {
  struct Case {
    const char *name;
    // completions sets two flags of the field, that a list is shown and that Enter accepts from
    // it; the other two set one flag each.
    bool completions, tab_passes, refuses_newlines;
    std::string unit;
    std::string text;
    // A byte offset, unlike the columns in the case names: the caret after a two-byte character
    // and "b" is at 3 but in column 2.
    size_t at;
    const char *keys;
    std::string want_text;
    const char *passes;
  };
  // A soft tab fills up to the next multiple of the unit's width: with four spaces, column 6 gets
  // 2 and column 8 gets a full 4. The two-byte character counts as one column, so that text gets 2
  // spaces at column 2. With the completion list open Tab passes on, but Backtab still outdents; a
  // field whose Tab passes lets both through.
  const Case cases[] = {
      {"tab at column 6, four spaces", false, false, false, "    ", "abcdef", 6, "tab", "abcdef  ",
       nullptr},
      {"tab at column 8, four spaces", false, false, false, "    ", "abcdefgh", 8, "tab",
       "abcdefgh    ", nullptr},
      {"tab counts characters, not bytes", false, false, false, "    ",
       "\xC3\xA9"
       "b",
       3, "tab",
       "\xC3\xA9"
       "b  ",
       nullptr},
      {"a tab unit goes in whole", false, false, false, "\t", "abc", 3, "tab", "abc\t", nullptr},
      {"tab with the completion list", true, false, false, "  ", "a", 1, "tab", "a",
       "text_input::Tab"},
      {"backtab with the completion list", true, false, false, "  ", "  a", 3, "shift-tab", "a",
       nullptr},
      {"tab in a field whose tab passes", false, true, false, "  ", "a", 1, "tab", "a",
       "text_input::Tab"},
      {"backtab in a field whose tab passes", false, true, false, "  ", "  a", 3, "shift-tab",
       "  a", "text_input::Backtab"},
      {"newline with the completion list", true, false, false, "  ", "a", 1, "enter", "a",
       "text_input::Newline"},
      {"newline refused", false, false, true, "  ", "a", 1, "enter", "a", "text_input::Newline"},
  };
  // Full mode would handle all three keys itself, so what passes on here does so because of the
  // flags.
  FieldWindow fw(mode(F));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    fw.edit([&](TextInput &t, TextInput::Cx &cx) {
      t.showing_completions = c.completions;
      t.enter_accepts_completion = c.completions;
      // This flag is what makes Tab and Backtab pass on in a multi-line field.
      t.is_commit_message = c.tab_passes;
      t.filter_newlines = c.refuses_newlines;
      t.indent_unit = c.unit;
      // A text that differs from the row's own, so no undo history is carried from row to row.
      t.set_text("-", cx);
    });
    fw.set(c.text, c.at, c.at);
    fw.keys(c.keys);
    EXPECT_EQ(fw.text(), c.want_text);
    if (c.passes)
      EXPECT_EQ(fw.passed, std::vector<std::string>{c.passes});
    else
      EXPECT_TRUE(fw.passed.empty()) << fw.passed.front();
  }
  // A list shown that leaves Enter to the field: Enter is a newline.
  fw.edit([&](TextInput &t, TextInput::Cx &) {
    t.showing_completions = true;
    t.enter_accepts_completion = false;
    // The last row of the table left this true, and Enter would then pass on instead of adding a
    // line.
    t.filter_newlines = false;
  });
  // The last row ended with a passed Newline, which must not count here.
  fw.passed.clear();
  fw.set("a", 1, 1);
  fw.keys("enter");
  EXPECT_EQ(fw.text(), "a\n");
  EXPECT_TRUE(fw.passed.empty());
}

TEST(TextInputActions, ClipboardCopyCutPaste) {
  FieldWindow fw(mode(F));
  // A reference to the platform's clipboard, so the reads below see what each later copy, cut or
  // assignment put there.
  auto &clip = fw.t.platform().clipboard;
  fw.set("one\ntwo", 1, 1);
  fw.keys("ctrl-c");
  EXPECT_EQ(clip->text(), "one\n"); // the caret's line
  // Cutting without a selection takes the line with its line feed, so "two" moves up and no empty
  // line is left.
  fw.keys("ctrl-x");
  EXPECT_EQ(fw.text(), "two");
  fw.set("hello", 0, 5);
  fw.keys("ctrl-x");
  EXPECT_EQ(clip->text(), "hello");
  EXPECT_EQ(fw.text(), "");
  // The cut left the field empty, so the two pastes give the text exactly twice.
  fw.keys("ctrl-v ctrl-v");
  EXPECT_EQ(fw.text(), "hellohello");
  fw.keys("ctrl-z");
  EXPECT_EQ(fw.text(), "hello"); // each paste is its own step
  // An item without text: pasting it must leave the field as it is.
  fw.t.platform().clipboard = gui::ClipboardItem{};
  fw.keys("ctrl-v");
  EXPECT_EQ(fw.text(), "hello");
}

TEST(TextInputActions, SingleLineCopiesNothingWithoutSelectionAndMaskedNeverCopies) {
  FieldWindow fw(mode(S, "secret"));
  // A known text in the clipboard shows whether a copy that should do nothing has overwritten it.
  fw.t.platform().clipboard = gui::ClipboardItem{{"kept"}};
  fw.keys("ctrl-c");
  EXPECT_EQ(fw.t.platform().clipboard->text(), "kept");
  fw.edit([](TextInput &t, TextInput::Cx &) { t.masked = true; });
  // Selecting everything first gives copy and cut something to take, so it is the mask that stops
  // them. The cut must not remove the text either.
  fw.keys("ctrl-a ctrl-c ctrl-x");
  EXPECT_EQ(fw.t.platform().clipboard->text(), "kept");
  EXPECT_EQ(fw.text(), "secret");
}

TEST(TextInputActions, ReadOnlyMovesAndCopiesButNeverEdits) {
  FieldWindow fw(mode(F, "Read-only"));
  fw.edit([](TextInput &t, TextInput::Cx &) { t.read_only = true; });
  // Everything is selected when the edits arrive, so a single accepted key would replace or delete
  // the whole text.
  fw.keys("ctrl-a ctrl-c backspace x ctrl-v ctrl-z enter");
  EXPECT_EQ(fw.text(), "Read-only");
  EXPECT_EQ(fw.t.platform().clipboard->text(), "Read-only");
  fw.keys("left");
  // Left collapses a selection to its start. Reaching 0 from the end of the text shows that the
  // selection survived the refused edits.
  EXPECT_EQ(fw.sel(), (std::pair<size_t, size_t>{0, 0}));
}

TEST(TextInputActions, BackspaceAtTheStartBeeps) {
  FieldWindow fw(mode(S, "ab"));
  fw.set("ab", 0, 0);
  fw.keys("backspace");
  // The counter adds up over the test, so the delete at the end of the text below brings it to 2.
  EXPECT_EQ(fw.t.platform().beeps, 1);
  fw.set("ab", 2, 2);
  fw.keys("delete");
  EXPECT_EQ(fw.t.platform().beeps, 2);
  EXPECT_EQ(fw.text(), "ab");
}

TEST(TextInputActions, MenuActionsReachTheRootAndTheKeyContextCarriesTheMode) {
  FieldWindow fw(mode(S));
  fw.keys("ctrl-escape");
  EXPECT_EQ(fw.passed, std::vector<std::string>{"menu::Cancel"});
  fw.keys("ctrl-n");
  EXPECT_EQ(fw.passed, std::vector<std::string>{"menu::SelectNext"});
  // Switching to full mode makes Enter a newline from the next frame on.
  fw.edit([](TextInput &t, TextInput::Cx &cx) {
    t.mode = InputMode::full;
    // Writing the mode announces nothing by itself; notify asks for the frame that brings the new
    // mode into the key context.
    cx.notify();
  });
  fw.keys("enter");
  EXPECT_EQ(fw.text(), "\n");
}

TEST(TextInputActions, UndoGroupsTypingBy300ms) {
  FieldWindow fw(mode(S));
  fw.keys("a b");
  // 350 ms is over the limit of 300, so "c" starts a new undo step while "a" and "b" share the
  // first.
  fw.t.advance_clock(350ms);
  fw.keys("c");
  fw.keys("ctrl-z");
  EXPECT_EQ(fw.text(), "ab");
  fw.keys("ctrl-z");
  EXPECT_EQ(fw.text(), "");
}

} // namespace
