/*
 * Flattens the tree of folders and requests below a runner target into run order, and edits the
 * tab's choice of what runs and which folders are folded. The walkers go depth first in stored
 * order, so run positions, request ids and planned items agree on the sequence. Selection is kept
 * as the set of deselected ids, so a request the set does not name is selected. Plans leave out
 * what that set names, while the row tree covers ticked and unticked requests alike.
 */
#include "features/runner/run_order.h"

#include "app/selvor_app.h"
#include "domain/records/library_tree.h"
#include "features/request/request.h"
#include "features/runner/runner_tabs.h"

#include <algorithm>

namespace selvor::runner {

namespace {

const std::vector<CollectionNode> &target_children(const RunnerTarget &target) {
  return target.folder ? target.folder->children : target.collection->items;
}

// Left-out requests are never copied: 1,000 picked of 10,000 copy 1,000.
template <class Skip>
void walk_items(const std::vector<CollectionNode> &nodes, std::vector<std::string> &path,
                const Skip &skip, std::vector<RunnerItem> &out) {
  for (const auto &node : nodes) {
    if (const auto *request = std::get_if<RequestItem>(&node)) {
      if (!skip(request->id))
        out.push_back(RunnerItem{path, *request});
    } else {
      const auto &folder = std::get<FolderNode>(node);
      // One path vector serves the whole walk: the name is pushed for the subtree and popped after
      // it, so each item's copy holds just the folders above it.
      path.push_back(folder.name);
      walk_items(folder.children, path, skip, out);
      path.pop_back();
    }
  }
}

void walk_requests(const std::vector<CollectionNode> &nodes,
                   std::vector<const RequestItem *> &out) {
  for (const auto &node : nodes) {
    if (const auto *request = std::get_if<RequestItem>(&node))
      out.push_back(request);
    else
      walk_requests(std::get<FolderNode>(node).children, out);
  }
}

// Fills a kept tree in place: rows and ids already there are written over, so a list that
// stays the same size reuses its vectors and its texts' storage from frame to frame.
struct RunnerRowFill {
  RunnerTree &tree;
  // Entries before `rows` and `ids` belong to this pass; those after them are left from the last
  // one until finish() cuts them off.
  std::size_t rows = 0;
  std::size_t ids = 0;

  void add_id(const std::string &id) {
    if (ids == tree.request_ids.size())
      tree.request_ids.emplace_back();
    tree.request_ids[ids++] = id;
  }
  // Clears what an earlier use of the row may have left; id, name and depth are for the caller to
  // set. The reference holds until the next add_row, which may grow the vector.
  RunnerTreeRow &add_row() {
    if (rows == tree.rows.size())
      tree.rows.emplace_back();
    RunnerTreeRow &row = tree.rows[rows++];
    row.run_position.reset();
    row.method.reset();
    row.range_start = row.range_end = row.child_count = 0;
    row.folder = row.expanded = false;
    return row;
  }
  void finish() {
    tree.rows.resize(rows);
    tree.request_ids.resize(ids);
  }
};

// Writes rows for visible nodes only, but an id for every request, so positions do not shift when
// a folder is folded. With a collapsed folder A holding r1 and r2, followed by r3, the ids are r1,
// r2, r3; A gets the range 0 to 2 and r3's row the run position 2.
void walk_rows(const std::vector<CollectionNode> &nodes, std::size_t depth, bool hidden,
               const IdSet &collapsed, RunnerRowFill &fill) {
  RunnerTree &tree = fill.tree;
  for (const auto &node : nodes) {
    if (const auto *request = std::get_if<RequestItem>(&node)) {
      const std::size_t index = fill.ids;
      fill.add_id(request->id);
      if (!hidden) {
        RunnerTreeRow &row = fill.add_row();
        row.run_position = index;
        row.id = request->id;
        row.name = request->name;
        row.method = request->request.method;
        row.depth = depth;
        row.range_start = index;
        row.range_end = index + 1;
      }
      continue;
    }
    const auto &folder = std::get<FolderNode>(node);
    const bool expanded = !collapsed.contains(folder.id);
    // An index rather than a reference, since rows added for the children may move the vector's
    // storage.
    std::optional<std::size_t> row_at;
    if (!hidden) {
      row_at = fill.rows;
      RunnerTreeRow &row = fill.add_row();
      row.id = folder.id;
      row.name = folder.name;
      row.depth = depth;
      row.child_count = folder.children.size();
      row.folder = true;
      row.expanded = expanded;
      tree.has_folders = true;
      // Only visible folders count here: an expanded folder inside a collapsed one does not set
      // it.
      tree.any_expanded = tree.any_expanded || expanded;
    }
    // The end of the range is known only after the children are walked. The range is half open, so
    // a folder without requests gets equal ends.
    const std::size_t first = fill.ids;
    walk_rows(folder.children, depth + 1, hidden || !expanded, collapsed, fill);
    if (row_at) {
      tree.rows[*row_at].range_start = first;
      tree.rows[*row_at].range_end = fill.ids;
    }
  }
}

std::vector<std::string> ids_of(const std::vector<const RequestItem *> &requests) {
  std::vector<std::string> ids;
  ids.reserve(requests.size());
  for (const auto *r : requests)
    ids.push_back(r->id);
  return ids;
}

} // namespace

// An unknown folder is the one error returned here; a plan without items is a success that the
// caller has to check for. The label names the collection and the chosen folder, not the folders
// between them. `completed` goes by request id alone, whatever the iteration.
std::expected<RunnerPlan, Error> plan_runner_items(const LibraryCollection &collection,
                                                   const std::optional<std::string> &folder,
                                                   const IdSet &deselected,
                                                   const IdSet *completed) {
  RunnerPlan plan;
  const std::vector<CollectionNode> *start = &collection.items;
  plan.label = collection.name;
  if (folder) {
    const auto *found = find_folder(collection.items, *folder);
    if (!found)
      return std::unexpected(Error("Folder not found"));
    plan.label = collection.name + " / " + found->name;
    start = &found->children;
  }
  std::vector<std::string> path;
  walk_items(
      *start, path,
      [&](const std::string &id) {
        return deselected.contains(id) || (completed && completed->contains(id));
      },
      plan.items);
  return plan;
}

// The pointers lead into the walked tree, so they must not be kept across a change to it.
std::vector<const RequestItem *> runner_scope_requests(const SelvorApp &app) {
  std::vector<const RequestItem *> out;
  if (auto target = active_runner_target(app))
    walk_requests(target_children(*target), out);
  return out;
}

// Without a target nothing is filled, and finish() then empties the kept tree.
void runner_order_rows(const SelvorApp &app, RunnerTree &tree) {
  tree.has_folders = tree.any_expanded = false;
  RunnerRowFill fill{tree};
  if (auto target = active_runner_target(app)) {
    static const IdSet none;
    const auto *tab = active_runner_tab(app);
    walk_rows(target_children(*target), 0, false, tab ? tab->collapsed_folders : none, fill);
  }
  fill.finish();
}

void select_all_requests(SelvorApp &app) {
  if (auto *tab = active_runner_tab(app))
    tab->deselected.clear();
}

void deselect_all_requests(SelvorApp &app) {
  auto ids = ids_of(runner_scope_requests(app));
  // Replaces the set instead of adding to it, so ids from outside the current target drop out.
  if (auto *tab = active_runner_tab(app))
    tab->deselected = IdSet(ids.begin(), ids.end());
}

void toggle_request_selection(SelvorApp &app, const std::string &request_id) {
  auto *tab = active_runner_tab(app);
  if (!tab)
    return;
  // erase reports whether the id was there, so one lookup both ticks an unticked request and tells
  // when to untick it.
  if (!tab->deselected.erase(request_id))
    tab->deselected.insert(request_id);
}

void toggle_folder_selection(SelvorApp &app, const std::string &folder_id) {
  auto *tab = active_runner_tab(app);
  auto target = active_runner_target(app);
  if (!tab || !target)
    return;
  const FolderNode *folder = target->folder && target->folder->id == folder_id
                                 ? target->folder
                                 : find_folder(target->collection->items, folder_id);
  if (!folder)
    return;
  std::vector<const RequestItem *> below;
  walk_requests(folder->children, below);
  // Decided before the loop, which changes the set it reads. A mixed folder is ticked in full
  // first: with one of three requests unticked, the first press ticks all three and the next
  // unticks all three.
  const bool some_unticked = std::ranges::any_of(
      below, [&](const RequestItem *r) { return tab->deselected.contains(r->id); });
  for (const auto *r : below)
    if (some_unticked)
      tab->deselected.erase(r->id);
    else
      tab->deselected.insert(r->id);
}

void toggle_folder_collapsed(SelvorApp &app, const std::string &folder_id) {
  auto *tab = active_runner_tab(app);
  // The erase in the condition already expands a collapsed folder; only when it removed nothing is
  // the id added.
  if (tab && !tab->collapsed_folders.erase(folder_id))
    tab->collapsed_folders.insert(folder_id);
}

void expand_all_folders(SelvorApp &app) {
  if (auto *tab = active_runner_tab(app))
    tab->collapsed_folders.clear();
}

void collapse_all_folders(SelvorApp &app) {
  auto *tab = active_runner_tab(app);
  auto target = active_runner_target(app);
  if (!tab || !target)
    return;
  std::vector<std::string> ids;
  // Starts at the target's children: a target folder has no row of its own to fold.
  send::collect_folder_ids(target_children(*target), ids);
  tab->collapsed_folders = IdSet(ids.begin(), ids.end());
}

} // namespace selvor::runner
