#pragma once

#include "domain/git/git_status.h"
#include "features/git/diff/diff_row_context.h"
#include "gui/element/element.h"

#include <cstdint>
#include <vector>

namespace selvor::ui::git_diff {

// What Stage All can do with the status: stage work-tree, untracked or unmerged changes, or
// unstage staged ones (never an unmerged file).
struct StageAllLook {
  bool can_stage = false, can_unstage = false;
  bool unstage_mode() const { return !can_stage && can_unstage; }
  bool operator==(const StageAllLook &) const = default;
};
StageAllLook stage_all_look(const std::vector<::selvor::git::StatusEntry> *status);

gui::AnyElement render_project_diff_toolbar(const DiffRowContext &cx, std::uint64_t added,
                                            std::uint64_t removed);

} // namespace selvor::ui::git_diff
