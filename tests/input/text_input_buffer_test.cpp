/*
 * Tests the field's text, selection, history and events by calling TextInput directly instead of
 * pressing keys. The helpers type, undo and redo each run one call inside InputFixture's edit; the
 * tests then read the field's state and the events recorded by the fixture. The clock moves only
 * when a test advances it, which decides the keystrokes that share an undo step.
 */
#include "input_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::input;
using selvor::input::testing::InputFixture;
using namespace std::chrono_literals;

TextInputOptions with_text(std::string text) {
  TextInputOptions o;
  o.text = std::move(text);
  return o;
}

// Replaces the current selection, or inserts at the caret when it is empty, as a keystroke does.
void type(InputFixture &f, std::string_view s) {
  f.edit([&](TextInput &t, TextInput::Cx &cx) {
    t.replace_range_recorded(t.sel_start, t.sel_end, s, cx);
  });
}
void undo(InputFixture &f) {
  f.edit([](TextInput &t, TextInput::Cx &cx) { t.undo(cx); });
}
void redo(InputFixture &f) {
  f.edit([](TextInput &t, TextInput::Cx &cx) { t.redo(cx); });
}

TEST(TextInputBuffer, KeystrokesWithin300msUndoAsOneStepAndPastesStandAlone) {
  InputFixture f;
  type(f, "a");
  f.app.advance_clock(100ms);
  type(f, "b");
  f.app.advance_clock(100ms);
  type(f, "c");
  // Exactly 300 ms already ends the group: "d" becomes a step of its own, so a gap must be shorter
  // to join.
  f.app.advance_clock(300ms);
  type(f, "d");
  // No time passes around the paste, yet "d", "P" and "e" are three steps: a paste neither joins
  // the group before it nor lets later typing join.
  f.edit([](TextInput &t, TextInput::Cx &cx) { t.paste_text("P", cx); });
  type(f, "e");
  EXPECT_EQ(f.get().text, "abcdPe");
  undo(f);
  EXPECT_EQ(f.get().text, "abcdP");
  undo(f);
  EXPECT_EQ(f.get().text, "abcd");
  undo(f);
  EXPECT_EQ(f.get().text, "abc");
  undo(f);
  EXPECT_EQ(f.get().text, "");
  redo(f);
  EXPECT_EQ(f.get().text, "abc");
  EXPECT_EQ(f.get().sel_end, 3u);
  // A new edit empties the redo stack.
  type(f, "x");
  redo(f);
  EXPECT_EQ(f.get().text, "abcx");
}

TEST(TextInputBuffer, EditsEmitChangedThenSelectionChanged) {
  InputFixture f;
  type(f, "hi");
  EXPECT_EQ(f.kinds(),
            (std::vector{TextInputEventKind::changed, TextInputEventKind::selection_changed}));
  // Drops the events of the typing, so that the check below sees only set_text, which reports
  // nothing to its caller.
  f.events.clear();
  f.edit([](TextInput &t, TextInput::Cx &cx) { t.set_text("owner", cx); });
  EXPECT_TRUE(f.events.empty());
}

TEST(TextInputBuffer, AnEmptyDeleteIsNoEdit) {
  InputFixture f;
  type(f, "ab");
  undo(f);
  f.events.clear();
  // Deleting an empty range keeps the redo history and emits nothing.
  f.edit([](TextInput &t, TextInput::Cx &cx) { t.replace_range_recorded(0, 0, "", cx); });
  EXPECT_TRUE(f.events.empty());
  // The undone "ab" can still be redone.
  EXPECT_EQ(f.get().redo_stack.size(), 1u);
}

TEST(TextInputBuffer, SetTextKeepsOrResetsHistory) {
  InputFixture f;
  type(f, "abc");
  f.edit([](TextInput &t, TextInput::Cx &cx) {
    t.sel_start = 1;
    t.sel_end = 2;
    // An equal text leaves both selection and history alone; the different one below clears the
    // history and puts the caret at its end, 4.
    t.set_text("abc", cx);
  });
  EXPECT_EQ(f.get().sel_start, 1u);
  EXPECT_EQ(f.get().undo_stack.size(), 1u);
  f.edit([](TextInput &t, TextInput::Cx &cx) { t.set_text("xyz1", cx); });
  EXPECT_TRUE(f.get().undo_stack.empty());
  EXPECT_EQ(f.get().sel_start, 4u);
  EXPECT_EQ(f.get().sel_end, 4u);
}

TEST(TextInputBuffer, ReadOnlyRefusesEveryEditButSelects) {
  InputFixture f(with_text("fixed"));
  f.edit([](TextInput &t, TextInput::Cx &cx) {
    t.read_only = true;
    // Three ways to edit are tried; the selection set afterwards must still take effect.
    t.replace_range_recorded(0, 5, "x", cx);
    t.paste_text("p", cx);
    t.apply_edits({{0, 1, "z"}}, {}, cx);
    t.set_selection(1, 3, false, cx);
  });
  EXPECT_EQ(f.get().text, "fixed");
  EXPECT_EQ(f.get().sel_start, 1u);
  EXPECT_TRUE(f.get().undo_stack.empty());
}

TEST(TextInputBuffer, BatchesAreOneStepAndEmptyBatchesChangeNothing) {
  InputFixture f(with_text("a\nb\nc"));
  type(f, "!"); // an open group
  f.edit([](TextInput &t, TextInput::Cx &cx) { t.apply_edits({}, {}, cx); });
  type(f, "?"); // still joins the open group
  EXPECT_EQ(f.get().undo_stack.size(), 1u);
  f.edit([](TextInput &t, TextInput::Cx &cx) {
    // Offsets refer to the text before the batch: 0, 2 and 4 are the line starts of "a\nb\nc!?",
    // not shifted by the earlier insertions.
    t.apply_edits({{0, 0, "  "}, {2, 2, "  "}, {4, 4, "  "}}, {std::nullopt, 0, 0, false}, cx);
  });
  EXPECT_EQ(f.get().text, "  a\n  b\n  c!?");
  EXPECT_EQ(f.get().undo_stack.size(), 2u);
  undo(f);
  EXPECT_EQ(f.get().text, "a\nb\nc!?");
  redo(f);
  EXPECT_EQ(f.get().text, "  a\n  b\n  c!?");
}

TEST(TextInputBuffer, ReportedPastesAreNotInserted) {
  InputFixture f;
  f.edit([](TextInput &t, TextInput::Cx &cx) {
    t.report_pastes = true;
    t.paste_text("curl x", cx);
  });
  EXPECT_EQ(f.get().text, "");
  ASSERT_EQ(f.events.size(), 1u);
  EXPECT_EQ(f.events[0].kind, TextInputEventKind::pasted);
  EXPECT_EQ(f.events[0].text, "curl x");
}

TEST(TextInputBuffer, HighlightsMoveThroughEdits) {
  InputFixture f(with_text("ab{{x}}cd"));
  f.edit([](TextInput &t, TextInput::Cx &cx) {
    // Bytes 2..7 are "{{x}}". Putting three bytes in place of one before them moves the range to
    // 4..9.
    t.set_highlight_layer(1, {{2, 7, {}}}, cx);
    t.replace_range_recorded(0, 1, "AAA", cx); // before: shifts by 2
  });
  EXPECT_EQ(f.get().highlights.at(1)[0].start, 4u);
  EXPECT_EQ(f.get().highlights.at(1)[0].end, 9u);
  // The text is now "AAAb{{x}}cd", so deleting 3..10 covers the whole range.
  f.edit([](TextInput &t, TextInput::Cx &cx) { t.replace_range_recorded(3, 10, "", cx); });
  EXPECT_TRUE(f.get().highlights.at(1).empty()); // swallowed ranges are dropped
}

TEST(TextInputBuffer, OffsetsAreClampedToCharacterBoundaries) {
  InputFixture f(with_text("\xC3\xA9t\xC3\xA9"));
  // Offset 1 is inside the first two-byte character and moves back to 0; 99 is clamped to the
  // length, 5. The whole text is replaced.
  f.edit([](TextInput &t, TextInput::Cx &cx) { t.replace_range_recorded(1, 99, "!", cx); });
  EXPECT_EQ(f.get().text, "!");
}

} // namespace
