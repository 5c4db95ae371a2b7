/*
 * Flattens the library into the list of rows the sidebar draws, and finds the tree node behind a
 * row again. build_sidebar_rows fills in missing inputs and runs a Builder, which walks favorites
 * and collections, or just the project, and leaves out what the query does not match. Rows refer
 * to their data by position, with folder and request paths in one shared buffer, so a list fits
 * only the collections it was built from; resolve_row_node checks a path step by step before using
 * it. The query must already be lowered, as sidebar_query returns it.
 */
#include "features/sidebar/sidebar_rows.h"

#include "domain/response/stored_body.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "features/sidebar/request_labels.h"

#include <algorithm>

namespace selvor::sidebar {

namespace {

using K = SidebarRowKind;

// Whether the already lowered needle is in the text, comparing ASCII letters without case.
bool contains_lowered(std::string_view text, std::string_view needle) {
  if (needle.empty())
    return true;
  if (needle.size() > text.size())
    return false;
  // Adding the needle's size on the left avoids subtracting unsigned sizes. Needle "user" is found
  // in "GET /Users" at i = 5; only the text is lowered, so a needle with an ASCII capital never
  // matches.
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    std::size_t j = 0;
    while (j < needle.size() && ascii_lower(text[i + j]) == needle[j])
      ++j;
    if (j == needle.size())
      return true;
  }
  return false;
}

bool any_request_matches(const std::vector<CollectionNode> &nodes, std::string_view query) {
  for (const auto &node : nodes) {
    if (const auto *r = std::get_if<RequestItem>(&node)) {
      if (request_matches(*r, query))
        return true;
    } else if (any_request_matches(std::get<FolderNode>(node).children, query)) {
      return true;
    }
  }
  return false;
}

// Holds one walk: path is the stack of child indices down to the node at hand, and in is a
// reference, so the inputs must outlive the builder.
struct Builder {
  const SidebarRowInputs &in;
  SidebarRowList out;
  std::vector<std::uint64_t> path;

  bool expanded(const std::string &id) const { return in.expanded->contains(id); }

  // Every row is added here, so that keys[i] belongs to rows[i].
  void push(SidebarRow row, std::string_view prefix, std::string_view id) {
    out.rows.push_back(row);
    out.keys.push_back(sidebar_row_key(prefix, id));
  }

  void note(std::uint64_t depth, std::string_view text, std::string_view prefix,
            std::string_view id) {
    SidebarRow r;
    r.kind = K::Note;
    r.depth = depth;
    // Kept as a view, not a copy: the text must outlive the list, as the constants passed in do.
    r.note = text;
    push(r, prefix, id);
  }

  void folder_rows(const std::vector<CollectionNode> &children, std::uint64_t collection,
                   std::uint64_t depth) {
    // These are positions in the unfiltered children, which is what the stored paths need to
    // resolve later.
    std::vector<std::size_t> order = matching_children(children, in.query);
    // Folders go first and both groups keep their order: request, folder, request, folder gives 1,
    // 3, 0, 2.
    std::stable_partition(order.begin(), order.end(), [&](std::size_t i) {
      return std::holds_alternative<FolderNode>(children[i]);
    });
    for (std::size_t i : order) {
      path.push_back(i);
      SidebarRow r;
      r.index = collection;
      r.depth = depth;
      // Each row stores its whole path: if a first folder at index 2 writes {2} as range 0 to 1,
      // its child at index 0 writes {2, 0} as range 1 to 3, the end not included.
      r.path_start = out.paths.size();
      out.paths.insert(out.paths.end(), path.begin(), path.end());
      r.path_end = out.paths.size();
      if (const auto *req = std::get_if<RequestItem>(&children[i])) {
        r.kind = K::Request;
        push(r, "request", req->id);
      } else {
        const auto &f = std::get<FolderNode>(children[i]);
        r.kind = K::Folder;
        r.flag = held_open(f.id, f.children);
        push(r, "folder", f.id);
        if (expanded(f.id) || r.flag) {
          // An expanded folder whose children all fail the query gets no rows and no note; the
          // note is for folders without children.
          if (f.children.empty())
            note(depth + 1, empty_folder_note, "folder-empty", f.id);
          else
            folder_rows(f.children, collection, depth + 1);
        }
      }
      path.pop_back();
    }
  }

  // While a search holds, the collections and folders on the way to a matching request are
  // shown open, without touching the expanded set: the results are in view, and the tree is
  // as it was once the search is cleared.
  bool held_open(const std::string &id, const std::vector<CollectionNode> &children) const {
    return !in.query.empty() && !expanded(id) && any_request_matches(children, in.query);
  }

  bool takes_part(const LibraryCollection &c) const {
    return in.query.empty() || contains_lowered(c.name, in.query) ||
           any_request_matches(c.items, in.query);
  }

  void favorites() {
    const auto &favs = *in.favorites;
    bool any = false;
    for (const auto &f : favs)
      any = any || request_matches(f, in.query);
    // The header stays for an empty query, for part of the word itself such as "fav", or for a
    // matching favorite; in the second case it may have no rows below.
    if (!in.query.empty() && !contains_lowered("favorites", in.query) && !any)
      return;
    SidebarRow header;
    header.kind = K::FavoritesHeader;
    push(header, "favorites-header", "");
    static const std::string group(favorites_group_id);
    if (!expanded(group))
      return;
    if (favs.empty()) {
      SidebarRow r;
      r.kind = K::Note;
      r.flag = 1;
      r.depth = 1;
      r.note = no_favorites_note;
      push(r, "favorites-empty", "");
      return;
    }
    for (std::size_t i = 0; i < favs.size(); ++i)
      if (request_matches(favs[i], in.query)) {
        SidebarRow r;
        r.kind = K::Favorite;
        r.index = i;
        push(r, "favorite", favs[i].id);
      }
  }

  void skeletons(std::initializer_list<std::string_view> ids) {
    std::uint64_t n = 0;
    for (auto id : ids) {
      SidebarRow r;
      r.kind = K::Skeleton;
      r.index = n++;
      push(r, "collections-skeleton", id);
    }
  }

  void no_collections() {
    SidebarRow r;
    r.kind = K::NoCollections;
    push(r, "collections-empty", "");
  }

  void collections() {
    const auto &list = *in.collections;
    if (list.empty()) {
      if (in.loading)
        skeletons({"0", "1", "2"});
      else
        no_collections();
      return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto &c = list[i];
      if (!takes_part(c))
        continue;
      SidebarRow header;
      header.kind = K::CollectionHeader;
      header.index = i;
      header.flag = held_open(c.id, c.items);
      push(header, "collection", c.id);
      // While loading, a known collection shows its header alone, even when expanded.
      if (in.loading || !(expanded(c.id) || header.flag))
        continue;
      if (c.items.empty())
        note(1, empty_collection_note, "collection-empty", c.id);
      else
        folder_rows(c.items, i, 1);
      unreadable_rows(c.id, i);
    }
  }

  void unreadable_rows(const std::string &collection_id, std::uint64_t collection) {
    if (!in.unreadable)
      return;
    auto it = in.unreadable->find(collection_id);
    if (it == in.unreadable->end())
      return;
    for (std::size_t k = 0; k < it->second.size(); ++k) {
      const UnreadableFile &file = it->second[k];
      if (!in.query.empty() && !contains_lowered(file.path, in.query))
        continue;
      SidebarRow r;
      r.kind = K::Unreadable;
      r.index = collection;
      r.depth = 1;
      // The file's position, not a path: path_end stays 0, so resolve_row_node turns such a row
      // down.
      r.path_start = k;
      push(r, "unreadable", collection_id + '\xff' + file.path);
    }
  }

  // Adds no header, so the tree starts at depth 0, and no rows for unreadable files.
  void project_collection(std::size_t i) {
    const auto &c = (*in.collections)[i];
    if (!takes_part(c))
      return;
    if (c.items.empty())
      note(0, no_project_requests_note, "collection-empty", c.id);
    else
      folder_rows(c.items, i, 0);
  }

  void project() {
    if (in.loading)
      return skeletons({"project-0", "project-req-0", "project-req-1", "project-req-2"});
    const auto &list = *in.collections;
    // Without a project id all collections are walked one after another; with an id that no
    // collection has, the walk ends at the NoCollections row.
    if (!in.project_id) {
      for (std::size_t i = 0; i < list.size(); ++i)
        project_collection(i);
      return;
    }
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].id == *in.project_id)
        return project_collection(i);
    no_collections();
  }
};

} // namespace

// The separators keep apart pairs that would join alike, such as "ab" with "c" and "a" with "bc".
// The row's position plays no part, so a row keeps its key when others come or go.
std::uint64_t sidebar_row_key(std::string_view prefix, std::string_view id) {
  // Reused, so that a frame of ten thousand keys allocates nothing.
  thread_local std::string bytes;
  bytes.clear();
  bytes += prefix;
  bytes += '\xff';
  bytes += id;
  bytes += '\xff';
  return siphash13(bytes);
}

std::string history_row_key(const RequestItem &item, bool label_by_endpoint) {
  std::string key = item.id;
  key += '\0';
  key += item.name;
  key += '\0';
  key += endpoint_with_query_text(item.request);
  key += '\0';
  key += label_by_endpoint ? "true" : "false";
  return key;
}

// A query pasted with a no-break or ideographic space around it still finds what it names.
std::string sidebar_query(std::string_view text) { return ascii_lower(trim_unicode(text)); }

bool request_matches(const RequestItem &item, std::string_view query) {
  if (query.empty())
    return true;
  const auto &r = item.request;
  if (contains_lowered(item.name, query) || contains_lowered(r.url, query) ||
      contains_lowered(r.method, query))
    return true;
  // A request without a URL is also found by "untitled", or a part of it such as "unt".
  if (r.url.empty())
    return contains_lowered("untitled", query);
  // The endpoint differs from a part of the URL only where path parameters fill it in.
  bool filled = std::any_of(r.path_params.begin(), r.path_params.end(),
                            [](const KeyValue &p) { return !p.value.empty(); });
  return filled && contains_lowered(endpoint_text(r), query);
}

std::vector<std::size_t> matching_children(const std::vector<CollectionNode> &nodes,
                                           std::string_view query) {
  std::vector<std::size_t> out;
  out.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    bool match = query.empty();
    if (!match) {
      if (const auto *r = std::get_if<RequestItem>(&nodes[i])) {
        match = request_matches(*r, query);
      } else {
        const auto &f = std::get<FolderNode>(nodes[i]);
        match = contains_lowered(f.name, query) || any_request_matches(f.children, query);
      }
    }
    if (match)
      out.push_back(i);
  }
  return out;
}

SidebarRowList build_sidebar_rows(const SidebarRowInputs &in) {
  static const std::vector<LibraryCollection> no_collections;
  static const std::vector<RequestItem> no_requests;
  static const std::set<std::string> none_expanded;
  SidebarRowInputs fixed = in;
  if (!fixed.collections)
    fixed.collections = &no_collections;
  if (!fixed.favorites)
    fixed.favorites = &no_requests;
  if (!fixed.expanded)
    fixed.expanded = &none_expanded;
  Builder b{fixed, {}, {}};
  b.out.rows.reserve(256);
  b.out.keys.reserve(256);
  if (fixed.view == SidebarView::project) {
    b.project();
  } else {
    b.favorites();
    b.collections();
  }
  return std::move(b.out);
}

const CollectionNode *resolve_row_node(const LibraryCollection &collection,
                                       const std::vector<std::uint64_t> &paths,
                                       const SidebarRow &row) {
  // Turns down ranges that are empty or run past the buffer. This also makes the loop run at least
  // once, so node is set when it is read afterwards.
  if (row.path_start >= row.path_end || row.path_end > paths.size())
    return nullptr;
  const std::vector<CollectionNode> *level = &collection.items;
  const CollectionNode *node = nullptr;
  for (std::uint64_t k = row.path_start; k < row.path_end; ++k) {
    if (!level || paths[k] >= level->size())
      return nullptr;
    node = &(*level)[paths[k]];
    const auto *f = std::get_if<FolderNode>(node);
    // A request has no level below it, so a path that goes on past one resolves to nothing.
    level = f ? &f->children : nullptr;
  }
  bool is_folder = std::holds_alternative<FolderNode>(*node);
  // After the tree has changed, a path can land on the other kind of node, and a folder row must
  // not be taken for a request.
  if ((row.kind == SidebarRowKind::Folder) != is_folder)
    return nullptr;
  return node;
}

} // namespace selvor::sidebar
