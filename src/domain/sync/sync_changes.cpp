/*
 * Turns the lines of a git name-status listing into a commit message that names what changed in
 * the user's terms. Each line is parsed into a change, whose path is classified by its folder and
 * file name to find a category and a display name. The message builder then words a single change
 * by name and several as counts per kind and category, and lists the paths below. Nothing here
 * touches the disk or runs git; it works on the text it is given.
 */
#include "domain/sync/sync_changes.h"

#include <algorithm>
#include <array>
#include <map>

#include <fmt/format.h>

namespace selvor {
namespace {

struct Nouns {
  std::string_view one, many;
};
// Indexed by the numeric value of SyncCategory, as verbs and headings are by SyncChangeKind. A
// reordered or extended enum needs the same change here, or messages name the wrong thing or read
// past the end.
constexpr std::array<Nouns, 8> nouns = {{{"request", "requests"},
                                         {"collection", "collections"},
                                         {"folder", "folders"},
                                         {"environment", "environments"},
                                         {"favorite", "favorites"},
                                         {"history entry", "history entries"},
                                         {"settings", "settings"},
                                         {"file", "files"}}};
constexpr std::array<std::string_view, 4> verbs = {"add", "update", "rename", "remove"};
constexpr std::array<std::string_view, 4> headings = {"Added", "Updated", "Renamed", "Removed"};
constexpr std::string_view arrow = "\u2192";
constexpr std::string_view ellipsis = "\u2026";
constexpr std::size_t subject_limit = 70;
constexpr std::size_t listed_paths = 20;

// Gives at least one part, an empty one for empty text, so callers may use front() and back()
// unchecked. The parts are views into `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto end = text.find(at);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos)
      return parts;
    text.remove_prefix(end + 1);
  }
}

std::string quoted(const std::string &name) { return "\"" + name + "\""; }

// A rename shows both names when both are known, as in: Rename request "Login" → "Sign in".
// Without one of them it falls back to the new name, or to the bare category.
std::string one_change_subject(const SyncChange &c) {
  std::string subject = std::string(verbs[static_cast<std::size_t>(c.kind)]) + " " +
                        std::string(nouns[static_cast<std::size_t>(c.category)].one);
  if (c.kind == SyncChangeKind::renamed && c.old_path && c.old_name && c.name)
    subject += " " + quoted(*c.old_name) + " " + std::string(arrow) + " " + quoted(*c.name);
  else if (c.name)
    subject += " " + quoted(*c.name);
  // Plain ASCII arithmetic is enough because the subject starts with one of the lowercase words in
  // `verbs`.
  subject[0] = static_cast<char>(subject[0] - 'a' + 'A');
  return subject;
}

// Adds one part per kind while the subject stays near subject_limit bytes. "Added 2 requests, 1
// folder" is 26 bytes and "Updated 1 environment" 21; 47 fits, so they are joined by "; ". The
// first part is taken whatever its length, and the first that does not fit ends the subject with
// an ellipsis, even if a later one would fit.
std::string many_changes_subject(const std::vector<SyncChange> &changes) {
  std::string subject;
  bool first = true;
  for (std::size_t kind = 0; kind < verbs.size(); ++kind) {
    std::map<SyncCategory, std::size_t> counts;
    for (const auto &c : changes)
      if (static_cast<std::size_t>(c.kind) == kind)
        ++counts[c.category];
    if (counts.empty())
      continue;
    std::string part = std::string(headings[kind]) + " ";
    bool first_count = true;
    for (const auto &[category, count] : counts) {
      const Nouns &n = nouns[static_cast<std::size_t>(category)];
      part += fmt::format("{}{} {}", first_count ? "" : ", ", count, count == 1 ? n.one : n.many);
      first_count = false;
    }
    if (first) {
      subject = part;
      first = false;
    } else if (subject.size() + part.size() <= subject_limit) {
      subject += "; " + part;
    } else {
      subject += ellipsis;
      break;
    }
  }
  return subject;
}

std::string body(const std::vector<SyncChange> &changes) {
  std::string out;
  for (std::size_t kind = 0; kind < headings.size(); ++kind) {
    std::vector<std::string> lines;
    for (const auto &c : changes) {
      if (static_cast<std::size_t>(c.kind) != kind)
        continue;
      lines.push_back(c.kind == SyncChangeKind::renamed && c.old_path
                          ? *c.old_path + " " + std::string(arrow) + " " + c.path
                          : c.path);
    }
    if (lines.empty())
      continue;
    // Sorted before the cut, so the listed paths do not depend on the input order. With 25 paths
    // the first 20 are shown, then "and 5 more".
    std::sort(lines.begin(), lines.end());
    out += std::string(headings[kind]) + ":\n";
    for (std::size_t i = 0; i < lines.size() && i < listed_paths; ++i)
      out += "  " + lines[i] + "\n";
    if (lines.size() > listed_paths)
      out += fmt::format("  {} and {} more\n", ellipsis, lines.size() - listed_paths);
  }
  return out;
}

} // namespace

// "login--42.yml" gives "login" and "globals.yml" gives none. The cut at the first dot comes
// first, so a "--" after a dot is not found.
std::optional<std::string> sync_path_name(std::string_view component) {
  const std::string_view stem = component.substr(0, component.find('.'));
  const auto dashes = stem.find("--");
  if (dashes == std::string_view::npos || dashes == 0)
    return std::nullopt;
  return std::string(stem.substr(0, dashes));
}

// The top folder decides first; the fixed file names at the end are reached just for paths outside
// the four known folders. Settings and key files have no "--" in their names, so they come out
// without a display name.
std::optional<SyncPathClass> classify_sync_path(std::string_view path) {
  if (path.empty())
    return std::nullopt;
  const auto parts = split(path, '/');
  const std::string_view first = parts.front(), last = parts.back();
  auto named = [](SyncCategory category, std::string_view component) {
    return SyncPathClass{category, sync_path_name(component)};
  };
  if (first == "history")
    return named(SyncCategory::history_entry, last);
  if (first == "favorites")
    return named(SyncCategory::favorite, last);
  if (first == "environments")
    return named(SyncCategory::environment, last);
  if (first == "collections") {
    // Tested before the file names, so whatever lies in a collection's own environments folder
    // counts as an environment. In "collections/shop--1/environments/dev--2.yml" that folder is
    // parts[2].
    if (parts.size() > 2 && parts[2] == "environments")
      return named(SyncCategory::environment, last);
    // folder.yml describes the folder it lies in, so the name comes from the parent:
    // "collections/shop--1/users--3/folder.yml" gives "users".
    if (last == "folder.yml" && parts.size() >= 2)
      return named(SyncCategory::folder, parts[parts.size() - 2]);
    if (last == "opencollection.yml" && parts.size() >= 2)
      return named(SyncCategory::collection, parts[1]);
    return named(SyncCategory::request, last);
  }
  if (last == "selvor.json" || last == "settings.json" || last == "workspace.json")
    return named(SyncCategory::settings, last);
  if (last == "globals.yml" || last == "encryption.json")
    return named(SyncCategory::environment, last);
  return named(SyncCategory::other_file, last);
}

// Fields are separated by tabs, and the status is judged by its first letter, so the score in
// "R100" is ignored. Renames and copies carry two paths, old then new, and need three fields. A
// copy is reported as an addition of the new path, and an unlisted status gives none.
std::optional<SyncChange> parse_name_status_line(std::string_view line) {
  const auto fields = split(line, '\t');
  if (fields.size() < 2 || fields[0].empty())
    return std::nullopt;
  SyncChange change;
  std::string_view path;
  switch (fields[0][0]) {
  case 'A':
    change.kind = SyncChangeKind::added;
    path = fields[1];
    break;
  case 'C':
    if (fields.size() < 3)
      return std::nullopt;
    change.kind = SyncChangeKind::added;
    path = fields[2];
    break;
  case 'M':
  case 'T':
    change.kind = SyncChangeKind::updated;
    path = fields[1];
    break;
  case 'D':
    change.kind = SyncChangeKind::removed;
    path = fields[1];
    break;
  case 'R': {
    if (fields.size() < 3)
      return std::nullopt;
    change.kind = SyncChangeKind::renamed;
    path = fields[2];
    auto old_class = classify_sync_path(fields[1]);
    if (!old_class)
      return std::nullopt;
    change.old_path = std::string(fields[1]);
    change.old_name = old_class->name;
    break;
  }
  default:
    return std::nullopt;
  }
  auto path_class = classify_sync_path(path);
  if (!path_class)
    return std::nullopt;
  change.path = std::string(path);
  change.category = path_class->category;
  change.name = path_class->name;
  return change;
}

// The blank line keeps the path list out of the subject git shows. The list can be empty although
// something is staged, when no line of the diff could be parsed; the fixed text then stands in.
std::string sync_commit_message(const std::vector<SyncChange> &changes) {
  if (changes.empty())
    return "Sync from Selvor";
  const std::string subject =
      changes.size() == 1 ? one_change_subject(changes.front()) : many_changes_subject(changes);
  return subject + "\n\n" + body(changes);
}

} // namespace selvor
