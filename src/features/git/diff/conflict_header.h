#pragma once

#include "domain/git/conflict_blocks.h"
#include "features/git/diff/diff_row_context.h"
#include "gui/element/element.h"

#include <cstddef>

namespace selvor::ui::git_diff {

// "Conflict N" and the buttons that keep our side, theirs, or both.
gui::AnyElement render_conflict_header(const DiffRowContext &cx, std::size_t file,
                                       std::size_t block,
                                       const ::selvor::git::ConflictBlock &conflict);

} // namespace selvor::ui::git_diff
