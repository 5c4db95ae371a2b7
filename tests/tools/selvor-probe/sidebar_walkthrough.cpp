/*
 * Copies a collection folder aside, runs the open-collection flow on it without a window, and
 * turns the resulting sidebar into lines of text. The copy comes first because opening writes into
 * the folder. The open step then feeds the app each stage's result in turn on the calling thread,
 * and the last step builds the rows from the app's state. The SelvorApp passed in carries
 * everything between opening and listing, including which collections and folders are expanded.
 */
#include "sidebar_walkthrough.h"

#include "app/selvor_app.h"
#include "domain/opencollection/item_names.h"
#include "features/sidebar/open_collection_flow.h"
#include "features/sidebar/request_labels.h"
#include "features/sidebar/sidebar_field_text.h"
#include "features/sidebar/sidebar_rows.h"

#include <fmt/format.h>

#include <cstdlib>

namespace probe {

namespace fs = std::filesystem;
using namespace selvor;

std::expected<FolderCopy, selvor::Error> copy_to_temporary_folder(const std::string &dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec))
    return std::unexpected(dir + " is not a folder");
  // The TempDir lives in the returned FolderCopy, so the copied files last only as long as the
  // caller keeps that object.
  FolderCopy copy{std::make_unique<support::TempDir>(), {}};
  copy.path = copy.temp->path() / fs::path(dir).lexically_normal().filename();
  // A path ending in a slash, such as /data/api/, has an empty file name; the copy is then called
  // "folder" so that it is still a directory below the temporary one.
  if (copy.path.filename().empty())
    copy.path = copy.temp->path() / "folder";
  // Links are copied as links: the reader then meets them as it would in the folder itself,
  // and nothing a link points at outside the folder is copied in. A relative link that leaves
  // the folder would point at nothing from the copy, so it gets the absolute path of its target.
  fs::create_directories(copy.path, ec);
  const fs::path root = fs::absolute(dir, ec).lexically_normal();
  fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec);
  // The iterator visits a directory before its contents, so the target's parent exists by the time
  // a child is copied. With no options set it does not descend into linked directories.
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::directory_entry &entry = *it;
    const fs::path target = copy.path / entry.path().lexically_relative(dir);
    std::error_code kind_ec;
    // The link test must come first: is_directory and is_regular_file follow links, so a linked
    // folder would otherwise be recreated as a plain empty one.
    if (entry.is_symlink(kind_ec)) {
      const fs::path points_at = fs::read_symlink(entry.path(), ec);
      // Breaking out here skips it.increment, which writes ec again, so the check after the loop
      // still sees this failure.
      if (ec)
        break;
      const fs::path resolved =
          (root / entry.path().lexically_relative(dir)).parent_path() / points_at;
      // With the folder /data/api, a link in users/ to ../../shared/x resolves to /data/shared/x,
      // which is ../shared/x from the root and so leaves the folder. A link to ../common.yml gives
      // common.yml and is copied unchanged.
      const fs::path inside = resolved.lexically_normal().lexically_relative(root);
      if (points_at.is_relative() && (inside.empty() || *inside.begin() == ".."))
        fs::create_symlink(resolved.lexically_normal(), target, ec);
      else
        fs::copy_symlink(entry.path(), target, ec);
    } else if (entry.is_directory(kind_ec))
      fs::create_directory(target, ec);
    else if (entry.is_regular_file(kind_ec))
      fs::copy_file(entry.path(), target, ec);
  }
  if (ec)
    return std::unexpected("Could not copy " + dir + ": " + ec.message());
  return copy;
}

namespace {

// Folder ids go into the same set as collection ids, at every depth, because the row builder takes
// a single expanded set.
void expand_folders(const std::vector<CollectionNode> &nodes, std::set<std::string> &out) {
  for (const auto &n : nodes)
    if (const auto *f = std::get_if<FolderNode>(&n)) {
      out.insert(f->id);
      expand_folders(f->children, out);
    }
}

const char *kind_name(sidebar::SidebarRowKind k) {
  switch (k) {
  case sidebar::SidebarRowKind::FavoritesHeader:
    return "favorites-header";
  case sidebar::SidebarRowKind::Favorite:
    return "favorite";
  case sidebar::SidebarRowKind::NoCollections:
    return "no-collections";
  case sidebar::SidebarRowKind::Skeleton:
    return "skeleton";
  case sidebar::SidebarRowKind::CollectionHeader:
    return "collection";
  case sidebar::SidebarRowKind::Folder:
    return "folder";
  case sidebar::SidebarRowKind::Request:
    return "request";
  case sidebar::SidebarRowKind::Note:
    return "note";
  case sidebar::SidebarRowKind::Unreadable:
    return "unreadable";
  }
  return "";
}

// A request without an explicit name shows its endpoint text instead; a GET named Get user reads
// "GET Get user".
std::string request_label(const RequestItem &r) {
  auto name = opencollection::explicit_request_name(r);
  return r.request.method + " " + (name ? *name : sidebar::endpoint_text(r.request));
}

} // namespace

void open_folder_with_every_candidate(SelvorApp &app, const fs::path &folder, bool expand_all) {
  sidebar::begin_open_collection(app, folder);
  // Read only after the flow has begun, then handed back with each result, so that all of them
  // carry this flow's number.
  auto generation = app.sidebar.open_collection_generation;
  sidebar::apply_scan_result(app, generation, sidebar::scan_folder_task(folder, nullptr));
  // A selection left by the scan is opened as it stands. With no selection but a flow still
  // present, the flow's one folder is prepared directly; with neither, nothing more is opened.
  if (app.sidebar.open_collection_selection) {
    sidebar::open_selected_collections(app);
  } else if (app.sidebar.open_collection_flow) {
    auto prepared = sidebar::prepare_folders_task({app.sidebar.open_collection_flow->folder});
    if (prepared)
      sidebar::insert_prepared_collections(app, generation, std::move(*prepared));
    else
      sidebar::apply_prepare_result(app, generation, std::move(prepared));
  }
  // This covers every collection in the app, including those that were there before the call.
  if (expand_all)
    for (const auto &c : app.collections()) {
      app.expanded_collections.insert(c.id);
      expand_folders(c.items, app.expanded_collections);
    }
}

std::vector<std::string> sidebar_row_lines(const SelvorApp &app) {
  // The inputs are pointers into the app, so the app must stay unchanged while the rows are built
  // and resolved. The current search text takes part too, so a filled search field affects the
  // lines.
  sidebar::SidebarRowInputs in;
  in.view = SidebarView::collections;
  in.collections = &app.collections();
  in.favorites = &app.favorites;
  in.expanded = &app.expanded_collections;
  in.query = sidebar::sidebar_query(sidebar::field_text(app, FieldKind::SidebarSearch));
  in.unreadable = &app.sidebar.unreadable;
  auto list = sidebar::build_sidebar_rows(in);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.rows.size(); ++i) {
    const auto &row = list.rows[i];
    std::string label;
    using K = sidebar::SidebarRowKind;
    // The meaning of row.index depends on the kind: a position among the favorites for a favorite,
    // a position among the collections for the kinds below that use it.
    switch (row.kind) {
    case K::FavoritesHeader:
      label = "Favorites";
      break;
    case K::Favorite:
      label = request_label(app.favorites[row.index]);
      break;
    case K::NoCollections:
      label = "No collections yet.";
      break;
    case K::Skeleton:
      break;
    case K::Note:
      label = std::string(row.note);
      break;
    // For this kind path_start is the position in the collection's list of unreadable files, not
    // an offset into list.paths.
    case K::Unreadable: {
      const auto &files = app.sidebar.unreadable.at(app.collections()[row.index].id);
      label = files[row.path_start].path + ": " + files[row.path_start].reason;
      break;
    }
    case K::CollectionHeader:
      label = app.collections()[row.index].name;
      break;
    case K::Folder:
    case K::Request: {
      // A row that resolves to no node keeps an empty label; any node that is not a folder is read
      // as a request.
      const auto *node = sidebar::resolve_row_node(app.collections()[row.index], list.paths, row);
      if (const auto *f = node ? std::get_if<FolderNode>(node) : nullptr)
        label = f->name;
      else if (node)
        label = request_label(std::get<RequestItem>(*node));
      break;
    }
    }
    // The keys run parallel to the rows and are padded to 16 hex digits, so key 0xab prints as
    // 00000000000000ab.
    out.push_back(
        fmt::format("{} {} {:016x} {}", kind_name(row.kind), row.depth, list.keys[i], label));
  }
  return out;
}

} // namespace probe
