/*
 * Checks the project diff's drawing and input rules: key codes, line tints, text highlights,
 * header looks, toolbar state and hunk controls. Most tests are tables of inputs and expected
 * values run through one free function. The colour tests share a path: theme colours go into
 * diff_colors_of, and its result goes to line_tint, header_name_colour or diff_text_highlights,
 * whose output is compared or measured for contrast. Two tests draw a real element in a
 * ComponentWindow and inspect it there. Tests share no state, so each can run alone.
 */
#include "domain/themes/contrast.h"
#include "features/git/diff/diff_rows.h"
#include "features/git/diff/diff_toolbar.h"
#include "features/git/diff/file_header.h"
#include "features/git/diff/hunk_controls.h"
#include "features/git/diff/line_rows.h"
#include "features/git/diff/project_diff_actions.h"
#include "features/git/git_panel_state.h"
#include "features/themes/app_themes.h"
#include "features/themes/theme_services.h"
#include "shell/view_update.h"
#include "support/process.h"
#include "tests/components/component_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace selvor::testing {
namespace {

namespace cg = collection_git;
namespace gd = ui::git_diff;
using git::ByteRange;
using git::ChangeKind;
using git::DiffLine;
using git::LineKind;
using git::StatusEntry;

// Keys match in either case, and modifiers must match exactly: alt with "." gives {3, 1}, but
// adding control gives {7, 0}. Shift can change the code too, as F7 gives {3, 1} alone and {3, 0}
// with shift.
TEST(ProjectDiffKeys, KeyCodesByKeyAndModifiers) {
  struct Case {
    const char *key;
    bool control, alt, shift;
    cg::DiffKeyCode code;
  };
  // {7, 0} is the answer shared by the combinations that have no code of their own here, such as a
  // bare y or control with F7. These rows catch a binding that ignores an extra or missing
  // modifier.
  const Case cases[] = {
      {",", false, true, false, {3, 0}},     {".", false, true, false, {3, 1}},
      {"F7", false, false, false, {3, 1}},   {"f7", false, false, true, {3, 0}},
      {"f7", true, false, false, {7, 0}},    {"f7", false, true, false, {7, 0}},
      {"y", false, true, false, {0, 1}},     {"Y", false, true, true, {1, 1}},
      {"y", true, true, false, {2, 0}},      {"y", false, false, false, {7, 0}},
      {"y", true, false, false, {7, 0}},     {"enter", true, false, true, {5, 0}},
      {"enter", true, false, false, {7, 0}}, {"k", true, false, false, {6, 0}},
      {"k", true, true, false, {7, 0}},      {".", true, true, false, {7, 0}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(cg::project_diff_key_code(c.key, c.control, c.alt, c.shift), c.code)
        << c.key << " ctrl " << c.control << " alt " << c.alt << " shift " << c.shift;
}

// The arguments of line_tint after the kind are the staged state, whether the hunk mixes removed
// and added lines, and the colours.
TEST(ProjectDiffLines, TintsFollowKindStagedStateAndAppearance) {
  ThemeColors t = fallback_theme_colors();
  // On opaque black, a colour mixed in by some fraction leaves that fraction times its alpha in
  // its channel, so the expected values below can be read directly as mixing strengths.
  t.background = {0, 0, 0, 1};
  // The half alpha shows that a theme colour's own transparency weakens the tint: 0.12 becomes
  // 0.06 of green.
  t.vcs_added = {0, 1, 0, 0.5f};
  t.vcs_deleted = {1, 0, 0, 1};
  t.vcs_modified = {0, 0, 1, 1};
  // The appearance has to be set before each diff_colors_of call, since the same t yields both
  // sets and only this field differs between them.
  t.appearance = ThemeAppearance::dark;
  const auto dark = gd::diff_colors_of(t);
  t.appearance = ThemeAppearance::light;
  const auto light = gd::diff_colors_of(t);

  // Context lines stay bare even with the staged and mixed flags both set, so neither flag can
  // tint a line that did not change.
  const auto context = gd::line_tint(LineKind::context, true, true, dark);
  EXPECT_FALSE(context.background || context.marker_fill || context.marker_outline ||
               context.frame);

  // Unstaged: 12 % (dark) or 16 % (light) of the way, times the colour's alpha.
  EXPECT_EQ(gd::line_tint(LineKind::add, false, false, dark).background,
            theme_hsla({0, 0.12f * 0.5f, 0, 1}));
  EXPECT_EQ(gd::line_tint(LineKind::add, false, false, light).background,
            theme_hsla({0, 0.16f * 0.5f, 0, 1}));
  // The deleted colour is opaque, so the full 12 % arrives, against 6 % for the half transparent
  // added colour.
  EXPECT_EQ(gd::line_tint(LineKind::remove, false, false, dark).background,
            theme_hsla({0.12f, 0, 0, 1}));
  // A hunk that also removes lines marks its added lines as modified; the background stays.
  const auto mixed = gd::line_tint(LineKind::add, false, true, dark);
  // The marker takes the modified colour at full strength, without the mixing applied to
  // backgrounds.
  EXPECT_EQ(mixed.marker_fill, theme_hsla(t.vcs_modified));
  EXPECT_EQ(mixed.background, theme_hsla({0, 0.12f * 0.5f, 0, 1}));
  // Only staged lines get a frame; an unstaged one leaves it unset.
  EXPECT_FALSE(mixed.frame);

  // Staging halves the dark background from 0.12 to 0.06 and thins the marker's fill to 0.3, while
  // its outline keeps the full deleted colour and a frame appears at 0.36. In a light theme that
  // frame is stronger, at 0.48.
  const auto staged = gd::line_tint(LineKind::remove, true, false, dark);
  EXPECT_EQ(staged.background, theme_hsla({0.06f, 0, 0, 1}));
  EXPECT_EQ(staged.marker_fill, theme_hsla({0.3f, 0, 0, 1}));
  EXPECT_EQ(staged.marker_outline, theme_hsla(t.vcs_deleted));
  EXPECT_EQ(staged.frame, theme_hsla({0.36f, 0, 0, 1}));
  EXPECT_EQ(gd::line_tint(LineKind::remove, true, false, light).frame,
            theme_hsla({0.48f, 0, 0, 1}));
}

// A split row's empty side is the panel background at 60 %, whatever that colour's own alpha.
TEST(ProjectDiffLines, AnEmptySplitSideIsThePanelBackgroundAtSixtyPercent) {
  ThemeColors t = fallback_theme_colors();
  // An alpha of 0.5 tells the two possible results apart: replacing the alpha gives 0.6, while
  // multiplying by it would give 0.3.
  t.panel_background = {0.2f, 0.3f, 0.4f, 0.5f};
  const auto colors = gd::diff_colors_of(t);
  ComponentWindow w(
      [&] {
        // The null line is what makes this side empty; the language and the text arguments have
        // nothing to draw.
        return gui::div().id("filler").w(200).flex_row().child(
            gd::render_split_side(nullptr, true, gd::DiffLanguage::PlainText, {}, {}, {}, colors));
      },
      {260, 60});
  EXPECT_EQ(w.fill("filler"), theme_hsla(t.panel_background).with_alpha(0.6f));
}

// Changed words are read on their highlight: in every built-in theme each syntax colour and
// the plain text reach 4.5:1 on the word background as drawn over its row, for added and
// removed lines, staged or not. The light themes' strong reds drowned the syntax colours.
TEST(ProjectDiffLines, TextOnAWordHighlightReadsInEveryBuiltInTheme) {
  support::TempDir dir;
  const ThemeList list = AppThemes(dir.path()).builtin_theme_families({});
  // The count keeps the loops below from passing on an empty or shortened list. Adding or removing
  // a built-in theme means changing it here and in the header and line number test.
  ASSERT_EQ(list.entries.size(), 11u);
  for (const auto &theme : list.entries)
    for (const LineKind kind : {LineKind::add, LineKind::remove})
      for (const bool staged : {false, true}) {
        // word_drawn is the word background already laid over its row, so the text is measured
        // against it directly, with no further blending.
        const auto tint = gd::line_tint(kind, staged, true, gd::diff_colors_of(theme.colors));
        std::vector<gui::Hsla> colours(tint.word_text.syntax.begin(), tint.word_text.syntax.end());
        // Plain text goes last, so the highest colour index in a failure message means the plain
        // text and the lower ones are syntax colours.
        colours.push_back(tint.word_text.plain);
        for (std::size_t i = 0; i < colours.size(); ++i)
          EXPECT_GE(contrast_ratio(theme_rgba(colours[i].to_rgba()), tint.word_drawn), 4.5f)
              << theme.name << (kind == LineKind::add ? " added" : " removed")
              << (staged ? " staged" : "") << " colour " << i;
      }
  // A colour that reads keeps its hue: One Dark's removed words show the syntax colours.
  const auto one_dark = std::ranges::find(list.entries, "One Dark", &ThemeEntry::name);
  // Stops the test before the iterator is dereferenced if the theme is renamed or gone.
  ASSERT_NE(one_dark, list.entries.end());
  const auto c = gd::diff_colors_of(one_dark->colors);
  EXPECT_EQ(gd::line_tint(LineKind::remove, false, false, c).word_text.syntax[1], c.syntax[1]);

  // The pieces on a word take those colours; the others keep theirs.
  const std::string json = "{\"k\": 1}";
  // Pure black and pure white act as markers here. The check below only works while no syntax
  // colour of the theme used equals either of them.
  gd::WordText on_word;
  on_word.syntax.fill(gui::hsla(0, 0, 0, 1));
  on_word.plain = gui::hsla(0, 0, 1, 1);
  // Bytes 1 to 3 are the key with both its quotes; the end, 4, is the colon and is not included.
  const std::vector<ByteRange> key{{1, 4}};
  const auto pieces = gd::diff_text_highlights(json, gd::DiffLanguage::Json, key, c.word_deleted,
                                               c.syntax, &on_word);
  // Without one highlighted piece the loop below could pass while proving nothing about words.
  ASSERT_TRUE(
      std::ranges::any_of(pieces, [](const auto &p) { return p.style.background.has_value(); }));
  for (const auto &p : pieces) {
    const bool taken = p.style.color == on_word.syntax[0] || p.style.color == on_word.plain;
    // Equality tests both directions: a piece with a word background must take a marker colour,
    // and a piece without one must not.
    EXPECT_EQ(taken, p.style.background.has_value()) << p.start;
  }
}

// What a diff draws reads at 4.5:1 in every built-in theme: the header's path and file name,
// by each change, on the header bar, and the line numbers, plain text and syntax colours on
// each kind of row. Ayu Light's modified name read at 1.6:1, One Light's and Gruvbox Light
// Soft's at 2.7:1, and the light themes' line numbers at about 2:1.
TEST(ProjectDiffLines, HeaderNamesAndLineNumbersReadInEveryBuiltInTheme) {
  support::TempDir dir;
  const ThemeList list = AppThemes(dir.path()).builtin_theme_families({});
  ASSERT_EQ(list.entries.size(), 11u);
  // Text is laid over its background before measuring, so a translucent colour counts as the eye
  // sees it, not at its full strength.
  const auto ratio = [](gui::Hsla text, const ThemeRgba &under) {
    return contrast_ratio(composite_over(theme_rgba(text.to_rgba()), under), under);
  };
  for (const auto &theme : list.entries) {
    const auto c = gd::diff_colors_of(theme.colors);
    const ThemeRgba bar = theme.colors.panel_background;
    EXPECT_GE(ratio(c.git.text_muted, bar), 4.5f) << theme.name << " path";
    for (const ChangeKind change :
         {ChangeKind::added, ChangeKind::untracked, ChangeKind::deleted, ChangeKind::renamed,
          ChangeKind::conflicted, ChangeKind::modified})
      EXPECT_GE(ratio(gd::header_name_colour(change, c), bar), 4.5f)
          << theme.name << " name of change " << static_cast<int>(change);
    for (const LineKind kind : {LineKind::context, LineKind::add, LineKind::remove})
      for (const bool staged : {false, true}) {
        const auto tint = gd::line_tint(kind, staged, false, c);
        // Context rows have no tint, so their text is measured against the theme's own background.
        const ThemeRgba row =
            tint.background ? theme_rgba(tint.background->to_rgba()) : theme.colors.background;
        std::vector<gui::Hsla> texts(c.syntax.begin(), c.syntax.end());
        texts.push_back(c.git.text);
        // The line number must be pushed last, because the failure message names the last index as
        // the line number. The plain text just before it is reported as a numbered colour.
        texts.push_back(c.line_number);
        for (std::size_t i = 0; i < texts.size(); ++i)
          EXPECT_GE(ratio(texts[i], row), 4.5f)
              << theme.name << " row kind " << static_cast<int>(kind) << (staged ? " staged" : "")
              << (i == texts.size() - 1 ? " line number" : " colour " + std::to_string(i));
      }
  }
}

// The first flag of RunEdges marks the start of a run and the second its end. The three added
// lines give {true, false}, {false, false}, {false, true}; the lone removed line is both edges at
// once. Context lines get neither.
TEST(ProjectDiffLines, RunEdgesMarkWhereEachRunOfOneKindStartsAndEnds) {
  // Numbers and text are the same for each line, so only the kind can separate runs.
  auto line = [](LineKind k) { return DiffLine{1, 1, "x", k}; };
  const std::vector<DiffLine> lines{line(LineKind::context), line(LineKind::add),
                                    line(LineKind::add),     line(LineKind::add),
                                    line(LineKind::remove),  line(LineKind::context)};
  const std::vector<gd::RunEdges> want{{false, false}, {true, false}, {false, false},
                                       {false, true},  {true, true},  {false, false}};
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(gd::run_edges(lines, i), want[i]) << i;
  // The ends of the list close a run just as a change of kind does.
  EXPECT_EQ(gd::run_edges({line(LineKind::add)}, 0), (gd::RunEdges{true, true}));
}

TEST(ProjectDiffLines, HighlightsCutAtCharacterBoundariesOnly) {
  std::array<gui::Hsla, 8> syntax{};
  // Each slot gets its own hue.
  for (std::size_t i = 0; i < syntax.size(); ++i)
    syntax[i] = gui::hsla(static_cast<float>(i) / 8, 1, 0.5f, 1);
  const gui::Hsla word = gui::hsla(0.5f, 0.5f, 0.5f, 1);
  using Lang = gd::DiffLanguage;

  // "é" is two bytes: a range ending inside it loses that end, so no piece is covered whole
  // by [0, 2) and the word background lands only where a range covers a piece.
  const std::string text = "a\xc3\xa9 b";
  // The bytes are a at 0, é at 1 and 2, the space at 3 and b at 4. The first range stops between
  // the two bytes of é, while the second covers b exactly and is the one that yields a piece.
  const std::vector<ByteRange> inside{{0, 2}, {4, 5}};
  const auto pieces = gd::diff_text_highlights(text, Lang::PlainText, inside, word, syntax);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].start, 4u);
  EXPECT_EQ(pieces[0].end, 5u);
  EXPECT_EQ(pieces[0].style.background, word);

  // Plain text has no syntax colours, so without word ranges there is nothing to highlight.
  EXPECT_TRUE(gd::diff_text_highlights("plain", Lang::PlainText, {}, word, syntax).empty());

  // JSON gets syntax colours below 1501 bytes, and only word backgrounds from there on.
  const std::string json = "{\"k\": 1}";
  const auto coloured = gd::diff_text_highlights(json, Lang::Json, {}, word, syntax);
  ASSERT_FALSE(coloured.empty());
  EXPECT_TRUE(
      std::ranges::all_of(coloured, [](const auto &h) { return h.style.color.has_value(); }));
  // Seven bytes before the x's and two after make 1509, past the limit. The tail range covers the
  // closing quote and brace, bytes 1507 and 1508.
  const std::string long_json = "{\"k\": \"" + std::string(1500, 'x') + "\"}";
  const std::vector<ByteRange> tail{{long_json.size() - 2, long_json.size()}};
  const auto plain = gd::diff_text_highlights(long_json, Lang::Json, tail, word, syntax);
  ASSERT_EQ(plain.size(), 1u);
  // An unset colour shows that the syntax pass was skipped, not merely that it found nothing in
  // the tail.
  EXPECT_FALSE(plain[0].style.color);
  EXPECT_EQ(plain[0].style.background, word);
}

TEST(ProjectDiffRows, LanguagesByExtensionInEitherCase) {
  using Lang = gd::DiffLanguage;
  // Only the extension of the last path component counts, so the dot in dir.json/file is ignored.
  // A missing or unlisted extension falls back to plain text.
  const std::pair<const char *, Lang> cases[] = {
      {"a/b.json", Lang::Json},      {"B.JSON", Lang::Json},
      {"x.jsonc", Lang::Json},       {"p.htm", Lang::Html},
      {"i.svg", Lang::Xml},          {"s.wsdl", Lang::Xml},
      {"s.css", Lang::Css},          {"m.tsx", Lang::Script},
      {"r.cjs", Lang::Script},       {"README.md", Lang::Markdown},
      {"c.Yml", Lang::Yaml},         {"d.csv", Lang::Csv},
      {"Makefile", Lang::PlainText}, {"dir.json/file", Lang::PlainText},
      {"a.txt", Lang::PlainText},
  };
  for (const auto &[path, lang] : cases)
    EXPECT_EQ(gd::diff_language_for_path(path), lang) << path;
}

TEST(ProjectDiffRows, StatusLettersGiveTheHeaderLookAndEmptyNotice) {
  struct Case {
    char32_t x, y;
    ChangeKind change;
    std::uint8_t box;
    bool deleted;
  };
  // As in git's short status, x is the index and y the work tree. The box is 2 when all is staged,
  // 0 when nothing is and 1 for a mix, so M in both columns gives 1. Conflicts come first: D in
  // both columns is conflicted with box 0 and does not count as deleted, while A then D is a
  // deletion with box 1.
  const Case cases[] = {
      {U'M', U' ', ChangeKind::modified, 2, false},
      {U' ', U'M', ChangeKind::modified, 0, false},
      {U'M', U'M', ChangeKind::modified, 1, false},
      {U'A', U' ', ChangeKind::added, 2, false},
      {U'?', U'?', ChangeKind::untracked, 0, false},
      {U' ', U'D', ChangeKind::deleted, 0, true},
      {U'D', U' ', ChangeKind::deleted, 2, true},
      {U'R', U' ', ChangeKind::renamed, 2, false},
      {U'U', U'U', ChangeKind::conflicted, 0, false},
      {U'A', U'A', ChangeKind::conflicted, 0, false},
      {U'D', U'D', ChangeKind::conflicted, 0, false},
      {U'A', U'D', ChangeKind::deleted, 1, true},
  };
  for (const auto &c : cases) {
    const StatusEntry e{"f", std::nullopt, c.x, c.y};
    const auto look = gd::header_look(&e);
    EXPECT_EQ(look.change, c.change) << static_cast<char>(c.x) << static_cast<char>(c.y);
    EXPECT_EQ(look.checkbox, c.box) << static_cast<char>(c.x) << static_cast<char>(c.y);
    EXPECT_EQ(gd::status_means_deleted(c.x, c.y), c.deleted)
        << static_cast<char>(c.x) << static_cast<char>(c.y);
  }
  // A file without a status entry is shown as modified and unstaged.
  EXPECT_EQ(gd::header_look(nullptr), (gd::HeaderLook{ChangeKind::modified, 0}));
}

TEST(ProjectDiffToolbar, StageAllFollowsTheStatus) {
  auto look = [](const std::vector<std::pair<char32_t, char32_t>> &letters) {
    std::vector<StatusEntry> entries;
    for (auto [x, y] : letters)
      entries.push_back({"f", std::nullopt, x, y});
    return gd::stage_all_look(&entries);
  };
  // The first flag says there is something to stage, the second something to unstage; M in both
  // columns sets both.
  EXPECT_EQ(look({{U'?', U'?'}}), (gd::StageAllLook{true, false}));
  EXPECT_EQ(look({{U'M', U' '}}), (gd::StageAllLook{false, true}));
  // Unstage mode holds here, where nothing is left to stage.
  EXPECT_TRUE(look({{U'M', U' '}}).unstage_mode());
  EXPECT_EQ(look({{U'M', U'M'}}), (gd::StageAllLook{true, true}));
  // Unmerged pairs have letters in both columns, yet offer staging only. Reading the columns
  // separately would wrongly find something to unstage in A and A.
  for (auto unmerged : {std::pair{U'U', U'U'}, std::pair{U'A', U'A'}, std::pair{U'D', U'D'}})
    EXPECT_EQ(look({unmerged}), (gd::StageAllLook{true, false}));
  // Null stands for no status at all, and then neither action is offered.
  EXPECT_EQ(gd::stage_all_look(nullptr), (gd::StageAllLook{false, false}));
}

TEST(ProjectDiffControls, ButtonNumbersStayUniqueAcrossFiles) {
  // Each file owns a block of 10,000 numbers: 3 * 10,000 + 12 = 30012. A hunk index past 9999 gets
  // no number instead of running into the next file's block.
  EXPECT_EQ(gd::hunk_button_number(3, 12), 30012u);
  EXPECT_EQ(gd::hunk_button_number(0, 9999), 9999u);
  // Hunk 10,000 of file 0 would be hunk 0 of file 1.
  EXPECT_EQ(gd::hunk_button_number(0, 10'000), std::nullopt);
}

// The hunk controls drawn from the panel's state alone, with no application: Restore is live
// only where the work tree can take the hunk back, and a commit page shows no controls.
TEST(ProjectDiffControls, RestoreIsLiveOnlyWhereTheWorkTreeCanTakeTheHunkBack) {
  struct Case {
    const char *name;
    char32_t x, y;
    git::DiffScope scope;
    bool commit_page;
    bool shown, restorable;
    // Stage, or Unstage for a hunk already staged.
    const char *stage_id;
  };
  // Restore is live only for the modified file in head scope; added and untracked files and the
  // staged scope show it disabled. The stage button follows the scope, not the letters: the added
  // file has A in the index but still offers stage-0.
  const Case cases[] = {
      {"modified", U' ', U'M', git::DiffScope::head, false, true, true, "stage-0"},
      {"added", U'A', U' ', git::DiffScope::head, false, true, false, "stage-0"},
      {"untracked", U'?', U'?', git::DiffScope::head, false, true, false, "stage-0"},
      {"staged scope", U'M', U' ', git::DiffScope::staged, false, true, false, "unstage-0"},
      {"commit page", U' ', U'M', git::DiffScope::head, true, false, false, ""},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    cg::GitPanelState git;
    // The optional status must be created before its root and entries can be filled in.
    git.status.emplace();
    git.status->root = "/repo";
    git.status->entries = {StatusEntry{"a.txt", std::nullopt, k.x, k.y}};
    cg::ProjectDiffPage page;
    page.target.scope = k.scope;
    if (k.commit_page)
      page.commit = "0123456789abcdef";
    git::DiffFile file;
    file.path = "a.txt";
    git::DiffHunk hunk;
    hunk.header = "@@ -1 +1 @@";
    // One line replaced by another: the removed line has only an old number and the added line
    // only a new one.
    hunk.lines = {DiffLine{1, std::nullopt, "old", LineKind::remove},
                  DiffLine{std::nullopt, 1, "new", LineKind::add}};
    file.hunks = {hunk};
    page.files = std::vector{file};
    page.selected_hunk = git::LineKey{0, 0};
    // The page is moved into the state here, so it must be complete by this point.
    git.project_diff = std::move(page);
    // The context points at git, which therefore has to outlive the window. The callback drops its
    // changes because no application is there to apply them.
    const gd::DiffRowContext cx{
        &git, std::make_shared<const gd::DiffColors>(gd::diff_colors_of(ThemeColors{})),
        [](const shell::AppChange &) {}};
    ComponentWindow w(
        [&] {
          return gd::render_diff_row_with_controls(cx, 0, 0, 0, gui::div().w(360).h(24), true,
                                                   true);
        },
        {420, 80});
    // One check covers both outcomes. It is fatal because the cursor lookup below needs the button
    // to exist.
    ASSERT_EQ(w.window().find("restore-0").has_value(), k.shown);
    if (k.shown) {
      EXPECT_TRUE(w.window().find(k.stage_id).has_value());
      // The cursor tells a live button from a disabled one, since both are drawn.
      EXPECT_EQ(w.cursor("restore-0"),
                k.restorable ? gui::CursorStyle::pointing_hand : gui::CursorStyle::not_allowed);
    }
  }
}

} // namespace
} // namespace selvor::testing
