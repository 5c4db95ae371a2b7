#include "features/git/diff/line_rows.h"

#include "domain/themes/contrast.h"
#include "features/themes/themes.h"

#include <algorithm>
#include <string>

namespace selvor::ui::git_diff {
namespace {

using ::selvor::git::ByteRange;
using ::selvor::git::DiffLine;
using ::selvor::git::LineKind;

constexpr float line_px = 24;
constexpr std::size_t syntax_byte_limit = 1501;

// E + (X - E) * t per red, green and blue, opaque.
ThemeRgba blend_rgba(const ThemeRgba &e, const ThemeRgba &x, float t) {
  return {e.red + (x.red - e.red) * t, e.green + (x.green - e.green) * t,
          e.blue + (x.blue - e.blue) * t, 1};
}
gui::Hsla blend(const ThemeRgba &e, const ThemeRgba &x, float t) {
  return theme_hsla(blend_rgba(e, x, t));
}

// The syntax colours keep their hue where they read on a word background; the light themes'
// strong reds and greens drown most of them, and the text then takes a colour that reads
// (the theme's text, else black or white).
WordText word_text_on(const ThemeRgba &word, const ThemeRgba &row, const ThemeColors &t) {
  // A little over 4.5:1: a colour that reads just at it can fall under once drawn as HSLA.
  constexpr float readable = 4.55f;
  const ThemeRgba drawn = composite_over(word, row);
  const std::array kinds{t.syntax_property,    t.syntax_string,  t.syntax_number, t.syntax_keyword,
                         t.syntax_punctuation, t.syntax_comment, t.syntax_type,   t.syntax_title};
  WordText out;
  for (std::size_t i = 0; i < kinds.size(); ++i)
    out.syntax[i] = theme_hsla(readable_on(kinds[i], t.text, drawn, readable));
  out.plain = theme_hsla(readable_on(t.text, t.background, drawn, readable));
  return out;
}

gui::Div text_font(gui::Div row) {
  row.font_family("JetBrains Mono").text_size(15).line_height(gui::LineHeight::px(line_px));
  return row;
}

gui::AnyElement line_text(std::string_view text, DiffLanguage language,
                          std::span<const ByteRange> words, gui::Hsla word_colour,
                          const DiffColors &c, const WordText *on_word = nullptr) {
  if (text.empty())
    return gui::text(" ");
  auto pieces = diff_text_highlights(text, language, words, word_colour, c.syntax, on_word);
  if (pieces.empty())
    return gui::text(std::string(text));
  return gui::styled_text(std::string(text), std::move(pieces));
}

// One line, cut at the cell's edge, unless `wrap`: see render_split_side.
gui::Div text_cell(gui::AnyElement text, const DiffColors &c, float right_padding = 8,
                   bool wrap = false) {
  auto cell = gui::div().grow().shrink().basis(0).min_w(0).pr(right_padding).text_color(c.git.text);
  if (!wrap)
    cell.whitespace_nowrap().overflow_hidden();
  return std::move(cell).child(std::move(text));
}

gui::Div change_marker_strip(const LineTint &tint) {
  auto strip = gui::div().w(6).min_h(line_px).flex_none();
  if (tint.marker_fill)
    strip.bg(*tint.marker_fill);
  if (tint.marker_outline)
    strip.border(1).border_color(*tint.marker_outline);
  return strip;
}

gui::Div line_number_cell(std::optional<std::uint64_t> number, const DiffColors &c) {
  // Pushed right by the row rather than aligned inside its text: the number is then shaped
  // once, whatever the cell's width.
  return gui::div()
      .w(44)
      .flex_none()
      .pr(6)
      .flex_row()
      .justify_end()
      .whitespace_nowrap()
      .overflow_hidden()
      .text_color(c.line_number)
      .child(gui::text(number ? std::to_string(*number) : std::string()));
}

void add_frame_lines(gui::Div &row, const LineTint &tint, RunEdges edges) {
  if (!tint.frame)
    return;
  row.relative();
  if (edges.starts)
    row.child(gui::div().absolute().top(0).left(0).right(0).h(1).bg(*tint.frame));
  if (edges.ends)
    row.child(gui::div().absolute().bottom(0).left(0).right(0).h(1).bg(*tint.frame));
}

bool char_boundary(std::string_view text, std::size_t at) {
  return at == text.size() ||
         (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80);
}

} // namespace

LineTint line_tint(LineKind kind, bool staged, bool mixed, const DiffColors &c) {
  LineTint tint;
  const auto &t = c.theme;
  if (kind == LineKind::context) {
    tint.word = c.git.element_hover;
    return tint;
  }
  const float strong = c.dark ? 0.12f : 0.16f, soft = c.dark ? 0.06f : 0.08f,
              frame = c.dark ? 0.36f : 0.48f;
  const bool added = kind == LineKind::add;
  const ThemeRgba &colour = added ? t.vcs_added : t.vcs_deleted;
  const ThemeRgba &marker = added && mixed ? t.vcs_modified : colour;
  tint.word = added ? c.word_added : c.word_deleted;
  const float a = colour.alpha;
  const ThemeRgba row = blend_rgba(t.background, colour, (staged ? soft : strong) * a);
  const ThemeRgba &word = added ? t.vcs_word_added : t.vcs_word_deleted;
  tint.word_drawn = composite_over(word, row);
  tint.word_text = word_text_on(word, row, t);
  tint.background = theme_hsla(row);
  if (!staged) {
    tint.marker_fill = theme_hsla(marker);
    return tint;
  }
  tint.marker_fill = blend(t.background, marker, 0.3f * marker.alpha);
  tint.marker_outline = theme_hsla(marker);
  tint.frame = blend(t.background, colour, frame * a);
  return tint;
}

RunEdges run_edges(const std::vector<DiffLine> &lines, std::size_t i) {
  if (i >= lines.size() || lines[i].kind == LineKind::context)
    return {};
  const LineKind kind = lines[i].kind;
  return {i == 0 || lines[i - 1].kind != kind, i + 1 == lines.size() || lines[i + 1].kind != kind};
}

std::vector<gui::Highlight> diff_text_highlights(std::string_view text, DiffLanguage language,
                                                 std::span<const ByteRange> words,
                                                 gui::Hsla word_colour,
                                                 const std::array<gui::Hsla, 8> &syntax,
                                                 const WordText *on_word) {
  std::vector<input::SyntaxSpan> spans;
  if (text.size() < syntax_byte_limit)
    spans = input::highlight_syntax(language, text);
  if (spans.empty() && words.empty())
    return {};
  std::vector<std::size_t> cuts{0, text.size()};
  for (const auto &s : spans) {
    cuts.push_back(static_cast<std::size_t>(s.start));
    cuts.push_back(static_cast<std::size_t>(s.end));
  }
  for (const auto &w : words) {
    cuts.push_back(w.start);
    cuts.push_back(w.end);
  }
  std::erase_if(cuts, [&](std::size_t at) { return !char_boundary(text, at); });
  std::ranges::sort(cuts);
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<gui::Highlight> out;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    const std::size_t from = cuts[k], to = cuts[k + 1];
    gui::HighlightStyle style;
    const auto span = std::ranges::find_if(
        spans, [&](const input::SyntaxSpan &s) { return s.start <= from && s.end >= to; });
    const std::size_t kind =
        span != spans.end() ? std::min<std::size_t>(static_cast<std::size_t>(span->kind), 7) : 8;
    if (kind < 8)
      style.color = syntax[kind];
    if (std::ranges::any_of(words,
                            [&](const ByteRange &w) { return w.start <= from && w.end >= to; })) {
      style.background = word_colour;
      if (on_word)
        style.color = kind < 8 ? on_word->syntax[kind] : on_word->plain;
    }
    if (style.color || style.background)
      out.push_back({from, to, style});
  }
  return out;
}

gui::AnyElement render_hunk_start(std::size_t file, std::size_t hunk, const DiffColors &c) {
  auto row = gui::div().id(gui::ElementId("git-hunk-" + std::to_string(file), hunk)).w_full();
  row.flex_none();
  if (hunk == 0)
    row.h(0);
  else
    row.h(line_px).border(gui::layout::Edges{1, 0, 0, 0}).border_color(c.git.border_variant);
  return row;
}

gui::Div render_unified_line(const DiffLine &line, DiffLanguage language,
                             std::span<const ByteRange> words, const LineTint &tint, RunEdges edges,
                             const DiffColors &c) {
  auto row = text_font(gui::div().flex_row().w_full().flex_none().items_start());
  if (tint.background)
    row.bg(*tint.background);
  row.child(change_marker_strip(tint))
      .child(line_number_cell(line.old_no, c))
      .child(line_number_cell(line.new_no, c))
      .child(text_cell(line_text(line.text, language, words, tint.word, c, &tint.word_text), c));
  add_frame_lines(row, tint, edges);
  return row;
}

gui::Div render_split_side(const DiffLine *line, bool old_side, DiffLanguage language,
                           std::span<const ByteRange> words, const LineTint &tint, RunEdges edges,
                           const DiffColors &c) {
  // At least one 24 px line, not exactly one: a half is too narrow for many lines, and cut at
  // its edge a line would hide a change at its end, so the text wraps, the row grows and its
  // marker strip stretches with it.
  auto side = text_font(gui::div().flex_row().grow().shrink().basis(0).min_w(0).min_h(line_px));
  if (!line)
    return side.bg(c.git.panel_background.with_alpha(0.6f));
  if (tint.background)
    side.bg(*tint.background);
  // Each side numbers by its own file: the old number on the new side of a context line would
  // read out of step with the new numbers of the added lines around it.
  side.child(change_marker_strip(tint))
      .child(line_number_cell(old_side ? line->old_no : line->new_no, c))
      .child(text_cell(line_text(line->text, language, words, tint.word, c, &tint.word_text), c, 6,
                       true));
  add_frame_lines(side, tint, edges);
  return side;
}

gui::Div render_conflict_line(std::string_view text, bool ours, DiffLanguage language,
                              const DiffColors &c) {
  auto row = text_font(gui::div().flex_row().w_full().flex_none().items_start());
  row.bg(ours ? c.conflict_ours : c.conflict_theirs)
      .child(gui::div().w(94).h(line_px).flex_none())
      .child(text_cell(line_text(text, language, {}, c.git.element_hover, c), c));
  return row;
}

} // namespace selvor::ui::git_diff
