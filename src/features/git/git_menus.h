#pragma once

#include "domain/git/git_status.h"
#include "domain/records/git_panel_prefs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gui {
class App;
}
namespace selvor {
struct SelvorApp;
}

// What the git panel's menus work out before their rows are built, and what their rows do
// that is more than one call.
namespace selvor::collection_git {

// The entry menu's facts of one changed file, from its two status letters.
struct EntryMenuFacts {
  const char *discard_label = "Discard Changes";
  bool new_file = false;
  // Every change of the file is in the index: the menu offers "Unstage File".
  bool staged = false;
  bool operator==(const EntryMenuFacts &) const = default;
};
EntryMenuFacts entry_menu_facts(char32_t x, char32_t y);

// A folder row of the changes list: its section and its path.
struct ChangesScope {
  std::string section;
  std::string folder;
  bool operator==(const ChangesScope &) const = default;
};

struct ChangesMenuState {
  // Tracked changes in scope with a change in the index, in status order.
  std::vector<std::string> tracked_paths;
  // Every new file of the whole status, whatever the scope.
  std::vector<std::string> new_paths;
  std::optional<std::string> folder_absolute_path;
  std::string folder_relative_path;
  bool has_tracked_changes = false;
  bool has_tracked_in_scope = false;
  bool has_staged = false;
  bool has_unstaged = false;
  bool has_new = false;
  bool has_stashes = false;
  GitGroupBy group_by = GitGroupBy::status;
};
ChangesMenuState changes_menu_state(const SelvorApp &app, const std::optional<ChangesScope> &scope);

// The root joined with a path of the repository by the platform's rules.
std::string absolute_repo_path(const std::string &root, const std::string &path);

// One plain-text item on the system clipboard.
void copy_text_to_clipboard(SelvorApp &app, const std::string &text);
// The commit card's Copy SHA: the full sha the card was drawn with, as one plain-text entry.
void copy_commit_sha(gui::App &app, const std::string &sha);

// The row becomes the selection and the range anchor, and the changes list takes the keys.
void select_changes_row(SelvorApp &app, const std::optional<std::string> &key);

// Opens the stash dialog: 0 every change with untracked files, 1 tracked, 2 staged.
void open_stash_dialog(SelvorApp &app, std::uint8_t mode);

enum class ViewOption : std::uint8_t {
  list,
  tree,
  sort_path,
  sort_name,
  group_none,
  group_status,
  group_staging
};
// Sets the option in the settings; when that changed something (a sort always does), the
// panel and an open project diff follow at once and the settings are saved.
void choose_view_option(SelvorApp &app, ViewOption option);

// The remote menu's second view: "fetch" or "push" asks which remote.
void set_remote_pick_verb(SelvorApp &app, const char *verb);

} // namespace selvor::collection_git
