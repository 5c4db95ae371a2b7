#pragma once

#include "domain/git/conflict_blocks.h"
#include "features/git/diff/project_diff.h"

#include <cstddef>
#include <string>

namespace selvor {
struct SelvorApp;
}

// The project diff's operations: stage, unstage and restore one hunk, resolve one conflict
// block, switch the scope and fold every file.
namespace selvor::collection_git {

struct GitPanelState;

void start_stage_hunk(SelvorApp &app, std::size_t file, std::size_t hunk, bool and_next);
void start_unstage_hunk(SelvorApp &app, std::size_t file, std::size_t hunk, bool and_next);
// Asks first unless the discard confirmation is turned off.
void ask_restore_hunk(SelvorApp &app, std::size_t file, std::size_t hunk, bool and_next);
void start_restore_hunk(SelvorApp &app, const std::string &patch, bool and_next);
void resolve_conflict(SelvorApp &app, std::size_t file, std::size_t block,
                      git::ConflictChoice choice);

git::HunkState hunk_staged_state(const ProjectDiffPage &page, std::size_t file, std::size_t hunk);
bool can_restore_hunks(const GitPanelState &git, std::size_t file);
void set_diff_scope(SelvorApp &app, git::DiffScope scope);
void toggle_fold_all_files(SelvorApp &app);
// A changed file's "Open File": the request the file holds in a tab when the library has one,
// else the uncommitted diff of that path alone. The entry-click setting is for presses in the
// changes list, not for this button.
void open_changed_file(SelvorApp &app, const std::string &path);

} // namespace selvor::collection_git
