#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace selvor {
struct SelvorApp;
}

// The request view's collection picker: collections and their folders to file the active
// request into, a create row for a typed name, and "new folder".
namespace selvor::sidebar {

struct CollectionPickerRow {
  enum class Kind : std::uint8_t { collection, folder } kind = Kind::collection;
  bool has_folders = false;
  bool expanded = false;
  float space_above = 0;
  // Among the collections in scope (the project collection alone in the project view).
  std::size_t collection_index = 0;
  std::size_t depth = 0;
  std::size_t request_count = 0;
  // The folder's child indices from the collection's top level down, in the shared buffer.
  std::size_t path_start = 0;
  std::size_t path_end = 0;
};

struct CollectionPickerList {
  std::vector<CollectionPickerRow> rows;
  std::vector<std::uint64_t> keys;
  std::vector<std::size_t> paths;
};

struct CollectionMenuEntry {
  enum class Kind : std::uint8_t { row, create_collection, new_folder } kind = Kind::row;
  std::size_t index = 0;
  bool operator==(const CollectionMenuEntry &) const = default;
};

struct PickerTarget {
  std::string collection_id;
  std::optional<std::string> folder_id;
  bool operator==(const PickerTarget &) const = default;
};

// The picker's query: its search text trimmed, ASCII letters lowered.
std::string collection_picker_query(const SelvorApp &app);
CollectionPickerList collection_picker_rows(const SelvorApp &app);
std::vector<CollectionMenuEntry> collection_menu_entries(const SelvorApp &app,
                                                         std::size_t row_count);
// Moves the highlight by `step` options, wrapping at both ends, and scrolls a row option into
// view.
void move_collection_menu_highlight(SelvorApp &app, std::size_t row_count, int step);
// None when the row no longer leads to a collection or folder.
std::optional<PickerTarget> resolve_collection_picker_row(const SelvorApp &app,
                                                          const CollectionPickerList &list,
                                                          std::size_t row);
// Carries out the highlighted option and closes the picker; nothing (the picker stays open)
// with the highlight past the options.
void confirm_collection_menu(SelvorApp &app, const CollectionPickerList &list);
// A press on an option: highlights it, then confirms it.
void choose_collection_menu_option(SelvorApp &app, std::size_t option);
// A press on a list row: files the active request into the collection (and folder) that the row
// showed when it was drawn, and closes the picker.
void pick_collection_menu_target(SelvorApp &app, const std::string &collection_id,
                                 const std::optional<std::string> &folder_id);
void toggle_collection_menu_expanded(SelvorApp &app, const std::string &collection_id);
// The menu's Favorites row: the active request becomes a favorite, or stops being one; the
// picker closes.
void choose_collection_menu_favorites(SelvorApp &app);
// The request tab bar's collection button: opens or closes the picker on its first option.
void toggle_collection_picker(SelvorApp &app);

} // namespace selvor::sidebar
