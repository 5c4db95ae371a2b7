/*
 * Checks how a field's drawn geometry serves the caret: vertical moves across drawn lines,
 * scrolling the caret into view, and finding the placeholder at a text position. The tests write
 * layouts, bounds and scroll offsets straight into the service's pointer state, so nothing has to
 * be rendered. Edits then read that state together with the caret and selection in the shell's
 * focus.
 */
#include "app/text_input/field_pointer.h"

#include "app/selvor_app.h"
#include "app/text_input/app_text_input.h"
#include "gui/testing/test_app.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;

// A field the root's model edits: no input of its own, its text in the shell.
struct PointerFixture {
  gui::TestApp t;
  SelvorApp app;
  std::shared_ptr<AppTextInput> text = std::make_shared<AppTextInput>();
  FieldId f = field(FieldKind::NewCollection);
  explicit PointerFixture(std::string value) {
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
  // There is one stop more than there are characters, because the caret can also stand after the
  // last one. For "abc" the stops are at 0, 10, 20 and 30 px.
  for (size_t i = 0; i <= text.size(); ++i)
    row.stops.emplace_back(i, 10.f * static_cast<float>(i));
  layout->rows_ = {row};
  return {start, layout, origin};
}

TEST(FieldPointer, DrawnLinesTakeVerticalMoves) {
  PointerFixture lines("abc\ndefgh\nij");
  // The start offsets count the line breaks: "abc" starts at 0, "defgh" at 4 and "ij" at 10. The
  // last line has no layout, as if it had not been drawn.
  lines.text->pointer.layouts[lines.f] = {
      mono_line(0, "abc", {0, 0}), mono_line(4, "defgh", {0, 20}), {10, nullptr, {}}};
  lines.app.shell.focus.focused_field = lines.f;
  lines.app.shell.focus.focused_input_cursor = 2;
  lines.text->edit(lines.app, FieldEdit::move_up); // no line above
  EXPECT_EQ(lines.caret(), 2u);
  // Caret 2 stands at 20 px on the first line. The same x on the second line is its third stop, so
  // the caret lands on 4 + 2 = 6.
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
  PointerFixture fx(std::string(40, 'x')); // 288 px of text in an 80 px wide view
  fx.app.shell.focus.focused_field = fx.f;
  fx.text->pointer.bounds[fx.f] = {0, 100};
  // An offset left behind for another field has to disappear once the caret of the focused field
  // is scrolled into view.
  fx.text->pointer.scroll[field(FieldKind::SidebarSearch)] = 30;
  fx.app.shell.focus.focused_input_cursor = 40;
  scroll_cursor_into_view(fx.app);
  // Keeping 12 px free after a caret at 288 px would need an offset of 288 + 12 - 80 = 220. The
  // text overflows by 288 - 80 = 208, which is the limit.
  EXPECT_FLOAT_EQ(fx.text->pointer.scroll.at(fx.f), 208); // at most the overflow
  EXPECT_FALSE(fx.text->pointer.scroll.contains(field(FieldKind::SidebarSearch)));
  fx.text->edit(fx.app, FieldEdit::move_to_start);
  EXPECT_FLOAT_EQ(fx.text->pointer.scroll.at(fx.f), 0);
  fx.app.shell.field_texts[FieldKind::NewCollection] = "short";
  scroll_cursor_into_view(fx.app);
  EXPECT_FALSE(fx.text->pointer.scroll.contains(fx.f)); // it fits
}

TEST(FieldPointer, TheUnresolvedPlaceholderUnderAPosition) {
  PointerFixture fx("{{missing}} {{$guid}} {{env.token}}");
  struct Case {
    size_t pos;
    std::optional<std::string> name;
  };
  // "{{missing}}" covers 0 to 10, so 0 is a hit and 11, just past the braces, is not. Position 14
  // is in the built-in "$guid", which counts as resolved. Position 26 is in "{{env.token}}", which
  // is reported without its "env." prefix.
  const Case cases[] = {
      {3, "missing"}, {0, "missing"}, {11, std::nullopt}, {14, std::nullopt}, {26, "token"}};
  for (const Case &c : cases) {
    auto found = unresolved_placeholder_at(fx.app, fx.f, c.pos);
    EXPECT_EQ(found ? std::optional(found->name) : std::nullopt, c.name) << c.pos;
  }
  // There is no header row 9, so the lookup must return nothing and not fail.
  EXPECT_FALSE(unresolved_placeholder_at(fx.app, field(FieldKind::HeaderKey, 9), 0));
}

} // namespace
