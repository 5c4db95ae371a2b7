/*
 * Tests how editor text gets its colours and how a field is framed, focused and clicked. The
 * colouring tests call apply_editor_layers on an input and read back its highlight layers: 0 for
 * syntax, 1 for placeholders, 2 for search matches. The FieldView tests open a window whose root
 * rebuilds the field from a closure at each render, then look at drawn positions or send mouse
 * presses. Those closures capture the test's local variables by reference, so a test changes a
 * local, refreshes the window and draws again to see the effect.
 */
#include "input/field_colouring.h"
#include "input/field_view.h"
#include "input/input_text_layout.h"
#include "input/syntax_highlight.h"

#include "field_window.h"
#include "input_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace selvor;
using namespace selvor::input;
using selvor::input::testing::InputFixture;

// Defines "host" and nothing else, so {{host}} resolves in these tests and {{nope}} does not.
VariableContext scope_with_host() {
  VariableContext c;
  EnvVar v;
  v.key = "host";
  v.value = "localhost";
  c.collection_variables = {v};
  return c;
}

// A window root drawn by a closure.
struct Root {
  std::function<gui::AnyElement()> build;
  gui::AnyElement render(gui::Window &, gui::Context<Root> &) { return build(); }
};

FieldTheme theme() {
  FieldTheme t;
  // Gives the eight syntax entries different hues, so a colour read back identifies its kind.
  // Dividing by 8 keeps the last hue at 0.875; a hue of 1 would be the same red as 0.
  for (size_t i = 0; i < 8; ++i)
    t.syntax[i] = gui::hsla(static_cast<float>(i) / 8, 0.5f, 0.5f, 1);
  return t;
}

TEST(FieldColouring, PlaceholdersTakeTheAccentOrTheErrorColour) {
  auto scope = scope_with_host();
  FieldTheme t = theme();
  auto runs = placeholder_highlights(R"({"u": "{{host}}", "v": "{{nope}}"})", scope, t);
  ASSERT_EQ(runs.size(), 2u);
  // The first placeholder follows the seven characters {"u": " and is eight long, so its range is
  // 7 to 15, braces included and the end exclusive.
  EXPECT_EQ(runs[0].start, 7u);
  EXPECT_EQ(runs[0].end, 15u);
  EXPECT_EQ(runs[0].style.color->to_rgba(), t.accent.to_rgba());
  EXPECT_EQ(runs[1].style.color->to_rgba(), t.error.to_rgba());
}

TEST(FieldColouring, TheSyntaxLayerIsRebuiltOnlyWhenTextOrColoursChange) {
  InputFixture f;
  auto scope = scope_with_host();
  FieldTheme t = theme();
  EditorDecorations d;
  d.scope = &scope;
  f.edit([&](TextInput &in, TextInput::Cx &cx) {
    in.set_text("{\"a\": 1}\n{\"b\": \"{{host}}\"}", cx);
    apply_editor_layers(in, cx, d, t);
  });
  ASSERT_FALSE(f.get().highlights.at(0).empty());
  EXPECT_EQ(f.get().highlights.at(1).size(), 1u);
  // The first line has 8 characters and a line break, so the second starts at 9; the placeholder
  // is 7 into it, and 9 + 7 = 16.
  EXPECT_EQ(f.get().highlights.at(1)[0].start, 16u); // shifted by the line's start
  // Mark the layer so that a rebuild would show.
  f.edit([&](TextInput &in, TextInput::Cx &) { in.highlights[0].clear(); });
  // Text and theme are as before, so the emptied layer must stay empty.
  f.edit([&](TextInput &in, TextInput::Cx &cx) { apply_editor_layers(in, cx, d, t); });
  EXPECT_TRUE(f.get().highlights.at(0).empty());
  // A change of the tag colour alone is a new key too.
  t.syntax[6] = gui::hsla(0.9f, 0.9f, 0.9f, 1);
  f.edit([&](TextInput &in, TextInput::Cx &cx) { apply_editor_layers(in, cx, d, t); });
  EXPECT_FALSE(f.get().highlights.at(0).empty());
  // The colours stay the same this time; the inserted space alone has to bring the layer back.
  f.edit([&](TextInput &in, TextInput::Cx &cx) {
    in.highlights[0].clear();
    in.replace_range_recorded(0, 0, " ", cx);
    apply_editor_layers(in, cx, d, t);
  });
  EXPECT_FALSE(f.get().highlights.at(0).empty());
}

// Before, each line was coloured alone: the second line of the comment came out plain.
TEST(FieldColouring, AScriptIsColouredFromItsWholeText) {
  FieldTheme t = theme();
  const std::string text = "/* one\n   two */ x";
  for (auto language : {HighlightLanguage::Script, HighlightLanguage::JavaScript}) {
    InputFixture f;
    EditorDecorations d;
    d.language = language;
    f.edit([&](TextInput &in, TextInput::Cx &cx) {
      in.set_text(text, cx);
      apply_editor_layers(in, cx, d, t);
    });
    const auto &syntax = f.get().highlights.at(0);
    ASSERT_FALSE(syntax.empty());
    EXPECT_EQ(syntax[0].start, 0u);
    // The comment ends at 16, past the line break at 6, so one span has to cover both lines.
    EXPECT_EQ(syntax[0].end, text.find(" x"));
    EXPECT_EQ(syntax[0].style.color->to_rgba(),
              t.syntax[static_cast<size_t>(SpanKind::Comment)].to_rgba());
    // The parse state is kept only for JavaScript; the Script language is coloured without it.
    EXPECT_EQ(f.get().javascript_colours != nullptr, language == HighlightLanguage::JavaScript);
  }
}

// An edit of a JavaScript script is drawn at once with its colours moved along; the parse
// that colours what it changed comes after the pause.
TEST(FieldColouring, AJavaScriptEditIsParsedAfterAPause) {
  FieldTheme t = theme();
  InputFixture f;
  EditorDecorations d;
  d.language = HighlightLanguage::JavaScript;
  // Runs a change and applies the layers in the same update, so highlights read afterwards belong
  // to the changed text.
  auto colour = [&](std::function<void(TextInput &, TextInput::Cx &)> fn) {
    f.edit([&](TextInput &in, TextInput::Cx &cx) {
      fn(in, cx);
      apply_editor_layers(in, cx, d, t);
    });
  };
  // Gives the end of a comment span that starts at offset 0, or 0 if the first span is something
  // else. The start and the colour are both checked, so a span of another kind at the start of the
  // text does not count.
  auto comment_end = [&]() -> size_t {
    const auto &syntax = f.get().highlights.at(0);
    auto comment = t.syntax[static_cast<size_t>(SpanKind::Comment)].to_rgba();
    return !syntax.empty() && syntax[0].start == 0 && syntax[0].style.color->to_rgba() == comment
               ? syntax[0].end
               : 0;
  };
  colour([](TextInput &in, TextInput::Cx &cx) { in.set_text("x = 1;\n", cx); });
  EXPECT_EQ(comment_end(), 0u);
  colour([](TextInput &in, TextInput::Cx &cx) { in.replace_range_recorded(0, 0, "// ", cx); });
  EXPECT_EQ(comment_end(), 0u); // not parsed yet
  // The clock must pass the pause before the waiting work is run; running it without the advance
  // would leave the parse still due.
  f.app.advance_clock(javascript_parse_pause);
  f.app.run_until_parked();
  // Changes nothing in the text and only applies the layers again. The text is now "// x = 1;"
  // with a line break at 9, so the comment must end at 9.
  colour([](TextInput &, TextInput::Cx &) {});
  EXPECT_EQ(comment_end(), f.get().text.find('\n')); // the line is a comment now
}

TEST(FieldColouring, SearchMatchesAndDiagnosticLines) {
  InputFixture f;
  FieldTheme t = theme();
  EditorDecorations d;
  d.matches = {{0, 2}, {4, 6}};
  // With two matches, index 12 falls back to index 1, which is why the second one gets the
  // stronger background below.
  d.current_match = 12; // past the end: the last match
  d.diagnostic_lines = {1};
  f.edit([&](TextInput &in, TextInput::Cx &cx) {
    in.set_text("ab\nab", cx);
    apply_editor_layers(in, cx, d, t);
  });
  const auto &search = f.get().highlights.at(2);
  ASSERT_EQ(search.size(), 2u);
  EXPECT_FLOAT_EQ(search[0].style.background->a, 0.3f);
  EXPECT_FLOAT_EQ(search[1].style.background->a, 0.55f);
  ASSERT_EQ(f.get().line_highlights.size(), 1u);
  EXPECT_EQ(f.get().line_highlights[0].line, 1u);
  EXPECT_FLOAT_EQ(f.get().line_highlights[0].color.a, 0.14f);
}

TEST(FieldColouring, KeyValueCellsExpandOnlyWhenTheyDoNotFit) {
  auto value = FieldId::at_row(FieldKind::HeaderValue, 0);
  auto key = FieldId::at_row(FieldKind::HeaderKey, 0);
  EXPECT_FALSE(kv_cell_needs_expand(value, true, false, "0123456789", 100.f)); // 94 > 95: no
  EXPECT_TRUE(kv_cell_needs_expand(value, true, false, "0123456789a", 100.f));
  // With both flags off, even text that is too wide does not expand; the next case shows that the
  // other flag alone is enough.
  EXPECT_FALSE(kv_cell_needs_expand(value, false, false, "0123456789abcdef", 100.f));
  EXPECT_TRUE(kv_cell_needs_expand(value, false, true, "0123456789abcdef", 100.f));
  // Without a measured width there is nothing to compare with, so the answer is no.
  EXPECT_FALSE(kv_cell_needs_expand(value, true, false, "0123456789abcdef", std::nullopt));
  // A key cell never expands here, even with both flags on and 80 characters in 100 px.
  EXPECT_FALSE(kv_cell_needs_expand(key, true, true, std::string(80, 'k'), 100.f));
  // Ten two-byte characters fit like the ten digits above. Counted as 20 bytes they would be too
  // wide.
  EXPECT_FALSE(kv_cell_needs_expand(
      value, true, false,
      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 100.f));
}

TEST(FieldView, TheModeSetsWrapAndLineNumbersAndAPressFocusesTheField) {
  gui::TestApp t;
  selvor::register_selvor_actions();
  auto body = new_text_input(t.app(), selvor::input::testing::mode(InputMode::full, "{\"a\": 1}"));
  FieldTheme th = theme();
  std::vector<FieldId> focused;
  EditorMode mode = EditorMode::Code;
  // The field is described anew at each render and reads mode through a reference, so body, th and
  // mode must outlive the window's draws.
  auto root = t.app().create<Root>(Root{[&]() -> gui::AnyElement {
    FieldViewArgs a;
    a.field = field(FieldKind::Body);
    a.input = body;
    a.theme = &th;
    a.focus_field = [&](const FieldId &f) { focused.push_back(f); };
    return gui::div()
        .size_full()
        .font_family("DejaVu Sans")
        .child(multiline_field(a, mode, "Body", {}));
  }});
  auto w = t.open(root, {400, 300});
  t.run_until_parked();
  w.draw();
  EXPECT_TRUE(body.read().show_line_numbers);
  EXPECT_TRUE(body.read().wrap);
  EXPECT_EQ(body.read().placeholder, "Body");
  EXPECT_FALSE(body.read().highlights.at(0).empty()); // JSON colours
  // The body field's element id is "field" with the number 3.
  auto box = w.find("field-3");
  ASSERT_TRUE(box);
  w.mouse_down(box->center());
  w.mouse_up(box->center());
  t.run_until_parked();
  EXPECT_EQ(focused, std::vector<FieldId>{field(FieldKind::Body)});
  EXPECT_TRUE(body.read().is_focused(w.window()));
  mode = EditorMode::Plain;
  // Assigning mode does not tell the window anything; the refresh makes the next draw build the
  // field again with the new mode.
  w.window().refresh();
  w.draw();
  EXPECT_FALSE(body.read().wrap);
  EXPECT_FALSE(body.read().show_line_numbers);
}

// The frame of a multi-line kind pads its input 6 px from the top and holds it there; any other
// kind centres it without vertical padding. Both keep 10 px at the sides inside a 1 px border.
TEST(FieldView, TheSingleLineFramePadsAndAlignsByTheKindOfField) {
  gui::TestApp t;
  selvor::register_selvor_actions();
  auto message = new_text_input(t.app(), selvor::input::testing::mode(InputMode::full, "m"));
  auto search = new_text_input(t.app(), selvor::input::testing::mode(InputMode::single_line, "s"));
  auto root = t.app().create<Root>(Root{[&]() -> gui::AnyElement {
    FieldViewArgs a;
    a.field = field(FieldKind::FeedbackMessage);
    a.input = message;
    FieldViewArgs b;
    b.field = field(FieldKind::SidebarSearch);
    b.input = search;
    return gui::div()
        .size_full()
        .flex_col()
        .font_family("DejaVu Sans")
        .line_height(gui::LineHeight::px(20))
        .child(single_line_field(a).w(200).h(100))
        .child(single_line_field(b).w(200).h(100));
  }});
  auto w = t.open(root, {400, 300});
  t.run_until_parked();
  w.draw();
  auto framed = w.find(field_element_id(field(FieldKind::FeedbackMessage)).to_string());
  auto centred = w.find(field_element_id(field(FieldKind::SidebarSearch)).to_string());
  ASSERT_TRUE(framed && centred);
  ASSERT_TRUE(message.read().text_origin && search.read().text_origin);
  // 1 px of border and 6 px of padding make 7; at the sides the same border and 10 px make 11.
  EXPECT_FLOAT_EQ(message.read().text_origin->y - framed->top(), 7);
  EXPECT_FLOAT_EQ(message.read().text_origin->x - framed->left(), 11);
  EXPECT_FLOAT_EQ(search.read().text_origin->x - centred->left(), 11);
  // Compares the middle of the input with the middle of its frame, and allows half a pixel for
  // rounding.
  EXPECT_NEAR(search.read().text_origin->y + search.read().element_size.height / 2,
              centred->center().y, 0.5f);
}

// The completion list of a focused multi-line editor hangs under the caret's line.
TEST(FieldView, TheCompletionListHangsAtTheCaret) {
  gui::TestApp t;
  selvor::register_selvor_actions();
  auto body = new_text_input(t.app(), selvor::input::testing::mode(InputMode::full, "a\nb\nccc"));
  FieldTheme th = theme();
  auto root = t.app().create<Root>(Root{[&]() -> gui::AnyElement {
    FieldViewArgs a;
    a.field = field(FieldKind::ScriptTests);
    a.input = body;
    a.focused = true;
    a.theme = &th;
    a.completions = [] {
      return std::optional<gui::AnyElement>(
          gui::div().id("popup").absolute().top(0).left(0).size(10));
    };
    return gui::div()
        .size_full()
        .font_family("DejaVu Sans")
        .child(multiline_field(a, EditorMode::Script, "", {}).w(300).h(200));
  }});
  auto w = t.open(root, {400, 300});
  // Moves the caret, draws until the anchor has caught up and returns where the list is. If the
  // list is missing, the expectation fails and a zero point is returned, so the test goes on
  // without reading an empty optional.
  auto popup_at = [&](size_t caret) {
    (void)body.update([&](TextInput &in, TextInput::Cx &cx) { in.move_to(caret, cx); });
    t.run_until_parked();
    for (int i = 0; i < 2; ++i) { // the anchor follows the layout of the frame before
      w.window().refresh();
      w.draw();
    }
    auto p = w.find("popup");
    EXPECT_TRUE(p);
    return p ? p->origin : gui::Point{};
  };
  // Offset 0 is the start of the first line, and 7 is the end of "ccc" on the third.
  const gui::Point first = popup_at(0), last = popup_at(7);
  const float line = body.read().last_layout ? body.read().last_layout->line_height : 0;
  // A missing layout gives a line height of 0, which would make the distance check below
  // meaningless, so the test stops here.
  ASSERT_GT(line, 0);
  EXPECT_NEAR(last.y - first.y, 2 * line, 0.5f); // two lines down
  EXPECT_GT(last.x, first.x);                    // after "ccc"
}

// A field drawn without an input hands its presses and where it was drawn to the root's model.
TEST(FieldView, AFieldWithoutAnInputReportsPressesAndWhereItWasDrawn) {
  gui::TestApp t;
  std::vector<std::pair<int, gui::Point>> presses;
  std::optional<gui::Bounds> drawn;
  auto root = t.app().create<Root>(Root{[&]() -> gui::AnyElement {
    FieldViewArgs a;
    a.field = field(FieldKind::NewCollection);
    // No input is set on these arguments, so a press has no editor to go to and arrives here with
    // its click count.
    a.press_at = [&](const FieldId &, int clicks, gui::Point p) {
      presses.emplace_back(clicks, p);
    };
    a.drawn_at = [&](const FieldId &, gui::Bounds b) { drawn = b; };
    return gui::div().size_full().p(20).child(single_line_field(a).w(200).h(30));
  }});
  auto w = t.open(root, {400, 300});
  t.run_until_parked();
  w.draw();
  auto box = w.find(field_element_id(field(FieldKind::NewCollection)).to_string());
  ASSERT_TRUE(box);
  ASSERT_TRUE(drawn);
  // Inside the border, so the text starts 10 px (the padding) from its left.
  EXPECT_FLOAT_EQ(drawn->left(), box->left() + 1);
  // The border takes 1 px from each side, hence 2 px less than the frame's width.
  EXPECT_FLOAT_EQ(drawn->size.width, box->size.width - 2);
  const gui::Point at{box->left() + 30, box->top() + 10};
  w.mouse_down(at, gui::MouseButton::left, 2);
  w.mouse_up(at);
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0].first, 2);
  // The point arrives in window coordinates, not relative to the field, so it equals the one
  // pressed.
  EXPECT_FLOAT_EQ(presses[0].second.x, at.x);
}

// A single click in an editor reports where it put the caret; double clicks and the code
// panel do not.
TEST(FieldView, ASingleClickInAnEditorReportsTheCaretItPlaced) {
  gui::TestApp t;
  selvor::register_selvor_actions();
  auto editor =
      new_text_input(t.app(), selvor::input::testing::mode(InputMode::full, "let a = {{x}};"));
  // Read by reference at each render, so assigning another id later shows the same input as a
  // different kind of field.
  FieldId shown = field(FieldKind::ScriptPreRequest);
  std::vector<std::pair<FieldId, size_t>> clicks;
  auto root = t.app().create<Root>(Root{[&]() -> gui::AnyElement {
    FieldViewArgs a;
    a.field = shown;
    a.input = editor;
    a.focused = true;
    a.clicked_at = [&](const FieldId &f, size_t at) { clicks.emplace_back(f, at); };
    return gui::div()
        .size_full()
        .font_family("DejaVu Sans")
        .child(multiline_field(a, EditorMode::Script, "", {}).w(300).h(100));
  }});
  auto w = t.open(root, {400, 300});
  t.run_until_parked();
  w.draw();
  auto box = w.find(field_element_id(shown).to_string());
  ASSERT_TRUE(box);
  const gui::Point inside{box->left() + 60, box->top() + 20};
  w.mouse_down(inside);
  w.mouse_up(inside);
  t.run_until_parked();
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].first, shown);
  // The reported offset must equal the caret after the press, so the report has to come once the
  // editor has moved it, not before.
  EXPECT_EQ(clicks[0].second, editor.read().head());
  EXPECT_GT(clicks[0].second, 0u);
  w.mouse_down(inside, gui::MouseButton::left, 2);
  w.mouse_up(inside, gui::MouseButton::left, 2);
  t.run_until_parked();
  // Still the one report from the single click; the double click at the same point added none.
  EXPECT_EQ(clicks.size(), 1u);
  shown = field(FieldKind::CodeEditor);
  w.window().refresh();
  w.draw();
  // The element id comes from the field, so the box has to be looked up again after the switch.
  box = w.find(field_element_id(shown).to_string());
  ASSERT_TRUE(box);
  w.mouse_down({box->left() + 60, box->top() + 20});
  t.run_until_parked();
  EXPECT_EQ(clicks.size(), 1u);
}

} // namespace
