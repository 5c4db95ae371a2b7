/*
 * Maps between the rows of a body and the rows left visible when regions are folded, and builds
 * texts from them. compute_visible_rows turns the folded rows into runs of consecutive visible
 * rows, each knowing its first row and its position among the visible ones. The VisibleRows
 * lookups binary-search those runs, so they must stay in ascending order. Copying and revealing
 * build on the same lookups, while the row functions work on a sorted table of row starts.
 */
#include "domain/response/visible_rows.h"

#include "domain/text/blank.h"

#include <algorithm>
#include <limits>

namespace selvor {

namespace {

// The run holding visible position k, or the last run starting at or before `row`.
const VisibleRows::Run *run_by_position(const std::vector<VisibleRows::Run> &runs, std::size_t k) {
  auto it =
      std::upper_bound(runs.begin(), runs.end(), k,
                       [](std::size_t v, const VisibleRows::Run &r) { return v < r.position; });
  return it == runs.begin() ? nullptr : &*(it - 1);
}

const VisibleRows::Run *run_by_row(const std::vector<VisibleRows::Run> &runs, std::size_t row) {
  auto it = std::upper_bound(runs.begin(), runs.end(), row,
                             [](std::size_t v, const VisibleRows::Run &r) { return v < r.row; });
  return it == runs.begin() ? nullptr : &*(it - 1);
}

} // namespace

std::size_t VisibleRows::row_at(std::size_t k) const {
  if (all)
    return k;
  const Run *r = run_by_position(runs, k);
  // A position past the last run is not rejected; callers keep k below size().
  return r ? r->row + (k - r->position) : k;
}

std::optional<std::size_t> VisibleRows::position_of(std::size_t row) const {
  if (all)
    return row < row_count ? std::optional<std::size_t>(row) : std::nullopt;
  const Run *r = run_by_row(runs, row);
  // The run found starts at or before the row, so a row beyond its count lies in the folded gap
  // behind it.
  if (!r || row >= r->row + r->count)
    return std::nullopt;
  return r->position + (row - r->row);
}

std::size_t VisibleRows::shown_before(std::size_t row) const {
  if (all)
    return std::min(row, row_count);
  const Run *r = run_by_row(runs, row);
  if (!r)
    return 0;
  // For a hidden row the distance is capped at the run's length, which counts just the visible
  // rows ahead of the gap.
  return r->position + std::min(row - r->row, r->count);
}

std::vector<std::uint32_t> VisibleRows::listed() const {
  std::vector<std::uint32_t> out;
  for (std::size_t k = 0; k < size(); ++k)
    out.push_back(static_cast<std::uint32_t>(row_at(k)));
  return out;
}

const BodyFold *fold_starting_at(const std::vector<BodyFold> &folds, std::uint64_t row) {
  // Rows too large for 32 bits are turned away before the search.
  if (row > std::numeric_limits<std::uint32_t>::max())
    return nullptr;
  // Needs the folds sorted by start_row; of several starting on one row the first is returned.
  auto it = std::lower_bound(folds.begin(), folds.end(), row,
                             [](const BodyFold &f, std::uint64_t r) { return f.start_row < r; });
  return it != folds.end() && it->start_row == row ? &*it : nullptr;
}

VisibleRows compute_visible_rows(std::size_t row_count, const FoldedRows &folded,
                                 const std::vector<BodyFold> &folds) {
  VisibleRows v;
  v.row_count = row_count;
  if (folded.empty())
    return v;
  v.all = false;
  // Walks the folded rows, not the rows: each folded region ends a run after its first row.
  std::size_t next = 0;
  for (std::uint64_t r : folded) {
    // Stopping here instead of skipping relies on the folded rows being walked in ascending order.
    if (r >= row_count)
      break;
    if (r < next)
      continue; // inside a region folded already
    const BodyFold *f = fold_starting_at(folds, r);
    // A folded row that starts no region, or one ending on that same row, hides nothing and must
    // not split a run.
    if (!f || f->end_row <= r)
      continue;
    // With 10 rows and a folded region from 2 to 5, this adds the run of rows 0 to 2 at position
    // 0. The next run starts at row 6 with position 3, so row 7 is at position 4 and 7 rows are
    // shown.
    v.runs.push_back({next, v.shown, static_cast<std::size_t>(r) + 1 - next});
    v.shown += v.runs.back().count;
    // Capped so that a region reaching beyond the body leaves no run after it.
    next = std::min<std::size_t>(f->end_row + 1, row_count);
  }
  if (next < row_count) {
    v.runs.push_back({next, v.shown, row_count - next});
    v.shown += row_count - next;
  }
  return v;
}

std::pair<std::size_t, std::size_t>
row_range(std::string_view text, const std::vector<std::uint32_t> &starts, std::size_t row) {
  if (row >= starts.size())
    return {text.size(), text.size()};
  std::size_t start = std::min<std::size_t>(starts[row], text.size());
  std::size_t end =
      row + 1 < starts.size() ? std::min<std::size_t>(starts[row + 1], text.size()) : text.size();
  // A row's own line break is left out: for "a\nb" with starts 0 and 2, row 0 is the range 0-1.
  // The last row runs to the text's end and is not trimmed.
  if (row + 1 < starts.size() && end > start && text[end - 1] == '\n')
    --end;
  // Keeps the range from being reversed, so the subtraction in row_text cannot wrap.
  return {start, std::max(start, end)};
}

std::string_view row_text(std::string_view text, const std::vector<std::uint32_t> &starts,
                          std::size_t row) {
  auto [a, b] = row_range(text, starts, row);
  return text.substr(a, b - a);
}

std::size_t row_of_offset(const std::vector<std::uint32_t> &starts, std::size_t offset) {
  // With starts 0, 2 and 5, offset 4 finds the start at index 2 and so belongs to row 1. An offset
  // before the first start is put in row 0.
  auto it = std::upper_bound(starts.begin(), starts.end(), offset);
  return it == starts.begin() ? 0 : static_cast<std::size_t>(it - starts.begin()) - 1;
}

std::string fold_summary(const BodyFold &fold) {
  const bool object = fold.opening == '{';
  const char *noun =
      object ? (fold.item_count == 1 ? "key" : "keys") : (fold.item_count == 1 ? "item" : "items");
  // An opening '{' with 3 items gives " … }  3 keys"; any other opening is closed with "]" and
  // counted in items.
  return std::string(" \u2026 ") + (object ? "}" : "]") + "  " + std::to_string(fold.item_count) +
         " " + noun;
}

std::string copy_visible_text(std::string_view text, const std::vector<std::uint32_t> &starts,
                              const VisibleRows &visible, const FoldedRows &folded,
                              const std::vector<BodyFold> &folds) {
  std::string out;
  bool first = true;
  for (std::size_t k = 0; k < visible.size(); ++k) {
    const std::size_t row = visible.row_at(k);
    if (row >= starts.size())
      continue;
    // Joined after every row but the first, not only after non-empty text: leading empty rows
    // are shown, so they are copied too.
    if (!first)
      out += '\n';
    first = false;
    out += row_text(text, starts, row);
    if (folded.contains(row))
      if (const BodyFold *f = fold_starting_at(folds, row)) {
        out += " \u2026 ";
        // The region's closing row is joined to its opening row, so its indentation is trimmed
        // away.
        out += trim_unicode(row_text(text, starts, f->end_row));
      }
  }
  return out;
}

std::optional<std::size_t> reveal_row(std::size_t row_count, FoldedRows &folded,
                                      const std::vector<BodyFold> &folds, std::size_t row,
                                      bool &changed) {
  changed = false;
  if (row >= row_count)
    return std::nullopt;
  // Nested folds open from the outside in, one per pass, because an inner opener becomes visible
  // only after the outer region is unfolded. The runs are rebuilt each time since erasing a row
  // changes them.
  while (true) {
    VisibleRows v = compute_visible_rows(row_count, folded, folds);
    if (auto k = v.position_of(row))
      return k;
    // The last visible row before `row` opens the folded region hiding it.
    const std::size_t before = v.shown_before(row);
    // With no visible row ahead there is nothing to unfold, and `before - 1` below would wrap.
    if (before == 0)
      return std::nullopt;
    folded.erase(v.row_at(before - 1));
    changed = true;
  }
}

std::string_view shown_response_text(const ResponseBodyView &view) {
  // A view with neither body nor raw bytes shows nothing, and its display text is not asked for.
  if (view.body.empty() && !view.raw)
    return {};
  return view.display_text();
}

std::size_t shown_response_size(const ResponseBodyView &view) {
  // The same test as in shown_response_text, so that an empty response has size 0 as well as no
  // text.
  if (view.body.empty() && !view.raw)
    return 0;
  return display_size(view);
}

} // namespace selvor
