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

// One label element per keystroke as the git panel's hints read it ("ctrl-shift-k" reads
// "Ctrl-Shift-K"), in the caller's colour; a one-character label sits in a 14 px square.
std::vector<gui::AnyElement> keystroke_labels(const std::vector<std::string> &keystrokes,
                                              gui::Hsla color);

// One attached screenshot of the feedback form, id "feedback-screenshot-<index>", with its
// remove button "feedback-screenshot-remove-<index>", whose press hands `remove` the index.
gui::AnyElement feedback_screenshot_chip(std::size_t index, const std::filesystem::path &path,
                                         const ShellColors &c,
                                         std::function<void(std::size_t)> remove);

} // namespace selvor::ui
