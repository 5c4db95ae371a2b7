/*
 * Keeps two parallel arrays, the byte offset at which each line starts and the visual rows it
 * takes, with a running sum of the rows beyond one per line. An edit patches all three in place.
 * While the sum is zero, line and row numbers are the same and the row lookups skip their walk.
 */
#include "input/line_index.h"

#include <algorithm>
#include <cstring>

namespace selvor::input {

void LineIndex::reset(std::string_view text) {
  starts_.assign(1, 0);
  for (const char *p = text.data(), *end = p + text.size();
       (p = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)))); ++p)
    starts_.push_back(static_cast<size_t>(p - text.data()) + 1);
  rows_.assign(starts_.size(), 1);
  extra_rows_ = 0;
}

void LineIndex::apply_edit(size_t start, size_t removed_len, std::string_view inserted) {
  // Lines that began inside the removed range are gone.
  auto first = std::upper_bound(starts_.begin(), starts_.end(), start);
  // A line starting exactly at `start` stays, as its newline lies before the edit; one starting at
  // the end of the removed range goes. In "ab\ncd", removing the byte at 2 drops the start 3.
  auto last = std::upper_bound(first, starts_.end(), start + removed_len);
  size_t at = static_cast<size_t>(first - starts_.begin());
  size_t gone = static_cast<size_t>(last - first);
  for (size_t i = at; i < at + gone; ++i)
    extra_rows_ -= rows_[i] - 1;
  starts_.erase(first, last);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(at),
              rows_.begin() + static_cast<std::ptrdiff_t>(at + gone));
  long delta = static_cast<long>(inserted.size()) - static_cast<long>(removed_len);
  // The later starts shift before the new ones go in, since those are already offsets in the
  // edited text.
  for (size_t i = at; i < starts_.size(); ++i)
    starts_[i] = static_cast<size_t>(static_cast<long>(starts_[i]) + delta);
  std::vector<size_t> added;
  for (size_t k = inserted.find('\n'); k != std::string_view::npos; k = inserted.find('\n', k + 1))
    added.push_back(start + k + 1);
  starts_.insert(starts_.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), added.size(), 1);
  // The edited line wraps anew when it is next laid out.
  set_rows(at - 1, 1);
}

size_t LineIndex::line_of(size_t offset) const {
  auto it = std::upper_bound(starts_.begin(), starts_.end(), offset);
  return static_cast<size_t>(it - starts_.begin()) - 1;
}

void LineIndex::set_rows(size_t line, uint32_t rows) {
  if (line >= rows_.size())
    return;
  // A line takes at least one row, so the unsigned sum below cannot wrap under zero.
  rows = std::max<uint32_t>(rows, 1);
  extra_rows_ = extra_rows_ - (rows_[line] - 1) + (rows - 1);
  rows_[line] = rows;
}

size_t LineIndex::row_of_line(size_t line) const {
  if (extra_rows_ == 0)
    return line;
  size_t row = 0;
  for (size_t i = 0; i < line && i < rows_.size(); ++i)
    row += rows_[i];
  return row;
}

size_t LineIndex::line_at_row(size_t row) const {
  if (extra_rows_ == 0)
    return std::min(row, starts_.size() - 1);
  size_t acc = 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (row < acc + rows_[i])
      return i;
    acc += rows_[i];
  }
  return starts_.size() - 1;
}

} // namespace selvor::input
