/*
 * Converts the parts of a Bruno request into the application's records. convert_bruno_request
 * builds the request in steps that depend on each other: URL and parameters, then headers over the
 * inherited ones, then the body, which consults those headers, then auth, settings and variables.
 * Scripts and assertions go through convert_bruno_runtime, and saved examples through
 * bruno_examples. Rows that cannot be read are skipped, so one bad entry does not stop the rest.
 */
#include "domain/import/bruno/bruno_request.h"

#include "domain/import/bruno/bruno_auth.h"
#include "domain/import/import_ops.h"
#include "domain/import/import_rows.h"
#include "domain/import/import_walk.h"
#include "domain/import/imported_auth.h"
#include "domain/json/writer.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/url/request_url.h"

#include <limits>

namespace selvor::importing {

namespace {

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. An empty search text would match at every position, hence the early return.
void replace_all(std::string &text, std::string_view from, std::string_view to) {
  if (from.empty())
    return;
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// One field can yield several rows: a value of ["a", "b"] gives two rows that share the key, kind,
// content type, description and enabled flag.
std::vector<MultipartParam> multipart_params(const std::vector<JsonValue> &fields) {
  std::vector<MultipartParam> out;
  for (const JsonValue &field : fields) {
    if (!field.is_object())
      continue;
    MultipartParam param;
    param.key = json_text_member(field, "name");
    if (param.key.empty())
      continue;
    param.kind = iequals_ascii(json_text_member(field, "type"), "file") ? MultipartKind::file
                                                                        : MultipartKind::text;
    param.content_type = json_text_member(field, "contentType");
    param.description = json_text_member(field, "description");
    // Compared with false so that a missing flag counts as enabled; just an explicit false
    // disables the row.
    param.enabled = json_bool_member(field, "enabled") != false;
    std::vector<std::string> values;
    if (const JsonValue *value = json_member(field, "value"); value && value->is_array()) {
      for (const JsonValue &item : value->items())
        values.push_back(json_value_text(item));
    } else if (value) {
      values.push_back(json_value_text(*value));
    }
    // A field with no value, or with an empty array, still gives one row with an empty value, so
    // its key is kept.
    if (values.empty())
      values.emplace_back();
    for (std::string &value : values) {
      MultipartParam row = param;
      row.value = std::move(value);
      out.push_back(std::move(row));
    }
  }
  return out;
}

// Expects out.headers to be merged already, since the text mode picks its format from them. The
// mode is matched exactly, including case; an unrecognised or missing one leaves a raw text body
// with no content.
void convert_body(const JsonValue &body, RequestState &out) {
  const std::string mode = json_text_member(body, "mode");
  out.body_mode = BodyMode::raw;
  out.raw_format = RawFormat::text;
  if (mode == "json") {
    out.raw_format = RawFormat::json;
    out.body = json_text_member(body, "json");
    ensure_content_type(out.headers, "application/json");
  } else if (mode == "text") {
    out.body = json_text_member(body, "text");
    const auto type = find_content_type(out.headers);
    // Plain text may still carry a more specific Content-Type header, so the format follows that
    // header when it maps to a known one.
    out.raw_format =
        type ? raw_format_for_content_type(*type).value_or(RawFormat::text) : RawFormat::text;
  } else if (mode == "xml") {
    out.raw_format = RawFormat::xml;
    out.body = json_text_member(body, "xml");
    ensure_content_type(out.headers, "application/xml");
  } else if (mode == "sparql") {
    out.raw_format = RawFormat::sparql;
    out.body = json_text_member(body, "sparql");
    ensure_content_type(out.headers, "application/sparql-query");
  } else if (mode == "formUrlEncoded") {
    out.body_mode = BodyMode::form_url_encoded;
    out.form_params = bruno_key_value_rows(json_array_member(body, "formUrlEncoded"));
  } else if (mode == "multipartForm") {
    out.body_mode = BodyMode::multipart_form;
    out.multipart_params = multipart_params(json_array_member(body, "multipartForm"));
  } else if (mode == "graphql") {
    out.body_mode = BodyMode::graph_ql;
    const JsonValue *graphql = json_member(body, "graphql");
    out.graphql.query = graphql ? json_text_member(*graphql, "query") : std::string();
    if (const JsonValue *variables = graphql ? json_member(*graphql, "variables") : nullptr) {
      // Variables given as a string are kept exactly as written. Other values are written out as
      // indented JSON, and null leaves the variables untouched.
      if (variables->is_string()) {
        out.graphql.variables = variables->text();
      } else if (!variables->is_null()) {
        JsonWriter writer(JsonLayout::pretty);
        writer.value(*variables);
        out.graphql.variables = writer.take();
      }
    }
  } else if (mode == "file") {
    out.body_mode = BodyMode::binary_file;
    const std::vector<JsonValue> &files = json_array_member(body, "file");
    // Starts with the first file, so a list in which none is marked selected still gives a path.
    // The first selected entry wins over later ones.
    const JsonValue *chosen = files.empty() ? nullptr : &files.front();
    for (const JsonValue &file : files)
      if (json_bool_member(file, "selected") == true) {
        chosen = &file;
        break;
      }
    if (chosen)
      out.binary_file = json_text_member(*chosen, "filePath");
  }
}

// Gives 0 for a status that is absent, unreadable or too large for 16 bits: "404" gives 404, while
// 70000 gives 0 instead of being cut down to 4464.
std::uint16_t example_status(const JsonValue *status) {
  if (!status)
    return 0;
  std::optional<std::uint64_t> n;
  if (status->type() == JsonValue::Type::number || status->is_string()) {
    // json_u64_member looks a value up by key, so the bare status is wrapped in a one-member
    // object to reuse its number and text parsing.
    const JsonValue holder = JsonValue::object({JsonMember{"s", *status}});
    n = json_u64_member(holder, "s");
  }
  return n && *n < 65536 ? static_cast<std::uint16_t>(*n) : 0;
}

} // namespace

std::optional<KeyValue> bruno_key_value_row(const JsonValue &row) {
  if (!row.is_object())
    return std::nullopt;
  KeyValue kv;
  kv.key = json_text_member(row, "name");
  kv.value = json_text_member(row, "value");
  // A row is dropped when both sides are empty. One with a value but no name survives, so callers
  // that need a key must check for it.
  if (kv.key.empty() && kv.value.empty())
    return std::nullopt;
  kv.description = json_text_member(row, "description");
  kv.enabled = json_bool_member(row, "enabled") != false;
  return kv;
}

std::vector<KeyValue> bruno_key_value_rows(const std::vector<JsonValue> &rows) {
  std::vector<KeyValue> out;
  for (const JsonValue &row : rows)
    if (auto kv = bruno_key_value_row(row))
      out.push_back(std::move(*kv));
  return out;
}

// The pairs carry no enabled flag, so disabled rows have to be dropped here or they would look
// active. Rows without a name are dropped too.
std::vector<HeaderPair> bruno_header_pairs(const std::vector<JsonValue> &rows) {
  std::vector<HeaderPair> out;
  for (KeyValue &kv : bruno_key_value_rows(rows))
    if (kv.enabled && !kv.key.empty())
      out.push_back({std::move(kv.key), std::move(kv.value)});
  return out;
}

std::vector<EnvVar> bruno_pre_request_vars(const std::vector<JsonValue> &rows) {
  std::vector<EnvVar> out;
  for (const JsonValue &row : rows)
    if (auto var = bruno_var_row(row))
      out.push_back(std::move(*var));
  return out;
}

// Accepts a script as one string or as an array of lines. An array without strings gives an empty
// text, not none, so callers still need a blank check.
std::optional<std::string> bruno_script_text(const JsonValue *value) {
  if (!value)
    return std::nullopt;
  if (value->is_string())
    return value->text();
  if (!value->is_array())
    return std::nullopt;
  std::string text;
  bool first = true;
  for (const JsonValue &line : value->items()) {
    if (!line.is_string())
      continue;
    // A flag decides on the separator, not whether the text is empty, so leading blank lines
    // survive: ["", "a"] becomes a newline followed by "a".
    if (!first)
      text += '\n';
    text += line.text();
    first = false;
  }
  return text;
}

// Starts from the inherited settings and replaces those the item states readably. The item's own
// "settings" object takes precedence; the one under "request" is consulted when the first is
// missing or not an object.
RequestSettings bruno_request_settings(const JsonValue &item, const RequestSettings &inherited) {
  const JsonValue *s = json_member(item, "settings");
  if (!s || !s->is_object())
    s = json_object_path(item, {"request", "settings"});
  if (!s || !s->is_object())
    return inherited;
  RequestSettings out = inherited;
  out.encode_url = json_bool_member(*s, "encodeUrl").value_or(inherited.encode_url);
  out.follow_redirects =
      json_bool_member(*s, "followRedirects").value_or(inherited.follow_redirects);
  // Clamped before narrowing: 5000000000 becomes 4294967295, where a plain cast would wrap to
  // 705032704.
  if (const auto max = json_u64_member(*s, "maxRedirects"))
    out.max_redirects = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(*max, std::numeric_limits<std::uint32_t>::max()));
  // Milliseconds are rounded up to whole seconds, so 1500 gives 2 and a short timeout such as 200
  // gives 1, not 0. A stated 0 stays 0.
  if (const auto ms = json_u64_member(*s, "timeout"))
    out.timeout_secs = *ms / 1000 + (*ms % 1000 != 0 ? 1 : 0);
  return out;
}

// Settings are taken from the parameter and defaults.settings is not read, so the caller has to
// resolve them beforehand, as bruno_request_settings does.
RequestState convert_bruno_request(const JsonValue &request, const BrunoScopeDefaults &defaults,
                                   const RequestSettings &settings) {
  RequestState out;
  out.method = ascii_upper(trim_unicode(json_text_member(request, "method")));
  if (out.method.empty())
    out.method = "GET";
  out.url = json_text_member(request, "url");

  std::vector<KeyValue> path_rows;
  for (const JsonValue &element : json_array_member(request, "params")) {
    auto row = bruno_key_value_row(element);
    if (!row)
      continue;
    if (iequals_ascii(json_text_member(element, "type"), "path")) {
      // Rewrites brace placeholders to the colon form: with a path row named id, "/users/{id}"
      // becomes "/users/:id". This must finish before sync_path_params, which is given the
      // rewritten URL together with the collected rows.
      replace_all(out.url, "{" + row->key + "}", ":" + row->key);
      path_rows.push_back(std::move(*row));
    } else {
      out.params.push_back(std::move(*row));
    }
  }
  out.path_params = sync_path_params(out.url, path_rows);

  // Inherited headers go in first and the request's own rows are merged over them. The body
  // conversion below depends on the merged list.
  out.headers = defaults.headers;
  upsert_key_values(out.headers, bruno_key_value_rows(json_array_member(request, "headers")));

  if (const JsonValue *body = json_member(request, "body"); body && body->is_object())
    convert_body(*body, out);

  // An auth object is converted with the inherited auth at hand; a missing auth, or one that is
  // not an object, takes the inherited auth unchanged.
  if (const JsonValue *auth = json_member(request, "auth"); auth && auth->is_object())
    out.auth =
        convert_imported_auth(bruno_auth_to_imported(*auth), defaults.auth, OAuth2ClientAuth::body);
  else
    out.auth = defaults.auth;
  out.settings = settings;

  if (const JsonValue *vars = json_member(request, "vars")) {
    for (const JsonValue &row : json_array_member(*vars, "res"))
      if (auto var = bruno_post_response_var(row))
        out.vars.post_response.push_back(std::move(*var));
    out.vars.pre_request = bruno_pre_request_vars(json_array_member(*vars, "req"));
  }
  return out;
}

// Gathers the scripts in a fixed order, before request, after response, tests, then measures and
// stores them in one loop. The counts and notes are totals over the scripts that were kept.
BrunoRuntimeImport convert_bruno_runtime(const JsonValue &request, const ScriptMeasurer &measure) {
  BrunoRuntimeImport out;
  if (!request.is_object())
    return out;
  std::vector<std::pair<ScriptKind, std::optional<std::string>>> scripts;
  if (const JsonValue *script = json_member(request, "script")) {
    if (script->is_object()) {
      scripts.emplace_back(ScriptKind::before_request,
                           bruno_script_text(json_member(*script, "req")));
      scripts.emplace_back(ScriptKind::after_response,
                           bruno_script_text(json_member(*script, "res")));
    } else {
      // A script that is not split into "req" and "res" is taken as the before-request script.
      scripts.emplace_back(ScriptKind::before_request, bruno_script_text(script));
    }
  }
  scripts.emplace_back(ScriptKind::tests, bruno_script_text(json_member(request, "tests")));
  for (auto &[kind, text] : scripts) {
    // Absent and blank scripts are skipped before measuring, so they add nothing to the counts.
    if (!text || is_blank(*text))
      continue;
    // Measuring has to come before the text is moved into the runtime below.
    ScriptMeasure measured = measure_script(measure, ScriptSyntax::bruno, *text);
    out.scripts += measured.scripts;
    out.attention_lines += measured.attention_lines;
    for (std::string &note : measured.notes)
      out.notes.push_back(std::move(note));
    out.runtime.scripts.push_back({kind, std::move(*text), ScriptSyntax::bruno});
  }
  for (const JsonValue &row : json_array_member(request, "assertions"))
    if (auto assertion = bruno_assertion_row(row))
      out.runtime.assertions.push_back(std::move(*assertion));
  return out;
}

std::vector<ResponseExample> bruno_examples(const std::vector<JsonValue> &examples) {
  std::vector<ResponseExample> out;
  for (std::size_t i = 0; i < examples.size(); ++i) {
    const JsonValue &element = examples[i];
    if (!element.is_object())
      continue;
    // A missing request or response is read through this shared value, so the reads below need no
    // null checks.
    static const JsonValue none;
    const JsonValue *request = json_member(element, "request");
    const JsonValue *response = json_member(element, "response");
    const JsonValue &req = request ? *request : none;
    const JsonValue &res = response ? *response : none;
    ResponseExample example;
    example.name = json_text_member(element, "name");
    if (is_blank(example.name))
      example.name = "Example " + std::to_string(i + 1);
    example.description = json_text_member(element, "description");
    example.status = example_status(json_member(res, "status"));
    example.status_text = json_text_member(res, "statusText");
    example.headers = bruno_header_pairs(json_array_member(res, "headers"));
    if (const JsonValue *body = json_member(res, "body"); body && body->is_object())
      example.body = json_text_member(*body, "content");
    example.request_method = ascii_upper(json_text_member(req, "method"));
    example.request_url = json_text_member(req, "url");
    example.request_headers = bruno_header_pairs(json_array_member(req, "headers"));
    if (const JsonValue *body = json_member(req, "body")) {
      const std::string mode = json_text_member(*body, "mode");
      // For these modes the mode's name is also the member holding the text, so mode "json" reads
      // the body's "json" member. Other modes leave the example's request body unset.
      if (mode == "json" || mode == "xml" || mode == "text")
        example.request_body = json_text_member(*body, mode);
    }
    out.push_back(std::move(example));
  }
  return out;
}

} // namespace selvor::importing
