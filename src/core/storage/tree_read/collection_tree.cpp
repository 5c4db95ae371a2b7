/*
 * Turns one collection's folder on disk into a sorted tree of folders and requests.
 * walk_collection_tree lists the files and records the nesting as indexes into that list,
 * parse_tree_file turns one listed file into a result or a failure text, and build_collection_tree
 * joins both by index, so results must keep the order of the list. Requests get their secrets back
 * during parsing, folder variables afterwards through restore_folder_variable_secrets.
 * read_environments stands apart and reads a folder of environment files in one go.
 */
#include "core/storage/tree_read/collection_tree.h"

#include "core/storage/tree_read/secret_overlays.h"
#include "domain/opencollection/data_folder_records.h"
#include "domain/opencollection/environments.h"
#include "domain/opencollection/oc_read.h"
#include "domain/opencollection/request_read.h"
#include "domain/persistence/overlay_entries.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/yaml/yaml_parse.h"

namespace selvor::storage {

namespace {

using yaml::YamlNode;

constexpr std::string_view missing_extension =
    "missing extensions.selvor (profile-managed collection copy only)";

// `extensions` → `selvor` of a document, tags looked through; none when the block is missing.
std::optional<YamlNode> metadata_block(const YamlNode &doc) {
  if (!doc.is_mapping())
    return std::nullopt;
  const YamlNode *extensions = doc.find("extensions");
  if (!extensions || !extensions->is_mapping())
    return std::nullopt;
  const YamlNode *selvor = extensions->find("selvor");
  if (!selvor)
    return std::nullopt;
  // A key with no value, as in `selvor:`, becomes an empty mapping, so entity_extension_from_node
  // judges it and it is not reported as a missing block. Working on a copy leaves the document as
  // parsed.
  YamlNode copy = *selvor;
  copy.tag.clear();
  if (copy.is_null())
    copy = YamlNode::mapping_value();
  return copy;
}

std::expected<opencollection::EntityExtension, Error>
entity_extension_from_value(const YamlNode &doc, const fs::path &path) {
  auto block = metadata_block(doc);
  if (!block)
    return std::unexpected(Error(with_path(path, missing_extension)));
  auto ext = opencollection::entity_extension_from_node(*block);
  if (!ext)
    return std::unexpected(Error(with_path(path, ext.error().text())));
  return std::move(*ext);
}

// A dangling link leaves `missing` false, because the link itself is looked at. parse_folder needs
// `missing` to tell an absent folder.yml from a broken one; parse_request ignores it.
std::expected<YamlNode, Error> parse_file(const fs::path &path, bool &missing) {
  std::error_code ec;
  missing = false;
  auto text = opencollection::read_utf8_file(path);
  if (!text) {
    missing = !fs::exists(fs::symlink_status(path, ec));
    return std::unexpected(Error(with_path(path, text.error().message)));
  }
  auto doc = yaml::parse_yaml_document(*text);
  if (!doc)
    return std::unexpected(Error(with_path(path, doc.error().text())));
  doc->tag.clear();
  return std::move(*doc);
}

std::string name_or(const std::optional<std::string> &name, std::string_view fallback) {
  return name && !is_blank(*name) ? *name : std::string(fallback);
}

// The first step that fails gives the file's failure text. The id is read early because the
// secrets are looked up under it: for id "a1" both overlays are narrowed to "request/a1". A file
// that vanished after the walk is a failure here, not an absence.
ParsedTreeFile parse_request(const fs::path &path, const FieldTextMap &request_secrets,
                             const FieldTextMap &paths) {
  bool missing = false;
  auto doc = parse_file(path, missing);
  if (!doc)
    return doc.error().message;
  auto ext = entity_extension_from_value(*doc, path);
  if (!ext)
    return ext.error().message;
  auto file = opencollection::request_file_from_yaml(*doc);
  if (!file)
    return with_path(path, file.error().text());
  auto state = opencollection::request_state_from_lone_file(*file);
  if (!state)
    return with_path(path, "is not an HTTP request");
  const std::string owner = "request/" + ext->id;
  auto restored = apply_request_secrets(std::move(*state), overlay_subset(request_secrets, owner),
                                        overlay_subset(paths, owner));
  if (!restored)
    return with_path(path, restored.error().text());
  RequestItem item;
  item.id = ext->id;
  item.name = name_or(file->info.name, "Request");
  item.request = std::move(*restored);
  item.order = ext->order;
  // What the writer keeps beside id and order.
  if (auto block = metadata_block(*doc)) {
    if (const YamlNode *r = block->find("response_id"); r && r->is_string())
      item.response_id = r->text;
    // A value of another kind is passed over: a saved_at_ms of -5 leaves the field unset by this
    // code, and the request still loads.
    if (const YamlNode *t = block->find("saved_at_ms");
        t && t->kind == yaml::YamlKind::integer && t->fits_u64() && !t->negative)
      item.saved_at_ms = t->magnitude;
  }
  return item;
}

// A folder without folder.yml gives TreeFileAbsent and no failure text. A folder.yml that is there
// needs its metadata block, while a name that is missing, blank or not a string falls back to
// "Folder". Variables leave here with no secret put back.
ParsedTreeFile parse_folder(const fs::path &folder) {
  const fs::path path = folder / "folder.yml";
  bool missing = false;
  auto doc = parse_file(path, missing);
  if (!doc)
    return missing ? ParsedTreeFile(TreeFileAbsent{}) : ParsedTreeFile(doc.error().message);
  auto ext = entity_extension_from_value(*doc, path);
  if (!ext)
    return ext.error().message;
  FolderParts parts;
  parts.id = ext->id;
  parts.order = ext->order;
  parts.name = "Folder";
  if (const YamlNode *info = doc->find("info"); info && info->is_mapping())
    if (const YamlNode *name = info->find("name"); name && name->is_string())
      parts.name = name_or(name->text, "Folder");
  // Malformed settings of a folder are empty, not a failure.
  if (const YamlNode *vars = doc->find("variables"); vars && vars->is_sequence())
    if (auto rows = opencollection::open_collection_vars_from_node(*vars))
      parts.variables = stored_rows(*rows);
  if (const YamlNode *runtime = doc->find("runtime"))
    if (auto read = opencollection::request_runtime_from_node(*runtime))
      parts.runtime = std::move(*read);
  return parts;
}

void walk_into(const fs::path &folder, bool top, std::vector<TreeFile> &files,
               std::vector<TreeEntry> &out, LoadFailures &failures) {
  std::vector<std::pair<fs::path, fs::file_type>> entries;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    // A folder that does not exist gives an empty listing with no failure.
    if (ec != std::errc::no_such_file_or_directory)
      persistence::record_io_failure(failures, folder.string(), ec);
    return;
  }
  for (fs::directory_iterator end; it != end;) {
    std::error_code entry_ec;
    // The type is that of the entry itself, so a link to a folder shows as a link and is skipped
    // below. If the type cannot be had, the entry counts as neither folder nor link and its name
    // decides.
    const auto type = it->symlink_status(entry_ec).type();
    entries.emplace_back(it->path(), entry_ec ? fs::file_type::unknown : type);
    it.increment(ec);
    // An error part way ends the listing but keeps the entries found so far.
    if (ec) {
      persistence::record_io_failure(failures, folder.string(), ec);
      break;
    }
  }
  // Directory order is unspecified; sorting by path gives the file list, and the failures recorded
  // from it, a repeatable order.
  std::sort(entries.begin(), entries.end());
  for (const auto &[path, type] : entries) {
    if (type == fs::file_type::directory) {
      // The index is taken before the push, so it is the place the folder's own file gets, ahead
      // of its contents. For A/x.yml and y.yml the list is A, A/x.yml, y.yml, and the entries are
      // 0 with child 1, then 2.
      TreeEntry entry{files.size(), true, {}};
      files.push_back({TreeFile::Kind::folder, path});
      walk_into(path, false, files, entry.children, failures);
      out.push_back(std::move(entry));
      continue;
    }
    // Links are not followed: the writer never makes one in a profile copy, and a link back to
    // a parent would walk for ever.
    if (type == fs::file_type::symlink)
      continue;
    // folder.yml gets no entry because its folder's entry stands for it. The extension is compared
    // exactly, so a file ending in ".YML" is not listed, and an opencollection.yml below the top
    // is taken as a request.
    const std::string name = path.filename().string();
    // A copy without ".selvor" has its own opencollection.yml here: it is the collection's
    // file, not a broken request to report at every start.
    if (path.extension() != ".yml" || name == ".yml" || name == "folder.yml" ||
        (top && name == "opencollection.yml"))
      continue;
    out.push_back({files.size(), false, {}});
    files.push_back({TreeFile::Kind::request, path});
  }
}

std::vector<CollectionNode> build_level(const std::vector<TreeEntry> &entries,
                                        std::span<const TreeFile> files,
                                        std::span<ParsedTreeFile> results, LoadFailures &failures) {
  std::vector<CollectionNode> nodes;
  for (const TreeEntry &entry : entries) {
    if (entry.file >= results.size())
      continue;
    ParsedTreeFile &result = results[entry.file];
    // A failed folder.yml takes the whole folder out: its children are not visited, so their
    // requests are left out too and their own failures go unrecorded.
    if (auto *failed = std::get_if<std::string>(&result)) {
      const fs::path path =
          entry.folder ? files[entry.file].path / "folder.yml" : files[entry.file].path;
      record_file_failure(failures, path, std::move(*failed));
      continue;
    }
    if (auto *request = std::get_if<RequestItem>(&result)) {
      nodes.emplace_back(std::move(*request));
      continue;
    }
    // TreeFileAbsent drops the folder the same way but with no failure. In a tree without
    // ".selvor" this also keeps quiet about the files of an environments folder that has no
    // folder.yml, which were parsed as requests.
    auto *parts = std::get_if<FolderParts>(&result);
    if (!parts)
      continue;
    FolderNode folder;
    folder.id = std::move(parts->id);
    folder.name = std::move(parts->name);
    folder.variables = std::move(parts->variables);
    folder.runtime = std::move(parts->runtime);
    folder.order = parts->order;
    folder.children = build_level(entry.children, files, results, failures);
    nodes.emplace_back(std::move(folder));
  }
  // The views point into the nodes; the sort asks for them anew at each comparison, so moving
  // nodes leaves none dangling.
  sort_by_order_and_id(nodes, [](const CollectionNode &n) {
    return std::visit(
        [](const auto &x) { return std::pair<std::int64_t, std::string_view>(x.order, x.id); }, n);
  });
  return nodes;
}

} // namespace

// Indexes count from the start of `files` as passed in; load_collections hands in an empty list
// per collection, so they start at 0.
std::vector<TreeEntry> walk_collection_tree(const fs::path &tree_folder,
                                            std::vector<TreeFile> &files, LoadFailures &failures) {
  std::vector<TreeEntry> out;
  walk_into(tree_folder, true, files, out, failures);
  return out;
}

ParsedTreeFile parse_tree_file(const TreeFile &file, const FieldTextMap &request_secrets,
                               const FieldTextMap &paths) {
  return file.kind == TreeFile::Kind::folder ? parse_folder(file.path)
                                             : parse_request(file.path, request_secrets, paths);
}

std::vector<CollectionNode> build_collection_tree(const std::vector<TreeEntry> &entries,
                                                  std::span<const TreeFile> files,
                                                  std::span<ParsedTreeFile> results,
                                                  LoadFailures &failures) {
  return build_level(entries, files, results, failures);
}

// Requests are skipped, as parse_request has already put their secrets back. The key holds no
// collection id: folder "f1" is looked up as "folder/f1" whichever collection it lies in.
void restore_folder_variable_secrets(std::vector<CollectionNode> &nodes,
                                     const FieldTextMap &environments) {
  for (auto &node : nodes) {
    auto *folder = std::get_if<FolderNode>(&node);
    if (!folder)
      continue;
    folder->variables = persistence::apply_variable_secrets(
        "folder/" + folder->id, std::move(folder->variables), environments);
    restore_folder_variable_secrets(folder->children, environments);
  }
}

std::vector<CollectionEnvironment> read_environments(const fs::path &folder,
                                                     std::string_view prefix,
                                                     const FieldTextMap &environments,
                                                     LoadFailures &failures) {
  std::vector<CollectionEnvironment> out;
  for (const fs::path &path : collect_yml_files(folder, failures)) {
    auto text = read_stored_text(path, failures);
    if (!text)
      continue;
    auto file = opencollection::stored_environment_file_from_text(*text);
    if (!file) {
      failures.push_back({path.string(), file.error().text()});
      continue;
    }
    CollectionEnvironment env;
    env.id = file->extensions.selvor.id;
    env.order = file->extensions.selvor.order;
    if (!is_blank(file->name)) {
      env.name = file->name;
    } else {
      // A blank name is replaced from the file's: "staging.eu.yml" gives "staging.eu". A file name
      // that is not valid UTF-8 is not used as text and gives "Environment".
      const std::string name = path.filename().string();
      env.name = !opencollection::is_valid_utf8(name) ? "Environment"
                 : name.rfind('.') == 0               ? name
                                                      : path.stem().string();
    }
    // With the prefix "collection/c1/" that load_collections builds, environment "e1" is looked up
    // under "collection/c1/environment/e1"; the slash between them has to come with the prefix.
    env.variables = persistence::apply_variable_secrets(
        std::string(prefix) + "environment/" + env.id, stored_rows(file->variables), environments);
    out.push_back(std::move(env));
  }
  sort_by_order_and_id(out, [](const CollectionEnvironment &e) {
    return std::pair<std::int64_t, std::string_view>(e.order, e.id);
  });
  return out;
}

} // namespace selvor::storage
