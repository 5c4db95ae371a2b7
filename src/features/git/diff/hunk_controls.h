#pragma once

#include "features/git/diff/diff_row_context.h"
#include "gui/element/div.h"
#include "gui/element/element.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace selvor::ui::git_diff {

// The number of a hunk's buttons, file × 10,000 + hunk; none for a hunk index that would meet
// the next file's numbers (the readers keep far fewer hunks a file).
std::optional<std::uint64_t> hunk_button_number(std::size_t file, std::size_t hunk);

// A changed line's row made a member of its hunk (press selects, hover marks it); the hunk's
// first changed line also carries Stage or Unstage and Restore. Other rows come back as they are.
gui::AnyElement render_diff_row_with_controls(const DiffRowContext &cx, std::size_t row,
                                              std::size_t file, std::size_t hunk, gui::Div line,
                                              bool changed, bool first_changed);

} // namespace selvor::ui::git_diff
