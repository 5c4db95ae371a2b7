#pragma once

#include "domain/git/git_status.h"
#include "domain/records/git_panel_prefs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {
struct SelvorApp;
}

// The rows of the changes list: section headers, folders of the tree view, files and the
// placeholders of empty sections, in display order.
namespace selvor::collection_git {

struct ChangesRow {
  enum class Kind : std::uint8_t { section, folder, entry, placeholder };
  Kind kind = Kind::entry;
  // The section the row belongs to (empty when the list is not grouped).
  std::string section;
  // A folder's path from the repository root; an entry's path.
  std::string path;
  // A folder's own name, or a placeholder's text.
  std::string label;
  // An entry's index into the status entries, and its ordinal among the file rows.
  std::size_t entry = 0;
  std::size_t ordinal = 0;
  std::size_t depth = 0;
  bool folded = false;
  bool operator==(const ChangesRow &) const = default;
};

struct ChangesRowList {
  std::vector<ChangesRow> rows;
  std::uint64_t hash = 0;
};

struct ChangesListInputs {
  const std::vector<git::StatusEntry> *entries = nullptr;
  bool tree_view = false;
  GitGroupBy group_by = GitGroupBy::status;
  GitSortBy sort_by = GitSortBy::path;
  const std::vector<std::string> *collapsed_sections = nullptr;
  const std::set<std::string> *folded_folders = nullptr;
};

std::vector<ChangesRow> changes_rows(const ChangesListInputs &in);
// The rows of the panel's status, rebuilt only when the entries, the view options or the
// folds changed since the last call.
std::shared_ptr<const ChangesRowList> cached_changes_rows(SelvorApp &app);

// "h:" section; "d:" section NUL path; "e:" path; "p:" text.
std::string changes_row_key(const ChangesRow &row);
// The key of a folder in the folded set: section NUL path.
std::string folder_fold_key(std::string_view section, std::string_view path);

// 2 every file fully staged, 1 some staged part, 0 none (and for no files).
std::uint8_t entries_staged_state(const std::vector<git::StatusEntry> &entries);
bool entry_fully_staged(const git::StatusEntry &e);
// The paths a stage or unstage of these entries names (a rename's source too).
std::vector<std::string> entry_paths(const std::vector<git::StatusEntry> &entries);

void toggle_section_collapse(SelvorApp &app, const std::string &section);
void toggle_folder_fold(SelvorApp &app, const std::string &section, const std::string &path);
// Stages every one of the entries unless all are fully staged, then unstages them.
void toggle_entries_staging(SelvorApp &app, const std::vector<git::StatusEntry> &entries);
// The same for a folder's files in one section, read from the status as it is at the press:
// a press that lands before the next frame must not act on the files the last frame drew.
void toggle_folder_staging(SelvorApp &app, const std::string &section, const std::string &path);
// A checkbox press on a file; with Shift held after an earlier press, the files between the
// two in the list are staged together and the earlier press stays the range's anchor. A
// resolved conflict's box takes no press.
void press_entry_checkbox(SelvorApp &app, const std::string &path, bool shift);

// Remembers every path in conflict since the merge began, forgets a path once it leaves the
// status, and gives the remembered paths whose change is now staged and no longer in conflict.
std::vector<std::string> update_conflict_memory(std::vector<std::string> &conflict_paths,
                                                const std::vector<git::StatusEntry> &entries);

} // namespace selvor::collection_git
