#include "app/text_input/field_pointer.h"

#include "app/selvor_app.h"
#include "app/text_input/app_text_input.h"
#include "gui/testing/test_app.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;

// A field the root's model edits: no input of its own, its text in the shell.
struct Fixture {
  gui::TestApp t;
  SelvorApp app;
  std::shared_ptr<AppTextInput> text = std::make_shared<AppTextInput>();
  FieldId f = field(FieldKind::NewCollection);
  explicit Fixture(std::string value) {
    app.services.text_input = text;
    app.shell.field_texts[FieldKind::NewCollection] = std::move(value);
  }
  size_t caret() const { return app.shell.focus.focused_input_cursor; }
  shell::InputSelection selection() const { return app.shell.focus.focused_input_selection; }
};

// One drawn line of monospace text, 10 px a character and 20 px high, at `origin`.
FieldPointerState::Line mono_line(size_t start, std::string_view text, gui::Point origin) {
  auto layout = std::make_shared<gui::TextLayout>();
  layout->text_ = std::string(text);
  layout->line_height_ = 20;
  gui::TextLayout::Row row{0, text.size(), 10.f * static_cast<float>(text.size()), {}};
  for (size_t i = 0; i <= text.size(); ++i)
    row.stops.emplace_back(i, 10.f * static_cast<float>(i));
  layout->rows_ = {row};
  return {start, layout, origin};
}

TEST(FieldPointer, PressesWithoutALayoutCountCharactersFromTheBox) {
  // The box spans x 100..300, so its text from 110 to 290.
  struct Case {
    float scroll, x;
    size_t expected;
  };
  const Case cases[] = {
      {0, 50, 0},   // left of the box: the start
      {0, 350, 40}, // right of it: the end
      {0, 110 + 7.2f * 3, 3},
      {0, 110 + 7.2f * 3.4f, 3}, // rounds to the nearer character
      {14.4f, 400, 27},          // scrolled: counts as a press 10 px inside the right edge
      {14.4f, 0, 2},             // and inside the left edge
  };
  for (const Case &c : cases) {
    Fixture fx(std::string(40, 'x'));
    fx.app.shell.focus.focused_field = fx.f;
    store_field_bounds(fx.app, fx.f, 100, 200);
    if (c.scroll > 0)
      fx.text->pointer.scroll[fx.f] = c.scroll;
    EXPECT_EQ(index_at_field_point(fx.app, fx.f, c.x, 5), c.expected) << c.x;
  }
  // A box narrower than its padding still gives an offset; a character is never split.
  Fixture narrow("\xC3\xA9t\xC3\xA9");
  store_field_bounds(narrow.app, narrow.f, 0, 8);
  EXPECT_EQ(index_at_field_point(narrow.app, narrow.f, 4, 0), 0u);
  EXPECT_EQ(index_at_field_point(narrow.app, narrow.f, 20, 0), 5u);
}

TEST(FieldPointer, ClickCountsPlaceTheCaretSelectAWordOrEverything) {
  struct Case {
    std::string text;
    int clicks;
    float x;
    shell::InputSelection selection;
    size_t caret;
  };
  // Characters are 7.2 px wide from x 10 (a box at 0, 200 px wide).
  const Case cases[] = {
      {"hello world", 1, 10 + 7.2f * 8, {}, 8},
      {"hello world", 2, 10 + 7.2f * 8, {true, 6, 11}, 11},
      {"hello world", 2, 10 + 7.2f * 5, {true, 0, 5}, 5}, // the word before the caret
      {"a  b", 2, 10 + 7.2f * 2, {true, 0, 4}, 4},        // no word around it: everything
      {"hello world", 3, 10 + 7.2f * 2, {true, 0, 11}, 11},
  };
  for (const Case &c : cases) {
    Fixture fx(c.text);
    fx.app.panels.response_selection = panels::ResponseSelection{1, 2, 0};
    store_field_bounds(fx.app, fx.f, 0, 200);
    click_in_field(fx.app, fx.f, c.clicks, c.x, 5);
    EXPECT_EQ(fx.app.shell.focus.focused_field, fx.f);
    EXPECT_EQ(fx.selection(), c.selection) << c.text << " x" << c.clicks;
    EXPECT_EQ(fx.caret(), c.caret) << c.text << " x" << c.clicks;
    EXPECT_FALSE(fx.app.panels.response_selection); // a press in a field ends it
    EXPECT_EQ(fx.text->pointer.pressed_field, fx.f);
  }
}

TEST(FieldPointer, DrawnLinesTakePressesAndVerticalMoves) {
  // "abc", "defgh", "ij", "klm": lines 0 and 3 drawn, 1 and 2 scrolled out between them.
  Fixture fx("abc\ndefgh\nij\nklm");
  store_field_layout(fx.app, fx.f,
                     {mono_line(0, "abc", {0, 0}),
                      {4, nullptr, {}},
                      {10, nullptr, {}},
                      mono_line(13, "klm", {0, 100})});
  struct Press {
    float x, y;
    size_t expected;
  };
  const Press presses[] = {
      {21, 5, 2},                   // in the first line
      {12, 105, 14},                // in the last one
      {0, 30, 4},                   // the gap 20..100 shared by the two lines not drawn
      {0, 70, 10},   {50, 400, 13}, // below every line: the last start
  };
  for (const Press &p : presses)
    EXPECT_EQ(index_at_field_point(fx.app, fx.f, p.x, p.y), p.expected) << p.y;

  Fixture lines("abc\ndefgh\nij");
  store_field_layout(
      lines.app, lines.f,
      {mono_line(0, "abc", {0, 0}), mono_line(4, "defgh", {0, 20}), {10, nullptr, {}}});
  lines.app.shell.focus.focused_field = lines.f;
  lines.app.shell.focus.focused_input_cursor = 2;
  lines.text->edit(lines.app, FieldEdit::move_up); // no line above
  EXPECT_EQ(lines.caret(), 2u);
  lines.text->edit(lines.app, FieldEdit::select_down); // keeps its x
  EXPECT_EQ(lines.caret(), 6u);
  EXPECT_EQ(lines.selection(), (shell::InputSelection{true, 2, 6}));
  lines.text->edit(lines.app, FieldEdit::move_down); // a line not drawn: its start
  EXPECT_EQ(lines.caret(), 10u);
  EXPECT_FALSE(lines.selection().has_selection);
  lines.text->edit(lines.app, FieldEdit::move_down);
  EXPECT_EQ(lines.caret(), 10u);
}

TEST(FieldPointer, TheCaretStaysTwelvePixelsInsideAScrolledField) {
  Fixture fx(std::string(40, 'x')); // 288 px of text in an 80 px wide view
  fx.app.shell.focus.focused_field = fx.f;
  store_field_bounds(fx.app, fx.f, 0, 100);
  fx.text->pointer.scroll[field(FieldKind::SidebarSearch)] = 30;
  fx.app.shell.focus.focused_input_cursor = 40;
  scroll_cursor_into_view(fx.app);
  EXPECT_FLOAT_EQ(fx.text->pointer.scroll.at(fx.f), 208); // at most the overflow
  EXPECT_FALSE(fx.text->pointer.scroll.contains(field(FieldKind::SidebarSearch)));
  fx.text->edit(fx.app, FieldEdit::move_to_start);
  EXPECT_FLOAT_EQ(fx.text->pointer.scroll.at(fx.f), 0);
  fx.app.shell.field_texts[FieldKind::NewCollection] = "short";
  scroll_cursor_into_view(fx.app);
  EXPECT_FALSE(fx.text->pointer.scroll.contains(fx.f)); // it fits
}

TEST(FieldPointer, TheUnresolvedPlaceholderUnderAPosition) {
  Fixture fx("{{missing}} {{$guid}} {{env.token}}");
  struct Case {
    size_t pos;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {3, "missing"}, {0, "missing"}, {11, std::nullopt}, {14, std::nullopt}, {26, "token"}};
  for (const Case &c : cases) {
    auto found = unresolved_placeholder_at(fx.app, fx.f, c.pos);
    EXPECT_EQ(found ? std::optional(found->name) : std::nullopt, c.name) << c.pos;
  }
  EXPECT_FALSE(unresolved_placeholder_at(fx.app, field(FieldKind::HeaderKey, 9), 0));
}

} // namespace
