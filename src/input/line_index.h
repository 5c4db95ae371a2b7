#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace selvor::input {

// Where each line of a text starts, kept up to date edit by edit, so that finding the lines
// in view never scans the whole text. Each line also remembers how many visual rows it
// wrapped into when it was last laid out (1 until then).
class LineIndex {
public:
  void reset(std::string_view text);
  // After `removed_len` bytes at `start` were replaced by `inserted`.
  void apply_edit(size_t start, size_t removed_len, std::string_view inserted);

  size_t line_count() const { return starts_.size(); }
  size_t line_start(size_t line) const { return starts_[line]; }
  // The line holding `offset`.
  size_t line_of(size_t offset) const;

  uint32_t rows(size_t line) const { return rows_[line]; }
  void set_rows(size_t line, uint32_t rows);
  // The first visual row of a line, and the total.
  size_t row_of_line(size_t line) const;
  size_t total_rows() const { return starts_.size() + extra_rows_; }
  // The line holding visual row `row`.
  size_t line_at_row(size_t row) const;

private:
  std::vector<size_t> starts_{0};
  std::vector<uint32_t> rows_{1};
  size_t extra_rows_ = 0; // rows beyond one per line
};

} // namespace selvor::input
