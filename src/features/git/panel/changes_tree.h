#pragma once

#include "features/git/changes_list.h"
#include "features/git/panel/git_pieces.h"
#include "gui/element/element.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace selvor::collection_git {
struct GitPanelState;
}

namespace selvor::ui::git {

// Row `index` of the changes list: a section header, a folder, a file or a placeholder; an
// empty element before the first status and past the end. `list_focused`: the list has the
// keyboard focus.
gui::AnyElement
render_changes_row(const collection_git::GitPanelState &git, bool list_focused,
                   const std::shared_ptr<const collection_git::ChangesRowList> &rows,
                   std::size_t index, const GitColors &c, const GitUpdate &update);

// A right press that opens the panel's menu at the pointer, every other git menu closed.
gui::Div::Listener<gui::MouseDownEvent>
open_panel_menu_on_press(const GitUpdate &update,
                         std::optional<std::pair<std::string, std::string>> folder = std::nullopt);

// A right press that opens a file's menu at the pointer, other overlays closed.
gui::Div::Listener<gui::MouseDownEvent> open_entry_menu_on_press(const GitUpdate &update,
                                                                 std::string path);

} // namespace selvor::ui::git
