/*
 * Turns small theme documents into resolved colours and compares the resulting rows by name.
 * Nearly all tests go through resolve, which wraps a style fragment in a one-theme family, reads
 * it and resolves that theme. Rows are reached through the table of field names and member
 * pointers, so a test can ask for one row's text or for the set of rows that differ between two
 * results. Together the tests pin which keys feed which rows, the fixed colours, the derived ones
 * and the order of fallbacks.
 */
#include "domain/records/theme_json.h"
#include "domain/themes/theme_colors.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <set>

namespace {

using namespace selvor;

// The style argument is a bare list of JSON members, placed between the braces of "style"; an
// empty one gives an empty style object. A document that fails to read records a failure and
// yields default colours, so at(0) is never reached without a family.
ThemeColors resolve(std::string_view appearance, std::string_view style) {
  const std::string doc = fmt::format(R"({{"name":"F","themes":[{{"name":"T","appearance":"{}",
      "style":{{{}}}}}]}})",
                                      appearance, style);
  auto family = read_theme_family(doc);
  EXPECT_TRUE(family) << doc << ": " << family.error();
  return family ? resolve_theme(family->themes.at(0)).colors : ThemeColors{};
}

// Finds the row by its name in the field table and formats it as "#rrggbbaa". A misspelt name
// fails the test instead of passing as an empty text.
std::string text_of(const ThemeColors &c, std::string_view field) {
  for (const auto &f : theme_color_fields())
    if (f.name == field)
      return theme_rgba_text(c.*f.member);
  ADD_FAILURE() << "no field " << field;
  return {};
}

// Only values that differ are seen: a key that set a row to the colour it already had would look
// as if it fed nothing.
std::set<std::string> changed(const ThemeColors &a, const ThemeColors &b) {
  std::set<std::string> out;
  for (const auto &f : theme_color_fields())
    if (!(a.*f.member == b.*f.member))
      out.insert(std::string(f.name));
  return out;
}

// Setting one key alone changes exactly the rows it feeds, in either appearance.
TEST(ThemeColors, EachKeyFeedsExactlyItsRows) {
  struct Case {
    const char *key;
    bool syntax;
    std::set<std::string> rows;
  };
  // These sets are the rows that move together when a role's colour changes. They are shared by
  // the role's own key and by the keys it falls back to, such as the terminal colours.
  const std::set<std::string> success = {"success", "vcs_added", "success_tint",
                                         "success_tint_strong"};
  const std::set<std::string> warning = {"warning", "vcs_modified", "warning_tint",
                                         "warning_tint_strong"};
  const std::set<std::string> info = {"info", "info_tint", "info_tint_strong"};
  const std::set<std::string> error = {"error", "error_bright", "vcs_deleted", "error_tint",
                                       "error_tint_strong"};
  // Takes the set by value, so adding rows for one case leaves the shared sets as they were.
  auto with = [](std::set<std::string> s, std::initializer_list<const char *> more) {
    for (const char *m : more)
      s.insert(m);
    return s;
  };
  // Each key is set alone, so a key low in a fallback chain still shows its effect because nothing
  // above it is set. "terminal.ansi.green" thus moves the same rows as "success", while "created"
  // also moves a row of its own. When a key gains or loses a row, its case here must change too.
  const std::vector<Case> cases = {
      {"property", true, {"syntax_property"}},
      {"attribute", true, {"syntax_property"}},
      {"label", true, {"syntax_property"}},
      {"string", true, {"syntax_string"}},
      {"string.special", true, {"syntax_string"}},
      {"text.literal", true, {"syntax_string"}},
      {"number", true, {"syntax_number"}},
      {"constant", true, {"syntax_number", "syntax_keyword"}},
      {"boolean", true, {"syntax_keyword"}},
      {"keyword", true, {"syntax_keyword"}},
      {"punctuation", true, {"syntax_punctuation"}},
      {"punctuation.delimiter", true, {"syntax_punctuation"}},
      {"operator", true, {"syntax_punctuation"}},
      {"comment", true, {"syntax_comment"}},
      {"comment.doc", true, {"syntax_comment"}},
      {"tag", true, {"syntax_type"}},
      {"constructor", true, {"syntax_type", "syntax_title"}},
      {"type", true, {"syntax_type", "syntax_title"}},
      {"title", true, {"syntax_title"}},
      {"panel.background", false, {"panel_background"}},
      {"surface.background", false, {"panel_background"}},
      {"title_bar.background", false, {"title_bar_background"}},
      {"status_bar.background", false, {"status_bar_background"}},
      {"elevated_surface.background", false, {"elevated_surface_background"}},
      {"element.background", false, {"element_background"}},
      {"element.hover", false, {"element_hover"}},
      {"element.selected", false, {"element_selected"}},
      {"element.selection_background", false, {"element_selected"}},
      {"border", false, {"border"}},
      {"border.variant", false, {"border_variant"}},
      {"border.focused", false, {"border_focused"}},
      {"text.muted", false, {"text_muted"}},
      {"text.placeholder", false, {"text_placeholder", "vcs_conflict", "text_disabled"}},
      {"text.disabled", false, {"text_placeholder", "vcs_conflict", "text_disabled"}},
      {"text.accent",
       false,
       {"accent", "accent_text", "accent_surface", "accent_selection", "accent_selection_soft",
        "accent_tint", "magenta", "magenta_tint", "magenta_tint_strong"}},
      {"created", false, with(success, {"created"})},
      {"success", false, success},
      {"terminal.ansi.green", false, success},
      {"warning", false, with(warning, {"warning_background"})},
      {"modified", false, with(warning, {"modified"})},
      {"terminal.ansi.yellow", false, warning},
      {"info", false, with(info, {"info_background"})},
      {"hint", false, info},
      {"terminal.ansi.blue", false, info},
      {"terminal.ansi.magenta", false, {"magenta", "magenta_tint", "magenta_tint_strong"}},
      {"error", false, error},
      {"deleted", false, error},
      {"terminal.ansi.red", false, error},
      {"terminal.ansi.bright_red", false, {"error_bright"}},
      {"version_control.added", false, {"vcs_added"}},
      {"version_control.modified", false, {"vcs_modified"}},
      {"version_control.deleted", false, {"vcs_deleted"}},
      {"version_control.conflict", false, {"vcs_conflict"}},
      {"ignored", false, {"vcs_conflict"}},
      {"panel.focused_border", false, {"panel_focused_border"}},
      {"info.background", false, {"info_background"}},
      {"warning.border", false, {"warning_border"}},
      {"warning.background", false, {"warning_background"}},
      {"element.active", false, {"element_active"}},
      {"version_control.word_added", false, {"vcs_word_added"}},
      {"version_control.word_deleted", false, {"vcs_word_deleted"}},
      {"editor.line_number", false, {"line_number"}},
      {"conflict", false, {"conflict"}},
      {"version_control.conflict_marker.ours", false, {"conflict_marker_ours"}},
      {"version_control.conflict_marker.theirs", false, {"conflict_marker_theirs"}},
      {"not.a.key", false, {}},
  };
  // The plain result is the baseline for its own appearance; comparing across appearances would
  // report the differing fixed colours as well.
  for (const char *appearance : {"dark", "light"}) {
    const ThemeColors plain = resolve(appearance, "");
    for (const Case &c : cases) {
      // Syntax colours sit one level deeper, as in "syntax":{"string":{"color":"#123456"}}, while
      // other keys take the colour text directly.
      const std::string style =
          c.syntax ? fmt::format(R"("syntax":{{"{}":{{"color":"#123456"}}}})", c.key)
                   : fmt::format(R"("{}":"#123456")", c.key);
      EXPECT_EQ(changed(plain, resolve(appearance, style)), c.rows) << c.key << " " << appearance;
    }
  }
}

// With no style keys at all, rows come from a fixed set of values for the appearance. The last two
// digits are alpha, so accent_selection is the colour #cca7f8 at 0x52.
TEST(ThemeColors, WithoutAStyleTheFixedColumnOfTheAppearance) {
  const ThemeColors dark = resolve("dark", "");
  EXPECT_EQ(text_of(dark, "background"), "#1d1d2dff");
  EXPECT_EQ(text_of(dark, "panel_background"), "#191928ff");
  EXPECT_EQ(text_of(dark, "text"), "#ced7f3ff");
  EXPECT_EQ(text_of(dark, "shadow"), "#00000066");
  EXPECT_EQ(text_of(dark, "vcs_word_deleted"), "#78081bcc");
  EXPECT_EQ(text_of(dark, "info_background"), "#74ade81a");
  EXPECT_EQ(text_of(dark, "accent_selection"), "#cca7f852");
  EXPECT_EQ(dark.background_appearance, WindowBackground::opaque);
  EXPECT_EQ(dark.appearance, ThemeAppearance::dark);
  EXPECT_EQ(dark.accent_count, 13u);
  EXPECT_EQ(dark.accents, fallback_theme_colors().accents) << "the default accents";

  // The fallback colours are the light column but for the rows it gives itself.
  const ThemeColors light = resolve("light", "");
  const std::set<std::string> own = {"accent_text",      "accent_surface",
                                     "accent_selection", "accent_selection_soft",
                                     "accent_tint",      "magenta",
                                     "vcs_added",        "vcs_modified",
                                     "vcs_deleted",      "vcs_conflict",
                                     "success_tint",     "success_tint_strong",
                                     "warning_tint",     "warning_tint_strong",
                                     "info_tint",        "info_tint_strong",
                                     "magenta_tint",     "magenta_tint_strong",
                                     "error_tint",       "error_tint_strong"};
  // The check runs one way: a row that differs must be listed, but a listed row may still happen
  // to be equal. The exact values below pin two of the listed rows.
  const std::set<std::string> differ = changed(light, fallback_theme_colors());
  for (const auto &row : differ)
    EXPECT_TRUE(own.contains(row)) << row;
  EXPECT_EQ(text_of(fallback_theme_colors(), "accent_selection"), "#8737ed52");
  EXPECT_EQ(text_of(fallback_theme_colors(), "vcs_added"), "#27a657ff");
  EXPECT_EQ(fallback_theme_colors().appearance, ThemeAppearance::light);
}

TEST(ThemeColors, BaseColoursSwitchRowsToTheirRules) {
  // Text alone: derived rows are computed over the fixed background.
  const ThemeColors t = resolve("dark", R"("text":"#ffffff")");
  EXPECT_EQ(text_of(t, "border"), "#41414fff");
  EXPECT_EQ(text_of(t, "panel_background"), "#1a1a28ff");
  EXPECT_EQ(text_of(t, "background"), "#1d1d2dff");
  EXPECT_NE(text_of(t, "line_number"), "#4e5a5fff");
  EXPECT_EQ(text_of(t, "panel_focused_border"), "#2870bdff");

  // With both keys given, the editor's colour becomes the background row and "background" goes to
  // app_background.
  const ThemeColors both =
      resolve("light", R"("editor.background":"#102030","background":"#405060")");
  EXPECT_EQ(text_of(both, "background"), "#102030ff");
  EXPECT_EQ(text_of(both, "app_background"), "#405060ff");

  // A translucent background carries its alpha into what is mixed from it.
  const ThemeColors see = resolve("dark", R"("editor.background":"#00000000")");
  // The panel fits 12 percent black mixed into the background. Over #1d1d2d that gives 29 * 0.88 =
  // 25.5, or 0x1a, as seen above. Over full transparency only the black's share of alpha is left:
  // 255 * 0.12 = 30.6, or 0x1f.
  EXPECT_EQ(text_of(see, "panel_background"), "#0000001f");
}

// A colour is trimmed, Unicode spaces included, and short forms double each digit, so "#ABCD"
// reads as #aabbccdd. Five digits, a missing "#", a non-hex digit or a JSON number count as not
// set, and the row keeps the dark column's #ced7f3ff.
TEST(ThemeColors, ColourTextsAndAccents) {
  struct Case {
    const char *style;
    const char *field;
    const char *expected;
  };
  // The escapes in these raw strings are decoded by the JSON reader, not by C++. For the accent,
  // "text.accent" beats the "accents" list, and the first player's cursor also serves when given
  // alone. The second player's selection is ignored.
  const Case cases[] = {
      {R"("text":"#abc")", "text", "#aabbccff"},
      {R"("text":" #ABCD\n")", "text", "#aabbccdd"},
      {R"("text":"\u00a0#abc\u3000")", "text", "#aabbccff"},
      {R"("text":"#12345")", "text", "#ced7f3ff"},
      {R"("text":"123456")", "text", "#ced7f3ff"},
      {R"("text":"#12345g")", "text", "#ced7f3ff"},
      {R"("text":123456)", "text", "#ced7f3ff"},
      {R"("accents":["nope","#123456"])", "accent", "#123456ff"},
      {R"("accents":["#123456"],"text.accent":"#654321")", "accent", "#654321ff"},
      {R"("players":[{"cursor":"#010203"}])", "accent", "#010203ff"},
      {R"("accents":["#12345680"])", "accent_selection", "#12345652"},
      {R"("players":[{"selection":"#010203"}])", "element_selected", "#010203ff"},
      {R"("players":[{},{"selection":"#010203"}])", "element_selected", "#2e2f40ff"},
      {R"("players":[{"selection":"#010203"}],"element.selection_background":"#040506")",
       "element_selected", "#040506ff"},
      {R"("element.selection_background":"#040506","element.selected":"#070809")",
       "element_selected", "#070809ff"},
      {R"("info":"#102030")", "info_background", "#10203040"},
      {R"("hint":"#102030")", "info_background", "#74ade81a"},
      // The fallbacks of the warning and error roles, in the palette's order.
      {R"("terminal.ansi.yellow":"#405060","modified":"#102030")", "warning", "#102030ff"},
      {R"("terminal.ansi.yellow":"#405060","warning":"#708090")", "warning", "#708090ff"},
      {R"("terminal.ansi.red":"#405060","deleted":"#102030")", "error", "#102030ff"},
      {R"("terminal.ansi.red":"#405060","error":"#708090")", "error", "#708090ff"},
  };
  // Derived alpha replaces the given one: accent "#12345680" gives a selection ending in 52, not a
  // product of the two. "info" also tints info_background at alpha 40, but "hint" leaves that row
  // at its fixed value.
  for (const Case &c : cases)
    EXPECT_EQ(text_of(resolve("dark", c.style), c.field), c.expected) << c.style;

  // Unusable entries are skipped and not counted, so "#123456" moves up to slot 0 and the count is
  // 1. Slots past the count still hold the fallback accents, so readers must go by accent_count.
  const ThemeColors one = resolve("dark", R"("accents":[5,"#123456"])");
  EXPECT_EQ(one.accent_count, 1u);
  EXPECT_EQ(theme_rgba_text(one.accents[0]), "#123456ff");
  EXPECT_EQ(one.accents[1], fallback_theme_colors().accents[1]);

  // Fourteen accents run from #000000 to #00000d. The array holds 13, so the last one kept is
  // #00000c and the fourteenth is dropped.
  std::string fourteen;
  for (int i = 0; i < 14; ++i)
    fourteen += fmt::format("{}\"#0000{:02x}\"", i ? "," : "", i);
  const ThemeColors many = resolve("dark", "\"accents\":[" + fourteen + "]");
  EXPECT_EQ(many.accent_count, 13u);
  EXPECT_EQ(theme_rgba_text(many.accents[12]), "#00000cff");
}

// Two themes with the same colours compare equal even if one is light and the other dark, or their
// window backgrounds differ. Code that cares about either must compare those fields itself. The
// accent count does take part.
TEST(ThemeColors, EqualityIgnoresTheAppearances) {
  ThemeColors a = resolve("dark", R"("background.appearance":"blurred")");
  ThemeColors b = resolve("dark", "");
  EXPECT_EQ(a.background_appearance, WindowBackground::blurred);
  EXPECT_TRUE(a == b);
  b.appearance = ThemeAppearance::light;
  EXPECT_TRUE(a == b);
  b.accent_count = 3;
  EXPECT_FALSE(a == b);
}

} // namespace
