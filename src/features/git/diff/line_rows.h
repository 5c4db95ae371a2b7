#pragma once

#include "domain/git/diff_parser.h"
#include "features/git/diff/diff_colors.h"
#include "gui/element/div.h"
#include "gui/element/element.h"
#include "gui/element/text.h"
#include "input/syntax_highlight.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The rows that show a diff's text: hunk starts, unified lines, split sides and the lines of a
// conflict block, with the tints of their change and staged state.
namespace selvor::ui::git_diff {

using DiffLanguage = input::SyntaxFormat;

// The text colours on a word-change background: each syntax kind's and the plain text's,
// each kept where it reads at 4.5:1 on the background as drawn and replaced where it does not.
struct WordText {
  std::array<gui::Hsla, 8> syntax{};
  gui::Hsla plain;
  bool operator==(const WordText &) const = default;
};

struct LineTint {
  std::optional<gui::Hsla> background, marker_fill, marker_outline, frame;
  gui::Hsla word;
  WordText word_text;
  // The word background drawn over the row: what the text on it is read against.
  ThemeRgba word_drawn;
  bool operator==(const LineTint &) const = default;
};
// `staged`: the hunk is staged in a work-tree diff; `mixed`: it removes and adds lines.
LineTint line_tint(::selvor::git::LineKind kind, bool staged, bool mixed, const DiffColors &c);

// Whether a changed line starts and ends its run of lines of one kind.
struct RunEdges {
  bool starts = false, ends = false;
  bool operator==(const RunEdges &) const = default;
};
RunEdges run_edges(const std::vector<::selvor::git::DiffLine> &lines, std::size_t index);

// Syntax colours and word-change backgrounds as styled pieces of `text`, cut only at character
// boundaries; a text of 1501 bytes or more gets no syntax colours.
// With `on_word`, a piece on a word background takes its text colour from it.
std::vector<gui::Highlight> diff_text_highlights(std::string_view text, DiffLanguage language,
                                                 std::span<const ::selvor::git::ByteRange> words,
                                                 gui::Hsla word_colour,
                                                 const std::array<gui::Hsla, 8> &syntax,
                                                 const WordText *on_word = nullptr);

gui::AnyElement render_hunk_start(std::size_t file, std::size_t hunk, const DiffColors &c);
gui::Div render_unified_line(const ::selvor::git::DiffLine &line, DiffLanguage language,
                             std::span<const ::selvor::git::ByteRange> words, const LineTint &tint,
                             RunEdges edges, const DiffColors &c);
// One half of a split row, its text wrapped to the half's width; no line draws a blank,
// dimmed side. The old side numbers its lines by the old file, the new side by the new one.
gui::Div render_split_side(const ::selvor::git::DiffLine *line, bool old_side,
                           DiffLanguage language, std::span<const ::selvor::git::ByteRange> words,
                           const LineTint &tint, RunEdges edges, const DiffColors &c);
gui::Div render_conflict_line(std::string_view text, bool ours, DiffLanguage language,
                              const DiffColors &c);

} // namespace selvor::ui::git_diff
