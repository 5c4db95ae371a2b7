// Insomnia's exports: the v4 list of resources linked by parentId, and the v5 YAML documents.
#include "domain/import/import_file.h"
#include "domain/import/import_ops.h"
#include "domain/import/import_rows.h"
#include "domain/import/import_walk.h"
#include "domain/import/imported_auth.h"
#include "domain/import/insomnia/insomnia_templates.h"
#include "domain/json/reader.h"
#include "domain/json/writer.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/url/request_url.h"

#include <algorithm>
#include <fmt/format.h>
#include <set>
#include <unordered_map>
#include <variant>

namespace selvor::importing {
namespace {

// Looked for anywhere in the document's `type`, which leaves the word before it and the rest of
// the version free, as in "collection.insomnia.rest/5.0".
constexpr std::string_view v5_marker = ".insomnia.rest/5";
constexpr std::size_t folder_depth_limit = imported_folder_depth_limit;

using Names = std::set<std::string, std::less<>>;

// Member texts are read with `json_text_member`: a value written as an array or an object
// (YAML makes those easily) stays as compact JSON instead of becoming the empty text.

void sort_resources(std::vector<const JsonValue *> &items) {
  // Stable, so items that compare equal keep the order they have in the file.
  std::stable_sort(items.begin(), items.end(), [](const JsonValue *a, const JsonValue *b) {
    return insomnia_sort_less(*a, *b);
  });
}

// Falls back from `_id` to the `id` inside `meta`; empty when neither gives a text, and then the
// id prefixes tested by the v5 reader simply don't match.
std::string item_id(const JsonValue &item) {
  if (std::string id = json_text_member(item, "_id"); !id.empty())
    return id;
  const JsonValue *meta = item.find("meta");
  return meta && meta->is_object() ? json_text_member(*meta, "id") : std::string();
}

// Declared ahead because an Entry holds a vector of its own type.
struct Entry;
using Entries = std::vector<Entry>;

// One node of the tree that both format readers build and import_entries walks. `object` points
// into the parsed document, so the document must outlive the tree. `label` is set for unsupported
// items and `children` for folders that are kept.
struct Entry {
  enum class Kind : std::uint8_t { folder, request, unsupported, too_deep };
  Kind kind = Kind::request;
  const JsonValue *object = nullptr;
  std::string label;
  Entries children;
  // For a folder left out: the folders and requests below it.
  std::uint64_t dropped_folders = 0;
  std::uint64_t dropped_requests = 0;
};

// One workspace in a form independent of the export version: the readers fill it and
// import_insomnia_workspace consumes it. Its pointers borrow from the parsed document. The three
// counts are for things that are reported but not imported.
struct Source {
  std::string name;
  Entries entries;
  std::vector<const JsonValue *> base_environments;
  std::vector<const JsonValue *> sub_environments;
  std::uint64_t cookies = 0;
  std::uint64_t api_specs = 0;
  std::uint64_t test_suites = 0;
  // When set, the environments go straight into the result and no collection is made.
  bool environment_export = false;
};

// What a folder hands down to its items: the auth in effect and the headers gathered so far. The
// top level starts from an empty one.
struct Scope {
  AuthState auth;
  std::vector<KeyValue> headers;
};

// Working state for one workspace. `path` holds the names from the workspace down to the current
// item and must be popped on every way out of an item; `notes.location` is the same place as text,
// for the template conversion. `ids` and `result` are references shared with the other workspaces
// of the export.
struct WorkspaceImport {
  ImportIds &ids;
  ImportResult &result;
  TemplateTagNotes notes;
  std::uint64_t descriptions = 0;
  std::vector<std::string> path;
  std::vector<std::string> local_files;

  std::string convert(std::string_view text) { return convert_insomnia_templates(text, notes); }
};

// A row is dropped only when both name and value are empty after conversion, so a value without a
// name survives. Only a `disabled` that reads as true switches the row off; an absent one leaves
// it enabled.
std::optional<KeyValue> insomnia_key_value_row(const JsonValue &row, WorkspaceImport &w) {
  if (!row.is_object())
    return std::nullopt;
  KeyValue kv;
  kv.key = w.convert(json_text_member(row, "name"));
  kv.value = w.convert(json_text_member(row, "value"));
  if (kv.key.empty() && kv.value.empty())
    return std::nullopt;
  kv.description = json_text_member(row, "description");
  kv.enabled = json_bool_member(row, "disabled") != true;
  return kv;
}

std::vector<KeyValue> insomnia_key_value_rows(const JsonValue &object, std::string_view name,
                                              WorkspaceImport &w) {
  std::vector<KeyValue> rows;
  if (const JsonValue *array = array_member(object, name))
    for (const JsonValue &row : array->items())
      if (auto kv = insomnia_key_value_row(row, w))
        rows.push_back(std::move(*kv));
  return rows;
}

// An empty or non-text `description` doesn't end the search: the one inside `meta` is tried next.
std::string insomnia_description(const JsonValue &item) {
  if (const JsonValue *d = item.find("description"); d && d->is_string() && !d->text().empty())
    return d->text();
  const JsonValue *meta = item.find("meta");
  return meta && meta->is_object() ? json_text_member(*meta, "description") : std::string();
}

// Blank scripts don't count, so an export that writes the members with empty text raises no
// report.
bool insomnia_has_scripts(const JsonValue &item) {
  const JsonValue *scripts = item.find("scripts");
  if (scripts && scripts->is_object() &&
      (!is_blank(json_text_member(*scripts, "preRequest")) ||
       !is_blank(json_text_member(*scripts, "afterResponse"))))
    return true;
  // v4 keeps them beside the other members.
  return !is_blank(json_text_member(item, "preRequestScript")) ||
         !is_blank(json_text_member(item, "afterResponseScript"));
}

// Missing, malformed or typeless authentication inherits from the enclosing folder, while a
// disabled one gives an empty AuthState and so stops the inheritance. The type is tested first: an
// object holding `disabled` but no type still inherits.
AuthState build_insomnia_auth(const JsonValue *authentication, const AuthState &inherited,
                              WorkspaceImport &w) {
  if (!authentication || !authentication->is_object())
    return inherited;
  const JsonValue &a = *authentication;
  std::string type(trim_unicode(json_text_member(a, "type")));
  if (type.empty())
    return inherited;
  if (json_bool_member(a, "disabled") == true)
    return AuthState{};
  if (type == "bearer") {
    const std::string prefix = json_text_member(a, "prefix");
    // " Bearer " is the word that is sent anyway: no line for blanks around it.
    if (!is_blank(prefix) && !iequals_ascii(trim_unicode(prefix), "bearer"))
      add_warning(
          w.result, joined_path(w.path),
          fmt::format("Bearer prefix \"{}\" dropped — Selvor always sends \"Bearer <token>\"",
                      prefix));
  }
  // Translates Insomnia's word into the shared vocabulary; without this the scheme would come out
  // as unsupported.
  if (type == "iam")
    type = "awsv4";
  // The members below are read whatever the type is. Those the export lacks come out empty, and
  // convert_imported_auth copies only what the chosen scheme uses.
  auto t = [&](std::string_view name) { return w.convert(json_text_member(a, name)); };
  ImportedAuth in = imported_auth_of_type(type);
  in.username = t("username");
  in.password = t("password");
  in.token = t("token");
  in.key = t("key");
  in.value = t("value");
  in.placement = t("addTo");
  in.grant_type = t("grantType");
  in.authorization_url = t("authorizationUrl");
  in.access_token_url = t("accessTokenUrl");
  in.callback_url = t("redirectUrl");
  in.client_id = t("clientId");
  in.client_secret = t("clientSecret");
  in.scope = t("scope");
  in.state = t("state");
  // Three outcomes: true gives "body", false gives "basic", and an absent member leaves the
  // optional unset so that the default passed at the end applies.
  if (const auto in_body = json_bool_member(a, "credentialsInBody"))
    in.credentials_placement = *in_body ? "body" : "basic";
  in.pkce = json_bool_member(a, "usePkce");
  in.aws_access_key = t("accessKeyId");
  in.aws_secret_key = t("secretAccessKey");
  in.aws_session_token = t("sessionToken");
  in.aws_region = t("region");
  in.aws_service = t("service");
  in.consumer_key = t("consumerKey");
  in.consumer_secret = t("consumerSecret");
  in.access_token = t("tokenKey");
  in.token_secret = t("tokenSecret");
  in.signature_method = t("signatureMethod");
  if (is_blank(in.signature_method))
    in.signature_method = "HMAC-SHA1";
  in.realm = t("realm");
  // Insomnia sends client credentials in a Basic header unless `credentialsInBody` is set, so
  // an export that leaves it out means the header, not our own default of the body.
  return convert_imported_auth(in, inherited, OAuth2ClientAuth::basic_header);
}

std::string pretty_json(const JsonValue &v) {
  JsonWriter w(JsonLayout::pretty);
  w.value(v);
  return w.take();
}

// Splits the JSON envelope into query and variables. Variables already written as text are used as
// they stand, an object is printed as indented JSON, and null leaves them untouched.
void insomnia_graphql_body(const std::string &text, RequestState &r, WorkspaceImport &w) {
  r.body_mode = BodyMode::graph_ql;
  auto parsed = parse_json(text);
  if (parsed && parsed->is_object()) {
    r.graphql.query = w.convert(json_text_member(*parsed, "query"));
    if (const JsonValue *vars = parsed->find("variables"); vars && !vars->is_null())
      r.graphql.variables = w.convert(vars->is_string() ? vars->text() : pretty_json(*vars));
    return;
  }
  // Reached when the text isn't a JSON object. Blank text is an ordinary empty body and gets no
  // warning, but other text is kept as the query so nothing is lost.
  if (!is_blank(text))
    add_warning(w.result, joined_path(w.path),
                "GraphQL body isn't the {query, variables} JSON Insomnia writes — imported as the "
                "query text");
  r.graphql.query = w.convert(text);
}

// A disabled header doesn't count, so a body type can still add an enabled one beside it.
bool has_enabled_content_type(const std::vector<KeyValue> &headers) {
  return std::any_of(headers.begin(), headers.end(), [](const KeyValue &h) {
    return h.enabled && iequals_ascii(trim_unicode(h.key), "content-type");
  });
}

// Reads `r.headers` to decide whether a Content-Type must be added, so it has to run after the
// folder's and the request's own headers are merged.
void insomnia_body(const JsonValue &request, RequestState &r, WorkspaceImport &w) {
  const JsonValue *body = request.find("body");
  if (!body || !body->is_object())
    return;
  std::string mime = json_text_member(*body, "mimeType");
  // Keeps the full spelling for the header. For "Text/CSV; charset=utf-8" the comparisons below
  // use "text/csv", while the header added gets the text with its charset.
  const std::string written = mime;
  mime = ascii_lower(trim_unicode(std::string_view(mime).substr(0, mime.find(';'))));
  const std::string text = json_text_member(*body, "text");
  // An enabled Content-Type from the export wins; the body's type is only a fill-in.
  auto content_type = [&](std::string_view value) {
    if (!has_enabled_content_type(r.headers))
      r.headers.push_back({"Content-Type", std::string(value), {}, true});
  };
  // With neither a type nor a text, the request keeps the default body settings. A type alone goes
  // on, since a form or file body has no `text`.
  if (mime.empty() && text.empty())
    return;
  if (mime == "application/json") {
    r.raw_format = RawFormat::json;
    r.body = w.convert(text);
    content_type("application/json");
  } else if (mime == "application/xml" || mime == "text/xml") {
    r.raw_format = RawFormat::xml;
    r.body = w.convert(text);
    content_type("application/xml");
  } else if (mime == "application/x-www-form-urlencoded") {
    r.body_mode = BodyMode::form_url_encoded;
    r.form_params = insomnia_key_value_rows(*body, "params", w);
  } else if (mime == "multipart/form-data") {
    r.body_mode = BodyMode::multipart_form;
    // Wraps `w.convert` so the multipart reader can convert templates without knowing
    // WorkspaceImport; it captures `w` by reference and is used only within this call.
    const TemplateConversion convert = [&](std::string_view t) { return w.convert(t); };
    if (const JsonValue *params = array_member(*body, "params"))
      for (const JsonValue &row : params->items())
        if (row.is_object())
          if (auto p = insomnia_multipart_param(row, convert))
            r.multipart_params.push_back(std::move(*p));
  } else if (mime == "application/graphql") {
    insomnia_graphql_body(text, r, w);
  } else if (mime == "application/octet-stream") {
    r.body_mode = BodyMode::binary_file;
    r.binary_file = w.convert(json_text_member(*body, "fileName"));
  } else {
    r.body = w.convert(text);
    if (!mime.empty())
      content_type(written);
    // The format follows the Content-Type header in the request, which may be the export's own,
    // then the body's declared type, and is plain text when neither is recognised.
    std::optional<RawFormat> format;
    if (auto header = find_content_type(r.headers))
      format = raw_format_for_content_type(*header);
    if (!format)
      format = raw_format_for_content_type(mime);
    r.raw_format = format.value_or(RawFormat::text);
  }
}

// The order of steps matters: the URL comes before the path parameters, and the headers before the
// body. A request that isn't an object comes back with just the defaults and what its folder hands
// down.
RequestState build_insomnia_request(const JsonValue &request, const Scope &scope,
                                    WorkspaceImport &w) {
  RequestState r = default_request_state();
  r.headers = scope.headers;
  r.auth = scope.auth;
  if (!request.is_object())
    return r;
  const std::string method(trim_unicode(json_text_member(request, "method")));
  r.method = method.empty() ? "GET" : ascii_upper(method);
  r.url = w.convert(json_text_member(request, "url"));
  r.params = insomnia_key_value_rows(request, "parameters", w);
  // Works from the converted URL, so `r.url` must be set first.
  r.path_params = sync_path_params(r.url, insomnia_key_value_rows(request, "pathParameters", w));
  upsert_key_values(r.headers, insomnia_key_value_rows(request, "headers", w));
  insomnia_body(request, r, w);
  // Replaces the inherited auth set above; build_insomnia_auth returns that same auth when the
  // request has none of its own.
  r.auth = build_insomnia_auth(request.find("authentication"), scope.auth, w);
  if (!r.auth.unsupported_scheme.empty())
    add_warning(w.result, joined_path(w.path),
                fmt::format("Auth scheme \"{}\" recorded, but Selvor has no fields for it — the "
                            "request is sent unauthenticated",
                            r.auth.unsupported_scheme));
  // The member beside the others is tried first and the one inside `settings` second. Only the
  // text "off" stops redirects, so an absent setting leaves them on.
  const JsonValue *settings = request.find("settings");
  const bool has_settings = settings && settings->is_object();
  const JsonValue *follow = request.find("settingFollowRedirects");
  if (!follow && has_settings)
    follow = settings->find("followRedirects");
  r.settings.follow_redirects = !(follow && follow->is_string() && follow->text() == "off");
  std::optional<bool> encode = json_bool_member(request, "settingEncodeUrl");
  if (!encode && has_settings)
    encode = json_bool_member(*settings, "encodeUrl");
  r.settings.encode_url = encode.value_or(true);
  return r;
}

// Turns nested objects into dotted keys, depth first and in file order: {"api": {"host": "h",
// "port": 1}} gives "api.host" = "h" and "api.port" = "1". An empty object still gives its key,
// with empty text, and an array becomes one value.
void flatten(const JsonValue &object, const std::string &prefix,
             std::vector<std::pair<std::string, std::string>> &pairs) {
  // An explicit stack: the nesting comes from the file.
  struct Frame {
    const JsonValue *object;
    std::string prefix;
    std::size_t next = 0;
  };
  std::vector<Frame> stack{{&object, prefix}};
  while (!stack.empty()) {
    Frame &f = stack.back();
    if (f.next == f.object->members().size()) {
      stack.pop_back();
      continue;
    }
    // Advances `next` before anything is pushed: push_back may move the frames and leave `f`
    // dangling, so `f` must not be touched after it. `m` points into the document and stays valid.
    const JsonMember &m = f.object->members()[f.next++];
    const std::string key = f.prefix.empty() ? m.name : f.prefix + "." + m.name;
    if (m.value.is_object() && !m.value.members().empty()) {
      stack.push_back({&m.value, key});
      continue;
    }
    pairs.emplace_back(key, m.value.is_object() ? std::string() : json_value_text(m.value));
  }
}

std::vector<EnvVar> insomnia_environment_variables(const JsonValue &environment,
                                                   WorkspaceImport &w) {
  // Accepts an environment resource, whose variables sit under `data`, and a bare object of
  // variables such as a folder's `environment`. A `data` that isn't an object gives no variables.
  const JsonValue *data = environment.is_object() ? environment.find("data") : nullptr;
  if (!data)
    data = &environment;
  std::vector<EnvVar> vars;
  if (!data->is_object())
    return vars;
  std::vector<std::pair<std::string, std::string>> pairs;
  flatten(*data, "", pairs);
  for (auto &[key, value] : pairs) {
    if (is_blank(key))
      continue;
    EnvVar v;
    v.key = key;
    v.value = w.convert(value);
    vars.push_back(std::move(v));
  }
  return vars;
}

// Walks one level of the tree and calls itself for folders, appending finished nodes to `level` in
// entry order. The recursion is bounded because the readers give no children to folders below the
// depth limit.
void import_entries(const Entries &entries, const Scope &scope, std::vector<CollectionNode> &level,
                    WorkspaceImport &w) {
  // Names are made unique within one level only, so two folders may each hold an item of the same
  // name.
  Names used;
  for (const Entry &e : entries) {
    const JsonValue &item = *e.object;
    // Handled before a name is reserved, so a skipped item doesn't force a sibling with the same
    // name to be renamed.
    if (e.kind == Entry::Kind::unsupported) {
      std::string name(trim_unicode(json_text_member(item, "name")));
      // An unnamed item is reported by its URL, so the line still points to something
      // recognisable.
      if (name.empty())
        name = json_text_member(item, "url");
      w.path.push_back(name);
      add_skipped(w.result, joined_path(w.path),
                  e.label == "unrecognised"
                      ? std::string("Skipped: not a request Selvor can read")
                      : fmt::format("Skipped: {} request — Selvor sends HTTP only", e.label));
      w.path.pop_back();
      continue;
    }
    std::string name = unique_import_name(used, trim_unicode(json_text_member(item, "name")));
    w.path.push_back(name);
    // Set before any text of this item is converted, because the conversion records its notes
    // against this place.
    w.notes.location = joined_path(w.path);
    if (e.kind == Entry::Kind::too_deep) {
      report_too_deep_folder(w.notes.location, e.dropped_folders, e.dropped_requests, w.result);
      w.path.pop_back();
      continue;
    }
    if (insomnia_has_scripts(item))
      ++w.notes.script_count;
    if (e.kind == Entry::Kind::request) {
      if (!is_blank(insomnia_description(item)))
        ++w.descriptions;
      RequestState request = build_insomnia_request(item, scope, w);
      // Runs before the request is moved into its node below, while its file paths can still be
      // read.
      note_local_files(request, w.notes.location, w.local_files);
      w.path.pop_back();
      level.emplace_back(
          finish_imported_request(w.ids.next("request"), std::move(name), std::move(request)));
      ++w.result.request_count;
      continue;
    }
    // Starts from the outer headers and merges the folder's own into them, so requests below get
    // the whole chain without climbing back up.
    Scope inner;
    inner.headers = scope.headers;
    upsert_key_values(inner.headers, insomnia_key_value_rows(item, "headers", w));
    inner.auth = build_insomnia_auth(item.find("authentication"), scope.auth, w);
    // A copy, because the recursion overwrites `w.notes.location` with the places of the items
    // below.
    const std::string location = w.notes.location;
    if (!inner.auth.unsupported_scheme.empty())
      add_warning(w.result, location,
                  fmt::format("Folder auth scheme \"{}\" has no fields in Selvor — requests below "
                              "it are sent unauthenticated",
                              inner.auth.unsupported_scheme));
    if (!is_blank(insomnia_description(item)))
      add_warning(w.result, location, "Folder description not imported");
    FolderNode folder;
    import_entries(e.children, inner, folder.children, w);
    w.path.pop_back();
    // Put back so that tags in the folder's variables, converted next, are noted against this
    // folder rather than its last descendant.
    w.notes.location = location;
    if (const JsonValue *env = item.find("environment"))
      folder.variables = insomnia_environment_variables(*env, w);
    folder.id = w.ids.next("folder");
    folder.name = std::move(name);
    level.emplace_back(std::move(folder));
  }
}

// Converts environments first, then either stores them on their own or builds a collection with
// its items, reports and environments. The reports drawn from `w` come after the walk that fills
// its counters and lists.
void import_insomnia_workspace(const Source &source, ImportIds &ids, ImportResult &result) {
  WorkspaceImport w{ids, result, {}, 0, {source.name}, {}};
  w.notes.location = source.name;
  std::vector<EnvVar> variables;
  // The base environments are merged into one list, in their sorted order, which becomes the
  // collection's variables or the globals.
  for (const JsonValue *env : source.base_environments)
    upsert_env_vars(variables, insomnia_environment_variables(*env, w));
  std::vector<Environment> environments;
  for (const JsonValue *env : source.sub_environments) {
    std::string name = json_text_member(*env, "name");
    if (is_blank(name))
      name = "Imported";
    Environment record;
    record.id = ids.next("environment");
    // Carries the workspace's name, so "Staging" in a workspace "Shop" becomes "Shop / Staging"
    // and can be told from another workspace's.
    record.name = source.name + " / " + name;
    record.variables = insomnia_environment_variables(*env, w);
    environments.push_back(std::move(record));
  }
  if (source.environment_export) {
    // Globals already set by an earlier source are kept, so the first environment export with a
    // base environment supplies them.
    if (!source.base_environments.empty() && !result.globals) {
      Environment base;
      base.id = ids.next("environment");
      base.name = json_text_member(*source.base_environments.front(), "name");
      if (is_blank(base.name))
        base.name = source.name;
      base.variables = std::move(variables);
      result.globals = std::move(base);
    }
    for (Environment &e : environments)
      result.environments.push_back(std::move(e));
    report_unresolved_template_tags(w.notes, source.name, result);
    return;
  }
  LibraryCollection collection;
  // Fills `w.notes`, `w.descriptions` and `w.local_files`, which the lines below report.
  import_entries(source.entries, Scope{}, collection.items, w);
  auto count_line = [&](std::uint64_t n, std::string_view label) {
    if (n > 0)
      add_warning(result, source.name, fmt::format("{} {} not imported", n, label));
  };
  if (w.descriptions > 0)
    add_warning(result, source.name,
                fmt::format("{} request description(s) not imported — Selvor keeps no notes on a "
                            "request",
                            w.descriptions));
  count_line(w.notes.script_count, "request/folder script(s) (pre-request or after-response)");
  count_line(source.cookies, "cookie(s) in the cookie jar");
  count_line(source.api_specs, "API specification document(s)");
  count_line(source.test_suites, "unit test suite(s)");
  report_local_files(w.local_files, source.name, result);
  // With its own workspace's collection: an export can hold several workspaces.
  for (Environment &e : environments)
    collection.environments.push_back({e.id, e.name, std::move(e.variables), e.order});
  report_unresolved_template_tags(w.notes, source.name, result);
  report_unresolved_dynamic_variables(collection.items, source.name, result);
  collection.id = ids.next("collection");
  collection.name = source.name;
  collection.variables = std::move(variables);
  result.collections.push_back(std::move(collection));
}

std::string workspace_name(const JsonValue &object) {
  std::string name = json_text_member(object, "name");
  return is_blank(name) ? std::string("Insomnia import") : name;
}

// Builds the entries of one v5 level, sorted; array elements that aren't objects are passed over.
// Depth starts at 0, so with a limit of 32 folders at depths 0 to 31 are kept and one at depth 32
// is marked too deep, while requests at depth 32 still come in.
Entries build_insomnia_v5_tree(const JsonValue *array, std::size_t depth) {
  Entries out;
  if (!array || !array->is_array())
    return out;
  std::vector<const JsonValue *> items;
  for (const JsonValue &item : array->items())
    if (item.is_object())
      items.push_back(&item);
  sort_resources(items);
  for (const JsonValue *item : items) {
    Entry e;
    e.object = item;
    const std::string id = item_id(*item);
    // An array of `children` makes an item a folder whatever its id says, so this test comes
    // first.
    if (const JsonValue *children = item->find("children"); children && children->is_array()) {
      e.kind = Entry::Kind::folder;
      // YAML nesting is bounded by the parser; the same limit keeps the walk short.
      if (depth >= folder_depth_limit)
        e.kind = Entry::Kind::too_deep;
      else
        e.children = build_insomnia_v5_tree(children, depth + 1);
    } else if (id.starts_with("greq_") || item->find("protoFileId")) {
      // The foreign request kinds are tested before `method`, so one that also carries that member
      // isn't taken for an HTTP request.
      e.kind = Entry::Kind::unsupported;
      e.label = "gRPC";
    } else if (id.starts_with("ws-req_")) {
      e.kind = Entry::Kind::unsupported;
      e.label = "WebSocket";
    } else if (id.starts_with("socketio-req_")) {
      e.kind = Entry::Kind::unsupported;
      e.label = "Socket.IO";
    } else if (item->find("method") || id.starts_with("req_")) {
      e.kind = Entry::Kind::request;
    } else {
      // Kept as an entry rather than dropped, so import_entries can list it as skipped.
      e.kind = Entry::Kind::unsupported;
      e.label = "unrecognised";
    }
    out.push_back(std::move(e));
  }
  return out;
}

ImportAnswer read_insomnia_v5_document(const JsonValue &document, ImportResult result) {
  const std::string type = json_text_member(document, "type");
  // The word before the first dot decides: "collection.insomnia.rest/5.0" gives "collection".
  // Other kinds are refused with a message naming the full type.
  const std::string kind = type.substr(0, type.find('.'));
  if (kind != "collection" && kind != "environment" && kind != "spec")
    return std::unexpected("Insomnia " + type +
                           " isn't a collection — export the collection, or its environment, and "
                           "re-import");
  Source source;
  source.name = workspace_name(document);
  if (const JsonValue *env = document.find("environments"); env && env->is_object()) {
    // The `environments` object is itself the base environment and carries the others in
    // `subEnvironments`.
    source.base_environments.push_back(env);
    if (const JsonValue *subs = array_member(*env, "subEnvironments")) {
      for (const JsonValue &sub : subs->items())
        if (sub.is_object())
          source.sub_environments.push_back(&sub);
      sort_resources(source.sub_environments);
    }
  }
  // A document without a `collection` array, such as an environment export, gives an empty tree
  // here.
  source.entries = build_insomnia_v5_tree(document.find("collection"), 0);
  if (const JsonValue *jar = document.find("cookieJar"); jar && jar->is_object())
    if (const JsonValue *cookies = array_member(*jar, "cookies"))
      source.cookies = cookies->items().size();
  if (const JsonValue *spec = document.find("spec"); spec && !spec->is_null())
    source.api_specs = 1;
  // Counts the presence of suites, not their number: the report says one however many the array
  // holds.
  if (const JsonValue *suites = array_member(document, "testSuites");
      suites && !suites->items().empty())
    source.test_suites = 1;
  source.environment_export = kind == "environment";
  ImportIds ids;
  import_insomnia_workspace(source, ids, result);
  return result;
}

// The v4 items grouped by parent id. Building a folder takes its list out of `by_parent`, so an
// item is placed at most once and what remains at the end was not reached.
struct V4Index {
  std::unordered_map<std::string, std::vector<const JsonValue *>> by_parent;
  // Parent ids in the order first met, for what is left over.
  std::vector<std::string> order;
};

// Has a second use as a test: read_insomnia_v4_resources indexes a type when this returns a label,
// so a new label here also brings its items into the tree.
std::optional<std::string_view> unsupported_label(std::string_view type) {
  if (type == "grpc_request")
    return "gRPC";
  if (type == "websocket_request")
    return "WebSocket";
  if (type == "socketio_request")
    return "Socket.IO";
  return std::nullopt;
}

// Takes a folder's whole subtree out of the index, for a folder left out.
void drop_v4_subtree(V4Index &index, const std::string &id, Entry &e) {
  // An explicit stack, as the depth comes from the file. Each list is erased before its folders
  // are pushed, so a loop among them finds nothing the second time and the walk ends.
  std::vector<std::string> stack{id};
  while (!stack.empty()) {
    const std::string k = std::move(stack.back());
    stack.pop_back();
    const auto it = index.by_parent.find(k);
    if (it == index.by_parent.end())
      continue;
    const std::vector<const JsonValue *> items = std::move(it->second);
    index.by_parent.erase(it);
    for (const JsonValue *item : items) {
      if (json_text_member(*item, "_type") == "request_group") {
        ++e.dropped_folders;
        stack.push_back(json_text_member(*item, "_id"));
      } else {
        // Unsupported kinds are counted as requests too, since whatever isn't a group lands here.
        ++e.dropped_requests;
      }
    }
  }
}

Entries build_insomnia_v4_tree(const std::string &parent, V4Index &index, std::size_t depth) {
  Entries out;
  const auto it = index.by_parent.find(parent);
  if (it == index.by_parent.end())
    return out;
  // Takes the list out before going down. If folder A names B as its parent and B names A, the
  // second visit finds no list and stops. It also keeps later erasures in the recursion from
  // touching the items being walked.
  std::vector<const JsonValue *> items = std::move(it->second);
  index.by_parent.erase(it);
  sort_resources(items);
  for (const JsonValue *item : items) {
    // Starts as a request, and stays one unless the type says otherwise: the index holds just
    // requests, groups and the labelled kinds.
    Entry e;
    e.object = item;
    const std::string type = json_text_member(*item, "_type");
    if (type == "request_group") {
      e.kind = Entry::Kind::folder;
      const std::string id = json_text_member(*item, "_id");
      if (depth >= folder_depth_limit) {
        e.kind = Entry::Kind::too_deep;
        drop_v4_subtree(index, id, e);
      } else {
        e.children = build_insomnia_v4_tree(id, index, depth + 1);
      }
    } else if (auto label = unsupported_label(type)) {
      e.kind = Entry::Kind::unsupported;
      e.label = std::string(*label);
    }
    out.push_back(std::move(e));
  }
  return out;
}

// Indexes the resources, builds a Source for each workspace, reports what was not reached, then
// imports. The trees are all built before any import, because the leftovers are known only once
// every workspace has taken its items.
ImportAnswer read_insomnia_v4_resources(const JsonValue &document, ImportResult result) {
  std::vector<const JsonValue *> resources;
  if (const JsonValue *array = array_member(document, "resources"))
    for (const JsonValue &r : array->items())
      if (r.is_object())
        resources.push_back(&r);
  if (resources.empty())
    return std::unexpected(std::string("Insomnia export holds no workspaces or requests"));
  V4Index index;
  std::unordered_map<std::string, const JsonValue *> by_id;
  std::vector<const JsonValue *> workspaces;
  for (const JsonValue *r : resources) {
    const std::string type = json_text_member(*r, "_type");
    if (type == "request" || type == "request_group" || unsupported_label(type)) {
      std::string parent = json_text_member(*r, "parentId");
      // Records a parent in `order` only when it is new. The map has no stable order, so later
      // passes go through `order` to give the same result for the same file.
      auto [slot, made] = index.by_parent.try_emplace(parent);
      if (made)
        index.order.push_back(parent);
      slot->second.push_back(r);
    }
    if (type == "workspace")
      workspaces.push_back(r);
    // The first resource with a given id is the one kept.
    by_id.try_emplace(json_text_member(*r, "_id"), r);
  }
  // Stands in when the export names no workspace. Its id reads as empty, so it collects the items
  // without a parentId. Static, so the pointer stays valid for the whole call.
  static const JsonValue no_workspace = JsonValue::object();
  if (workspaces.empty())
    workspaces.push_back(&no_workspace);
  std::vector<Source> sources;
  for (const JsonValue *ws : workspaces) {
    Source source;
    const std::string id = json_text_member(*ws, "_id");
    source.environment_export = json_text_member(*ws, "scope") == "environment";
    source.entries = build_insomnia_v4_tree(id, index, 0);
    // Items whose parent isn't in the export at all go to the first workspace instead of being
    // lost. When the parent is present they are left alone, as another workspace may still reach
    // them.
    if (sources.empty())
      for (const std::string &parent : index.order)
        if (index.by_parent.contains(parent) && !by_id.contains(parent))
          for (Entry &e : build_insomnia_v4_tree(parent, index, 0))
            source.entries.push_back(std::move(e));
    // Collects the ids of environments directly under the workspace; those hanging from one of
    // them are its sub-environments.
    Names base_ids;
    for (const JsonValue *r : resources) {
      if (json_text_member(*r, "parentId") != id)
        continue;
      const std::string type = json_text_member(*r, "_type");
      if (type == "environment") {
        source.base_environments.push_back(r);
        base_ids.insert(json_text_member(*r, "_id"));
      } else if (type == "cookie_jar") {
        if (const JsonValue *cookies = array_member(*r, "cookies"))
          source.cookies += cookies->items().size();
      } else if (type == "api_spec") {
        ++source.api_specs;
      } else if (type == "unit_test_suite") {
        ++source.test_suites;
      }
    }
    // A separate pass, because a sub-environment may stand before its base in the file and
    // `base_ids` must be complete first.
    for (const JsonValue *r : resources)
      if (json_text_member(*r, "_type") == "environment" &&
          base_ids.contains(json_text_member(*r, "parentId")))
        source.sub_environments.push_back(r);
    sort_resources(source.base_environments);
    sort_resources(source.sub_environments);
    source.name = workspace_name(*ws);
    sources.push_back(std::move(source));
  }
  // Items no workspace reached although their parent was exported: folders inside one
  // another in a loop, or a parent that is no folder.
  for (const std::string &parent : index.order) {
    const auto left = index.by_parent.find(parent);
    if (left == index.by_parent.end())
      continue;
    // Tells the two cases apart by what the parent id belongs to: a request_group means a loop,
    // and other owners can't hold items. The lines go under the first workspace, which is there
    // because `workspaces` is never empty.
    const auto owner = by_id.find(parent);
    const bool group =
        owner != by_id.end() && json_text_member(*owner->second, "_type") == "request_group";
    for (const JsonValue *item : left->second)
      add_skipped(result,
                  fmt::format("{} / {}", sources.front().name,
                              trim_unicode(json_text_member(*item, "name"))),
                  group ? "Skipped: its folders are inside one another in a loop"
                        : "Skipped: its parent is not a folder");
  }
  // One id source for the whole export, so the workspaces draw from the same sequence.
  ImportIds ids;
  for (const Source &source : sources)
    import_insomnia_workspace(source, ids, result);
  return result;
}

} // namespace

// Chooses the reader by the v5 marker in a text `type`. Everything else is read as v4, which
// answers with an error when it finds no resources.
ImportAnswer import_insomnia_export(const JsonValue &document, const ImportOptions &) {
  ImportResult result = empty_import_result(ImportSource::Insomnia);
  if (const JsonValue *type = document.is_object() ? document.find("type") : nullptr;
      type && type->is_string() && type->text().find(v5_marker) != std::string::npos)
    return read_insomnia_v5_document(document, std::move(result));
  return read_insomnia_v4_resources(document, std::move(result));
}

} // namespace selvor::importing
