#pragma once

#include "gui/geometry/geometry.h"
#include "gui/window/focus_handle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gui {

// What an element is to a screen reader. Elements without one (frames, spacers) are not shown
// to it; their described descendants are, under the nearest described ancestor.
enum class AccessRole : std::uint8_t {
  none,
  push_button,
  check_box,
  page_tab,
  page_tab_list,
  menu,
  menu_item,
  text_field,
  list,
  list_item,
  tree,
  tree_item,
  dialog,
  status_bar,
  alert,
  // A part of the window with a name that groups controls (the sidebar, a response).
  region,
  // A grid read by rows and columns (a response's headers); its cells are its descendants, or
  // the described children of its rows, one a column. A list's or a tree's items are the rows
  // of one column.
  table,
  table_row,
  table_cell,
  // Drawn text a reader is told as it reads (a field's label, a hint, an empty state); a
  // heading names the part below it.
  label,
  heading,
};

// The description an element carries for readers.
struct Accessibility {
  AccessRole role = AccessRole::none;
  // Empty: the text drawn inside the element, else its tooltip's first line.
  std::string name = {};
  // What the name does not say ("unsaved" on a tab with unsaved edits).
  std::string description = {};
  std::optional<bool> checked = {};  // a check box's mark
  bool mixed = false;                // a check box marked for some of what it stands for
  std::optional<bool> expanded = {}; // a folder row or a menu's trigger
  bool selected = false;             // the active tab, the open request's row
  bool disabled = false;
  // Pressed by a reader but passed by Tab: a strip's scroll arrow, whose tabs the arrow keys
  // reach themselves.
  bool skipped_by_tab = false;
  // A text field's text, its editing and lines.
  std::optional<std::string> value = {};
  // A long text (a response body) read only when a reader asks for it, never copied into a
  // frame: read in place of `value`, which is then given empty. The same object while the
  // text is the same.
  std::shared_ptr<const std::function<std::string_view()>> long_value = {};
  bool multi_line = false;
  bool read_only = false;
  bool masked = false; // a secret: the text is not given
  // A text shown without an input of its own (a response body): its selection as (anchor,
  // head) byte offsets into `value`; equal, the caret.
  std::optional<std::pair<std::size_t, std::size_t>> text_selection = {};
  // A table's column headers; a cell's row and column in its table (a row's or an item's:
  // its row, where its list draws only the rows in view; else its place among them).
  std::vector<std::string> columns = {};
  std::optional<std::pair<std::uint32_t, std::uint32_t>> cell = {};
  // A table's, a list's or a tree's rows, drawn or not, where only those in view are drawn.
  std::optional<std::uint32_t> row_count = {};
  // The keymap action a press does ("selvor::SendRequest"): the window tells its keys, as a
  // person reads them ("F5"), in `shortcut`.
  std::string action = {};
  std::string shortcut = {};
};

// One described element as the last frame drew it.
struct AccessNode {
  Accessibility about;
  std::uint64_t key = 0; // the element's global id: the same element in every frame
  std::uint32_t parent = ~0u;
  Bounds bounds;     // in window coordinates
  Bounds visible;    // the part its clips leave
  bool shown = true; // not clipped away entirely
  // Clipped away by a scrolling box that brings it back into view (a row scrolled out of its
  // list): still there to a reader, only off the screen.
  bool scrolled_out = false;
  std::optional<FocusId> focus;
  bool focused = false;
};

// Whether a screen reader listens to the windows (each frame says): views skip describing what
// costs to copy (a field's text) when none does.
bool readers_listening();
void set_readers_listening(bool listening);

// Roles a reader can press: the press is a click at the element's middle.
inline bool pressable(AccessRole r) {
  return r == AccessRole::push_button || r == AccessRole::check_box || r == AccessRole::page_tab ||
         r == AccessRole::menu_item || r == AccessRole::list_item || r == AccessRole::tree_item;
}

// Row `row` of the grid around it, its described children its cells.
inline Accessibility table_row_at(std::size_t row) {
  return {.role = AccessRole::table_row, .cell = std::pair{static_cast<std::uint32_t>(row), 0u}};
}

// The described elements of a frame, parents before children; built only while a reader
// listens.
struct AccessTree {
  std::vector<AccessNode> nodes;
  // The node that holds the window's keyboard focus, or none.
  std::optional<std::uint32_t> focused;
  // Text fields show their caret through the focused input.
  std::optional<std::uint32_t> input_owner;
};

} // namespace gui
