#pragma once

#include "gui/window/input_event.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace selvor {
struct SelvorApp;
}

// The project diff page's keys and the actions behind its toolbar and headers.
namespace selvor::collection_git {

// 0 stage, 1 unstage (flag: then go to the next hunk), 2 stage or unstage in place, 3 the
// adjacent hunk (flag: 1 next, 0 previous), 5 fold or unfold every file, 6 the first key of the
// restore chord, 7 not a diff key.
struct DiffKeyCode {
  std::uint8_t code = 7;
  std::uint8_t flag = 0;
  bool operator==(const DiffKeyCode &) const = default;
};
DiffKeyCode project_diff_key_code(std::string_view key, bool control, bool alt, bool shift);

// Stages or unstages the selected hunk (the first one when none is selected) by `code`.
void toggle_hunk_staging(SelvorApp &app, std::uint8_t code, bool and_next);
// Asks to restore the selected hunk and go on to the next one.
void restore_selected_hunk(SelvorApp &app);
// Commits the typed message, or shows the git panel with the cursor in the message.
void commit_from_project_diff(SelvorApp &app);

// The page's keys while it shows the work tree; what took the key, or none.
std::optional<std::string_view> handle_project_diff_key(SelvorApp &app, const gui::KeyDownEvent &e);

void toggle_file_fold(SelvorApp &app, const std::string &path);
// Unified (false) or split (true) rows; kept as the panel's preference.
void set_diff_split(SelvorApp &app, bool split);
// The commit header's description shows whole or folds to its first line.
void toggle_commit_description(SelvorApp &app);
// What this window just wrote to the clipboard, for the Copy SHA button's check mark.
void note_copied_text(SelvorApp &app, const std::string &text);

} // namespace selvor::collection_git
