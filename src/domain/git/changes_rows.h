#pragma once

#include "domain/git/git_status.h"
#include "domain/records/git_panel_prefs.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The rows of the git panel's Changes list: sections, folders, entries and placeholders.
namespace selvor::git {

struct ChangesRow {
  enum class Kind : std::uint8_t { header, folder, entry, placeholder };
  Kind kind = Kind::entry;
  // Header: the section; folder: the section it lies in; placeholder: its message.
  std::string_view name;
  // Folder: its repository path and the text drawn.
  std::string path, label;
  std::uint64_t entry = 0;
  std::uint64_t depth = 0;
  bool collapsed = false;
  bool operator==(const ChangesRow &) const = default;
};

// Ties keep the status order.
void sort_entry_indices(std::vector<std::size_t> &indices, const std::vector<StatusEntry> &entries,
                        GitSortBy sort_by);
// The collapsed folders hold "section NUL folder path".
std::vector<ChangesRow> build_changes_rows(const std::vector<StatusEntry> &entries,
                                           const GitPanelPrefs &prefs,
                                           const std::set<std::string> &collapsed_sections,
                                           const std::set<std::string> &collapsed_folders);
std::vector<StatusEntry> entries_under_folder(const std::vector<StatusEntry> &entries,
                                              GitGroupBy group_by, std::string_view section,
                                              std::string_view folder);

} // namespace selvor::git
