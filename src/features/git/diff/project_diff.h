#pragma once

#include "domain/git/default_branch.h"
#include "domain/git/diff_readers.h"
#include "domain/git/git_log.h"
#include "gui/element/list.h"
#include "gui/exec/clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The project diff page's model: what it shows, its rows, its hunk selection.
namespace selvor::collection_git {

using DefaultBranchBase = git::DefaultBranchBase;

struct DiffTarget {
  std::optional<std::string> path;
  std::optional<DefaultBranchBase> base;
  git::DiffScope scope = git::DiffScope::head;
  bool operator==(const DiffTarget &) const = default;
};

// One row of the page's list: indices into the loaded files, never their text.
struct ProjectDiffRow {
  enum class Kind : std::uint8_t {
    file_header,
    binary_notice,
    empty_change_notice,
    conflict_header,
    conflict_line,
    hunk_header,
    unified_line,
    split_line,
    file_omission,
    more_files,
  };
  Kind kind = Kind::file_header;
  std::size_t file = 0;
  // The hunk, or the conflict block.
  std::size_t hunk = 0;
  std::size_t line = 0;
  std::optional<std::size_t> left, right;
  bool ours = false;
  std::size_t count = 0;
  bool operator==(const ProjectDiffRow &) const = default;
};

struct ProjectDiffPage {
  // What is loaded (or loading) for the working tree.
  DiffTarget target;
  // The sha of a commit page; none for the working tree.
  std::optional<std::string> commit;
  // A commit page's subject until its header arrives, then the header.
  std::string commit_subject;
  std::optional<git::CommitDetail> commit_header;
  // A stash page: its index; `commit` then holds "stash@{N}".
  std::optional<std::size_t> stash;
  std::optional<std::vector<git::DiffFile>> files;
  std::optional<std::string> load_error;
  std::optional<git::LineKey> selected_hunk;
  std::vector<ProjectDiffRow> rows;
  std::vector<std::string> folded_files;
  std::size_t omitted_files = 0;
  git::HunkStates hunk_staged;
  std::uint64_t diff_fingerprint = 0, staged_fingerprint = 0, staged_generation = 0;
  bool diff_loading = false, staged_read_running = false, staged_read_stale = false;
  bool split = false, word_diff = false, scroll_to_selection = false;
  // The row the list scrolls to next; the view takes it.
  std::optional<std::size_t> scroll_to_row;
  // Loads started for this page, for the probe and the tests.
  std::uint64_t loads_started = 0;
  // What the pointer is over: a hunk's changed lines or controls, a file's header.
  std::optional<git::LineKey> hovered_hunk;
  std::optional<std::size_t> hovered_header;
  bool description_expanded = false;
  // Counts rebuilds of `rows`, so that the list measures its rows again.
  std::uint64_t rows_generation = 0;
  gui::ListState list;
  std::uint64_t list_generation = 0;
};

// What the page's views keep across pages: the text the clipboard is known to hold, whether
// the window was active at the last frame, and the start of a Ctrl+K chord.
struct ProjectDiffView {
  std::optional<std::string> clipboard_text;
  bool window_active = false;
  std::optional<gui::Instant> restore_chord_at;
};

std::string project_diff_title(const ProjectDiffPage &page);
void rebuild_project_diff_rows(ProjectDiffPage &page);
// An open page takes the default word and split settings; its rows are rebuilt only when the
// split changes.
void follow_diff_defaults(ProjectDiffPage &page, bool split, bool word_diff);
void install_diff_files(ProjectDiffPage &page, std::vector<git::DiffFile> files);
std::vector<git::LineKey> visible_hunks(const ProjectDiffPage &page);
bool select_adjacent_hunk(ProjectDiffPage &page, bool forward);
// Scrolls to the file's header row when the file is loaded.
void reveal_diff_file(ProjectDiffPage &page, const std::string &path);

// The status entries a scope shows, in order; with a path only that file's.
std::vector<git::StatusEntry> entries_for_scope(const std::vector<git::StatusEntry> &entries,
                                                git::DiffScope scope,
                                                const std::optional<std::string> &path);

} // namespace selvor::collection_git
