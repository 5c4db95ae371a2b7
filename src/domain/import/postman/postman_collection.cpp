/*
 * Imports Postman collections and environments into an ImportResult. A collection is checked for
 * its schema version, then walked depth first by Walk, which adds folders and requests to the tree
 * and collects warnings, skipped items and local files on the way. Auth and settings are handed
 * down through the recursion and end up resolved in each converted request; the folder nodes do
 * not store them. Scripts stay on the collection, folder or request that holds them. Environments
 * need no walk: their rows go through the same variable conversion as a collection's.
 */
#include "domain/import/import_file.h"
#include "domain/import/import_ops.h"
#include "domain/import/import_rows.h"
#include "domain/import/import_walk.h"
#include "domain/import/postman/postman_events.h"
#include "domain/import/postman/postman_import.h"
#include "domain/import/remembering_measurer.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace selvor::importing {
namespace {

constexpr std::string_view schema_hosts[] = {"schema.getpostman.com", "schema.postman.com"};

// A blank schema passes, so a collection that names none is still read. Otherwise the text must
// contain a known host and one of the two version segments; a known host with "/v1.0.0/" is
// refused.
bool schema_accepted(std::string_view schema) {
  if (is_blank(schema))
    return true;
  const bool host = std::any_of(std::begin(schema_hosts), std::end(schema_hosts),
                                [&](auto h) { return schema.find(h) != std::string_view::npos; });
  return host && (schema.find("/v2.1.0/") != std::string_view::npos ||
                  schema.find("/v2.0.0/") != std::string_view::npos);
}

// State of one walk over a collection. `path` holds the names from the collection down to the
// current item and labels the warnings and skipped entries, so it must be pushed before anything
// is reported for an item and popped afterwards. `result` is a reference and must outlive the
// walk.
struct Walk {
  const ImportOptions &options;
  ImportResult &result;
  ImportIds ids;
  std::vector<std::string> path;
  std::vector<std::string> local_files;
  // Number of folders currently open around the item being read.
  std::size_t depth = 0;
  // Initialized from `options`, which therefore has to stay declared above it. One measurer serves
  // the whole walk.
  ScriptMeasurer measure = remembering_measurer(options.measure_script);

  // Scripts of an item, recorded under the current path.
  RequestRuntime scripts(const JsonValue &item) {
    PostmanScripts found = postman_scripts(item, measure);
    record_script_translation(path, found.measure.scripts, found.measure.attention_lines,
                              std::move(found.measure.notes), result);
    return std::move(found.runtime);
  }

  // Warns only where verification changes from on to off. A folder that turns it off gives one
  // warning, and the requests that merely inherit the setting add none.
  RequestSettings settings(const JsonValue &item, const RequestSettings &inherited) {
    RequestSettings out = apply_protocol_profile_behavior(item, inherited);
    if (inherited.verify_ssl && !out.verify_ssl)
      add_warning(result, joined_path(path),
                  "Certificate verification is turned off (strictSSL) for the requests here — "
                  "they accept any certificate until it is turned back on in their settings");
    return out;
  }

  // Converts one level of the tree and appends to `level`; null gives nothing. Names are made
  // unique among siblings only, as `used` starts empty on each level.
  void items(const JsonValue *array, const AuthState &auth, const RequestSettings &inherited,
             std::vector<CollectionNode> &level) {
    if (!array)
      return;
    std::set<std::string, std::less<>> used;
    for (const JsonValue &item : array->items()) {
      if (!item.is_object()) {
        add_skipped(result, joined_path(path), "Skipped an item that is not an object");
        continue;
      }
      const std::string name = unique_import_name(used, json_text_member(item, "name"));
      path.push_back(name);
      const JsonValue *own_auth = item.find("auth");
      // An "auth" that is missing or not an object, null included, means the item inherits. It
      // then gets a clone of the parent's state.
      const AuthState item_auth = own_auth && own_auth->is_object()
                                      ? convert_imported_auth(postman_auth_config(*own_auth), auth,
                                                              OAuth2ClientAuth::basic_header)
                                      : clone_auth_state(auth);
      const RequestSettings item_settings = settings(item, inherited);
      // The presence of "request" decides the kind. An item without it is taken as a folder, even
      // when it has no "item" array, and then comes out empty.
      if (const JsonValue *block = item.find("request"))
        request(item, *block, name, item_auth, item_settings, level);
      else
        folder(item, name, item_auth, item_settings, level);
      path.pop_back();
    }
  }

  void request(const JsonValue &item, const JsonValue &block, const std::string &name,
               const AuthState &auth, const RequestSettings &settings,
               std::vector<CollectionNode> &level) {
    // Conversion comes first, so a skipped request takes no id, records no scripts and is not
    // counted.
    std::optional<RequestState> converted = convert_postman_request(block, auth, settings);
    if (!converted) {
      add_skipped(result, joined_path(path),
                  "Skipped a request whose \"request\" block is neither an object nor a URL "
                  "string");
      return;
    }
    converted->runtime = scripts(item);
    PostmanExamples examples(item.find("response"));
    while (auto example = examples.next())
      converted->examples.push_back(std::move(*example));
    // Has to read the request before it is moved into the tree on the next step.
    note_local_files(*converted, joined_path(path), local_files);
    level.emplace_back(finish_imported_request(ids.next("request"), name, std::move(*converted)));
    ++result.request_count;
  }

  // Converts a folder and, through items(), all it holds. Auth and settings only pass through here
  // on their way to the requests.
  void folder(const JsonValue &item, const std::string &name, const AuthState &auth,
              const RequestSettings &settings, std::vector<CollectionNode> &level) {
    // `depth` counts the enclosing folders, so a limit of 2 admits folders at depths 0, 1 and 2,
    // three levels, and reports the fourth. The reported folder is dropped with its contents,
    // which are counted with the same "request" test that items() uses.
    if (depth > imported_folder_depth_limit) {
      const auto [folders, requests] = count_nested_items(
          item, "item", [](const JsonValue &inner) { return inner.find("request") != nullptr; });
      report_too_deep_folder(joined_path(path), folders, requests, result);
      return;
    }
    FolderNode node;
    node.name = name;
    node.runtime = scripts(item);
    ++depth;
    items(array_member(item, "item"), auth, settings, node.children);
    --depth;
    // Taken after the children are converted, so inner folders and requests draw their ids before
    // the folder around them.
    node.id = ids.next("folder");
    level.emplace_back(std::move(node));
  }
};

} // namespace

// Overrides only the settings the item states, so a missing member leaves the inherited value in
// place.
RequestSettings apply_protocol_profile_behavior(const JsonValue &item,
                                                const RequestSettings &inherited) {
  RequestSettings out = inherited;
  const JsonValue *behavior = json_member(item, "protocolProfileBehavior");
  if (!behavior || !behavior->is_object())
    return out;
  if (const auto follow = json_bool_member(*behavior, "followRedirects"))
    out.follow_redirects = *follow;
  // A count past the 32-bit field is kept as its largest value, as the Bruno import does.
  if (const auto max = json_u64_member(*behavior, "maxRedirects"))
    out.max_redirects = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(*max, std::numeric_limits<std::uint32_t>::max()));
  if (const auto strict = json_bool_member(*behavior, "strictSSL"))
    out.verify_ssl = *strict;
  if (const auto keep = json_bool_member(*behavior, "disableBodyPruning"))
    out.send_get_body = *keep;
  return out;
}

// Keeps the row order and leaves at most one enabled row for a key. With a=1, a=2 and a disabled
// a=3, the first row is switched off, the second stays on and the third stays off.
std::vector<EnvVar> postman_variables(const JsonValue *rows) {
  std::vector<EnvVar> out;
  if (!rows || !rows->is_array())
    return out;
  for (const JsonValue &row : rows->items())
    if (row.is_object())
      if (auto var = postman_var_row(row)) {
        // Postman marks a switched-off variable with "disabled", not "enabled".
        if (json_bool_member(row, "disabled") == true)
          var->enabled = false;
        out.push_back(std::move(*var));
      }
  // A key listed more than once takes its last enabled row, as newman reads the list; the
  // earlier rows stay, switched off, so that the first enabled row is that one.
  std::unordered_map<std::string_view, std::size_t> last_enabled;
  // The map's keys are views into the strings of `out`, so it is filled only once `out` has
  // stopped growing. Later rows overwrite earlier indexes, which leaves the last enabled one.
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i].enabled)
      last_enabled[out[i].key] = i;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i].enabled && last_enabled[out[i].key] != i)
      out[i].enabled = false;
  return out;
}

// Collects the usable scripts of one item and adds up their measures. A listen name other than the
// two spellings of "prerequest", ignoring case and outer blanks, makes the script a test.
PostmanScripts postman_scripts(const JsonValue &item, const ScriptMeasurer &measurer) {
  PostmanScripts out;
  for (PostmanEventScript &event : postman_event_scripts(json_member(item, "event"))) {
    if (is_blank(event.script))
      continue;
    const std::string listen = ascii_lower(trim_unicode(event.listen));
    // Measured before the text is moved into the runtime script below.
    ScriptMeasure measure = measure_script(measurer, ScriptSyntax::postman, event.script);
    out.measure.scripts += measure.scripts;
    out.measure.attention_lines += measure.attention_lines;
    for (std::string &note : measure.notes)
      out.measure.notes.push_back(std::move(note));
    RuntimeScript script;
    script.kind = listen == "prerequest" || listen == "pre-request" ? ScriptKind::before_request
                                                                    : ScriptKind::tests;
    script.syntax = ScriptSyntax::postman;
    script.code = std::move(event.script);
    out.runtime.scripts.push_back(std::move(script));
  }
  return out;
}

std::string import_result_title(const ImportResult &result) {
  if (!result.collections.empty())
    return result.collections.front().name;
  if (!result.environments.empty())
    return result.environments.front().name;
  if (result.globals)
    return result.globals->name;
  return std::string(import_source_label(result.source));
}

ImportAnswer import_postman_collection(const JsonValue &document, const ImportOptions &options) {
  // The collection may be the document itself or sit under a "collection" member, as in the
  // answers of the Postman API.
  const JsonValue *wrapped = json_member(document, "collection");
  const JsonValue &collection = wrapped ? *wrapped : document;
  const JsonValue *info = json_member(collection, "info");
  const std::string schema = info && info->is_object() ? json_text_member(*info, "schema") : "";
  if (!schema_accepted(schema))
    return std::unexpected(fmt::format("Unsupported Postman schema: {}. Selvor reads Collection "
                                       "v2.0 and v2.1 — re-export from Postman as v2.1.",
                                       schema));
  ImportResult result = empty_import_result(ImportSource::PostmanCollection);
  LibraryCollection out;
  const std::string name = info && info->is_object() ? json_text_member(*info, "name") : "";
  out.name = is_blank(name) ? "Imported Collection" : name;

  const AuthState base;
  const JsonValue *auth = json_member(collection, "auth");
  const AuthState collection_auth =
      auth && auth->is_object()
          ? convert_imported_auth(postman_auth_config(*auth), base, OAuth2ClientAuth::basic_header)
          : base;
  // The path starts with the collection's name, so `out.name` must be settled by now. `measure` is
  // left out of the list and takes its default initializer.
  Walk walk{options, result, {}, {out.name}, {}, 0};
  const RequestSettings settings = walk.settings(collection, RequestSettings{});
  out.runtime = walk.scripts(collection);
  walk.items(array_member(collection, "item"), collection_auth, settings, out.items);
  report_local_files(walk.local_files, out.name, result);
  out.variables = postman_variables(array_member(collection, "variable"));
  report_unresolved_dynamic_variables(out.items, out.name, result);
  // `out` is moved into the result only after the reports above have used its name and items.
  out.id = walk.ids.next("collection");
  result.collections.push_back(std::move(out));
  return result;
}

ImportAnswer import_postman_environment(const JsonValue &document) {
  ImportResult result = empty_import_result(ImportSource::PostmanEnvironment);
  Environment env;
  // A fixed id is enough here, as this import yields a single environment or globals set.
  env.id = "import-env-1";
  const std::string name = json_text_member(document, "name");
  env.name = is_blank(name) ? "Imported" : name;
  env.variables = postman_variables(array_member(document, "values"));
  const std::string scope = json_text_member(document, "_postman_variable_scope");
  // The case is ignored but blanks are not trimmed: "Globals" counts as globals, while the same
  // word with a space around it stays an environment.
  if (scope.size() == 7 && iequals_ascii(scope, "globals"))
    result.globals = std::move(env);
  else
    result.environments.push_back(std::move(env));
  return result;
}

} // namespace selvor::importing
