/*
 * Merges collections, folders and requests three ways, with `base` as the common reference. The
 * trees are flattened into indexes by id, collection records and nodes are merged separately,
 * missing parents are restored, and the trees are rebuilt from child lists. MergeState carries the
 * surviving nodes through these steps. Their order matters: parents must be back before child
 * lists are made, and orphans are known only after the collections have been built.
 */
#include "domain/sync/collection_merge.h"

#include "domain/sync/item_merge.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

namespace selvor {
namespace {

// Where a node lies: its collection and, inside a folder, that folder.
struct NodeParent {
  std::string collection;
  std::optional<std::string> folder;
  bool operator==(const NodeParent &) const = default;
};

// Place and content are kept apart so that a move and an edit can be compared with the base
// independently.
struct Entry {
  CollectionNode node; // a folder without its children
  NodeParent place;
};

struct NodeIndex {
  std::unordered_map<std::string, Entry> entries;
  std::vector<std::string> order; // pre-order

  const Entry *find(const std::string &id) const {
    auto it = entries.find(id);
    return it == entries.end() ? nullptr : &it->second;
  }
};

const std::string &node_id(const CollectionNode &node) {
  return std::visit([](const auto &n) -> const std::string & { return n.id; }, node);
}

bool is_request(const CollectionNode &node) { return std::holds_alternative<RequestItem>(node); }

void index_tree_nodes(const std::vector<CollectionNode> &nodes, const NodeParent &place,
                      NodeIndex &index) {
  for (const auto &node : nodes) {
    const std::string &id = node_id(node);
    // The first node met with an id wins. A repeated folder is skipped together with its children,
    // as the recursion below is not reached for it.
    if (index.entries.contains(id))
      continue;
    if (const auto *folder = std::get_if<FolderNode>(&node)) {
      FolderNode bare = *folder;
      bare.children.clear();
      index.entries.emplace(id, Entry{std::move(bare), place});
      index.order.push_back(id);
      index_tree_nodes(folder->children, {place.collection, folder->id}, index);
    } else {
      index.entries.emplace(id, Entry{node, place});
      index.order.push_back(id);
    }
  }
}

NodeIndex index_collection_trees(const std::vector<LibraryCollection> &collections) {
  NodeIndex index;
  for (const auto &c : collections)
    index_tree_nodes(c.items, {c.id, std::nullopt}, index);
  return index;
}

// Settles which collection records survive and whose version is used. The items they carry do not
// matter for the result, since the caller rebuilds them for each merged collection.
std::vector<LibraryCollection> merge_records(const std::vector<LibraryCollection> &local,
                                             const std::vector<LibraryCollection> &pulled,
                                             const std::vector<LibraryCollection> &base) {
  std::unordered_map<std::string, const LibraryCollection *> base_by_id, pulled_by_id;
  for (const auto &c : base)
    base_by_id[c.id] = &c;
  std::vector<std::string> pulled_ids;
  for (const auto &c : pulled) {
    pulled_ids.push_back(c.id);
    pulled_by_id[c.id] = &c;
  }
  auto base_of = [&](const std::string &id) -> const LibraryCollection * {
    auto it = base_by_id.find(id);
    return it == base_by_id.end() ? nullptr : it->second;
  };
  std::vector<LibraryCollection> out;
  for (const auto &mine : local) {
    const LibraryCollection *b = base_of(mine.id);
    auto it = pulled_by_id.find(mine.id);
    if (it != pulled_by_id.end()) {
      const LibraryCollection &theirs = *it->second;
      // Erasing marks the id as handled, so the second loop sees only collections this machine
      // lacks.
      pulled_by_id.erase(it);
      // With no base record, or with edits on both sides, this machine's record stays.
      const bool only_theirs_changed = b && theirs != *b && mine == *b;
      out.push_back(only_theirs_changed ? theirs : mine);
    } else if (!(b && mine == *b)) {
      // Missing from the pulled list: an unchanged record counts as deleted there and is dropped,
      // while a changed or new one is kept.
      out.push_back(mine);
    }
  }
  for (const auto &id : pulled_ids) {
    auto it = pulled_by_id.find(id);
    if (it == pulled_by_id.end())
      continue;
    const LibraryCollection &theirs = *it->second;
    pulled_by_id.erase(it);
    const LibraryCollection *b = base_of(id);
    if (!(b && theirs == *b))
      out.push_back(theirs);
  }
  return out;
}

// Working state of one merge: filled with the surviving nodes, completed with their parents, then
// consumed while the trees are built.
struct MergeState {
  std::unordered_map<std::string, Entry> nodes;
  std::vector<std::string> node_order; // insertion order of `nodes`
  std::unordered_map<std::string, std::size_t> precedence;
  // Child lists by (collection id, none) at a collection's top level, ("", folder id) inside.
  std::map<std::pair<std::string, std::optional<std::string>>, std::vector<std::string>> children;
  // Ids already visited by build_tree_node. It keeps a node from appearing twice and ends the
  // recursion when folders contain each other.
  std::unordered_set<std::string> placed;

  // A second put for the same id replaces the entry but leaves its place in node_order, so that
  // list has no duplicates.
  void put(const std::string &id, Entry entry) {
    if (nodes.insert_or_assign(id, std::move(entry)).second)
      node_order.push_back(id);
  }
  std::size_t rank(const std::string &id) const {
    auto it = precedence.find(id);
    return it == precedence.end() ? std::numeric_limits<std::size_t>::max() : it->second;
  }
};

// Declared ahead because it and build_child_nodes call each other.
std::optional<CollectionNode> build_tree_node(const std::string &id, MergeState &state);

std::vector<CollectionNode>
build_child_nodes(const std::pair<std::string, std::optional<std::string>> &key,
                  MergeState &state) {
  std::vector<CollectionNode> out;
  auto it = state.children.find(key);
  if (it == state.children.end())
    return out;
  const std::vector<std::string> ids = it->second;
  for (const auto &id : ids)
    if (auto node = build_tree_node(id, state))
      out.push_back(std::move(*node));
  return out;
}

// Builds a node with everything below it, or nothing if the id was visited before or has no entry.
// Each successful call uses the id up, so the order of calls decides where a contested node lands.
std::optional<CollectionNode> build_tree_node(const std::string &id, MergeState &state) {
  if (!state.placed.insert(id).second)
    return std::nullopt;
  auto it = state.nodes.find(id);
  if (it == state.nodes.end())
    return std::nullopt;
  if (const auto *folder = std::get_if<FolderNode>(&it->second.node)) {
    FolderNode copy = *folder;
    copy.children = build_child_nodes({std::string(), id}, state);
    return copy;
  }
  return it->second.node;
}

} // namespace

std::vector<LibraryCollection> merge_collection_lists(const std::vector<LibraryCollection> &local,
                                                      const std::vector<LibraryCollection> &pulled,
                                                      const std::vector<LibraryCollection> &base) {
  const NodeIndex li = index_collection_trees(local), pi = index_collection_trees(pulled),
                  bi = index_collection_trees(base);
  std::vector<LibraryCollection> merged = merge_records(local, pulled, base);
  MergeState state;

  // An id known to both sides is settled on its first appearance, in the local order, and skipped
  // in the pulled one.
  std::unordered_set<std::string> seen;
  for (const auto *order : {&li.order, &pi.order})
    for (const auto &id : *order) {
      if (!seen.insert(id).second)
        continue;
      const Entry *l = li.find(id), *p = pi.find(id), *b = bi.find(id);
      if (l && p) {
        // The pulled place wins only if this machine left the node where the base has it. If both
        // moved it, or there is no base, the local place stays.
        NodeParent place = b && b->place == l->place && b->place != p->place ? p->place : l->place;
        CollectionNode content = l->node;
        if (is_request(l->node) && is_request(p->node)) {
          const RequestItem *base_item = b ? std::get_if<RequestItem>(&b->node) : nullptr;
          content =
              merge_item(std::get<RequestItem>(l->node), std::get<RequestItem>(p->node), base_item);
        } else if (b && l->node == b->node && p->node != b->node) {
          content = p->node;
        }
        state.put(id, {std::move(content), std::move(place)});
        continue;
      }
      const Entry *only = l ? l : p;
      // Only one side has the node. If it matches the base in place and content, the other side
      // deleted it and it goes; an edit or a move keeps it.
      if (b && b->place == only->place && b->node == only->node)
        continue;
      state.put(id, *only);
    }

  // A node whose folder or collection is gone brings it back from whichever side has it.
  std::vector<std::string> work = state.node_order;
  while (!work.empty()) {
    const std::string id = work.back();
    work.pop_back();
    const NodeParent place = state.nodes.at(id).place;
    if (place.folder && !state.nodes.contains(*place.folder)) {
      const Entry *from = li.find(*place.folder);
      if (!from)
        from = pi.find(*place.folder);
      if (from) {
        state.put(*place.folder, *from);
        // The restored folder may lack its own parent, so it is checked as well. If R in F2 in F1
        // was edited on one side and all three were deleted on the other, R brings back F2, and F2
        // brings back F1.
        work.push_back(*place.folder);
      }
    }
    auto find_in = [&](const std::vector<LibraryCollection> &list) -> const LibraryCollection * {
      for (const auto &c : list)
        if (c.id == place.collection)
          return &c;
      return nullptr;
    };
    if (!find_in(merged)) {
      const LibraryCollection *from = find_in(local);
      if (!from)
        from = find_in(pulled);
      if (from) {
        LibraryCollection restored = *from;
        // Only the record returns. Its surviving nodes are attached later from the child lists.
        restored.items.clear();
        merged.push_back(std::move(restored));
      }
    }
  }

  std::size_t position = 0;
  for (const auto *order : {&li.order, &pi.order})
    for (const auto &id : *order)
      state.precedence.try_emplace(id, position++);

  for (const auto &id : state.node_order) {
    const NodeParent &place = state.nodes.at(id).place;
    // Inside a folder the key leaves out the collection, so children follow their folder even when
    // it has moved to another collection.
    auto key = place.folder ? std::pair{std::string(), place.folder}
                            : std::pair{place.collection, std::optional<std::string>()};
    state.children[key].push_back(id);
  }
  // Siblings go by the order numbers the merged nodes carry, which the merge took from the side
  // that moved them: ordered by this machine's places instead, a move there and the numbers
  // written here would differ on every sync. Unset numbers and ties go by precedence.
  auto order_of = [&](const std::string &id) {
    const std::int64_t order =
        std::visit([](const auto &n) { return n.order; }, state.nodes.at(id).node);
    // Zero and negative numbers sort last: orders 2, 0 and 1 come out as 1, 2, 0.
    return order > 0 ? order : std::numeric_limits<std::int64_t>::max();
  };
  for (auto &[key, ids] : state.children)
    std::stable_sort(ids.begin(), ids.end(), [&](const std::string &a, const std::string &b) {
      return std::pair(order_of(a), state.rank(a)) < std::pair(order_of(b), state.rank(b));
    });

  for (auto &collection : merged)
    collection.items = build_child_nodes({collection.id, std::nullopt}, state);

  // Nodes not reachable from a collection's top level, such as folders moved into each other. If
  // this machine put A into B and the other put B into A, each keeps its new parent and neither is
  // reached from above.
  std::vector<std::string> orphans;
  for (const auto &id : state.node_order)
    if (!state.placed.contains(id))
      orphans.push_back(id);
  std::stable_sort(orphans.begin(), orphans.end(), [&](const std::string &a, const std::string &b) {
    return state.rank(a) < state.rank(b);
  });
  for (const auto &id : orphans) {
    const std::string collection = state.nodes.at(id).place.collection;
    // An earlier orphan may already have taken this one in as a child, and then nothing is
    // returned. With B ranked before A, B goes to the top level holding A, and A's turn is
    // skipped.
    auto node = build_tree_node(id, state);
    if (!node)
      continue;
    auto target = std::find_if(merged.begin(), merged.end(),
                               [&](const LibraryCollection &c) { return c.id == collection; });
    if (target != merged.end())
      target->items.push_back(std::move(*node));
  }
  return merged;
}

} // namespace selvor
