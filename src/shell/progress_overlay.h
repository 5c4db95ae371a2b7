#pragma once

#include "gui/element/div.h"
#include "shell/shell_colors.h"

#include <cstdint>
#include <optional>
#include <string>

namespace selvor::ui {

// The full-window backdrop of a progress overlay: the raised surface at 80 % of its alpha; it
// takes every left press.
gui::Div progress_backdrop(const std::string &id, const ShellColors &colors);
// The card of a progress overlay.
gui::Div progress_card(const std::string &id, const ShellColors &colors);
// The header: the open-folder mark and the title in the text colour, then the detail line
// (when given) beside it in the placeholder colour, each on one line.
gui::AnyElement progress_caption_row(const std::string &caption,
                                     const std::optional<std::string> &detail,
                                     const ShellColors &colors);
gui::AnyElement progress_caption_row(const std::string &caption, const ShellColors &colors);
// The loader band: the spinner and the label with "…", on the editor background between two
// lines.
gui::AnyElement progress_loader_row(gui::AnyElement spinner, const std::string &label,
                                    const ShellColors &colors);
// The loader band's mark in the placeholder colour, turning once every 2 seconds while animations
// are on; a new key (a new operation) starts it from the beginning.
gui::AnyElement progress_spinner(const std::string &id, std::uint64_t key, bool animations,
                                 const ShellColors &colors);
// The same mark, in the muted colour, where several show at once (one per collection header):
// `id` names the mark and its animation.
gui::AnyElement progress_spinner(gui::ElementId id, bool animations, const ShellColors &colors);

} // namespace selvor::ui
