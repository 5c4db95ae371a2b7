#include "features/sidebar/collection_picker.h"

#include "app/selvor_app.h"
#include "domain/text/ascii.h"
#include "features/history/history.h"
#include "features/sidebar/sidebar_field_text.h"
#include "features/sidebar/sidebar_rows.h"
#include "features/sidebar/tree_edits.h"
#include "input/picker_folder_rows.h"
#include "shell/focus.h"

#include <algorithm>

namespace selvor::sidebar {

namespace {

using Row = CollectionPickerRow;
using Entry = CollectionMenuEntry;

constexpr std::string_view new_folder_query = "new folder";

// The collections the picker offers, by their place in the library: the project collection
// alone in the project view. A project id that names no collection offers them all, as when no
// project is set, rather than an empty picker.
std::vector<std::size_t> scope(const SelvorApp &app) {
  const auto &library = app.collections();
  if (app.sidebar_view == SidebarView::project && app.project_collection_id)
    for (std::size_t i = 0; i < library.size(); ++i)
      if (library[i].id == *app.project_collection_id)
        return {i};
  std::vector<std::size_t> all(library.size());
  for (std::size_t i = 0; i < all.size(); ++i)
    all[i] = i;
  return all;
}

void close_picker(SelvorApp &app) {
  app.shell.menus.collection_menu_open = false;
  app.sidebar.picker_highlight = 0;
  if (app.shell.focus.focused_field.kind == FieldKind::NewCollection)
    shell::drop_focus(app.shell);
  // Emptied also when the field had lost the focus, so that the picker opens again on the
  // whole list rather than on a query typed for another request.
  set_field_text(app, FieldKind::NewCollection, "");
}

} // namespace

std::string collection_picker_query(const SelvorApp &app) {
  return sidebar_query(field_text(app, FieldKind::NewCollection));
}

CollectionPickerList collection_picker_rows(const SelvorApp &app) {
  CollectionPickerList out;
  const std::string query = collection_picker_query(app);
  const auto &library = app.collections();
  // Folder rows of every collection gather here; their paths share its buffer.
  input::PickerRows folders;
  std::vector<std::size_t> path;
  const auto in_scope = scope(app);
  for (std::size_t k = 0; k < in_scope.size(); ++k) {
    const LibraryCollection &c = library[in_scope[k]];
    const bool name_match = input::picker_name_matches(query, c.name);
    const bool folder_match =
        std::any_of(c.items.begin(), c.items.end(),
                    [&](const CollectionNode &n) { return input::folder_tree_matches(query, n); });
    if (!query.empty() && !name_match && !folder_match)
      continue;
    Row r;
    r.collection_index = k;
    r.space_above = out.rows.empty() ? 0.f : 4.f;
    r.has_folders = std::any_of(c.items.begin(), c.items.end(), [](const CollectionNode &n) {
      return std::holds_alternative<FolderNode>(n);
    });
    r.expanded = r.has_folders && (query.empty() ? app.sidebar.picker_expanded.contains(c.id)
                                                 : (name_match || folder_match));
    input::RequestCounts counts;
    r.request_count = input::count_requests_in_tree(c.items, counts);
    out.rows.push_back(r);
    out.keys.push_back(sidebar_row_key("collection", c.id));
    if (!r.expanded)
      continue;
    // A collection found by its own name lists all its folders, so that any of them can be
    // picked; one found through a folder lists the way to the matching folders only.
    std::optional<std::string_view> filter;
    if (!query.empty() && !name_match)
      filter = query;
    folders.rows.clear();
    folders.row_ids.clear();
    // Folder rows hang under their collection's row: a top-level folder is one step in (depth
    // 1), and the first folder under each collection sits against it (no gap), as the
    // menu draws them.
    folders.first_row = true;
    input::collect_picker_folder_rows(c.items, k, 1, filter, path, folders, counts);
    for (std::size_t i = 0; i < folders.rows.size(); ++i) {
      const input::PickerFolderRow &f = folders.rows[i];
      Row row;
      row.kind = Row::Kind::folder;
      row.space_above = f.top_gap;
      row.collection_index = k;
      row.depth = f.depth;
      row.request_count = f.request_count;
      row.path_start = f.path_start;
      row.path_end = f.path_end;
      out.rows.push_back(row);
      out.keys.push_back(folders.row_ids[i]);
    }
  }
  out.paths = std::move(folders.path_buffer);
  return out;
}

std::vector<CollectionMenuEntry> collection_menu_entries(const SelvorApp &app,
                                                         std::size_t row_count) {
  std::vector<Entry> out;
  out.reserve(row_count + 1);
  for (std::size_t i = 0; i < row_count; ++i)
    out.push_back({Entry::Kind::row, i});
  const std::string query = collection_picker_query(app);
  const auto in_scope = scope(app);
  // One create entry at most: typing the folder entry's own label asks for a folder, never for
  // a collection of that name beside it.
  if (iequals_ascii(query, new_folder_query)) {
    if (!in_scope.empty())
      out.push_back({Entry::Kind::new_folder, 0});
  } else if (!query.empty()) {
    const bool taken = std::any_of(in_scope.begin(), in_scope.end(), [&](std::size_t i) {
      return iequals_ascii(app.collections()[i].name, query);
    });
    if (!taken)
      out.push_back({Entry::Kind::create_collection, 0});
  }
  return out;
}

void move_collection_menu_highlight(SelvorApp &app, std::size_t row_count, int step) {
  const auto entries = collection_menu_entries(app, row_count);
  if (entries.empty())
    return;
  const auto n = static_cast<std::int64_t>(entries.size());
  std::int64_t next = (app.sidebar.picker_highlight + step) % n;
  if (next < 0)
    next += n;
  app.sidebar.picker_highlight = next;
  const Entry &e = entries[static_cast<std::size_t>(next)];
  if (e.kind == Entry::Kind::row)
    app.sidebar.picker_scroll.scroll_to_item(e.index);
}

std::optional<PickerTarget> resolve_collection_picker_row(const SelvorApp &app,
                                                          const CollectionPickerList &list,
                                                          std::size_t row) {
  if (row >= list.rows.size())
    return std::nullopt;
  const Row &r = list.rows[row];
  const auto in_scope = scope(app);
  if (r.collection_index >= in_scope.size())
    return std::nullopt;
  const LibraryCollection &c = app.collections()[in_scope[r.collection_index]];
  if (r.kind == Row::Kind::collection)
    return PickerTarget{c.id, std::nullopt};
  const std::vector<CollectionNode> *level = &c.items;
  const FolderNode *folder = nullptr;
  for (std::size_t k = r.path_start; k < r.path_end; ++k) {
    if (k >= list.paths.size() || list.paths[k] >= level->size())
      return std::nullopt;
    folder = std::get_if<FolderNode>(&(*level)[list.paths[k]]);
    if (!folder)
      return std::nullopt;
    level = &folder->children;
  }
  if (!folder)
    return std::nullopt;
  return PickerTarget{c.id, folder->id};
}

void confirm_collection_menu(SelvorApp &app, const CollectionPickerList &list) {
  const auto entries = collection_menu_entries(app, list.rows.size());
  if (app.sidebar.picker_highlight < 0 ||
      static_cast<std::size_t>(app.sidebar.picker_highlight) >= entries.size())
    return;
  const auto at = static_cast<std::size_t>(app.sidebar.picker_highlight);
  switch (entries[at].kind) {
  case Entry::Kind::row:
    if (auto target = resolve_collection_picker_row(app, list, entries[at].index))
      add_request_to_collection(app, target->collection_id, target->folder_id);
    break;
  case Entry::Kind::create_collection:
    create_collection(app);
    break;
  case Entry::Kind::new_folder: {
    // Into the last listed row that still leads somewhere, else the first collection.
    std::optional<PickerTarget> parent;
    for (std::size_t k = at; k-- > 0 && !parent;)
      if (entries[k].kind == Entry::Kind::row)
        parent = resolve_collection_picker_row(app, list, entries[k].index);
    if (!parent) {
      const auto in_scope = scope(app);
      if (in_scope.empty())
        break;
      parent = PickerTarget{app.collections()[in_scope.front()].id, std::nullopt};
    }
    // The picker closes first: the new folder's rename takes the focus.
    close_picker(app);
    create_folder(app, parent->collection_id, parent->folder_id, "New Folder");
    return;
  }
  }
  close_picker(app);
}

void choose_collection_menu_option(SelvorApp &app, std::size_t option) {
  app.sidebar.picker_highlight = static_cast<std::int64_t>(option);
  confirm_collection_menu(app, collection_picker_rows(app));
}

void pick_collection_menu_target(SelvorApp &app, const std::string &collection_id,
                                 const std::optional<std::string> &folder_id) {
  add_request_to_collection(app, collection_id, folder_id);
  close_picker(app);
}

void choose_collection_menu_favorites(SelvorApp &app) {
  storage::toggle_favorite(app);
  close_picker(app);
}

void toggle_collection_menu_expanded(SelvorApp &app, const std::string &collection_id) {
  auto &set = app.sidebar.picker_expanded;
  if (!set.erase(collection_id))
    set.insert(collection_id);
}

void toggle_collection_picker(SelvorApp &app) {
  app.sidebar.picker_highlight = 0;
  shell::toggle_collection_menu(app.shell);
  // It opens at the top of its list, wherever the list was left.
  if (app.shell.menus.collection_menu_open)
    app.sidebar.picker_scroll.set_offset({0, 0});
}

} // namespace selvor::sidebar
