/*
 * Turns the list of changed files into the flat rows of a panel: section headers, folders, entries
 * and placeholders. build_changes_rows gives each entry a section, then emits the sections in a
 * fixed order, either as a sorted list or as a folder tree walked depth first. Entry rows carry an
 * index into the entries passed in, so rows are valid only with that same list in the same order.
 * Folding leaves out the rows beneath a header or folder but keeps the header or folder itself.
 */
#include "domain/git/changes_rows.h"

#include "domain/text/unicode_case.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <ranges>
#include <tuple>
#include <unordered_map>

namespace selvor::git {
namespace {

std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> out;
  for (const auto part : std::views::split(path, '/'))
    out.emplace_back(std::string_view(part.begin(), part.end()));
  return out;
}

// A path without a slash is its own top component, because substr with npos takes the whole
// string.
std::string_view top_component(std::string_view path) { return path.substr(0, path.find('/')); }

// Sets the order on screen. Entries are matched to these names by text, so the spelling must agree
// with what status_section_name returns; an entry with a name not listed here would get no row.
std::vector<std::string_view> sections_of(GitGroupBy group_by) {
  switch (group_by) {
  case GitGroupBy::status:
    return {"Conflicts", "Tracked", "Untracked"};
  case GitGroupBy::staging:
    return {"Conflicts", "Staged", "Unstaged"};
  case GitGroupBy::none:
    break;
  }
  return {""};
}

// A folder of the tree, with its files as indices into the entry list. Children are held by
// pointer so that a Node address returned by child stays valid when the folders vector grows.
struct Node {
  std::string name;
  std::vector<std::unique_ptr<Node>> folders;
  std::vector<std::size_t> files;
  Node *child(const std::string &n) {
    for (auto &f : folders)
      if (f->name == n)
        return f.get();
    folders.push_back(std::make_unique<Node>(Node{n, {}, {}}));
    return folders.back().get();
  }
};

// Holds references to the caller's data and appends to its rows, so it must not outlive the call
// that creates it.
struct Emit {
  const std::vector<StatusEntry> &entries;
  const GitPanelPrefs &prefs;
  const std::set<std::string> &collapsed;
  std::string_view section;
  std::vector<ChangesRow> &rows;

  void files(const Node &node, std::uint64_t depth) {
    // Sorts a copy, because the node is const.
    auto indices = node.files;
    sort_entry_indices(indices, entries, prefs.sort_by);
    rows.reserve(rows.size() + indices.size());
    for (const auto i : indices)
      rows.push_back({ChangesRow::Kind::entry, {}, {}, {}, i, depth, false});
  }

  // Emits one level: every subfolder with its contents first, then the folder's own files at the
  // same depth as those subfolders.
  void folder(const Node &node, const std::string &parent, std::uint64_t depth) {
    std::vector<const Node *> children;
    children.reserve(node.folders.size());
    for (const auto &f : node.folders)
      children.push_back(f.get());
    // Ignores case first; the raw name then breaks ties, so "Docs" and "docs" keep a fixed order.
    std::ranges::stable_sort(children, [](const Node *a, const Node *b) {
      return std::tuple(unicode_lower(a->name), a->name) <
             std::tuple(unicode_lower(b->name), b->name);
    });
    for (const Node *c : children) {
      std::string label = c->name;
      const Node *stands = c;
      // A chain of single folders ending in one file is shown as one row.
      const Node *walk = c;
      std::string chain = c->name;
      // With "a/b/c.txt" as the only file under "a", the walk goes from "a" to "b" and one row
      // labelled "a/b" results. If the chain ends in a folder with two files or several
      // subfolders, nothing is merged and each folder gets its own row.
      while (walk->files.empty() && walk->folders.size() == 1) {
        walk = walk->folders.front().get();
        chain += "/" + walk->name;
      }
      if (walk != c && walk->files.size() == 1 && walk->folders.empty()) {
        label = chain;
        stands = walk;
      }
      std::string path = parent;
      if (!path.empty())
        path += '/';
      path += label;
      // The fold key is the section, a NUL and the full path, and the caller's set must hold keys
      // in this form. The section keeps the same folder apart when it appears under two headers,
      // and NUL can't occur in a file path.
      std::string key(section);
      key += '\0';
      key += path;
      const bool folded = collapsed.contains(key);
      rows.push_back({ChangesRow::Kind::folder, section, path, label, 0, depth, folded});
      if (!folded)
        folder(*stands, path, depth + 1);
    }
    files(node, depth);
  }
};

// Each entry's section in one pass. With folders shown and grouped by status, a top-level folder
// never splits across sections: its entries all stand in the first one any of them belongs to.
std::vector<std::string_view> sections_for(const std::vector<StatusEntry> &entries,
                                           GitGroupBy group_by, bool tree_view) {
  std::vector<std::string_view> out;
  out.reserve(entries.size());
  for (const auto &e : entries)
    out.push_back(status_section_name(e, group_by));
  if (!tree_view || group_by != GitGroupBy::status)
    return out;
  // One bit per section collects what each top-level folder contains. It takes two passes, since a
  // later entry can move earlier ones: with "src/a" untracked and "src/b" tracked, both end up in
  // "Tracked".
  enum : unsigned { conflict = 1, tracked = 2, untracked = 4 };
  // The keys are views into the entries' paths, which stay unchanged while the map lives.
  std::unordered_map<std::string_view, unsigned> tops;
  for (std::size_t i = 0; i < entries.size(); ++i)
    tops[top_component(entries[i].path)] |= out[i] == "Conflicts"   ? conflict
                                            : out[i] == "Tracked"   ? tracked
                                            : out[i] == "Untracked" ? untracked
                                                                    : 0u;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const unsigned found = tops[top_component(entries[i].path)];
    if (found & conflict)
      out[i] = "Conflicts";
    else if (found & tracked)
      out[i] = "Tracked";
    else if (found & untracked)
      out[i] = "Untracked";
  }
  return out;
}

} // namespace

// Sorts by lowered file name if asked, then by lowered path parts, then by raw path. The index
// comes last in the key, so the order is fully determined even for equal paths.
void sort_entry_indices(std::vector<std::size_t> &indices, const std::vector<StatusEntry> &entries,
                        GitSortBy sort_by) {
  using Key = std::tuple<std::string, std::vector<std::string>, std::string, std::size_t>;
  // The keys are built once per entry, so lowering and splitting aren't repeated in every
  // comparison. Comparing by parts puts "a/b" before "a-b/c"; comparing whole strings would
  // reverse them, because a dash sorts before a slash.
  std::vector<std::pair<Key, std::size_t>> keyed;
  keyed.reserve(indices.size());
  for (const auto i : indices) {
    const std::string &path = entries[i].path;
    std::vector<std::string> lowered;
    for (const auto &c : components(path))
      lowered.push_back(unicode_lower(c));
    std::string name;
    if (sort_by == GitSortBy::name)
      name = unicode_lower(
          path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1));
    keyed.push_back({Key{std::move(name), std::move(lowered), path, i}, i});
  }
  std::ranges::sort(keyed, {}, &std::pair<Key, std::size_t>::first);
  for (std::size_t k = 0; k < keyed.size(); ++k)
    indices[k] = keyed[k].second;
}

std::vector<ChangesRow> build_changes_rows(const std::vector<StatusEntry> &entries,
                                           const GitPanelPrefs &prefs,
                                           const std::set<std::string> &collapsed_sections,
                                           const std::set<std::string> &collapsed_folders) {
  std::vector<ChangesRow> rows;
  if (entries.empty())
    return rows;
  const auto entry_sections = sections_for(entries, prefs.group_by, prefs.tree_view);
  for (const std::string_view section : sections_of(prefs.group_by)) {
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entry_sections[i] == section)
        members.push_back(i);
    // Section folds are looked up by the bare section name, unlike the folder keys.
    const bool folded = collapsed_sections.contains(std::string(section));
    if (members.empty()) {
      // Only grouping by staging shows empty sections, each with a placeholder line unless folded.
      // An empty "Conflicts" is left out in every mode.
      if (prefs.group_by != GitGroupBy::staging || section == "Conflicts")
        continue;
      rows.push_back({ChangesRow::Kind::header, section, {}, {}, 0, 0, false});
      if (!folded)
        rows.push_back({ChangesRow::Kind::placeholder,
                        section == "Staged" ? "No staged changes yet" : "No unstaged changes",
                        {},
                        {},
                        0,
                        0,
                        false});
      continue;
    }
    if (prefs.group_by != GitGroupBy::none)
      rows.push_back({ChangesRow::Kind::header, section, {}, {}, 0, 0, false});
    if (folded)
      continue;
    if (!prefs.tree_view) {
      sort_entry_indices(members, entries, prefs.sort_by);
      for (const auto i : members)
        rows.push_back({ChangesRow::Kind::entry, {}, {}, {}, i, 0, false});
      continue;
    }
    Node root;
    for (const auto i : members) {
      auto parts = components(entries[i].path);
      // Drops the file name and leaves the folders. The path must not be empty, or there would be
      // nothing to drop.
      parts.pop_back();
      Node *at = &root;
      for (const auto &p : parts)
        at = at->child(p);
      at->files.push_back(i);
    }
    Emit{entries, prefs, collapsed_folders, section, rows}.folder(root, "", 0);
  }
  return rows;
}

// Computes sections as the tree view does, so the result matches the rows shown under that folder,
// including untracked files that were moved to "Tracked" with their top-level folder.
std::vector<StatusEntry> entries_under_folder(const std::vector<StatusEntry> &entries,
                                              GitGroupBy group_by, std::string_view section,
                                              std::string_view folder) {
  std::vector<StatusEntry> out;
  // The added slash keeps "src" from also matching "src2/a".
  const std::string prefix = std::string(folder) + "/";
  const auto sections = sections_for(entries, group_by, true);
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (sections[i] == section && entries[i].path.starts_with(prefix))
      out.push_back(entries[i]);
  return out;
}

} // namespace selvor::git
