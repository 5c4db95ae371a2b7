#pragma once

#include "features/git/git_repository_services.h"
#include "features/git/panel/git_pieces.h"
#include "gui/element/div.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Per-item pieces of the git panel's lists and of the feedback form; the chips' own look is
// the git panel's, handed in by its caller.
namespace selvor::ui {

// "ctrl-shift-k" reads "Ctrl-Shift-K", "ctrl--" "Ctrl--", "pagedown" "PageDown".
std::string keystroke_label_text(std::string_view keystroke);
// One label element per keystroke, in the caller's colour; a one-character label sits in a
// 14 px square.
std::vector<gui::AnyElement> keystroke_labels(const std::vector<std::string> &keystrokes,
                                              gui::Hsla color);

// The tag chips of a history row: at most three, ids "git-commit-<row>-tag-<k>", each a
// click that makes the commit (with that name) the project diff's scope.
using RefChip = std::function<gui::AnyElement(const std::string &name)>;
std::vector<gui::AnyElement> history_tag_chips(const git::GitUpdate &update, std::size_t row,
                                               const DiffCommitScope &commit, const RefChip &chip);

// The ref chips of a Git Graph row, one per ref; a click selects the row, loads its commit and
// makes the commit with that ref the project diff's scope (a tag as a list of one name).
struct GraphRef {
  std::string name;
  enum class Kind : std::uint8_t { checked_out, local, remote, tag } kind = Kind::local;
};
using GraphChip =
    std::function<gui::Div(const std::string &name, bool checked_out, gui::ElementId id)>;
std::vector<gui::AnyElement> graph_ref_chips(const git::GitUpdate &update, std::size_t row,
                                             const DiffCommitScope &commit,
                                             const std::vector<GraphRef> &refs,
                                             const GraphChip &chip);

// The press of a changed-file row in a Git Graph commit's detail: the row is selected and
// the commit with that file (a list of one, or the single text) becomes the diff's scope.
gui::Div::Listener<gui::MouseDownEvent>
graph_file_row_press(const git::GitUpdate &update, std::size_t position, DiffCommitScope scope);

// One attached screenshot of the feedback form, id "feedback-screenshot-<index>", with its
// remove button "feedback-screenshot-remove-<index>", whose press hands `remove` the index.
gui::AnyElement feedback_screenshot_chip(std::size_t index, const std::filesystem::path &path,
                                         const ShellColors &c,
                                         std::function<void(std::size_t)> remove);

} // namespace selvor::ui
