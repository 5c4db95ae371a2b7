#pragma once

#include "domain/response/body_view.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// The rows of a body that are shown: all of them while nothing is folded (no list at all),
// else the rows outside folded regions, ascending, kept as runs of consecutive rows so that
// its size follows the folds, not the rows.
struct VisibleRows {
  struct Run {
    std::size_t row = 0;      // first row of the run
    std::size_t position = 0; // its visible position
    std::size_t count = 0;
    bool operator==(const Run &) const = default;
  };
  bool all = true;
  std::size_t row_count = 0;
  std::vector<Run> runs;
  std::size_t shown = 0;

  std::size_t size() const { return all ? row_count : shown; }
  // The row shown at visible position k (k < size()).
  std::size_t row_at(std::size_t k) const;
  // The visible position of a row; none when a fold hides it.
  std::optional<std::size_t> position_of(std::size_t row) const;
  // The number of visible rows before `row`.
  std::size_t shown_before(std::size_t row) const;
  // Every visible row, for small bodies and tests.
  std::vector<std::uint32_t> listed() const;
};

using FoldedRows = std::set<std::uint64_t>;

VisibleRows compute_visible_rows(std::size_t row_count, const FoldedRows &folded,
                                 const std::vector<BodyFold> &folds);

// The region that opens on `row`; none for other rows.
const BodyFold *fold_starting_at(const std::vector<BodyFold> &folds, std::uint64_t row);

// Row i of a text: from its start to the next, without the line feed that ends it.
std::string_view row_text(std::string_view text, const std::vector<std::uint32_t> &starts,
                          std::size_t row);
// The byte range [start, end) of row i in the text, as row_text.
std::pair<std::size_t, std::size_t>
row_range(std::string_view text, const std::vector<std::uint32_t> &starts, std::size_t row);
// The row holding a byte offset (its range including its end).
std::size_t row_of_offset(const std::vector<std::uint32_t> &starts, std::size_t offset);

// " … }  3 keys": what a folded row shows after its text.
std::string fold_summary(const BodyFold &fold);

// The visible rows joined by line feeds, a folded row followed by " … " and its closing row.
std::string copy_visible_text(std::string_view text, const std::vector<std::uint32_t> &starts,
                              const VisibleRows &visible, const FoldedRows &folded,
                              const std::vector<BodyFold> &folds);

// Unfolds every folded region that hides `row`, outermost first; the row's visible position
// afterwards, none when the row is beyond the last. `changed` tells whether anything unfolded.
std::optional<std::size_t> reveal_row(std::size_t row_count, FoldedRows &folded,
                                      const std::vector<BodyFold> &folds, std::size_t row,
                                      bool &changed);

// The text the response views show, copy, search and select: the display text, or the body
// when none; empty for an empty body, whose display is only a placeholder.
std::string_view shown_response_text(const ResponseBodyView &view);
// Its size, without writing out a text kept as lines.
std::size_t shown_response_size(const ResponseBodyView &view);

} // namespace selvor
