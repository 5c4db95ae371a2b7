/*
 * Turns a parsed Yaak export into one collection per workspace id. Workspaces and environments are
 * copied and repaired first, so later steps meet one shape. Each workspace's folders and requests
 * are then grouped by parent folder id, sorted, and walked from the top, with auth, headers and
 * settings handed down from folder to child. A group is taken out as it is walked, so whatever
 * remains was not reached and is placed at the top. The result, the id source and a template
 * context per workspace are shared along the way; the reports and secret variables drawn from that
 * context come after the conversions that fill it.
 */
#include "domain/import/yaak/yaak_export.h"

#include "domain/import/import_ops.h"
#include "domain/import/import_rows.h"
#include "domain/import/import_walk.h"
#include "domain/import/imported_auth.h"
#include "domain/import/yaak/yaak_template.h"
#include "domain/json/writer.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/url/request_url.h"
#include "scrivel/types/utf8.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>
#include <map>
#include <ranges>
#include <set>
#include <unicode/uchar.h>
#include <unordered_map>

namespace selvor::importing {
namespace {

// A newer schema is still imported, with a warning, so raising this number only silences that
// warning.
constexpr std::int64_t yaak_schema_read = 4;

using Names = std::set<std::string, std::less<>>;

// Tells an absent member (no value) from one holding null (a value), which repair_resources
// depends on. It returns right after the erase, as the iterator is no longer valid.
std::optional<JsonValue> take_member(JsonValue &object, std::string_view name) {
  auto &members = object.members();
  for (auto it = members.begin(); it != members.end(); ++it)
    if (it->name == name) {
      JsonValue value = std::move(it->value);
      members.erase(it);
      return value;
    }
  return std::nullopt;
}

// Overwrites in place when the name exists, so setting a member twice does not add a second one.
void set_member(JsonValue &object, std::string_view name, JsonValue value) {
  if (JsonValue *v = object.find(name)) {
    *v = std::move(value);
    return;
  }
  object.members().push_back({std::string(name), std::move(value)});
}

// The number's whole text must fit a 64-bit integer: "30000" is accepted, while "1.5", "1e3" and
// anything out of range give none. A null pointer gives none too, so the result of find() can be
// passed straight in.
std::optional<std::int64_t> whole_number(const JsonValue *v) {
  if (!v || v->type() != JsonValue::Type::number)
    return std::nullopt;
  const std::string &t = v->text();
  std::int64_t out = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  if (ec != std::errc() || end != t.data() + t.size())
    return std::nullopt;
  return out;
}

// An item without a numeric priority counts as 0, so it sorts after one with -1 and before one
// with 1.
double sort_priority(const JsonValue &item) {
  const JsonValue *v = item.is_object() ? item.find("sortPriority") : nullptr;
  if (!v || v->type() != JsonValue::Type::number)
    return 0;
  return std::strtod(v->text().c_str(), nullptr);
}

// Negative, zero or positive as `a` sorts before, with or after `b`.
int compare_yaak_items(const JsonValue &a, const JsonValue &b) {
  const double pa = sort_priority(a);
  const double pb = sort_priority(b);
  if (pa != pb)
    return pa < pb ? -1 : 1;
  // Dates are compared as text, which follows time only while both are written in the same
  // fixed-width format. The name decides when the dates are equal too.
  if (const int c = json_value_text(a, "createdAt").compare(json_value_text(b, "createdAt"));
      c != 0)
    return c;
  return json_value_text(a, "name").compare(json_value_text(b, "name"));
}

// `object` maps an element to its JSON, so group entries and plain pointers share one order. The
// sort is stable: items equal in priority, date and name keep the order they had.
template <class T, class Object> void sort_items(std::vector<T> &items, Object object) {
  std::stable_sort(items.begin(), items.end(), [&](const T &a, const T &b) {
    return compare_yaak_items(object(a), object(b)) < 0;
  });
}

// The export's resources: the arrays that older shapes change are copied and repaired, the
// rest read in place, so a large export is not copied whole.
struct Resources {
  // Owns the copied workspaces and environments. The import keeps pointers into it, so it must not
  // change once repair_resources is done.
  JsonValue repaired = JsonValue::object();
  // Borrowed from the document, which must outlive this object.
  const JsonValue *given = nullptr;

  const JsonValue *array(std::string_view member) const {
    if (member == "workspaces" || member == "environments")
      return array_member(repaired, member);
    // The old name "requests" is read only when "httpRequests" is absent; when both are there, the
    // old one is ignored.
    if (member == "httpRequests")
      if (const JsonValue *old = given->find("requests"); old && !given->find("httpRequests"))
        return old->is_array() ? old : nullptr;
    return array_member(*given, member);
  }
};

// What a folder hands down to its children, already converted and merged with everything above it.
// A child works on a copy, so its changes do not reach its siblings.
struct YaakScope {
  AuthState auth;
  std::vector<KeyValue> headers;
  RequestSettings settings;
};

// Points into the export or the repaired copy and owns nothing.
struct Entry {
  bool folder = false;
  const JsonValue *object = nullptr;
};

// Items of one workspace by parent folder id; "" holds those at the top.
struct Groups {
  // A group is erased when it is walked or dropped, so the keys still here after the main walk are
  // those not reached.
  std::unordered_map<std::string, std::vector<Entry>> by_key;
  // Keys in the order first made, for the walk of what is left over.
  std::vector<std::string> order;
};

std::optional<KeyValue> yaak_key_value_row(const JsonValue &row, YaakTemplateContext &context) {
  if (!row.is_object())
    return std::nullopt;
  KeyValue kv;
  kv.key = convert_yaak_template(json_value_text(row, "name"), context);
  kv.value = convert_yaak_template(json_value_text(row, "value"), context);
  // Tested after conversion; a row with only a name or only a value is kept. A row that does not
  // say whether it is enabled counts as enabled.
  if (kv.key.empty() && kv.value.empty())
    return std::nullopt;
  kv.enabled = json_bool_member(row, "enabled").value_or(true);
  return kv;
}

std::vector<KeyValue> yaak_key_value_rows(const JsonValue &object, std::string_view name,
                                          YaakTemplateContext &context) {
  std::vector<KeyValue> rows;
  if (const JsonValue *array = array_member(object, name))
    for (const JsonValue &row : array->items())
      if (auto kv = yaak_key_value_row(row, context))
        rows.push_back(std::move(*kv));
  return rows;
}

std::vector<EnvVar> yaak_env_var_rows(const JsonValue &object, YaakTemplateContext &context) {
  std::vector<EnvVar> rows;
  // Variable values have a converter of their own, unlike request fields, which go through
  // convert_yaak_template.
  const TemplateConversion convert = [&](std::string_view text) {
    return convert_yaak_variable_value(text, context);
  };
  if (const JsonValue *array = array_member(object, "variables"))
    for (const JsonValue &row : array->items())
      if (row.is_object())
        if (auto v = yaak_env_var(row, convert))
          rows.push_back(std::move(*v));
  return rows;
}

// Reads the fields of every scheme whatever the type is, so a new scheme needs its members added
// here. Without an authentication object, the result holds just what imported_auth_of_type set.
ImportedAuth yaak_imported_auth(const std::string &type, const JsonValue *authentication,
                                YaakTemplateContext &context) {
  ImportedAuth a = imported_auth_of_type(type);
  if (!authentication || !authentication->is_object())
    return a;
  const JsonValue &o = *authentication;
  auto t = [&](std::string_view name) {
    return convert_yaak_template(json_value_text(o, name), context);
  };
  a.username = t("username");
  a.password = t("password");
  a.token = t("token");
  a.key = t("key");
  a.value = t("value");
  a.placement = t("location");
  a.grant_type = t("grantType");
  a.authorization_url = t("authorizationUrl");
  a.access_token_url = t("accessTokenUrl");
  a.callback_url = t("redirectUri");
  a.client_id = t("clientId");
  a.client_secret = t("clientSecret");
  a.scope = t("scope");
  a.state = t("state");
  // A blank value is not copied, so the placement keeps what imported_auth_of_type gave it.
  if (std::string credentials = t("credentials"); !is_blank(credentials))
    a.credentials_placement = std::move(credentials);
  // Kept optional, so an export that does not mention PKCE differs from one that turns it off.
  a.pkce = json_bool_member(o, "usePkce");
  a.aws_access_key = t("accessKeyId");
  a.aws_secret_key = t("secretAccessKey");
  a.aws_session_token = t("sessionToken");
  a.aws_region = t("region");
  a.aws_service = t("service");
  a.consumer_key = t("consumerKey");
  a.consumer_secret = t("consumerSecret");
  // Yaak's "tokenKey" goes to access_token, apart from the plain "token" read above.
  a.access_token = t("tokenKey");
  a.token_secret = t("tokenSecret");
  a.signature_method = t("signatureMethod");
  a.realm = t("realm");
  return a;
}

// The item's own auth over the inherited one, or the inherited one when it names no type.
AuthState yaak_auth(const JsonValue &item, const AuthState &inherited,
                    YaakTemplateContext &context) {
  // A missing or null type means inherit. Any string, even an empty one, goes through the
  // conversion, with the inherited auth passed along.
  const JsonValue *type = item.find("authenticationType");
  if (!type || !type->is_string())
    return inherited;
  return convert_imported_auth(
      yaak_imported_auth(type->text(), item.find("authentication"), context), inherited,
      OAuth2ClientAuth::body);
}

// 1 gives 1, 1500 gives 2 and 2000 gives 2; zero and negative values give 0.
std::uint64_t seconds_of_ms(std::int64_t ms) {
  // Rounded up without adding first: a value near the largest integer must not overflow.
  return ms < 1 ? 0 : static_cast<std::uint64_t>(ms / 1000 + (ms % 1000 != 0 ? 1 : 0));
}

// Time-outs are whole seconds here: a value that does not divide is said in the report.
void note_rounded_timeout(std::int64_t ms, std::string subject, ImportResult &result) {
  // 1500 is reported as kept at 2 s; 2000 and values below 1 pass without a word.
  if (ms > 0 && ms % 1000 != 0)
    add_warning(result, std::move(subject),
                fmt::format("Time-out of {} ms kept as {} s — Selvor's time-outs are whole seconds",
                            ms, seconds_of_ms(ms)));
}

// On folders and requests a setting is an object with `enabled` and `value`, and it replaces the
// inherited one only when enabled. An enabled switch without a value counts as on; an enabled
// time-out without a whole number leaves the inherited one. Workspaces store plain values and are
// read in build_yaak_collection instead.
RequestSettings apply_yaak_settings(const RequestSettings &inherited, const JsonValue &item,
                                    const std::string &subject, ImportResult &result) {
  RequestSettings s = inherited;
  if (const JsonValue *t = item.find("settingRequestTimeout"); t && t->is_object())
    if (json_bool_member(*t, "enabled").value_or(false))
      if (const auto ms = whole_number(t->find("value"))) {
        s.timeout_secs = seconds_of_ms(*ms);
        note_rounded_timeout(*ms, subject, result);
      }
  if (const JsonValue *f = item.find("settingFollowRedirects"); f && f->is_object())
    if (json_bool_member(*f, "enabled").value_or(false))
      s.follow_redirects = json_bool_member(*f, "value").value_or(true);
  if (const JsonValue *v = item.find("settingValidateCertificates"); v && v->is_object())
    if (json_bool_member(*v, "enabled").value_or(false))
      s.verify_ssl = json_bool_member(*v, "value").value_or(true);
  return s;
}

// Letters and digits in the Unicode sense, so a dash or a symbol after ":id" ends the name.
bool is_word_char(char32_t c) {
  // An underscore belongs to the name: ":id" is not found in "/:id_2" but is found in "/:id-2".
  if (c < 0x80)
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  const auto u = static_cast<UChar32>(c);
  return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) ||
         u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// ":name" stands in the URL as a whole word.
bool url_has_path_param(std::string_view url, std::string_view name) {
  const std::string needle = ":" + std::string(name);
  // A hit inside a longer name does not end the search: in "/:ids/:id" the first is followed by
  // "s", and the second one matches.
  for (std::size_t at = url.find(needle); at != std::string_view::npos;
       at = url.find(needle, at + 1)) {
    std::size_t end = at + needle.size();
    // The end of the URL is tested first, so utf8_next is not asked to read past it.
    if (end == url.size() || !is_word_char(scrivel::utf8_next(url, end)))
      return true;
  }
  return false;
}

std::string compact_json(const JsonValue &v) {
  JsonWriter w(JsonLayout::compact);
  w.value(v);
  return w.take();
}

// Needs r.headers already merged, because the content type is looked up there and added there.
// Without a string `bodyType` the request keeps its default body.
void yaak_body(const JsonValue &request, RequestState &r, YaakTemplateContext &context) {
  const JsonValue *type = request.find("bodyType");
  if (!type || !type->is_string())
    return;
  // Static, so the reference below stays valid; a missing or malformed body then reads as an empty
  // object.
  static const JsonValue none = JsonValue::object();
  const JsonValue *body_member = request.find("body");
  const JsonValue &body = body_member && body_member->is_object() ? *body_member : none;
  auto converted = [&](std::string_view name) {
    return convert_yaak_template(json_value_text(body, name), context);
  };
  const std::string &t = type->text();
  if (t == "binary") {
    r.body_mode = BodyMode::binary_file;
    r.binary_file = converted("filePath");
  } else if (t == "graphql") {
    r.body_mode = BodyMode::graph_ql;
    r.graphql.query = converted("query");
    // Variables come either as text, whose templates are converted, or as a JSON value, which is
    // written out compactly with its templates untouched.
    if (const JsonValue *vars = body.find("variables"); vars && !vars->is_null())
      r.graphql.variables =
          vars->is_string() ? convert_yaak_template(vars->text(), context) : compact_json(*vars);
  } else if (t == "application/json") {
    r.raw_format = RawFormat::json;
    r.body = converted("text");
    ensure_content_type(r.headers, "application/json");
  } else if (t == "text/xml" || t == "application/xml") {
    r.raw_format = RawFormat::xml;
    r.body = converted("text");
    ensure_content_type(r.headers, "application/xml");
  } else if (t == "multipart/form-data") {
    r.body_mode = BodyMode::multipart_form;
    const TemplateConversion convert = [&](std::string_view text) {
      return convert_yaak_template(text, context);
    };
    if (const JsonValue *form = array_member(body, "form"))
      for (const JsonValue &row : form->items())
        if (row.is_object())
          if (auto p = yaak_multipart_param(row, convert))
            r.multipart_params.push_back(std::move(*p));
  } else if (t == "application/x-www-form-urlencoded") {
    r.body_mode = BodyMode::form_url_encoded;
    r.form_params = yaak_key_value_rows(body, "form", context);
  } else {
    // For any other type the text is kept, and its format is taken from the Content-Type header,
    // then from the body type itself, and failing both is plain text.
    r.body = converted("text");
    std::optional<RawFormat> format;
    if (auto header = find_content_type(r.headers))
      format = raw_format_for_content_type(*header);
    if (!format)
      format = raw_format_for_content_type(t);
    r.raw_format = format.value_or(RawFormat::text);
  }
}

// State shared by every level of one workspace's walk, including the later passes over left-over
// groups. The references belong to the caller and must outlive it.
struct Walk {
  Groups &groups;
  ImportIds &ids;
  ImportResult &result;
  YaakTemplateContext &context;
  // Folder ids already walked or dropped. Checking them stops a repeated id from being imported
  // twice and a loop of parents from running on.
  Names seen_folders;
  // Names from the collection down to the current item, used as the subject of warnings. Each push
  // needs its pop before the next sibling, or later subjects would name the wrong place.
  std::vector<std::string> path;
  // Counted here and reported once for the collection, rather than with a warning for each
  // request.
  std::uint64_t descriptions = 0;
  std::vector<std::string> local_files;
  std::vector<std::string> unchecked_tls;
};

// The order matters: the URL is needed to sort out the path parameters, and the headers must be
// merged before the body is read. The caller must have put the request's name on w.path, since
// warnings take their subject from it.
RequestState convert_yaak_request(const JsonValue &request, const YaakScope &scope,
                                  const RequestSettings &settings, Walk &w) {
  RequestState r = default_request_state();
  const std::string method = std::string(trim_unicode(json_value_text(request, "method")));
  // A blank method becomes GET; others are trimmed and put in upper case, so " post " gives
  // "POST".
  r.method = method.empty() ? "GET" : ascii_upper(method);
  r.url = convert_yaak_template(json_value_text(request, "url"), w.context);
  std::vector<KeyValue> path_rows;
  for (KeyValue &row : yaak_key_value_rows(request, "urlParameters", w.context)) {
    // Yaak keeps path and query parameters in one list. With the URL "/users/:id", a row ":id"
    // becomes the path parameter "id"; a row ":page" that the URL does not hold stays a query
    // parameter, colon included. A lone ":" is too short to name anything.
    if (row.key.size() > 1 && row.key.starts_with(':') &&
        url_has_path_param(r.url, std::string_view(row.key).substr(1))) {
      row.key.erase(0, 1);
      path_rows.push_back(std::move(row));
    } else {
      r.params.push_back(std::move(row));
    }
  }
  r.path_params = sync_path_params(r.url, path_rows);
  // Starts from the inherited headers and lays the request's own over them.
  r.headers = scope.headers;
  upsert_key_values(r.headers, yaak_key_value_rows(request, "headers", w.context));
  yaak_body(request, r, w.context);
  const std::string subject = joined_path(w.path);
  if (const JsonValue *type = request.find("authenticationType"); type && type->is_string()) {
    r.auth = yaak_auth(request, scope.auth, w.context);
    if (!r.auth.unsupported_scheme.empty())
      add_warning(w.result, subject,
                  fmt::format("Auth scheme \"{}\" recorded, but Selvor has no fields for it — the "
                              "request is sent unauthenticated",
                              r.auth.unsupported_scheme));
  } else {
    r.auth = scope.auth;
  }
  r.settings = settings;
  // A stranger's export can name files on this machine; sending reads them.
  note_local_files(r, subject, w.local_files);
  if (!r.settings.verify_ssl)
    w.unchecked_tls.push_back(subject);
  return r;
}

// Takes a folder's whole subtree out of the groups, for a folder left out; the count of
// folders and requests in it.
std::pair<std::uint64_t, std::uint64_t> drop_subtree(Walk &w, const std::string &key) {
  std::uint64_t folders = 0;
  std::uint64_t requests = 0;
  // An explicit stack rather than recursion, so the depth of the dropped folders does not use up
  // the call stack.
  std::vector<std::string> stack{key};
  while (!stack.empty()) {
    const std::string k = std::move(stack.back());
    stack.pop_back();
    const auto it = w.groups.by_key.find(k);
    if (it == w.groups.by_key.end())
      continue;
    // Moved out before the erase, which would destroy the entries still to be counted.
    const std::vector<Entry> entries = std::move(it->second);
    w.groups.by_key.erase(it);
    for (const Entry &e : entries) {
      if (!e.folder) {
        ++requests;
        continue;
      }
      std::string id = json_value_text(*e.object, "id");
      // Marking the id as seen keeps a repeated folder from being counted twice and keeps later
      // passes from importing it.
      if (!id.empty() && !w.seen_folders.insert(id).second)
        continue;
      ++folders;
      // An empty id is the key of the top group, so pushing it would drop items that are not in
      // this folder.
      if (!id.empty())
        stack.push_back(std::move(id));
    }
  }
  return {folders, requests};
}

// Appends the items of one group to `nodes` and calls itself for each folder that has an id. An
// unknown or already taken key adds nothing.
void walk_yaak_children(const std::string &key, const YaakScope &scope,
                        std::vector<CollectionNode> &nodes, Walk &w, std::size_t depth) {
  const auto it = w.groups.by_key.find(key);
  if (it == w.groups.by_key.end())
    return;
  // Taken out before any child is visited: a loop that comes back to this key finds it gone, and
  // the erase cannot pull the entries from under the iteration.
  const std::vector<Entry> entries = std::move(it->second);
  w.groups.by_key.erase(it);
  // Names are made unique among siblings only; the same name may appear again in another folder.
  Names used;
  for (const Entry &e : entries) {
    const JsonValue &item = *e.object;
    if (!e.folder) {
      std::string name = unique_import_name(used, trim_unicode(json_value_text(item, "name")));
      w.path.push_back(name);
      if (!is_blank(json_value_text(item, "description")))
        ++w.descriptions;
      // Called while the request's name is on the path, so a rounded time-out is reported against
      // the request and not its folder.
      const RequestSettings settings =
          apply_yaak_settings(scope.settings, item, joined_path(w.path), w.result);
      RequestState request = convert_yaak_request(item, scope, settings, w);
      w.path.pop_back();
      nodes.emplace_back(
          finish_imported_request(w.ids.next("request"), std::move(name), std::move(request)));
      ++w.result.request_count;
      continue;
    }
    const std::string id = json_value_text(item, "id");
    // Folders without an id are not tracked: they are all kept, but nothing can name them as a
    // parent.
    if (!id.empty() && !w.seen_folders.insert(id).second)
      continue;
    std::string name = unique_import_name(used, trim_unicode(json_value_text(item, "name")));
    w.path.push_back(name);
    const std::string subject = joined_path(w.path);
    // Top folders have depth 0, so with a limit of 3 the levels 0 to 2 are kept and a folder at
    // level 3 is left out with everything under it. The report gives the counts of what was
    // inside.
    if (depth >= yaak_folder_depth_limit) {
      const auto [folders, requests] =
          id.empty() ? std::pair<std::uint64_t, std::uint64_t>{} : drop_subtree(w, id);
      report_too_deep_folder(subject, folders, requests, w.result);
      w.path.pop_back();
      continue;
    }
    YaakScope inner;
    // The inner scope is the outer one with this folder's auth, headers and settings laid over it;
    // the outer one stays as it was for the next sibling.
    inner.auth = yaak_auth(item, scope.auth, w.context);
    inner.headers = scope.headers;
    upsert_key_values(inner.headers, yaak_key_value_rows(item, "headers", w.context));
    inner.settings = apply_yaak_settings(scope.settings, item, subject, w.result);
    if (!is_blank(json_value_text(item, "description")))
      add_warning(w.result, subject, "Folder description not imported");
    FolderNode folder;
    if (!id.empty())
      walk_yaak_children(id, inner, folder.children, w, depth + 1);
    w.path.pop_back();
    // Asked for after the children have taken theirs, so moving this line would change which ids
    // the items get.
    folder.id = w.ids.next("folder");
    folder.name = std::move(name);
    nodes.emplace_back(std::move(folder));
  }
}

bool is_workspace_item(const JsonValue &object, const std::string &workspace_id) {
  return object.is_object() && json_value_text(object, "workspaceId") == workspace_id;
}

void report_skipped_yaak_requests(const std::vector<const JsonValue *> &items,
                                  std::string_view kind, const std::string &collection,
                                  ImportResult &result) {
  for (const JsonValue *item : items) {
    std::string label(trim_unicode(json_value_text(*item, "name")));
    // An unnamed request is listed by its URL, so the user can still tell which one was skipped.
    if (label.empty())
      label = json_value_text(*item, "url");
    add_skipped(result, fmt::format("{} / {}", collection, label),
                fmt::format("Skipped: {} request — Selvor sends HTTP only", kind));
  }
}

void add_environments(const std::vector<const JsonValue *> &environments,
                      const std::string &collection_name, LibraryCollection &collection,
                      YaakTemplateContext &context, ImportIds &ids, ImportResult &result) {
  // Holds every environment of the workspace, so a parent is found wherever it stands in the
  // export. When an id repeats, the later environment wins.
  std::map<std::string, const JsonValue *, std::less<>> by_id;
  for (const JsonValue *env : environments)
    if (std::string id = json_value_text(*env, "id"); !id.empty())
      by_id[id] = env;
  std::vector<const JsonValue *> selectable;
  for (const JsonValue *env : environments) {
    // Workspace-level environments become the collection's own variables and cannot be selected;
    // the others each become an environment.
    if (json_value_text(*env, "parentModel") == "workspace")
      upsert_env_vars(collection.variables, yaak_env_var_rows(*env, context));
    else
      selectable.push_back(env);
  }
  sort_items(selectable, [](const JsonValue *v) -> const JsonValue & { return *v; });
  for (const JsonValue *env : selectable) {
    std::string name = json_value_text(*env, "name");
    if (is_blank(name))
      name = "Imported";
    // Nearest parent first, which is why the merge below runs through it backwards.
    std::vector<const JsonValue *> chain;
    Names met;
    for (std::string parent = json_value_text(*env, "parentId"); !parent.empty();) {
      // Ends a loop of parents: with A under B and B under A, the walk from A collects B, then A,
      // and stops on meeting B again.
      if (!met.insert(parent).second)
        break;
      const auto it = by_id.find(parent);
      // Stops at an unknown id, and at a workspace-level environment, whose variables the
      // collection already holds.
      if (it == by_id.end() || json_value_text(*it->second, "parentModel") == "workspace")
        break;
      chain.push_back(it->second);
      parent = json_value_text(*it->second, "parentId");
    }
    CollectionEnvironment record;
    // The farthest ancestor goes first and the environment itself last, so the nearer value wins
    // when a name repeats.
    for (const JsonValue *ancestor : std::ranges::reverse_view(chain))
      upsert_env_vars(record.variables, yaak_env_var_rows(*ancestor, context));
    upsert_env_vars(record.variables, yaak_env_var_rows(*env, context));
    if (!chain.empty())
      add_warning(result, fmt::format("{} / {}", collection_name, name),
                  fmt::format("Inherits from \"{}\" in Yaak — its variables were merged in, since "
                              "Selvor's environments don't nest",
                              json_value_text(*chain.front(), "name")));
    record.id = ids.next("environment");
    record.name = std::move(name);
    // With its own workspace's collection: an export can hold several workspaces.
    collection.environments.push_back(std::move(record));
  }
}

LibraryCollection build_yaak_collection(const std::string &workspace_id, const JsonValue *workspace,
                                        const Resources &resources,
                                        const std::optional<YaakKeyGiven> &key, ImportIds &ids,
                                        ImportResult &result) {
  LibraryCollection collection;
  // Without a usable name the id stands in, which also covers a workspace known only from its
  // items.
  std::string name = workspace ? json_value_text(*workspace, "name") : std::string();
  if (is_blank(name))
    name = "Yaak workspace " + workspace_id;
  // One context for the whole workspace: requests, folders and environments are converted with the
  // same key, and their findings are reported together.
  YaakTemplateContext context;
  if (key)
    context.key = key->key;

  Groups groups;
  auto group = [&](const JsonValue &object, bool folder) {
    const JsonValue *parent = object.find("folderId");
    // A folder id that is missing, null or not a string puts the item at the top.
    std::string k = parent && parent->is_string() ? parent->text() : std::string();
    auto [it, made] = groups.by_key.try_emplace(k);
    if (made)
      groups.order.push_back(k);
    it->second.push_back({folder, &object});
  };
  std::vector<const JsonValue *> environments, grpc, websocket;
  auto each = [&](std::string_view member, auto &&fn) {
    if (const JsonValue *array = resources.array(member))
      for (const JsonValue &object : array->items())
        if (is_workspace_item(object, workspace_id))
          fn(object);
  };
  // Folders are grouped before requests, so in the stable sort a folder comes first when the two
  // tie in everything.
  each("folders", [&](const JsonValue &o) { group(o, true); });
  each("httpRequests", [&](const JsonValue &o) { group(o, false); });
  each("environments", [&](const JsonValue &o) { environments.push_back(&o); });
  each("grpcRequests", [&](const JsonValue &o) { grpc.push_back(&o); });
  each("websocketRequests", [&](const JsonValue &o) { websocket.push_back(&o); });
  for (auto &[k, entries] : groups.by_key)
    sort_items(entries, [](const Entry &e) -> const JsonValue & { return *e.object; });

  YaakScope root;
  // Stands in when the export has items of a workspace but not the workspace itself; each lookup
  // then finds nothing and the defaults apply.
  static const JsonValue no_workspace = JsonValue::object();
  const JsonValue &ws = workspace ? *workspace : no_workspace;
  root.auth = yaak_auth(ws, AuthState{}, context);
  root.headers = yaak_key_value_rows(ws, "headers", context);
  // Comparing the optional with false leaves redirects and certificate checks on when the export
  // does not mention them; only an explicit false turns one off.
  root.settings.follow_redirects = json_bool_member(ws, "settingFollowRedirects") != false;
  root.settings.verify_ssl = json_bool_member(ws, "settingValidateCertificates") != false;
  if (const auto ms = whole_number(ws.find("settingRequestTimeout"))) {
    root.settings.timeout_secs = seconds_of_ms(*ms);
    note_rounded_timeout(*ms, name, result);
  }

  // The path starts with the collection's name, so subjects read from the collection down. It
  // stays there through the left-over passes.
  Walk w{groups, ids, result, context, {}, {name}, 0, {}, {}};
  walk_yaak_children("", root, collection.items, w, 0);
  // Items under a folder that was never reached: a folder id that names no folder here, or a
  // chain of parents that comes back to itself.
  std::map<std::string, std::string, std::less<>> folder_names;
  // These names serve only the loop warning, so they are not gathered when the walk reached
  // everything. A group whose key names no folder here is moved to the top without that warning.
  if (!groups.by_key.empty())
    each("folders", [&](const JsonValue &o) {
      folder_names.try_emplace(json_value_text(o, "id"), json_value_text(o, "name"));
    });
  // Follows the recorded order, since an unordered map gives no dependable one and the result
  // should not vary.
  for (const std::string &k : groups.order) {
    // An earlier pass may have taken this group. With A inside B and B inside A, walking the group
    // under B places A at the top with B inside it, and the group under A is then gone.
    if (!groups.by_key.contains(k))
      continue;
    // Said in the report, though the plain walk is silent: items moved to the top unseen would
    // look lost to the user looking for them under their folder.
    if (const auto folder = folder_names.find(k); folder != folder_names.end())
      add_warning(result, name,
                  fmt::format("Folder \"{}\" is inside itself in Yaak (its parents form a loop) — "
                              "its items are placed at the top of the collection",
                              folder->second));
    walk_yaak_children(k, root, collection.items, w, 0);
  }
  if (w.descriptions > 0)
    add_warning(result, name,
                fmt::format("{} request description(s) not imported — Selvor keeps no notes on a "
                            "request",
                            w.descriptions));
  report_local_files(w.local_files, name, result);
  if (!w.unchecked_tls.empty())
    add_warning(result, name,
                "Certificate checks are off for: " + first_few(w.unchecked_tls) +
                    " — turn them back on unless you trust the server");
  report_skipped_yaak_requests(grpc, "gRPC", name, result);
  report_skipped_yaak_requests(websocket, "WebSocket", name, result);
  // Needs the collection's name and shares the template context, so it must come before the
  // secrets are moved out below.
  add_environments(environments, name, collection, context, ids, result);
  // Not a line of the plain import: a challenge that is there but unreadable means a wrong key
  // goes unnoticed, which the user should know. A workspace with no challenge has nothing to say.
  if (key && key->check == YaakKeyCheck::unchecked)
    add_warning(result, name,
                "The workspace key could not be checked: the workspace's key challenge does not "
                "decode — values the key does not open arrive as-is");
  // Called after requests, folders and environments are converted, because each of them can add to
  // the context.
  report_yaak_template(context, name, result);
  report_unresolved_dynamic_variables(collection.items, name, result);
  // Opened values live in secret variables, never in the request texts saved in the folder.
  for (EnvVar &secret : context.secrets)
    collection.variables.push_back(std::move(secret));
  collection.id = ids.next("collection");
  collection.name = std::move(name);
  return collection;
}

// Older export shapes as the current one: "requests", workspace variables, environment kinds.
void repair_resources(JsonValue &resources) {
  // Environments built from the variables that older exports keep on the workspace itself. They
  // are held apart until the existing ones have been looked at.
  std::vector<JsonValue> made;
  if (JsonValue *workspaces = resources.find("workspaces"); workspaces && workspaces->is_array())
    for (JsonValue &ws : workspaces->items()) {
      if (!ws.is_object())
        continue;
      auto vars = take_member(ws, "variables");
      if (!vars)
        continue;
      const std::string id = json_value_text(ws, "id");
      // Workspace "wk_1" gives an environment with the id "GENERATE_ID::base_env_wk_1", already
      // marked as workspace-level, so add_environments merges it into the collection's variables.
      made.push_back(JsonValue::object({
          {"id", JsonValue::string("GENERATE_ID::base_env_" + id)},
          {"name", JsonValue::string("Global Variables")},
          {"variables", std::move(*vars)},
          {"workspaceId", JsonValue::string(id)},
          {"parentModel", JsonValue::string("workspace")},
      }));
    }
  if (!made.empty()) {
    // The made environments need an array to go into. If the member exists but is not an array, it
    // is left alone and they are not added.
    if (!resources.find("environments"))
      resources.members().push_back({"environments", JsonValue::array()});
    if (JsonValue *envs = resources.find("environments"); envs->is_array()) {
      for (JsonValue &env : envs->items()) {
        if (!env.is_object())
          continue;
        const std::string ws = json_value_text(env, "workspaceId");
        const std::string id = json_value_text(env, "id");
        // An environment with the same workspace and id as a made one is that base itself, so it
        // must not be tagged as a child of it.
        const bool replaced = std::any_of(made.begin(), made.end(), [&](const JsonValue &m) {
          return json_value_text(m, "workspaceId") == ws && json_value_text(m, "id") == id;
        });
        // Only environments that say nothing of their level are tagged. The tag is a string and
        // not null, so the loop below turns it into base false and then into parentModel
        // "environment".
        if (!replaced && !env.find("parentModel") && !env.find("base"))
          set_member(env, "environmentId", JsonValue::string("GENERATE_ID::base_env_" + ws));
      }
      for (JsonValue &m : made)
        envs->items().push_back(std::move(m));
    }
  }
  // Looked up afresh, because the array may have been added just above.
  JsonValue *envs = resources.find("environments");
  if (!envs || !envs->is_array())
    return;
  for (JsonValue &env : envs->items()) {
    if (!env.is_object())
      continue;
    // In the oldest shape a null environmentId marks the base environment and any other value a
    // child. An environment without that member keeps whatever `base` it has.
    if (auto parent_env = take_member(env, "environmentId"))
      set_member(env, "base", JsonValue::boolean(parent_env->is_null()));
    // A parentModel that is already set wins, and the older marker is thrown away.
    if (const JsonValue *model = env.find("parentModel"); model && !model->is_null()) {
      (void)take_member(env, "base");
      continue;
    }
    auto base = take_member(env, "base");
    if (!base)
      continue;
    // Anything but a true boolean counts as not the base. An environment with no marker at all is
    // left unchanged, and add_environments offers it for selection.
    const bool is_base = base->type() == JsonValue::Type::boolean && base->as_bool();
    set_member(env, "parentModel", JsonValue::string(is_base ? "workspace" : "environment"));
    // The older shape had one level under the base, so no parent is named and no inheritance chain
    // is built.
    set_member(env, "parentId", JsonValue());
  }
}

} // namespace

ImportAnswer import_yaak_export_with_key(const JsonValue &document,
                                         const std::optional<YaakKeyGiven> &key) {
  const JsonValue *given = document.is_object() ? document.find("resources") : nullptr;
  if (!given || !given->is_object())
    return std::unexpected(std::string("Yaak export has no `resources` block"));
  // Must live until the last collection is built, since the groups and the workspace map point
  // into it.
  Resources resources;
  resources.given = given;
  // These two are copied because the repair rewrites them; the document itself is const.
  for (std::string_view member : {"workspaces", "environments"})
    if (const JsonValue *v = given->find(member))
      resources.repaired.members().push_back({std::string(member), *v});
  // Runs before any pointer into the copy is taken, as it adds and erases members.
  repair_resources(resources.repaired);

  ImportResult result = empty_import_result(ImportSource::YaakWorkspace);
  // An export without a whole-number schema counts as 0 and gets no warning.
  const auto schema = whole_number(document.find("yaakSchema")).value_or(0);
  if (schema > yaak_schema_read)
    add_warning(result, "Yaak export",
                fmt::format("yaakSchema {} is newer than the {} Selvor reads — imported as schema "
                            "{}; check the result",
                            schema, yaak_schema_read, yaak_schema_read));

  // Keeps the order in which ids were found; the map beside it sorts by id and would reorder the
  // collections.
  std::vector<std::string> workspace_ids;
  std::map<std::string, const JsonValue *, std::less<>> workspaces;
  if (const JsonValue *array = resources.array("workspaces"))
    for (const JsonValue &ws : array->items()) {
      if (!ws.is_object() || !ws.find("id"))
        continue;
      std::string id = json_value_text(ws, "id");
      // The first workspace with a given id is kept and later ones are ignored.
      if (id.empty() || workspaces.contains(id))
        continue;
      workspaces[id] = &ws;
      workspace_ids.push_back(std::move(id));
    }
  // Finds workspaces that appear only as the owner of some item. gRPC and WebSocket requests are
  // not looked at, so they alone do not make a collection.
  for (std::string_view member : {"httpRequests", "folders", "environments"})
    if (const JsonValue *array = resources.array(member))
      for (const JsonValue &item : array->items()) {
        if (!item.is_object())
          continue;
        std::string id = json_value_text(item, "workspaceId");
        if (id.empty() || workspaces.contains(id))
          continue;
        // Null marks a workspace with no object of its own, which build_yaak_collection takes as
        // one with default settings.
        workspaces[id] = nullptr;
        workspace_ids.push_back(std::move(id));
      }
  if (workspace_ids.empty())
    return std::unexpected(std::string("Yaak export holds no workspaces or requests"));

  // One source for the whole import, so collections from the same export do not each start their
  // ids afresh.
  ImportIds ids;
  for (const std::string &id : workspace_ids)
    result.collections.push_back(
        build_yaak_collection(id, workspaces[id], resources, key, ids, result));
  return result;
}

// The import without a key: no key reaches the template context, and no key check is reported. The
// options are not used.
ImportAnswer import_yaak_export(const JsonValue &document, const ImportOptions &) {
  return import_yaak_export_with_key(document, std::nullopt);
}

} // namespace selvor::importing
