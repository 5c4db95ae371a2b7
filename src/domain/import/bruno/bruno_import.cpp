/*
 * Converts an exported Bruno collection or environment into an import result. import_bruno_json
 * works out the collection's defaults and starts Walk::items, which descends through the folders;
 * each folder merges its own defaults over those it was given, and a request is converted with the
 * result. Ids, issues and counts gather in state shared by the whole walk, and the summary
 * warnings are added once it is over. Content that has no counterpart becomes a warning or a
 * skipped entry; an unsupported version is what makes the import fail.
 */
#include "domain/import/bruno/bruno_import.h"

#include "domain/import/bruno/bruno_auth.h"
#include "domain/import/import_file.h"
#include "domain/import/import_walk.h"
#include "domain/text/blank.h"
#include "domain/text/unicode_case.h"

#include <algorithm>
#include <fmt/format.h>
#include <limits>
#include <set>

namespace selvor::importing {

namespace {

using Names = std::set<std::string, std::less<>>;

// An item without a readable `seq` gets the largest value and so sorts after numbered ones.
std::uint64_t item_seq(const JsonValue &item) {
  return json_u64_member(item, "seq").value_or(std::numeric_limits<std::uint64_t>::max());
}

// Serves both the collection root and folder roots; `subject` names the one the warning is about.
void report_scope_extras(const JsonValue *root, const std::string &subject, ImportResult &result) {
  if (!root || !root->is_object())
    return;
  if (!is_blank(json_text_member(*root, "docs")))
    add_warning(result, subject, "Documentation not imported — Selvor has no docs pane yet");
  if (bruno_content_count(json_object_path(*root, {"request", "vars", "res"})) > 0)
    add_warning(result, subject, "Collection/folder-level post-response variable(s) not imported");
}

// Takes only the pre-request variables; report_scope_extras warns about the `res` ones.
std::vector<EnvVar> root_variables(const JsonValue *root) {
  const JsonValue *vars = root ? json_object_path(*root, {"request", "vars"}) : nullptr;
  return vars ? bruno_pre_request_vars(json_array_member(*vars, "req")) : std::vector<EnvVar>{};
}

// State that must outlive a single level of recursion. `options` and `result` belong to the caller
// and must outlive the walk, while inherited_headers and local_files are collected for the caller
// to report afterwards.
struct Walk {
  const ImportOptions &options;
  ImportIds ids;
  ImportResult &result;
  bool inherited_headers = false;
  std::vector<std::string> local_files;
  // The number of folders currently open around the level being read.
  std::size_t depth = 0;

  void items(const std::vector<JsonValue> &list, std::vector<std::string> &path,
             const BrunoScopeDefaults &defaults, std::vector<CollectionNode> &level);
  void note_file_name(const JsonValue &item, const std::string &id, bool request);
};

// The name the item's file or folder had, where the document keeps one (a Bruno folder's).
void Walk::note_file_name(const JsonValue &item, const std::string &id, bool request) {
  const JsonValue *file = json_member(item, "filename");
  if (!file || !file->is_string() || is_blank(file->text()))
    return;
  std::string name = file->text();
  // Only requests lose the suffix: "get.bru" becomes "get", while a folder keeps its full name.
  // The size test keeps a file called just ".bru" from ending up with an empty name.
  if (request && name.size() > 4 && name.ends_with(".bru"))
    name.resize(name.size() - 4);
  result.file_names.emplace(id, std::move(name));
}

void Walk::items(const std::vector<JsonValue> &list, std::vector<std::string> &path,
                 const BrunoScopeDefaults &defaults, std::vector<CollectionNode> &level) {
  // Sorting pointers leaves the document untouched and copies no items; the pointers hold as long
  // as `list` is not changed.
  std::vector<const JsonValue *> ordered;
  ordered.reserve(list.size());
  for (const JsonValue &item : list)
    ordered.push_back(&item);
  // The stable sort keeps document order between items that compare equal, such as two requests
  // without a `seq`.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const JsonValue *a, const JsonValue *b) { return bruno_item_order(*a, *b); });
  // Names are made unique per level, so the same name may appear again in another folder.
  Names used;
  for (const JsonValue *item : ordered) {
    // This must come before the name is pushed, because `continue` skips the pop at the end of the
    // loop.
    if (!item->is_object()) {
      add_skipped(result, joined_path(path), "Skipped an item that is not an object");
      continue;
    }
    const std::string name = unique_import_name(used, json_text_member(*item, "name"));
    // Each branch below falls through to the matching pop_back, so the path is whole again for the
    // next sibling. A new branch must not leave the loop early.
    path.push_back(name);
    const std::string subject = joined_path(path);
    const BrunoItemKind kind = bruno_item_kind(*item);
    const JsonValue *request = json_member(*item, "request");
    if (kind.kind == BrunoItemKind::Kind::Unsupported) {
      add_skipped(result, subject,
                  fmt::format("Skipped a `{}` item — Selvor sends HTTP and GraphQL requests only",
                              kind.type));
    } else if (kind.kind == BrunoItemKind::Kind::Request && (!request || !request->is_object())) {
      add_skipped(result, subject, "Skipped a request with no `request` block");
    } else if (kind.kind == BrunoItemKind::Kind::Request) {
      // Only records that some request received headers from above; import_bruno_json then gives
      // one warning for the collection instead of one per request.
      if (!defaults.headers.empty())
        inherited_headers = true;
      const RequestSettings settings = bruno_request_settings(*item, defaults.settings);
      RequestState converted = convert_bruno_request(*request, defaults, settings);
      BrunoRuntimeImport runtime = convert_bruno_runtime(*request, options.measure_script);
      converted.runtime = std::move(runtime.runtime);
      converted.examples = bruno_examples(json_array_member(*item, "examples"));
      record_script_translation(path, runtime.scripts, runtime.attention_lines,
                                std::move(runtime.notes), result);
      if (const std::uint64_t n = bruno_content_count(json_member(*request, "docs")); n > 0)
        add_warning(result, subject, fmt::format("{} {} not imported", n, "documentation"));
      // The local files must be noted here, before `converted` is moved into the level.
      note_local_files(converted, subject, local_files);
      std::string id = ids.next("request");
      note_file_name(*item, id, true);
      level.emplace_back(finish_imported_request(std::move(id), name, std::move(converted)));
      // A folder is opened while at most the limit of folders enclose it. A deeper one is not
      // converted, but its contents are counted so that the report says how much was left out.
      ++result.request_count;
    } else if (depth > imported_folder_depth_limit) {
      const auto [folders, requests] =
          count_nested_items(*item, "items", [](const JsonValue &inner) {
            return bruno_item_kind(inner).kind != BrunoItemKind::Kind::Folder;
          });
      report_too_deep_folder(subject, folders, requests, result);
    } else {
      const JsonValue *root = json_member(*item, "root");
      // A root of the wrong type is treated as missing, so the folder passes on its parent's
      // defaults unchanged.
      if (root && !root->is_object())
        root = nullptr;
      report_scope_extras(root, subject, result);
      // The merge yields a new object, so this folder's headers and auth reach its children but
      // not its siblings.
      const BrunoScopeDefaults folder_defaults = bruno_scope_defaults(root, defaults);
      FolderNode folder;
      ++depth;
      // Children are converted before the folder draws its own id, and `path` still ends with this
      // folder's name, which gives them their full subject.
      items(json_array_member(*item, "items"), path, folder_defaults, folder.children);
      --depth;
      folder.id = ids.next("folder");
      note_file_name(*item, folder.id, false);
      folder.name = name;
      folder.variables = root_variables(root);
      // A folder's own scripts are converted once and stay on the folder; they are not copied onto
      // its requests.
      if (const JsonValue *root_request = root ? json_member(*root, "request") : nullptr;
          root_request && root_request->is_object()) {
        BrunoRuntimeImport runtime = convert_bruno_runtime(*root_request, options.measure_script);
        folder.runtime = std::move(runtime.runtime);
        record_script_translation(path, runtime.scripts, runtime.attention_lines,
                                  std::move(runtime.notes), result);
      }
      level.emplace_back(std::move(folder));
    }
    path.pop_back();
  }
}

} // namespace

// A textual `type` decides on its own; without one, the presence of `request` tells a request from
// a folder. So {"type": "grpc"} is unsupported and keeps "grpc" for the message, while {"items":
// []} is a folder. A value that is not an object counts as a folder, so callers that care must
// test for that first.
BrunoItemKind bruno_item_kind(const JsonValue &item) {
  using Kind = BrunoItemKind::Kind;
  if (!item.is_object())
    return {Kind::Folder, {}};
  if (const JsonValue *type = item.find("type"); type && type->is_string()) {
    const std::string &t = type->text();
    if (t == "http" || t == "graphql" || t == "http-request" || t == "graphql-request")
      return {Kind::Request, {}};
    if (t == "folder")
      return {Kind::Folder, {}};
    return {Kind::Unsupported, t};
  }
  return {item.find("request") ? Kind::Request : Kind::Folder, {}};
}

// Folders come before everything else. Folders go by name without regard to case and use `seq`
// only to break ties, while the rest go by `seq` alone: folder "Alpha" with seq 2 precedes folder
// "beta" with seq 1, but a request with seq 2 follows one with seq 1.
bool bruno_item_order(const JsonValue &a, const JsonValue &b) {
  const auto group = [](const JsonValue &item) {
    return item.is_object() && bruno_item_kind(item).kind == BrunoItemKind::Kind::Folder ? 0 : 1;
  };
  const int ga = group(a);
  const int gb = group(b);
  if (ga != gb)
    return ga < gb;
  if (ga == 0) {
    const std::string na = unicode_lower(json_text_member(a, "name"));
    const std::string nb = unicode_lower(json_text_member(b, "name"));
    if (na != nb)
      return na < nb;
  }
  return item_seq(a) < item_seq(b);
}

// Without a request object in the root, the inherited defaults pass through as they are. Otherwise
// the scope's headers are merged into the inherited ones, auth changes only if the scope has an
// auth object, and settings are carried along untouched.
BrunoScopeDefaults bruno_scope_defaults(const JsonValue *root,
                                        const BrunoScopeDefaults &inherited) {
  const JsonValue *request = root ? json_member(*root, "request") : nullptr;
  if (!request || !request->is_object())
    return inherited;
  BrunoScopeDefaults out = inherited;
  upsert_key_values(out.headers, bruno_key_value_rows(json_array_member(*request, "headers")));
  if (const JsonValue *auth = json_member(*request, "auth"); auth && auth->is_object())
    out.auth = convert_imported_auth(bruno_auth_to_imported(*auth), inherited.auth,
                                     OAuth2ClientAuth::body);
  return out;
}

// Counts what would be lost, for use in warnings. Text counts as one unless blank, an array by its
// length, and an object by its members that hold something: {"a": "", "b": [1, 2], "c": null, "d":
// true} gives 2, for b and d. A bare number or boolean gives 0.
std::uint64_t bruno_content_count(const JsonValue *value) {
  if (!value)
    return 0;
  switch (value->type()) {
  case JsonValue::Type::string:
    return is_blank(value->text()) ? 0 : 1;
  case JsonValue::Type::array:
    return value->items().size();
  case JsonValue::Type::object:
    return static_cast<std::uint64_t>(
        std::count_if(value->members().begin(), value->members().end(), [](const JsonMember &m) {
          switch (m.value.type()) {
          case JsonValue::Type::string:
            return !is_blank(m.value.text());
          case JsonValue::Type::array:
            return !m.value.items().empty();
          case JsonValue::Type::null:
            return false;
          default:
            return true;
          }
        }));
  default:
    return 0;
  }
}

// Takes the id source and issue list as parameters so that a collection import can share its own
// with it, while a lone environment brings fresh ones.
CollectionEnvironment convert_bruno_environment(const JsonValue &environment, ImportIds &ids,
                                                std::vector<ImportIssue> &issues) {
  CollectionEnvironment out;
  out.name = json_text_member(environment, "name");
  if (is_blank(out.name))
    out.name = "Imported";
  for (const JsonValue &element : json_array_member(environment, "variables")) {
    EnvVar var;
    var.key = json_text_member(element, "name");
    // A row without a name could not be referred to, so it is dropped without an issue.
    if (is_blank(var.key))
      continue;
    var.secret = json_bool_member(element, "secret") == true;
    var.value = json_text_member(element, "value");
    // The variable is still added with its empty value; the warning asks the user to fill it in.
    if (var.secret && var.value.empty())
      issues.push_back({out.name,
                        fmt::format("Secret variable \"{}\" arrived without a value — Bruno keeps "
                                    "secrets out of the export, so re-enter it here",
                                    var.key),
                        ImportIssueKind::Warning});
    // A missing `enabled` means on, whereas a missing `secret` or `local` means off.
    var.enabled = json_bool_member(element, "enabled") != false;
    var.local = json_bool_member(element, "local") == true;
    out.variables.push_back(std::move(var));
  }
  if (const JsonValue *external = json_object_path(environment, {"externalSecrets", "variables"});
      external && external->is_array() && !external->items().empty())
    issues.push_back({out.name,
                      fmt::format("{} externally-managed secret(s) not imported — Selvor reads no "
                                  "secret vault, so enter these here",
                                  external->items().size()),
                      ImportIssueKind::Warning});
  out.id = ids.next("env");
  return out;
}

ImportAnswer import_bruno_json(const JsonValue &document, const ImportOptions &options) {
  const std::string version = json_text_member(document, "version");
  // A missing or blank version is accepted, and blanks around "1" do not matter. The message
  // quotes the version untrimmed.
  if (const std::string_view v = trim_unicode(version); !v.empty() && v != "1")
    return std::unexpected(fmt::format(
        "Unsupported Bruno collection version: {}. Selvor reads version 1 exports.", version));
  ImportResult result = empty_import_result(ImportSource::BrunoCollection);
  std::string name = json_text_member(document, "name");
  if (is_blank(name))
    name = "Imported Collection";

  // Document-level settings go in before the root is applied; bruno_scope_defaults carries them
  // on, so each request starts from them unless something nearer overrides them.
  BrunoScopeDefaults base;
  base.settings = bruno_request_settings(document, base.settings);
  const JsonValue *root = json_member(document, "root");
  if (root && !root->is_object())
    root = nullptr;
  const BrunoScopeDefaults defaults = bruno_scope_defaults(root, base);
  report_scope_extras(root, name, result);

  if (const JsonValue *config = json_member(document, "brunoConfig");
      config && config->is_object()) {
    const JsonValue *proxy = json_member(*config, "proxy");
    // Only an explicit true triggers the warning, so a proxy section that is present but switched
    // off stays quiet.
    if (proxy && json_bool_member(*proxy, "enabled") == true)
      add_warning(result, name,
                  "Proxy configuration not imported — Selvor has no proxy settings yet, so these "
                  "requests will go direct");
    const JsonValue *certificates = json_member(*config, "clientCertificates");
    if (certificates && json_bool_member(*certificates, "enabled") == true)
      add_warning(result, name,
                  "Client certificates (mTLS) not imported — Selvor has no client-certificate "
                  "support yet");
  }
  if (const JsonValue *runtime = json_member(document, "runtimeVariables");
      runtime && runtime->is_object() && !runtime->members().empty())
    add_warning(result, name,
                fmt::format("{} runtime variable(s) not imported — Selvor has no tier above "
                            "environments; add them to an environment to keep them resolving",
                            runtime->members().size()));

  // The walk writes into `result` by reference, so issues and the request count are already there
  // when it returns.
  Walk walk{options, {}, result, false, {}, 0};
  // The path starts with the collection's name, which therefore leads the subject of each issue
  // found below.
  std::vector<std::string> path{name};
  std::vector<CollectionNode> top;
  walk.items(json_array_member(document, "items"), path, defaults, top);
  // Both reports depend on state the walk has filled, so they have to follow walk.items.
  report_local_files(walk.local_files, name, result);
  if (walk.inherited_headers)
    add_warning(result, name,
                "Collection and folder headers were copied onto each request underneath — Selvor "
                "resolves nothing above a request, and a request's own header of the same name "
                "still wins");

  LibraryCollection collection;
  // Environments draw from the walk's id source, so their ids and those of the items come from one
  // sequence of calls.
  for (const JsonValue &environment : json_array_member(document, "environments"))
    collection.environments.push_back(
        convert_bruno_environment(environment, walk.ids, result.issues));
  // This needs `top` intact and so must run before the items are moved into the collection.
  report_unresolved_dynamic_variables(top, name, result);
  // Scripts at collection level are recorded under the collection's name alone and kept on the
  // collection, as folder scripts are kept on their folder.
  if (const JsonValue *root_request = root ? json_member(*root, "request") : nullptr;
      root_request && root_request->is_object()) {
    BrunoRuntimeImport runtime = convert_bruno_runtime(*root_request, options.measure_script);
    collection.runtime = std::move(runtime.runtime);
    record_script_translation({name}, runtime.scripts, runtime.attention_lines,
                              std::move(runtime.notes), result);
  }
  collection.id = walk.ids.next("collection");
  collection.name = name;
  collection.items = std::move(top);
  collection.variables = root_variables(root);
  result.collections.push_back(std::move(collection));
  return result;
}

// The result holds one environment that stands outside any collection. The converted record is
// taken apart by moves, so `environment` must not be read afterwards.
ImportAnswer import_bruno_environment(const JsonValue &document) {
  ImportResult result = empty_import_result(ImportSource::BrunoEnvironment);
  ImportIds ids;
  CollectionEnvironment environment = convert_bruno_environment(document, ids, result.issues);
  result.environments.push_back(Environment{std::move(environment.id), std::move(environment.name),
                                            std::move(environment.variables), 0});
  return result;
}

} // namespace selvor::importing
