#include "domain/response/visible_rows.h"

#include "domain/text/blank.h"

#include <algorithm>
#include <limits>

namespace selvor {

std::optional<std::size_t> VisibleRows::position_of(std::size_t row) const {
  if (all)
    return row < row_count ? std::optional<std::size_t>(row) : std::nullopt;
  if (row > std::numeric_limits<std::uint32_t>::max())
    return std::nullopt;
  auto it = std::lower_bound(listed.begin(), listed.end(), static_cast<std::uint32_t>(row));
  if (it == listed.end() || *it != row)
    return std::nullopt;
  return static_cast<std::size_t>(it - listed.begin());
}

const BodyFold *fold_starting_at(const std::vector<BodyFold> &folds, std::uint64_t row) {
  if (row > std::numeric_limits<std::uint32_t>::max())
    return nullptr;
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
  for (std::size_t i = 0; i < row_count; ++i) {
    v.listed.push_back(static_cast<std::uint32_t>(i));
    if (folded.contains(i))
      if (const BodyFold *f = fold_starting_at(folds, i))
        i = f->end_row;
  }
  return v;
}

std::pair<std::size_t, std::size_t> row_range(std::string_view text,
                                              const std::vector<std::uint32_t> &starts,
                                              std::size_t row) {
  if (row >= starts.size())
    return {text.size(), text.size()};
  std::size_t start = std::min<std::size_t>(starts[row], text.size());
  std::size_t end = row + 1 < starts.size() ? std::min<std::size_t>(starts[row + 1], text.size())
                                            : text.size();
  if (row + 1 < starts.size() && end > start && text[end - 1] == '\n')
    --end;
  return {start, std::max(start, end)};
}

std::string_view row_text(std::string_view text, const std::vector<std::uint32_t> &starts,
                          std::size_t row) {
  auto [a, b] = row_range(text, starts, row);
  return text.substr(a, b - a);
}

std::size_t row_of_offset(const std::vector<std::uint32_t> &starts, std::size_t offset) {
  auto it = std::upper_bound(starts.begin(), starts.end(), offset);
  return it == starts.begin() ? 0 : static_cast<std::size_t>(it - starts.begin()) - 1;
}

std::string fold_summary(const BodyFold &fold) {
  const bool object = fold.opening == '{';
  const char *noun = object ? (fold.item_count == 1 ? "key" : "keys")
                            : (fold.item_count == 1 ? "item" : "items");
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
    if (!first)
      out += '\n';
    first = false;
    out += row_text(text, starts, row);
    if (folded.contains(row))
      if (const BodyFold *f = fold_starting_at(folds, row)) {
        out += " \u2026 ";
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
  while (true) {
    VisibleRows v = compute_visible_rows(row_count, folded, folds);
    if (auto k = v.position_of(row))
      return k;
    // The listed row before `row` opens the folded region hiding it.
    auto it = std::lower_bound(v.listed.begin(), v.listed.end(), static_cast<std::uint32_t>(row));
    if (it == v.listed.begin())
      return std::nullopt;
    folded.erase(*(it - 1));
    changed = true;
  }
}

std::string_view shown_response_text(const ResponseBodyView &view) {
  if (view.body.empty() && !view.raw)
    return {};
  return view.display_text();
}

} // namespace selvor
