// The field in a headless window: pointer selection, input methods, caret blink, modes.
#include "field_window.h"
#include "input/blink_manager.h"
#include "input/input_gallery.h"
#include "input/input_text_layout.h"
#include "input/text_input_element.h"

#include "gui/window/input_handler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

using namespace selvor::input;
using namespace selvor::input::testing;
using namespace std::chrono_literals;

// The window point of a byte offset of the field, a little inside the character after it.
gui::Point point_of(const FieldWindow &fw, size_t offset) {
  const auto &t = fw.get();
  gui::Point p = position_for_index(t, *t.last_layout, offset);
  return {t.text_origin->x + p.x - t.scroll_x + 1, t.text_origin->y + p.y - t.scroll_y + 5};
}

TEST(TextInputPointer, ClickCountsSelectCaretWordLineAll) {
  FieldWindow fw(mode(InputMode::full, "one two three\nfour five\nsix"));
  struct Case {
    int clicks;
    size_t at;
    std::pair<size_t, size_t> sel;
  };
  for (auto c :
       {Case{1, 5, {5, 5}}, Case{2, 5, {4, 7}}, Case{3, 16, {14, 24}}, Case{4, 16, {0, 27}}}) {
    fw.w->mouse_down(point_of(fw, c.at), gui::MouseButton::left, c.clicks);
    fw.w->mouse_up(point_of(fw, c.at), gui::MouseButton::left, c.clicks);
    fw.w->draw();
    EXPECT_EQ(fw.sel(), c.sel) << c.clicks << " clicks";
  }
}

TEST(TextInputPointer, DragExtendsByTheUnitOfThePressAndShiftClickExtends) {
  FieldWindow fw(mode(InputMode::full, "alpha beta gamma"));
  // Double click on the middle word, drag left over the first: both words, reversed.
  fw.w->mouse_down(point_of(fw, 7), gui::MouseButton::left, 2);
  fw.w->mouse_move(point_of(fw, 1), gui::MouseButton::left);
  fw.w->mouse_up(point_of(fw, 1));
  fw.w->draw();
  EXPECT_EQ(fw.sel(), (std::pair<size_t, size_t>{0, 10}));
  EXPECT_TRUE(fw.get().selection_reversed);
  // A move after the release changes nothing.
  fw.w->mouse_move(point_of(fw, 14), gui::MouseButton::left);
  EXPECT_EQ(fw.sel(), (std::pair<size_t, size_t>{0, 10}));
  // Plain press then drag by characters.
  fw.w->mouse_down(point_of(fw, 2), gui::MouseButton::left, 1);
  fw.w->mouse_move(point_of(fw, 8), gui::MouseButton::left);
  fw.w->mouse_up(point_of(fw, 8));
  EXPECT_EQ(fw.sel(), (std::pair<size_t, size_t>{2, 8}));
  // Shift-click moves the head, the anchor stays.
  fw.w->draw();
  fw.w->mouse_down(point_of(fw, 13), gui::MouseButton::left, 1, gui::Modifiers{.shift = true});
  fw.w->mouse_up(point_of(fw, 13));
  EXPECT_EQ(fw.sel(), (std::pair<size_t, size_t>{2, 13}));
}

TEST(TextInputPointer, AClickClosesTheUndoGroup) {
  FieldWindow fw(mode(InputMode::single_line, "ab"));
  fw.keys("x");
  fw.w->mouse_down(point_of(fw, 0));
  fw.w->mouse_up(point_of(fw, 0));
  fw.keys("y ctrl-z");
  EXPECT_EQ(fw.text(), "abx");
}

TEST(TextInputIme, CompositionIsOneUndoStepWithItsMarkedRangeInUtf16) {
  FieldWindow fw(mode(InputMode::single_line));
  fw.w->type_text("\xF0\x9F\x98\x80"); // U+1F600: two UTF-16 units, four bytes
  fw.w->compose("k");
  fw.w->compose("\xE3\x81\x8B");             // か
  fw.w->compose("\xE3\x81\x8B\xE3\x81\xAA"); // かな
  auto *h = fw.w->window().input_handler();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->utf16_marked_range(), (gui::Utf16Range{2, 4}));
  EXPECT_EQ(fw.get().marked_range, (std::pair<size_t, size_t>{4, 10}));
  auto sel = h->utf16_selection(false);
  ASSERT_TRUE(sel);
  EXPECT_EQ(sel->range, (gui::Utf16Range{4, 4}));
  h->commit_text(std::nullopt, "\xE4\xBB\xAE\xE5\x90\x8D"); // 仮名
  fw.w->draw();
  EXPECT_EQ(fw.text(), "\xF0\x9F\x98\x80\xE4\xBB\xAE\xE5\x90\x8D");
  EXPECT_FALSE(fw.get().marked_range);
  fw.keys("ctrl-z");
  EXPECT_EQ(fw.text(), "\xF0\x9F\x98\x80"); // the typed emoji stays a step of its own
  // A selected range inside the composed text is relative to it.
  fw.w->compose("ab", gui::Utf16Range{1, 1});
  EXPECT_EQ(fw.sel(), (std::pair<size_t, size_t>{5, 5}));
  fw.w->end_composition();
  EXPECT_FALSE(fw.get().marked_range);
  EXPECT_FALSE(fw.get().composing);
  // An empty composition clears the mark.
  fw.w->compose("z");
  fw.w->compose("");
  EXPECT_FALSE(fw.get().marked_range);
}

TEST(TextInputIme, NewlineTextIsRefusedBySingleLineFields) {
  FieldWindow fw(mode(InputMode::single_line));
  fw.w->type_text("\r\n");
  fw.w->type_text("\t");
  EXPECT_EQ(fw.text(), "");
  fw.w->type_text("a\n");
  EXPECT_EQ(fw.text(), "a\n");
  auto *h = fw.w->window().input_handler();
  ASSERT_NE(h, nullptr);
  gui::Utf16Range adjusted;
  EXPECT_EQ(h->text_in_utf16_range({2, 1}, adjusted), "");
  EXPECT_EQ(adjusted, (gui::Utf16Range{2, 1}));
  EXPECT_EQ(h->utf16_length(), 2u);
  fw.edit([](TextInput &t, TextInput::Cx &) { t.read_only = true; });
  EXPECT_FALSE(h->utf16_selection(false));
  EXPECT_TRUE(h->utf16_selection(true));
  EXPECT_FALSE(h->accepts_text());
}

TEST(TextInputIme, RangeBoundsSpanOneRowOrOnePixel) {
  FieldWindow fw(mode(InputMode::full, "abc\ndef"));
  auto *h = fw.w->window().input_handler();
  ASSERT_NE(h, nullptr);
  auto one_row = h->utf16_range_bounds({0, 3});
  auto two_rows = h->utf16_range_bounds({1, 5});
  auto empty = h->utf16_range_bounds({2, 2});
  ASSERT_TRUE(one_row && two_rows && empty);
  EXPECT_GT(one_row->size.width, 10);
  EXPECT_EQ(two_rows->size.width, 1);
  EXPECT_EQ(empty->size.width, 1);
  EXPECT_EQ(one_row->size.height, 23);
}

TEST(TextInputBlink, CaretBlinksOnTheFakeClockAndHoldsWhileTyping) {
  FieldWindow fw(mode(InputMode::single_line));
  auto visible = [&] { return fw.get().blink_manager.read().caret_shown(); };
  EXPECT_TRUE(visible()); // focused: shown at once
  fw.t.advance_clock(500ms);
  EXPECT_FALSE(visible());
  fw.t.advance_clock(500ms);
  EXPECT_TRUE(visible());
  fw.t.advance_clock(500ms);
  EXPECT_FALSE(visible());
  // Typing every 300 ms keeps it solid; 500 ms after the last key it hides.
  for (int i = 0; i < 4; ++i) {
    fw.keys("a");
    EXPECT_TRUE(visible());
    fw.t.advance_clock(300ms);
    EXPECT_TRUE(visible());
  }
  fw.t.advance_clock(200ms);
  EXPECT_FALSE(visible());
  // Losing focus hides it at once and no later tick shows it.
  fw.w->window().blur();
  fw.t.run_until_parked();
  EXPECT_FALSE(visible());
  fw.t.advance_clock(2000ms);
  EXPECT_FALSE(visible());
}

// A caret that does not blink: shown through the hold and every tick after it, and a caret
// move holds it as before.
TEST(TextInputBlink, ACaretThatDoesNotBlinkStaysShown) {
  FieldWindow fw(mode(InputMode::single_line));
  auto manager = fw.get().blink_manager;
  (void)manager.update([](BlinkManager &m, gui::Context<BlinkManager> &) { m.blinking = false; });
  auto visible = [&] { return manager.read().caret_shown(); };
  for (int i = 0; i < 4; ++i) {
    fw.t.advance_clock(500ms);
    EXPECT_TRUE(visible()) << "tick " << i;
  }
  fw.keys("a");
  fw.t.advance_clock(1500ms);
  EXPECT_TRUE(visible());
  // Losing focus still hides it.
  fw.w->window().blur();
  fw.t.run_until_parked();
  EXPECT_FALSE(visible());
}

TEST(TextInputBlink, LosingFocusClosesTheUndoGroup) {
  FieldWindow fw(mode(InputMode::single_line));
  fw.keys("a");
  fw.w->window().blur();
  fw.t.run_until_parked();
  fw.focus();
  fw.keys("b ctrl-z");
  EXPECT_EQ(fw.text(), "a");
}

// The selection is drawn while the field has the keys; a field the user left shows none, as
// its text is not what the next keys replace.
TEST(TextInputModes, TheSelectionShowsOnlyWhileTheFieldIsFocused) {
  FieldWindow fw(mode(InputMode::single_line, "baseUrl"));
  const auto selection_drawn = [&fw] {
    const gui::Fill fill = gui::Fill::solid(fw.get().colors.selection);
    for (const auto *q : fw.w->window().scene().all<gui::QuadPrimitive>())
      if (q->background == fill)
        return true;
    return false;
  };
  fw.keys("ctrl-a");
  ASSERT_TRUE(fw.get().has_selection());
  EXPECT_TRUE(selection_drawn());
  fw.w->window().blur();
  fw.t.run_until_parked();
  fw.w->draw();
  EXPECT_TRUE(fw.get().has_selection()); // kept for when the field is focused again
  EXPECT_FALSE(selection_drawn());
  fw.focus();
  EXPECT_TRUE(selection_drawn());
}

TEST(TextInputModes, HeightsFollowTheMode) {
  FieldWindow single(mode(InputMode::single_line, "a\nb"));
  EXPECT_EQ(single.get().element_size.height, 23);
  EXPECT_EQ(single.get().last_layout->lines.size(), 1u);
  FieldWindow full(mode(InputMode::full, "a"));
  EXPECT_EQ(full.get().element_size.height, 280); // the window less the root's padding
  TextInputOptions auto_opts = mode(InputMode::auto_height, "a\nb\nc\nd\ne\nf\ng");
  auto_opts.max_lines = 5;
  FieldWindow grid(auto_opts);
  EXPECT_EQ(grid.get().element_size.height, 5 * 23);
}

// A field scrolled along a long text shows a shortened one, and another text put in its
// place, from their first character: the scroll offset belongs to the text it was made for.
TEST(TextInputModes, AShortenedOrReplacedTextThatFitsIsShownFromItsStart) {
  FieldWindow fw(mode(InputMode::single_line, ""), {160, 60});
  fw.keys("b a s e u r l");
  fw.keys("x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x");
  ASSERT_GT(fw.get().scroll_x, 0);
  for (int i = 0; i < 30; ++i)
    fw.keys("backspace");
  EXPECT_EQ(fw.text(), "baseurl");
  EXPECT_EQ(fw.get().scroll_x, 0);

  fw.keys("x x x x x x x x x x x x x x x x x x x x x x x x x x x x x x");
  ASSERT_GT(fw.get().scroll_x, 0);
  // Another environment's row brings its own text into the same field.
  fw.edit([](TextInput &x, TextInput::Cx &cx) { x.set_text("token", cx); });
  EXPECT_EQ(fw.text(), "token");
  EXPECT_EQ(fw.get().scroll_x, 0);
}

// An editor whose text is taller than its box draws a thumb at its right edge, longer the
// more of the text shows and lower the further it is scrolled; a text that fits draws none.
TEST(TextInputModes, AnOverflowingEditorShowsWhereItIsScrolled) {
  const auto thumb = [](FieldWindow &fw) -> std::optional<gui::Bounds> {
    const gui::Bounds field = *fw.w->find("root");
    for (const auto *q : fw.w->window().scene().all<gui::QuadPrimitive>())
      if (q->bounds.size.width == 4 && std::abs(q->bounds.right() - (field.right() - 11)) < 0.5f)
        return q->bounds;
    return std::nullopt;
  };
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += "line " + std::to_string(i) + "\n";
  FieldWindow fw(mode(InputMode::full, text));
  auto top = thumb(fw);
  ASSERT_TRUE(top);
  EXPECT_NEAR(top->top(), 10, 0.5); // the root's padding: scrolled to the start
  EXPECT_LT(top->size.height, 280 / 2);
  fw.keys("ctrl-end");
  auto bottom = thumb(fw);
  ASSERT_TRUE(bottom);
  EXPECT_NEAR(bottom->bottom(), 290, 0.5);

  FieldWindow short_text(mode(InputMode::full, "one\ntwo"));
  EXPECT_FALSE(thumb(short_text));
}

TEST(TextInputModes, LineNumbersMakeTheGutterWiderWithTheDigits) {
  FieldWindow fw(mode(InputMode::full, "1\n2\n3\n4\n5\n6\n7\n8\n9"));
  fw.edit([](TextInput &t, TextInput::Cx &cx) {
    t.show_line_numbers = true;
    cx.notify();
  });
  EXPECT_EQ(gutter_width(fw.get()), 22.5f);
  fw.keys("ctrl-end enter");
  EXPECT_EQ(gutter_width(fw.get()), 31.f);
  EXPECT_TRUE(fw.w->text_of("root").has_value());
}

TEST(TextInputModes, MaskedFieldsShowAnAsteriskPerByte) {
  FieldWindow fw(mode(InputMode::single_line, "\xC3\xA9"));
  fw.edit([](TextInput &t, TextInput::Cx &cx) {
    t.masked = true;
    cx.notify();
  });
  EXPECT_EQ(displayed_line(fw.get(), 0), "**");
  EXPECT_EQ(fw.get().last_layout->lines[0].shaped->text(), "**");
}

TEST(TextInputModes, HighlightEndsMoveBackOntoCharacterBoundaries) {
  // "a", then the three bytes of a euro sign, then "b".
  FieldWindow fw(mode(InputMode::single_line, "a\u20acb"));
  struct Case {
    size_t start, end;
    std::vector<size_t> lens; // the run lengths of the shaped line
    std::vector<bool> underlined;
  };
  for (const Case &c : {Case{0, 2, {1, 4}, {true, false}},     // ends inside the euro sign
                        Case{2, 5, {1, 4}, {false, true}},     // starts inside it
                        Case{2, 3, {5}, {false}},              // empty once moved back
                        Case{4, 99, {4, 1}, {false, true}}}) { // past the text
    fw.edit([&](TextInput &t, TextInput::Cx &cx) {
      gui::HighlightStyle style;
      style.underline = true;
      t.set_highlight_layer(1, {{c.start, c.end, style}}, cx);
    });
    const auto &runs = fw.get().last_layout->lines[0].shaped->runs();
    ASSERT_EQ(runs.size(), c.lens.size()) << c.start << ".." << c.end;
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].len, c.lens[i]) << c.start << ".." << c.end << " run " << i;
      EXPECT_EQ(runs[i].underline, c.underlined[i]) << c.start << ".." << c.end << " run " << i;
    }
  }
}

TEST(TextInputModes, OnlyTheLinesInViewAreShaped) {
  std::string body;
  for (int i = 0; i < 5000; ++i)
    body += "line " + std::to_string(i) + "\n";
  FieldWindow fw(mode(InputMode::full, body));
  // A new editor starts at its first line.
  EXPECT_LT(fw.get().last_layout->lines.size(), 20u);
  EXPECT_EQ(fw.get().scroll_y, 0);
  EXPECT_EQ(fw.get().last_layout->lines.front().index, 0u);
  fw.keys("ctrl-end");
  const auto &layout = *fw.get().last_layout;
  EXPECT_LT(layout.lines.size(), 20u);
  EXPECT_EQ(layout.lines.back().index, 5000u); // the caret's line, at the end, is in view
  EXPECT_EQ(fw.get().scroll_y, layout.height - 280);
}

TEST(InputGallery, EnterInTheSingleLineFieldReachesTheGallery) {
  gui::TestApp t;
  selvor::register_selvor_actions();
  selvor::apply_key_bindings(selvor::KeymapPreset::Selvor, std::nullopt, t.app());
  auto g = Gallery::create(t.app());
  auto w = t.open(g, {720, 640});
  t.run_until_parked();
  w.draw();
  EXPECT_EQ(g.read().rows.size(), 5u);
  EXPECT_EQ(gallery_sample_text.size(), 174u);
  ASSERT_TRUE(w.keystrokes("enter"));
  w.draw();
  EXPECT_EQ(*w.text_of("gallery-last-action"),
            "Last action from a single-line input: menu::Confirm");
  EXPECT_EQ(g.read().rows[2].input.read().text, "m0rtis-quill");
  EXPECT_TRUE(g.read().rows[3].input.read().read_only);
}

TEST(InputGallery, EachSampleIsALabelOverItsBoxAndTheEditorTakesTheRest) {
  gui::TestApp t;
  selvor::register_selvor_actions();
  auto g = Gallery::create(t.app());
  auto w = t.open(g, {720, 640});
  t.run_until_parked();
  w.draw();
  for (std::size_t i = 0; i < g.read().rows.size(); ++i) {
    SCOPED_TRACE(i);
    const auto label = w.find("gallery-label-" + std::to_string(i));
    const auto box = w.find("gallery-field-" + std::to_string(i));
    ASSERT_TRUE(label && box);
    EXPECT_EQ(*w.text_of("gallery-label-" + std::to_string(i)), g.read().rows[i].label);
    EXPECT_FLOAT_EQ(box->origin.y, label->origin.y + label->size.height + 4);
  }
  // The full editor's block runs down to the line under it, 10 px apart.
  const auto editor = w.find("gallery-sample-4");
  const auto last = w.find("gallery-last-action");
  ASSERT_TRUE(editor && last);
  EXPECT_FLOAT_EQ(editor->origin.y + editor->size.height + 10, last->origin.y);
  EXPECT_FLOAT_EQ(last->origin.y + last->size.height, 620);
  EXPECT_GT(editor->size.height, 200);
  // Only the editor grows.
  EXPECT_LT(w.find("gallery-field-0")->size.height, 40);
}

} // namespace
