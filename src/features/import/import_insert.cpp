/*
 * Carries a parsed import into the library. A result first gets fresh UUIDs for its collections
 * and environments, then converted scripts and path-based ids for its trees. Both steps work on
 * the result alone, and both come before insert_imported_collections, which derives environment
 * ids from the collection ids and moves everything into the app. The ImportSummary it returns goes
 * to apply_import_summary, which fills the report, the overlay flags and the status line. Name
 * cleaning is shared: tree entries and collection folders both go through sanitize_file_name, so
 * they follow the same rules.
 */
#include "features/import/import_insert.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/storage/collection_move.h"
#include "domain/import/import_file.h"
#include "domain/import/postman/postman_import.h"
#include "domain/opencollection/environments.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/text/unicode_case.h"
#include "domain/uuid/uuid.h"
#include "features/import/import_state.h"
#include "script/script_host.h"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <unordered_set>

namespace selvor {
namespace fs = std::filesystem;

namespace {

// One UTF-8 character at `at`: its code point and length (a broken byte counts as itself).
std::pair<char32_t, std::size_t> char_at(std::string_view s, std::size_t at) {
  // Needs `at` to be below the size. "é" is C3 A9: 0xC3 >> 5 is 6, so two bytes; 0xC3 & 0x1F
  // leaves 3, and (3 << 6) | 0x29 gives U+00E9.
  const auto b = static_cast<unsigned char>(s[at]);
  std::size_t len = b < 0x80           ? 1
                    : (b >> 5) == 0x6  ? 2
                    : (b >> 4) == 0xE  ? 3
                    : (b >> 3) == 0x1E ? 4
                                       : 1;
  // A sequence cut off by the end of the text is read as a single byte, so the loop below stays
  // inside it.
  if (at + len > s.size())
    len = 1;
  char32_t c = len == 1 ? b : b & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    const auto cont = static_cast<unsigned char>(s[at + k]);
    // A lead byte without its continuation is returned alone with length 1; the caller then looks
    // at the following byte afresh instead of skipping it.
    if ((cont & 0xC0) != 0x80)
      return {b, 1};
    c = (c << 6) | (cont & 0x3F);
  }
  return {c, len};
}

// The bidirectional controls go too, beyond the control characters: a right-to-left override
// in a name makes "gpj.exe" show as "exe.jpg" in a file listing.
bool bidi_control(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// Characters of no width and no part in any writing: a file name holding one looks like
// another's in every listing. Joiners stay, as emoji and some scripts need them.
bool invisible_in_name(char32_t c) { return c == 0x200B || c == 0xFEFF; }

// The c < 0x80 test must come before the cast to char: U+012F cut down to one byte is 0x2F, and
// the letter would be taken for "/".
bool forbidden_in_name(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || bidi_control(c) ||
         (c < 0x80 &&
          std::string_view("\"*/:<>?\\|").find(static_cast<char>(c)) != std::string_view::npos);
}

// Names the collection folder's reader skips or keeps for itself.
bool reserved_folder_name(std::string_view name) {
  const std::string lower = ascii_lower(name);
  return lower == "environments" || lower == "node_modules";
}
bool reserved_request_name(std::string_view name) {
  const std::string lower = ascii_lower(name);
  // These apply to requests only; a folder may be called "folder". The test sees the name before
  // ".yml" is added, so "dev.local" is caught here and becomes "dev.local 1".
  return lower == "opencollection" || lower == "folder" || lower.ends_with(".local");
}

// The first of `name`, "name 1", "name 2", ... that is free in `taken` (by lower-case form)
// and not reserved; it joins `taken`. Names here become file and folder names, so two that
// differ only in case would be one file on a case-insensitive disk: full Unicode case, since
// such a disk folds "Ü" and "ü" as it folds "A" and "a".
template <class Reserved>
std::string unique_name(const std::string &name, std::unordered_set<std::string> &taken,
                        Reserved reserved) {
  std::string candidate = name;
  // The number is put after the original name, not after the last candidate: a third "Users"
  // becomes "Users 2", not "Users 1 2". A reserved name takes the same way out, so a request
  // "folder" becomes "folder 1" even when it has no siblings.
  for (int n = 1; taken.contains(unicode_lower(candidate)) || reserved(candidate); ++n)
    candidate = fmt::format("{} {}", name, n);
  taken.insert(unicode_lower(candidate));
  return candidate;
}

std::string join_relative(std::string_view parent, std::string_view name) {
  // At the top of the tree the parent is empty and no leading "/" may appear, as the result
  // becomes part of an id.
  return parent.empty() ? std::string(name) : fmt::format("{}/{}", parent, name);
}

bool blank_code(const std::string &code) { return is_blank(code); }

void convert_scripts(std::vector<RuntimeScript> &scripts, ScriptSyntax target) {
  for (RuntimeScript &script : scripts)
    if (script.syntax != target && script.syntax != ScriptSyntax::scrivel &&
        !blank_code(script.code))
      postman_script::rewrite_postman_script(script, target);
}

std::string counted(std::uint64_t n, std::string_view word) {
  return fmt::format("{} {}{}", n, word, n == 1 ? "" : "s");
}

std::string under_prefix(std::string_view prefix, std::string label) {
  if (label.empty())
    return std::string(prefix);
  // A label that already starts with the prefix stays, so that the prefix is not written twice; an
  // empty one becomes the prefix alone.
  if (label.starts_with(prefix))
    return label;
  return fmt::format("{} / {}", prefix, label);
}

} // namespace

std::string sanitize_file_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto [c, len] = char_at(text, at);
    // Forbidden characters are replaced one for one, while the invisible ones vanish without a
    // trace: "a:b" becomes "a-b", but "a", U+200B, "b" becomes "ab".
    if (forbidden_in_name(c))
      out += '-';
    else if (!invisible_in_name(c))
      out.append(text.substr(at, len));
    at += len;
  }
  std::size_t start = 0;
  // The leading trim runs before the length limit, so dropped dashes and blanks use up none of the
  // 200 bytes. It also takes dashes that replaced forbidden characters: "//users" ends as "users".
  while (start < out.size()) {
    const auto [c, len] = char_at(out, start);
    if (c != U'-' && !is_unicode_white_space(c))
      break;
    start += len;
  }
  // Whole characters within 200 bytes.
  std::size_t end = start;
  while (end < out.size()) {
    const std::size_t len = char_at(out, end).second;
    // The limit counts bytes but stops between characters: after 199 bytes a two-byte "é" would
    // make 201, so the name ends at 199.
    if (end + len - start > 200)
      break;
    end += len;
  }
  std::string cut = out.substr(start, end - start);
  // The trailing trim has to follow the cut, since the cut itself can leave a space or a dot at
  // the end. Dashes at the end stay.
  while (!cut.empty()) {
    std::size_t last = cut.size() - 1;
    // Steps back over continuation bytes to the start of the last character, so that a multi-byte
    // blank such as U+3000 (E3 80 80) is recognized and removed whole.
    while (last > 0 && (static_cast<unsigned char>(cut[last]) & 0xC0) == 0x80)
      --last;
    const char32_t c = char_at(cut, last).first;
    if (c != U'.' && !is_unicode_white_space(c))
      break;
    cut.resize(last);
  }
  return cut;
}

// Folders and requests take the ids of their paths, not fresh UUIDs: reading a collection folder
// gives each entry the id of its path, so an imported entry keeps its id after a restart.
void assign_tree_storage_ids(std::vector<CollectionNode> &nodes, std::string_view parent_path,
                             const std::map<std::string, std::string> &file_names) {
  // Folders and requests are counted apart, so a folder "users" and a request "users" both keep
  // their names: the request's file is "users.yml". Each level of the tree starts with its own
  // empty sets.
  std::unordered_set<std::string> folders, requests;
  std::int64_t order = 0;
  auto own_name = [&](const std::string &id, const std::string &name) -> const std::string & {
    // `file_names` is keyed by the ids the importer gave, so the lookup has to happen before the
    // id is overwritten below. A second run over the same nodes would find them under their new
    // ids and fall back to their display names.
    auto found = file_names.find(id);
    return found == file_names.end() ? name : found->second;
  };
  for (CollectionNode &node : nodes) {
    ++order;
    if (auto *folder = std::get_if<FolderNode>(&node)) {
      std::string name = sanitize_file_name(own_name(folder->id, folder->name));
      // The reader skips folders whose names start with a dot.
      name.erase(0, name.find_first_not_of('.'));
      if (name.empty())
        name = "folder";
      // The path holds the name as made unique, and the children build on it: in a second folder
      // "users", the request "get" gets the id "oc-users 1/get.yml".
      const std::string path =
          join_relative(parent_path, unique_name(name, folders, reserved_folder_name));
      folder->id = "oc-folder-" + path;
      // A restart reads the siblings back in the order they came in.
      folder->order = order;
      assign_tree_storage_ids(folder->children, path, file_names);
      continue;
    }
    auto &item = std::get<RequestItem>(node);
    std::string name = sanitize_file_name(own_name(item.id, item.name));
    if (name.empty())
      name = "request";
    item.id = "oc-" + join_relative(parent_path,
                                    unique_name(name, requests, reserved_request_name) + ".yml");
    // One counter serves folders and requests together, from 1 at each level, so a request between
    // two folders keeps its place.
    item.order = order;
  }
}

void collect_tree_ids(const std::vector<CollectionNode> &nodes, IdSet &ids) {
  for (const CollectionNode &node : nodes) {
    if (const auto *folder = std::get_if<FolderNode>(&node)) {
      ids.insert(folder->id);
      collect_tree_ids(folder->children, ids);
    } else {
      ids.insert(std::get<RequestItem>(node).id);
    }
  }
}

IdSet collect_used_ids(const SelvorApp &app) {
  IdSet ids;
  for (const LibraryCollection &c : app.collections()) {
    ids.insert(c.id);
    collect_tree_ids(c.items, ids);
  }
  return ids;
}

// `used` is a copy that grows with every id handed out, so the new ids differ from each other as
// well as from the library's. Folder and request ids are left alone, as they come from paths.
importing::ImportResult reassign_import_ids(importing::ImportResult result, IdSet used) {
  auto fresh = [&used] {
    std::string id = uuid_v7();
    while (used.contains(id))
      id = uuid_v7();
    used.insert(id);
    return id;
  }; // namespace selvor
  for (LibraryCollection &c : result.collections) {
    c.id = fresh();
    c.linked_path.clear();
    for (CollectionEnvironment &env : c.environments)
      env.id = fresh();
  }
  for (Environment &env : result.environments)
    env.id = fresh();
  return result;
}

void convert_import_scripts(importing::ImportResult &result, ScriptSyntax target) {
  // Scripts in another client's syntax run as written under the Scrivel setting.
  if (target == ScriptSyntax::scrivel)
    return;
  // A collection's own scripts are converted here, while its item tree is handed to postman_script
  // in one call.
  for (LibraryCollection &c : result.collections) {
    convert_scripts(c.runtime.scripts, target);
    postman_script::count_script_translation_results(c.items, target);
  }
}

void prepare_import_result(importing::ImportResult &result, ScriptSyntax target) {
  convert_import_scripts(result, target);
  // Each collection starts from an empty parent path, since its ids are relative to its own
  // folder.
  for (LibraryCollection &c : result.collections)
    assign_tree_storage_ids(c.items, "", result.file_names);
}

ImportSummary insert_imported_collections(SelvorApp &app, importing::ImportResult result) {
  ImportSummary summary;
  // The title, kind and counts are taken while the result is whole; further down its environments
  // and issues are moved out. The environment count covers the standalone ones, not those inside
  // collections.
  summary.name = importing::import_result_title(result);
  summary.kind = result.source;
  summary.request_count = result.request_count;
  summary.environment_count = result.environments.size();
  const std::size_t skipped =
      importing::import_issue_count(result, importing::ImportIssueKind::Skipped);

  std::vector<fs::path> used_folders;
  std::int64_t order = 0;
  for (const LibraryCollection &c : app.collections()) {
    if (!c.linked_path.empty())
      used_folders.emplace_back(c.linked_path);
    // New collections go after the existing ones: with orders 0 and 3 in the library the first
    // import gets 4. An empty library starts at 0.
    order = std::max(order, c.order + 1);
  }
  std::vector<std::string> ids;
  for (LibraryCollection &c : result.collections) {
    c.linked_path.clear();
    c.placeholder = c.header_only = false;
    // Named as its request files are: Unicode blanks and C1 controls go too.
    const fs::path folder = storage::unique_collection_folder(
        app.data_folder, "imported-collections", sanitize_file_name(c.name), used_folders);
    // Joins the list at once, so that two collections of the same name in one import are not given
    // the same folder.
    used_folders.push_back(folder);
    // The ids the folder's reader gives the environments back, so a choice survives a restart.
    auto env_ids = opencollection::environment_ids_for_files(c.id, c.environments);
    for (std::size_t i = 0; i < c.environments.size(); ++i)
      c.environments[i].id = std::move(env_ids[i]);
    c.linked_path = folder.string();
    c.order = order++;
    c.selected_environment_id.reset();
    if (!c.environments.empty())
      c.selected_environment_id = c.environments.front().id;
    // Kept aside because the collections are moved into the library before they are expanded.
    ids.push_back(c.id);
  }
  auto &library = collections_mut(app);
  for (LibraryCollection &c : result.collections)
    library.push_back(std::move(c));
  for (const std::string &id : ids)
    app.expanded_collections.insert(id);

  // The name is copied before the environments are moved away; the notice and the status line
  // below still need it.
  const std::optional<std::string> first_standalone =
      result.environments.empty() ? std::nullopt
                                  : std::optional<std::string>(result.environments.front().name);
  for (Environment &env : result.environments)
    app.environments.push_back(std::move(env));
  // A global that is already set wins over the imported one. The search also sees those just
  // added, so of two imported globals with the same key the first stays.
  if (result.globals)
    for (EnvVar &var : result.globals->variables)
      if (std::none_of(app.globals.begin(), app.globals.end(),
                       [&](const EnvVar &g) { return g.key == var.key; }))
        app.globals.push_back(std::move(var));

  for (importing::ImportIssue &issue : result.issues)
    summary.issues.push_back({std::move(issue.subject), std::move(issue.message),
                              issue.kind == importing::ImportIssueKind::Skipped});
  bool noticed = false;
  // An active environment is left as it is and the user is told to switch. With none active, the
  // first of the whole list is chosen, which can be one that was there before the import.
  if (app.active_environment_id && first_standalone) {
    noticed = true;
    summary.issues.push_back(
        {summary.name,
         fmt::format("Imported environment \"{}\" is not the active one \u2014 an import never "
                     "re-points existing requests, so select it to resolve the variables this "
                     "collection uses",
                     *first_standalone),
         false});
  } else if (!app.active_environment_id) {
    app.active_environment_id = app.environments.empty()
                                    ? std::nullopt
                                    : std::optional<std::string>(app.environments.front().id);
  }
  if (!app.collections().empty()) {
    app.sidebar_view = SidebarView::collections;
    app.layout.sidebar_collapsed = false;
  }
  if (!summary.issues.empty()) {
    std::string lines;
    for (const ImportIssue &issue : summary.issues)
      lines += fmt::format("import: {} \u2014 {}\n", issue.label, issue.message);
    std::fputs(lines.c_str(), stderr);
  }
  for (importing::ScriptTranslationTally &tally : result.script_tallies)
    summary.script_stats.push_back({std::move(tally.path), tally.scripts, tally.attention_lines});
  // Runs after collections, environments, globals and the active choice are in place, so this one
  // call covers them all. Without a storage service the import stays in memory.
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);

  // "0 requests" is shown only when there are no environments either, so the line has at least one
  // count. Twelve requests, one environment and two skipped give: Imported "Shop": 12 requests, 1
  // environment (2 skipped).
  std::vector<std::string> counts;
  if (summary.request_count != 0 || summary.environment_count == 0)
    counts.push_back(counted(summary.request_count, "request"));
  if (summary.environment_count != 0)
    counts.push_back(counted(summary.environment_count, "environment"));
  summary.status = fmt::format("Imported \"{}\": {}", summary.name, fmt::join(counts, ", "));
  if (skipped != 0)
    summary.status += fmt::format(" ({} skipped)", skipped);
  if (noticed)
    summary.status += fmt::format(" \u2014 select environment \"{}\" to use it", *first_standalone);
  return summary;
}

std::string import_source_label(const ImportSummary &s) {
  std::vector<std::string> parts{fmt::format("\"{}\"", s.name)};
  // A generic import leaves out the kind and reads "Shop" · 12 requests, 1 environment, with the
  // name in quotes.
  if (s.kind != importing::ImportKind::Unrecognized)
    parts.emplace_back(importing::import_source_label(s.kind));
  std::vector<std::string> counts;
  if (s.request_count != 0 || s.environment_count == 0)
    counts.push_back(counted(s.request_count, "request"));
  if (s.environment_count != 0)
    counts.push_back(counted(s.environment_count, "environment"));
  parts.push_back(fmt::format("{}", fmt::join(counts, ", ")));
  return fmt::format("{}", fmt::join(parts, " \u00b7 "));
}

void apply_import_summary(SelvorApp &app, ImportState &state, ImportSummary summary) {
  // The partition is stable, so skipped and other issues each keep the order in which they were
  // reported.
  std::stable_partition(summary.issues.begin(), summary.issues.end(),
                        [](const ImportIssue &i) { return i.skipped; });
  auto &overlays = app.shell.overlays;
  // The open flag and the filter have to be read before the lists are moved into the report.
  // Filter 3 is for a report that has script lines but no issues; otherwise it is 0.
  overlays.import_report_open = !summary.issues.empty() || !summary.script_stats.empty();
  app.shell.import_report_filter = summary.issues.empty() && !summary.script_stats.empty() ? 3 : 0;
  ImportReport report;
  report.source_label = import_source_label(summary);
  report.issues = std::move(summary.issues);
  report.scripts = std::move(summary.script_stats);
  state.report = std::move(report);
  set_status(app, std::move(summary.status));
}

void append_issues(std::vector<ImportIssue> &into, std::string_view prefix,
                   std::vector<ImportIssue> entries) {
  for (ImportIssue &e : entries) {
    e.label = under_prefix(prefix, std::move(e.label));
    into.push_back(std::move(e));
  }
}

void append_script_stats(std::vector<ScriptTranslation> &into, std::string_view prefix,
                         std::vector<ScriptTranslation> entries) {
  for (ScriptTranslation &e : entries) {
    e.label = under_prefix(prefix, std::move(e.label));
    into.push_back(std::move(e));
  }
}

std::optional<fs::path> opencollection_folder_for(const fs::path &path) {
  // With an error code a path that can't be read counts as "no" instead of throwing.
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    const fs::path manifest = path / "opencollection.yml";
    // Our manifest is tested first, so a folder that also holds another client's files is still
    // ours. A directory named opencollection.yml does not count as a manifest.
    if (fs::exists(manifest, ec) && !fs::is_directory(manifest, ec))
      return path;
    // Another client's collection folder or data store goes to its importer; any other folder
    // is read as ours, whose reader says what it lacks.
    if (importing::collection_folder_kind(path) || importing::detect_native_store(path))
      return std::nullopt;
    return path;
  }
  // Decided by the exact name alone, without a look at the disk. A bare "opencollection.yml" has
  // an empty parent, which path_or_dot turns into ".".
  if (path.filename() == "opencollection.yml")
    return path_or_dot(path.parent_path());
  return std::nullopt;
}

fs::path path_or_dot(const fs::path &path) { return path.empty() ? current_dir_path() : path; }

fs::path current_dir_path() { return "."; }

} // namespace selvor
