/*
 * Translates between byte offsets in an input's text and points in its layout. The hit test, the
 * caret position and the row lookup each find the logical line first, get its shape from
 * shaped_line, then add the line's start or top to the line's own result. shaped_line reuses what
 * the frame laid out and otherwise shapes the line from displayed_line and line_runs. The
 * displayed text has as many bytes as the stored text, masked or not, which is why offsets carry
 * over between the two unchanged.
 */
#include "input/input_text_layout.h"

#include "input/text_boundaries.h"
#include "input/text_input.h"

#include <algorithm>
#include <cmath>

namespace selvor::input {
namespace {

void apply_style(gui::TextRun &run, const gui::HighlightStyle &s) {
  if (s.color)
    run.color = *s.color;
  if (s.background)
    run.background = s.background;
  if (s.font_weight)
    run.font.weight = *s.font_weight;
  if (s.font_style)
    run.font.style = *s.font_style;
  run.underline = run.underline || s.underline;
  run.strikethrough = run.strikethrough || s.strikethrough;
  run.color.a *= std::clamp(s.fade, 0.f, 1.f);
}

// The styled runs of one line [a, b) of the text.
std::vector<gui::TextRun> line_runs(const TextInput &input, const InputTextLayout &layout, size_t a,
                                    size_t b) {
  // Offsets where the style may change. A line [0, 10) with a highlight [3, 6) gets the cuts 0, 3,
  // 6 and 10, hence three runs.
  std::vector<size_t> cuts{a, b};
  std::vector<StyledRange> covering;
  if (!input.masked)
    for (auto &[layer, ranges] : input.highlights) {
      // Ranges of a layer are in text order; skip those that end before the line.
      auto it = std::lower_bound(ranges.begin(), ranges.end(), a,
                                 [](const StyledRange &r, size_t x) { return r.end <= x; });
      // The search above compares ends, so the ends within a layer must rise along with the
      // starts.
      for (; it != ranges.end() && it->start < b; ++it) {
        // A range computed on an older text may end inside a character: both ends move back
        // to the start of their character, so no run splits one.
        StyledRange h = *it;
        h.start = clamp_floor(input.text, h.start);
        h.end = std::max(h.start, clamp_floor(input.text, h.end));
        if (h.end <= a || h.start >= b || h.start == h.end)
          continue;
        cuts.push_back(std::clamp(h.start, a, b));
        cuts.push_back(std::clamp(h.end, a, b));
        covering.push_back(h);
      }
    }
  std::optional<std::pair<size_t, size_t>> marked;
  if (input.marked_range) {
    size_t ms = clamp_floor(input.text, input.marked_range->first);
    size_t me = std::max(ms, clamp_floor(input.text, input.marked_range->second));
    if (me > a && ms < b) {
      marked = std::pair{std::max(ms, a), std::min(me, b)};
      cuts.push_back(marked->first);
      cuts.push_back(marked->second);
    }
  }
  std::sort(cuts.begin(), cuts.end());
  // Equal cuts would produce runs of no length.
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  std::vector<gui::TextRun> runs;
  gui::TextRun base = layout.base_run;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    size_t s = cuts[i], e = cuts[i + 1];
    gui::TextRun r = base;
    r.len = e - s;
    // Every range edge inside the line is a cut, so a range covers a run entirely or not at all.
    // Where ranges overlap, the one collected later is applied on top.
    for (auto &h : covering)
      if (h.start <= s && h.end >= e)
        apply_style(r, h.style);
    if (marked && marked->first <= s && marked->second >= e)
      r.underline = true;
    runs.push_back(r);
  }
  // An empty line has a single cut and no run; it still gets the base run, at length 0, so the
  // result is never empty.
  if (runs.empty()) {
    runs.push_back(base);
    runs.back().len = 0;
  }
  return runs;
}

} // namespace

size_t displayed_line_count(const TextInput &input) {
  return input.is_single_line() ? 1 : input.line_index.line_count();
}

size_t displayed_line_start(const TextInput &input, size_t line) {
  return input.is_single_line() ? 0 : input.line_index.line_start(line);
}

size_t displayed_line_of(const TextInput &input, size_t offset) {
  return input.is_single_line() ? 0 : input.line_index.line_of(offset);
}

std::string displayed_line(const TextInput &input, size_t line) {
  size_t a = displayed_line_start(input, line);
  size_t b = input.text.size();
  if (!input.is_single_line() && line + 1 < input.line_index.line_count())
    b = input.line_index.line_start(line + 1) - 1;
  std::string s = input.text.substr(a, b - a);
  // One asterisk per byte, not per character, keeps offsets aligned with the text.
  if (input.masked)
    return std::string(s.size(), '*');
  for (char &c : s)
    if (c == '\r' || (c == '\n' && input.is_single_line()))
      c = ' ';
  return s;
}

std::shared_ptr<const gui::TextLayout> shaped_line(const TextInput &input,
                                                   const InputTextLayout &layout, size_t line) {
  for (auto &l : layout.lines)
    if (l.index == line)
      return l.shaped;
  // Callers have to handle null, which comes back without a text system or for a line past the
  // end.
  if (!layout.text_system || line >= displayed_line_count(input))
    return nullptr;
  std::string s = displayed_line(input, line);
  size_t a = displayed_line_start(input, line);
  // The result is not stored in the layout, so another call for the same line shapes it again.
  return layout.text_system->layout(s, line_runs(input, layout, a, a + s.size()), layout.params);
}

float line_top(const TextInput &input, const InputTextLayout &layout, size_t line) {
  if (input.is_single_line())
    return 0;
  return static_cast<float>(input.line_index.row_of_line(line)) * layout.line_height;
}

size_t index_for_point(const TextInput &input, const InputTextLayout &layout, gui::Point p) {
  // Also keeps the division below from a zero line height.
  if (input.text.empty() || layout.line_height <= 0)
    return 0;
  size_t line = 0;
  if (!input.is_single_line()) {
    // A point above the text counts as the first row; a negative value must not reach the unsigned
    // cast.
    float y = std::max(p.y, 0.f);
    size_t row = static_cast<size_t>(std::floor(y / layout.line_height));
    line = input.line_index.line_at_row(row);
  }
  size_t start = displayed_line_start(input, line);
  auto shaped = shaped_line(input, layout, line);
  if (!shaped)
    return clamp_floor(input.text, start);
  float top = line_top(input, layout, line);
  gui::Point local{std::max(p.x, 0.f), std::max(p.y - top, 0.f)};
  // Keeps a point below the line on its last row: two rows of 20 px limit y to 39.
  if (!shaped->rows().empty())
    local.y = std::min(local.y, layout.line_height * static_cast<float>(shaped->rows().size()) - 1);
  size_t idx = shaped->index_for_point(local);
  return clamp_floor(input.text, std::min(start + idx, input.text.size()));
}

gui::Point position_for_index(const TextInput &input, const InputTextLayout &layout,
                              size_t offset) {
  offset = clamp_floor(input.text, offset);
  size_t line = displayed_line_of(input, offset);
  size_t start = displayed_line_start(input, line);
  auto shaped = shaped_line(input, layout, line);
  float top = line_top(input, layout, line);
  // Without a shape the caret goes to the left edge of its line.
  if (!shaped)
    return {0, top};
  gui::Point p = shaped->position_for_index(offset - start);
  return {p.x, top + p.y};
}

std::pair<size_t, size_t> row_range_at(const TextInput &input, const InputTextLayout &layout,
                                       size_t offset) {
  offset = clamp_floor(input.text, offset);
  size_t line = displayed_line_of(input, offset);
  size_t start = displayed_line_start(input, line);
  auto shaped = shaped_line(input, layout, line);
  // Without rows the whole logical line stands in for the visual row.
  if (!shaped || shaped->rows().empty())
    return {line_start_of(input.text, offset), line_end_of(input.text, offset)};
  size_t r = shaped->row_for_index(offset - start);
  auto &row = shaped->rows()[r];
  // Row offsets count from the line's start: row [12, 24) of a line starting at 100 gives (112,
  // 124).
  return {start + row.start, start + row.end};
}

float gutter_width(const TextInput &input) {
  if (!input.show_line_numbers)
    return 0;
  size_t lines = std::max<size_t>(1, input.line_index.line_count());
  int digits = 1;
  // 250 lines take 3 digits, so the gutter is 3 x 8.5 + 14 = 39.5 px; it widens on reaching 10,
  // 100 and so on.
  while (lines >= 10) {
    lines /= 10;
    ++digits;
  }
  return static_cast<float>(digits) * 8.5f + 14;
}

} // namespace selvor::input
