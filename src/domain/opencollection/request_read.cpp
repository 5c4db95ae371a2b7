/*
 * Turns a request record read from a collection file into the request state the program works
 * with. fill_request_state drives the work: it refuses records that are not HTTP, then settles
 * settings, URL and parameter rows, headers, body, auth, runtime and saved examples in that order.
 * The body step looks at and may add to the headers, so they have to be in place first. The small
 * helpers take node pointers that may be null, which lets a missing key pass through a chain of
 * lookups without a test at each step. Rows and values of an unusable shape are mostly skipped or
 * replaced by an empty value, not reported as errors.
 */
#include "domain/opencollection/request_read.h"

#include "domain/json/writer.h"
#include "domain/opencollection/auth_block.h"
#include "domain/opencollection/oc_text.h"
#include "domain/opencollection/runtime_block.h"
#include "domain/url/request_url.h"
#include "domain/yaml/yaml_json.h"
#include "domain/yaml/yaml_text.h"

#include <charconv>
#include <fmt/format.h>

namespace selvor::opencollection {
namespace {

// The Content-Type row a JSON or XML body implies, unless the file has one: a row the user
// unticked stays the user's choice, not a second, ticked row.
void implied_content_type(std::vector<KeyValue> &headers, std::string_view value) {
  for (const auto &row : headers)
    if (iequals_ascii(row.key, "content-type"))
      return;
  headers.push_back({"Content-Type", std::string(value), "", true});
}

using yaml::yaml_block_text;
using yaml::yaml_scalar_text;
using yaml::yaml_value_text;
using yaml::YamlKind;

// With no settings block the result keeps the defaults of RequestSettings itself; once there is a
// block, each absent switch takes the value given here.
RequestSettings settings_from_file(const std::optional<OcSettings> &settings) {
  RequestSettings out;
  if (!settings) {
    return out;
  }
  out.follow_redirects = settings->follow_redirects.value_or(true);
  out.verify_ssl = settings->verify_ssl.value_or(true);
  out.encode_url = settings->encode_url.value_or(true);
  out.send_get_body = settings->send_get_body.value_or(false);
  out.max_redirects = settings->max_redirects.value_or(10);
  out.proxy_url = settings->proxy.value_or("");
  // Only a plain non-negative integer that fits the magnitude is used; for anything else
  // timeout_secs stays at its default.
  if (const auto &timeout = settings->timeout;
      timeout && timeout->kind == YamlKind::integer && !timeout->negative && !timeout->wide) {
    // Rounds up, so a short timeout does not become 0: 1500 gives 2, 200 gives 1, 2000 gives 2,
    // and only 0 gives 0. Testing the remainder also avoids the overflow that adding 999 first
    // could cause.
    out.timeout_secs = timeout->magnitude / 1000 + (timeout->magnitude % 1000 != 0 ? 1 : 0);
  }
  return out;
}

// The file stores `disabled` while the state stores `enabled`, hence the negation. The row's type
// is dropped, so callers must look at it before converting.
KeyValue key_value_of(const OcNamedValue &row) {
  return {row.name, row.value, row.description, !row.disabled};
}

// Turns "{name}" into ":name"; a "{{name}}" template is left alone.
void replace_path_placeholder(std::string &url, const std::string &name) {
  const std::string needle = "{" + name + "}";
  std::size_t at = 0;
  while ((at = url.find(needle, at)) != std::string::npos) {
    // One brace more on either side is enough to count as a template. In "{{id}}" the needle
    // "{id}" is found at 1 and the character at 0 is a brace, so the text is stepped over
    // unchanged.
    const bool in_template = (at > 0 && url[at - 1] == '{') ||
                             (at + needle.size() < url.size() && url[at + needle.size()] == '}');
    if (in_template) {
      at += needle.size();
      continue;
    }
    url.replace(at, needle.size(), ":" + name);
    // Continues after the inserted text, the name plus its colon. For "/users/{id}/x" the match at
    // 7 becomes ":id" and the search goes on at 10.
    at += name.size() + 1;
  }
}

// Only a boolean true disables a row; a missing key or a value of another kind, such as a quoted
// "true", leaves it enabled.
bool disabled_is_true(const YamlNode &row) {
  const YamlNode *disabled = row.find("disabled");
  return disabled && disabled->kind == YamlKind::boolean && disabled->boolean;
}

// The pointers lead into the items of `value`, so they hold only while that node lives unchanged.
// Null, or a value that is no sequence, gives no rows.
std::vector<const YamlNode *> mapping_rows(const YamlNode *value) {
  std::vector<const YamlNode *> rows;
  if (value && value->is_sequence()) {
    for (const auto &item : value->items) {
      if (item.is_mapping()) {
        rows.push_back(&item);
      }
    }
  }
  return rows;
}

// Rows without a name are dropped, while disabled ones are kept with their flag.
std::vector<KeyValue> form_rows_from_data(const YamlNode *data) {
  std::vector<KeyValue> rows;
  for (const YamlNode *row : mapping_rows(data)) {
    std::string name = yaml_scalar_text(row->find("name"));
    if (name.empty()) {
      continue;
    }
    rows.push_back({std::move(name), yaml_scalar_text(row->find("value")),
                    yaml_scalar_text(row->find("description")), !disabled_is_true(*row)});
  }
  return rows;
}

std::vector<MultipartParam> multipart_rows_from_data(const YamlNode *data) {
  std::vector<MultipartParam> rows;
  for (const YamlNode *row : mapping_rows(data)) {
    const std::string name = yaml_scalar_text(row->find("name"));
    if (name.empty()) {
      continue;
    }
    MultipartParam param;
    param.key = name;
    param.kind = iequals_ascii(yaml_scalar_text(row->find("type")), "file") ? MultipartKind::file
                                                                            : MultipartKind::text;
    param.enabled = !disabled_is_true(*row);
    param.content_type = yaml_scalar_text(row->find("contentType"));
    param.description = yaml_scalar_text(row->find("description"));
    // A part may hold one value or a list. Each value becomes its own row with the same key and
    // flags, so a file part listing a.txt and b.txt gives two rows.
    std::vector<std::string> values;
    const YamlNode *value = row->find("value");
    if (value && value->is_sequence()) {
      for (const auto &item : value->items) {
        values.push_back(yaml_scalar_text(&item));
      }
    } else if (value) {
      values.push_back(yaml_scalar_text(value));
    }
    // A missing value or an empty list still gives one row with an empty value; otherwise the
    // named part would vanish.
    if (values.empty()) {
      values.emplace_back();
    }
    for (auto &text : values) {
      param.value = std::move(text);
      rows.push_back(param);
    }
  }
  return rows;
}

// Accepts three shapes: a list of file rows, a single mapping, or the path as a bare scalar. In a
// list the first row with `selected: true` wins, and without one the first mapping row is taken.
std::string binary_file_from_data(const YamlNode *data) {
  if (!data) {
    return {};
  }
  const YamlNode *pick = nullptr;
  if (data->is_sequence()) {
    const auto rows = mapping_rows(data);
    for (const YamlNode *row : rows) {
      const YamlNode *selected = row->find("selected");
      if (selected && selected->kind == YamlKind::boolean && selected->boolean) {
        pick = row;
        break;
      }
    }
    if (!pick && !rows.empty()) {
      pick = rows.front();
    }
    if (!pick) {
      return {};
    }
  } else if (data->is_mapping()) {
    pick = data;
  } else {
    return yaml_scalar_text(data);
  }
  // `filePath` is preferred; `path` is read only when that gives an empty text.
  std::string path = yaml_scalar_text(pick->find("filePath"));
  return path.empty() ? yaml_scalar_text(pick->find("path")) : path;
}

// JSON of a YAML value, pretty-printed; empty when it has no JSON form.
std::string pretty_json(const YamlNode &value) {
  auto json = yaml::yaml_node_to_json(value);
  if (!json) {
    return {};
  }
  JsonWriter writer;
  writer.value(*json);
  return writer.take();
}

GraphQlBody graphql_from_data(const YamlNode *data) {
  GraphQlBody body;
  if (!data) {
    return body;
  }
  if (!data->is_mapping()) {
    body.query = yaml_scalar_text(data);
    return body;
  }
  body.query = yaml_scalar_text(data->find("query"));
  if (const YamlNode *variables = data->find("variables")) {
    // Variables written as a string are kept exactly as written, even if they are not valid JSON.
    // Any other kind is converted to JSON text.
    body.variables = variables->is_string() ? variables->text : pretty_json(*variables);
  }
  return body;
}

// Expects a fresh state with the headers already filled. A non-empty `json`, `text` or `xml` field
// wins in that order, whatever `type` says; empty ones fall through to `data`. Branches that set
// no mode or format leave what the state already had.
void read_body(const OcBody &body, RequestState &out) {
  auto direct = [](const std::optional<std::string> &text) { return text && !text->empty(); };
  if (direct(body.json)) {
    out.raw_format = RawFormat::json;
    out.body = *body.json;
    ensure_content_type(out.headers, "application/json");
    return;
  }
  if (direct(body.text)) {
    out.body = *body.text;
    return;
  }
  if (direct(body.xml)) {
    out.raw_format = RawFormat::xml;
    out.body = *body.xml;
    implied_content_type(out.headers, "application/xml");
    return;
  }
  const YamlNode *data = body.data ? &*body.data : nullptr;
  // A body without `type` (or `mode`) is JSON, Content-Type row included; only a kind the reader
  // does not know falls back to plain text.
  const std::string type = ascii_lower(body.type.value_or("json"));
  if (type == "json" || type == "xml" || type == "sparql") {
    out.raw_format = type == "json"  ? RawFormat::json
                     : type == "xml" ? RawFormat::xml
                                     : RawFormat::sparql;
    out.body = yaml_block_text(data);
    if (out.raw_format != RawFormat::sparql) {
      implied_content_type(out.headers, raw_format_media_type(out.raw_format));
    }
  } else if (type == "file" || type == "binary") {
    out.body_mode = BodyMode::binary_file;
    out.binary_file = binary_file_from_data(data);
  } else if (type == "graphql") {
    out.body_mode = BodyMode::graph_ql;
    out.graphql = graphql_from_data(data);
  } else if (type == "form-urlencoded" || type == "formurlencoded") {
    out.body_mode = BodyMode::form_url_encoded;
    out.form_params = form_rows_from_data(data);
  } else if (type == "multipart" || type == "multipartform" || type == "multipart-form" ||
             type == "multipart-form-data") {
    out.body_mode = BodyMode::multipart_form;
    out.multipart_params = multipart_rows_from_data(data);
  } else {
    out.body = yaml_block_text(data);
  }
}

// Null for an absent value and for one of another kind, so together with find_in a path such as
// request, body, data can be followed without checks between.
const YamlNode *mapping_of(const YamlNode *value) {
  return value && value->is_mapping() ? value : nullptr;
}

const YamlNode *find_in(const YamlNode *map, std::string_view key) {
  return map ? map->find(key) : nullptr;
}

// Disabled rows are left out altogether, since a pair is given only a name and a value and could
// not carry the flag. Items that are not mappings have no name and drop out too.
std::vector<HeaderPair> example_header_pairs(const YamlNode *value) {
  std::vector<HeaderPair> pairs;
  if (!value || !value->is_sequence()) {
    return pairs;
  }
  for (const auto &item : value->items) {
    if (item.is_mapping() && disabled_is_true(item)) {
      continue;
    }
    std::string name = item.is_mapping() ? yaml_value_text(item.find("name")) : std::string();
    if (name.empty()) {
      continue;
    }
    pairs.push_back({std::move(name), yaml_value_text(item.find("value"))});
  }
  return pairs;
}

// Gives 0 for whatever cannot be read as a number from 0 to 65535; the range of real HTTP statuses
// is not checked.
std::uint16_t example_status(const YamlNode *value) {
  if (!value || value->is_tagged()) {
    return 0;
  }
  if (value->kind == YamlKind::integer) {
    return !value->negative && !value->wide && value->magnitude <= 65535
               ? static_cast<std::uint16_t>(value->magnitude)
               : 0;
  }
  if (value->is_string()) {
    std::string_view t = trim_unicode(value->text);
    // std::from_chars does not accept a leading plus, so one is removed: " +200 " reads as 200. A
    // second sign is caught by the digit test below.
    if (t.starts_with('+')) {
      t.remove_prefix(1);
    }
    if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos) {
      return 0;
    }
    std::uint16_t number = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), number);
    // Digits alone can still overflow 16 bits: "70000" sets the error and gives 0.
    return error == std::errc() && end == t.data() + t.size() ? number : 0;
  }
  return 0;
}

} // namespace

// Only an enabled row counts as present, whatever its value, so a list whose sole Content-Type row
// is disabled gains a new enabled one.
void ensure_content_type(std::vector<KeyValue> &headers, std::string_view value) {
  for (const auto &row : headers) {
    if (row.enabled && iequals_ascii(row.key, "content-type")) {
      return;
    }
  }
  headers.push_back({"Content-Type", std::string(value), "", true});
}

std::vector<ResponseExample> saved_examples_from_oc(const std::vector<YamlNode> &examples) {
  std::vector<ResponseExample> out;
  std::size_t number = 0;
  for (const auto &entry : examples) {
    if (!entry.is_mapping()) {
      continue;
    }
    // Counts every mapping entry, named or not, but no skipped ones. In a list of a named example,
    // a stray scalar and an unnamed example, the last is called "Example 2".
    ++number;
    ResponseExample example;
    example.name = yaml_value_text(entry.find("name"));
    if (is_blank(example.name)) {
      example.name = fmt::format("Example {}", number);
    }
    example.description = yaml_value_text(entry.find("description"));
    const YamlNode *request = mapping_of(entry.find("request"));
    const YamlNode *response = mapping_of(entry.find("response"));
    example.request_method = ascii_upper(yaml_value_text(find_in(request, "method")));
    example.request_url = yaml_value_text(find_in(request, "url"));
    example.request_headers = example_header_pairs(find_in(request, "headers"));
    example.request_body = yaml_value_text(find_in(mapping_of(find_in(request, "body")), "data"));
    example.status = example_status(find_in(response, "status"));
    example.status_text = yaml_value_text(find_in(response, "statusText"));
    example.headers = example_header_pairs(find_in(response, "headers"));
    example.body = yaml_value_text(find_in(mapping_of(find_in(response, "body")), "data"));
    out.push_back(std::move(example));
  }
  return out;
}

// Returns false before touching `out` when the file has no `http` block or names another type; a
// missing type counts as http. Parameter and header rows are appended, not replaced, so `out`
// should start out fresh.
bool fill_request_state(const OcRequestFile &file, const AuthState &base,
                        ScriptSyntax unstated_syntax, RequestState &out,
                        QueryRowsAgainstUrl *query) {
  if (!file.http) {
    return false;
  }
  if (ascii_lower(file.info.type.value_or("http")) != "http") {
    return false;
  }
  const OcHttp &http = *file.http;
  out.settings = settings_from_file(file.settings);
  // A copy, because placeholders are rewritten in it while the file record stays as read.
  std::string url = http.url;
  std::vector<KeyValue> path_rows;
  for (const auto &row : http.params) {
    // A row without a type is a query row, and so is one with any type other than "path".
    if (ascii_lower(row.type.value_or("query")) == "path") {
      replace_path_placeholder(url, row.name);
      path_rows.push_back(key_value_of(row));
    } else {
      out.params.push_back(key_value_of(row));
    }
  }
  // Runs after the loop, so the URL already has every placeholder in its ":name" form when the
  // path rows are matched against it.
  out.path_params = selvor::sync_path_params(url, path_rows);
  // A merge can take one side's `url:` line and the other's rows: the URL wins, as it is the
  // copy the user sees. Written as a derived copy, the rows could only mislead the send.
  const QueryRowsAgainstUrl agreed = take_query_rows_from_url(url, out.params);
  if (query) {
    *query = agreed;
  }
  for (const auto &row : http.headers) {
    out.headers.push_back(key_value_of(row));
  }
  if (http.body) {
    read_body(*http.body, out);
  }
  out.method = ascii_upper(http.method);
  out.url = std::move(url);
  if (http.auth && http.auth->text && iequals_ascii(*http.auth->text, "inherit")) {
    out.auth = base; // assigned into the fields' own room: no whole record made and moved
    // Marks the auth as inherited even when `base` names no source; a source already recorded in
    // `base` is kept.
    if (!out.auth.inherited_from)
      out.auth.inherited_from.emplace();
  } else {
    out.auth = auth_from_block(http.auth, base);
  }
  out.runtime = runtime_from_file_record(file.runtime, unstated_syntax);
  out.vars = request_vars_from_file_record(file.runtime);
  out.examples = saved_examples_from_oc(file.examples);
  return true;
}

// Quotes what follows the first question mark: "/x?b=1" shows "b=1". A URL without one shows empty
// parentheses.
std::string query_taken_from_url_notice(std::string_view url) {
  const std::string_view trimmed = trim_unicode(url);
  const std::size_t mark = trimmed.find('?');
  const std::string_view query =
      mark == std::string_view::npos ? std::string_view() : trimmed.substr(mark + 1);
  return fmt::format("its params rows differ from its URL's query; the URL's query is used ({})",
                     query);
}

// With no parent to take auth from, a file that says "inherit" gets a default auth marked as
// inherited.
std::optional<RequestState> request_state_from_lone_file(const OcRequestFile &file) {
  return request_state_from_file(file, AuthState{});
}

std::optional<RequestState> request_state_from_file(const OcRequestFile &file,
                                                    const AuthState &base,
                                                    ScriptSyntax unstated_syntax) {
  // The state is built inside the optional and filled there, so the finished record need not be
  // moved into it.
  std::optional<RequestState> out(std::in_place);
  if (!fill_request_state(file, base, unstated_syntax, *out)) {
    return std::nullopt;
  }
  return out;
}

} // namespace selvor::opencollection
