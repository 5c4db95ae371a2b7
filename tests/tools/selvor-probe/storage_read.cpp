/*
 * Loads a data folder through the storage readers and prints one JSON object describing it. The
 * profile is read first for the list of workspaces and the active one, then each workspace is
 * loaded into a tree of its own and summarized. Failures from both passes gather in one list,
 * which is written last.
 */
#include "probe.h"

#include "core/storage/tree_read/profile_reader.h"
#include "domain/json/writer.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace selvor;

// Counts requests at every depth but not the folders themselves: a folder with two requests beside
// a single request gives 3.
std::size_t request_count(const std::vector<CollectionNode> &nodes) {
  std::size_t n = 0;
  for (const auto &node : nodes)
    if (const auto *folder = std::get_if<FolderNode>(&node))
      n += request_count(folder->children);
    else
      ++n;
  return n;
}

// What start-up reads of the data folder DIR, every workspace with its collections, as JSON.
int read(probe::Args args) {
  if (args.size() != 1) {
    std::fputs("usage: selvor-probe storage read DIR\n", stderr);
    return 2;
  }
  const fs::path root = fs::absolute(fs::path(std::string(args[0])));
  persistence::LoadFailures failures;
  auto loaded = storage::load_profile_tree(root, failures);
  JsonWriter w;
  w.begin_object();
  w.key("workspaces");
  w.begin_array();
  for (const WorkspaceEntry &entry : loaded.tree.workspaces) {
    // A fresh tree for each workspace keeps the collections, history and favorites of one out of
    // the counts of the next.
    ProfileTree tree;
    storage::UnreadPaths unread;
    // The start-up read has read the active workspace and the overlays already: what fails
    // again is the same failure, listed once.
    persistence::LoadFailures again;
    storage::load_workspace_tree(root, entry.id, true, tree, again, unread);
    for (auto &f : again)
      if (std::find(failures.begin(), failures.end(), f) == failures.end())
        failures.push_back(std::move(f));
    w.begin_object();
    w.key("id");
    w.string(entry.id);
    w.key("name");
    w.string(entry.name);
    w.key("active");
    w.boolean(loaded.tree.active_workspace_id == entry.id);
    w.key("collections");
    w.begin_array();
    for (const auto &c : tree.collections) {
      w.begin_object();
      w.key("id");
      w.string(c.id);
      w.key("name");
      w.string(c.name);
      w.key("linked");
      // A collection counts as linked when it has a linked path; the path itself is not printed.
      w.boolean(!c.linked_path.empty());
      w.key("requests");
      w.number(static_cast<std::uint64_t>(request_count(c.items)));
      w.key("environments");
      w.number(static_cast<std::uint64_t>(c.environments.size()));
      w.end_object();
    }
    w.end_array();
    w.key("environments");
    w.begin_array();
    for (const auto &env : tree.environments)
      w.string(env.name);
    w.end_array();
    w.key("history");
    w.number(static_cast<std::uint64_t>(tree.history.size()));
    w.key("favorites");
    w.number(static_cast<std::uint64_t>(tree.favorites.size()));
    w.end_object();
  }
  w.end_array();
  // This has to follow the workspace loop, which can still add failures to the list.
  w.key("load_failures");
  w.begin_array();
  for (const auto &f : failures) {
    // A file read otherwise than written is told by the window, not failed.
    if (f.notice)
      continue;
    w.begin_object();
    w.key("path");
    w.string(f.path);
    w.key("message");
    w.string(f.error);
    w.end_object();
  }
  w.end_array();
  w.end_object();
  // The text is printed only once it is complete. The exit code is 0 even when load_failures has
  // entries, so a caller has to look into the JSON to learn of them.
  std::printf("%s\n", w.take().c_str());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("storage read",
                     "storage read DIR   print as JSON what start-up reads from the data folder "
                     "DIR: workspaces with their collections and the load failures",
                     read);
