/*
 * Converts the "request" block of a Postman item and its saved "response" examples.
 * convert_postman_request fills a default request step by step: URL with query and path
 * parameters, then headers, then body, then auth; the body step reads and may extend the headers,
 * so that order matters. Postman lets many values be either text or structured, and the helpers
 * here accept both forms and mostly answer a wrong type with an empty value. PostmanExamples
 * reuses the same URL and header helpers, but yields one example per call.
 */
#include "domain/import/import_ops.h"
#include "domain/import/import_rows.h"
#include "domain/import/import_walk.h"
#include "domain/import/postman/postman_import.h"
#include "domain/json/writer.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/url/request_url.h"

#include <algorithm>
#include <charconv>

namespace selvor::importing {
namespace {

// Only a "disabled" flag that is true switches a row off; a missing flag leaves it on.
bool disabled(const JsonValue &row) { return json_bool_member(row, "disabled") == true; }

// Tells whether the rows can stand in for the query text of the URL: at least one must be enabled
// and hold a key or a value.
bool gives_query(const std::vector<KeyValue> &params) {
  return std::any_of(params.begin(), params.end(), [](const KeyValue &p) {
    return p.enabled && (!p.key.empty() || !p.value.empty());
  });
}

// Puts a URL together from its parts when there is no usable "raw" text. Host ["a", "b"], port 80
// and path ["v1"] give "a.b:80/v1". The texts are joined as they are, without encoding.
std::string rebuilt_url(const JsonValue &url) {
  std::string out;
  const std::string protocol = json_text_member(url, "protocol");
  if (!protocol.empty())
    out += protocol + "://";
  out += postman_url_part(json_member(url, "host"), ".");
  if (const std::string port = json_text_member(url, "port"); !port.empty())
    out += ":" + port;
  if (const std::string path = postman_url_part(json_member(url, "path"), "/"); !path.empty()) {
    if (!path.starts_with('/'))
      out += '/';
    out += path;
  }
  std::vector<std::string> query;
  if (const JsonValue *rows = json_member(url, "query"); rows && rows->is_array())
    for (const JsonValue &row : rows->items()) {
      if (disabled(row))
        continue;
      const std::string key = json_text_member(row, "key");
      const std::string value = json_text_member(row, "value");
      std::string text = key;
      // An empty value drops the "=" as well: a=1, a disabled b=2 and c without a value give
      // "?a=1&c".
      if (!value.empty())
        text.append("=").append(value);
      if (!text.empty())
        query.push_back(std::move(text));
    }
  for (std::size_t i = 0; i < query.size(); ++i)
    out += (i == 0 ? "?" : "&") + query[i];
  return out;
}

std::vector<KeyValue> rows_of_array(const JsonValue *rows) {
  std::vector<KeyValue> out;
  if (rows && rows->is_array())
    for (const JsonValue &row : rows->items())
      if (auto kv = postman_key_value_row(row))
        out.push_back(std::move(*kv));
  return out;
}

// Postman's raw body text: a string as it is, anything else through json_value_text.
std::string raw_text(const JsonValue &body) { return json_text_member(body, "raw"); }

// Expects `out.headers` to be filled already, because a raw body may take its format from the
// Content-Type there. An unknown mode leaves the default body untouched.
void fill_body(const JsonValue &body, RequestState &out) {
  const std::string mode = ascii_lower(json_text_member(body, "mode"));
  if (mode == "raw") {
    out.body = raw_text(body);
    out.raw_format = postman_raw_format(body, out.headers);
    // Comes after the format is chosen; otherwise a content type added here would influence that
    // choice.
    if (const std::string_view type = raw_format_media_type(out.raw_format); !type.empty())
      ensure_content_type(out.headers, type);
  } else if (mode == "urlencoded") {
    out.body_mode = BodyMode::form_url_encoded;
    out.form_params = rows_of_array(json_member(body, "urlencoded"));
  } else if (mode == "formdata") {
    out.body_mode = BodyMode::multipart_form;
    out.multipart_params = postman_form_data_rows(json_member(body, "formdata"));
  } else if (mode == "file") {
    out.body_mode = BodyMode::binary_file;
    if (const JsonValue *file = json_member(body, "file"))
      out.binary_file = json_text_member(*file, "src");
  } else if (mode == "graphql") {
    out.body_mode = BodyMode::graph_ql;
    out.graphql = postman_graphql_body(json_member(body, "graphql"));
  }
}

// The block's own "auth" applies only when it is an object; in other cases the request gets a
// clone of what it inherits.
AuthState block_auth(const JsonValue &block, const AuthState &inherited) {
  if (const JsonValue *auth = json_member(block, "auth"); auth && auth->is_object())
    return convert_imported_auth(postman_auth_config(*auth), inherited,
                                 OAuth2ClientAuth::basic_header);
  return clone_auth_state(inherited);
}

// Reads the code from a number or a text; 0 stands for no usable code. The texts " 200 " and
// "+200" give 200, while "200.0", "-1" and "70000" give 0.
std::uint16_t status_code(const JsonValue *code) {
  if (!code)
    return 0;
  std::string_view digits;
  // This copy must live as long as `digits`, which is a view into it.
  const std::string text = code->text();
  if (code->is_string()) {
    digits = trim_unicode(text);
    if (digits.starts_with('+'))
      digits.remove_prefix(1);
  } else if (code->type() == JsonValue::Type::number) {
    digits = text;
  } else {
    return 0;
  }
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The parse has to consume the whole text, and the range check keeps the cast to 16 bits from
  // wrapping.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value > 65535)
    return 0;
  return static_cast<std::uint16_t>(value);
}

// Gives a name that fits on one line: each CR or LF turns into a space before trimming. A name
// with nothing left becomes "Example " and the position, such as "Example 3".
std::string example_name(const JsonValue &response, std::size_t position) {
  std::string name = json_text_member(response, "name");
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  const std::string_view trimmed = trim_unicode(name);
  return trimmed.empty() ? "Example " + std::to_string(position) : std::string(trimmed);
}

// Prefers the text as it was saved, with its query and fragment, since an example has no parameter
// rows of its own.
std::string example_request_url(const JsonValue *url) {
  if (url && url->is_string())
    return url->text();
  if (url && url->is_object())
    if (std::string raw = json_text_member(*url, "raw"); !raw.empty())
      return raw;
  return postman_url(url).url;
}

} // namespace

// Without a "#" find gives npos, and substr then keeps the whole text.
std::string strip_url_fragment(std::string_view text) {
  return std::string(text.substr(0, text.find('#')));
}

// Array parts may be plain values or objects with a "value" member: ["v1", {"value": ":id"}]
// joined with "/" gives "v1/:id".
std::string postman_url_part(const JsonValue *value, std::string_view separator) {
  if (!value)
    return {};
  if (!value->is_array())
    return json_value_text(*value);
  std::string out;
  for (std::size_t i = 0; i < value->items().size(); ++i) {
    const JsonValue &part = value->items()[i];
    if (i != 0)
      out += separator;
    out += part.is_object() ? json_text_member(part, "value") : json_value_text(part);
  }
  return out;
}

// Splits a URL into its text and its rows. Once the rows can supply the query, the query is cut
// from the text, so that a parameter is not held in both places; otherwise the text keeps it.
PostmanUrl postman_url(const JsonValue *value) {
  PostmanUrl out;
  if (!value)
    return out;
  if (value->is_string()) {
    out.url = strip_url_fragment(value->text());
    UrlWithQueryParams split = query_params_from_url(out.url);
    out.params = std::move(split.params);
    if (gives_query(out.params))
      out.url = std::move(split.base);
    return out;
  }
  if (!value->is_object()) {
    out.url = json_value_text(*value);
    return out;
  }
  const std::string raw = json_text_member(*value, "raw");
  // "raw" wins over the separate parts, which are used only when it is blank.
  out.url = !is_blank(raw) ? strip_url_fragment(raw) : rebuilt_url(*value);
  out.params = rows_of_array(json_member(*value, "query"));
  // Without usable "query" rows, the parameters are read from the URL text instead.
  if (out.params.empty() && out.url.find('?') != std::string::npos)
    out.params = query_params_from_url(out.url).params;
  // Postman lists the values of path variables under "variable"; convert_postman_request later
  // matches them with the URL.
  out.path_params = rows_of_array(json_member(*value, "variable"));
  if (gives_query(out.params))
    out.url = query_params_from_url(out.url).base;
  return out;
}

// Only the first colon separates, so "Host: a:80" gives the key "Host" and the value "a:80". An
// empty value is allowed: "X:" is still a row.
std::optional<KeyValue> key_value_from_line(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos)
    return std::nullopt;
  const std::string_view key = trim_unicode(text.substr(0, colon));
  if (key.empty())
    return std::nullopt;
  return KeyValue{std::string(key), std::string(trim_unicode(text.substr(colon + 1))), "", true};
}

// Anything but an object is read as a "Key: value" line. An object is dropped only when key and
// value are both empty; a value without a key is kept here and left to the callers.
std::optional<KeyValue> postman_key_value_row(const JsonValue &value) {
  if (!value.is_object())
    return key_value_from_line(json_value_text(value));
  KeyValue row{json_text_member(value, "key"), json_text_member(value, "value"), "", true};
  if (row.key.empty() && row.value.empty())
    return std::nullopt;
  row.description = json_text_member(value, "description");
  row.enabled = !disabled(value);
  return row;
}

// For a text, lines without a colon or key are passed over: "A: 1", a blank line and "B: 2" give
// two rows.
std::vector<KeyValue> postman_key_value_rows(const JsonValue *value) {
  if (!value)
    return {};
  if (value->is_array())
    return rows_of_array(value);
  std::vector<KeyValue> out;
  if (!value->is_string())
    return out;
  std::string_view rest = value->text();
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (line.ends_with('\r') && end != std::string_view::npos)
      line.remove_suffix(1);
    if (auto row = key_value_from_line(line))
      out.push_back(std::move(*row));
    // Emptying `rest` after the last line is what ends the loop.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return out;
}

// A known language in the body options wins over the headers: "html" gives text even beside a JSON
// Content-Type. A missing or unknown language falls back to the Content-Type, and then to text.
RawFormat postman_raw_format(const JsonValue &body, const std::vector<KeyValue> &headers) {
  std::string language;
  if (const JsonValue *options = json_member(body, "options"))
    if (const JsonValue *raw = json_member(*options, "raw"))
      language = ascii_lower(json_text_member(*raw, "language"));
  if (language == "json")
    return RawFormat::json;
  if (language == "xml")
    return RawFormat::xml;
  if (language == "sparql")
    return RawFormat::sparql;
  if (language == "text" || language == "html" || language == "javascript")
    return RawFormat::text;
  if (const auto type = find_content_type(headers))
    return raw_format_for_content_type(*type).value_or(RawFormat::text);
  return RawFormat::text;
}

// Gives one parameter per file: key "f" with src ["a.txt", "b.txt"] becomes two rows, both keyed
// "f" with the same flags and description. Rows without a key are dropped.
std::vector<MultipartParam> postman_form_data_rows(const JsonValue *rows) {
  std::vector<MultipartParam> out;
  if (!rows || !rows->is_array())
    return out;
  for (const JsonValue &row : rows->items()) {
    const std::string key = json_text_member(row, "key");
    if (!row.is_object() || key.empty())
      continue;
    MultipartParam base;
    base.key = key;
    base.enabled = !disabled(row);
    base.content_type = json_text_member(row, "contentType");
    base.description = json_text_member(row, "description");
    // Reached only for objects, thanks to the check above. A "src" member marks the row as a file
    // even when its "type" does not say so.
    const JsonValue *src = row.find("src");
    const bool file = iequals_ascii(json_text_member(row, "type"), "file") || src;
    base.kind = file ? MultipartKind::file : MultipartKind::text;
    std::vector<std::string> values;
    if (file && src && src->is_array()) {
      for (const JsonValue &path : src->items())
        values.push_back(json_value_text(path));
      // An empty file list still adds one blank value, as the loop below would otherwise lose the
      // row.
      if (values.empty())
        values.emplace_back();
    } else if (file && src) {
      values.push_back(json_value_text(*src));
    } else {
      values.push_back(json_text_member(row, "value"));
    }
    for (std::string &value : values) {
      MultipartParam param = base;
      param.value = std::move(value);
      out.push_back(std::move(param));
    }
  }
  return out;
}

// Variables given as text are kept as written, while other JSON is printed in the pretty layout.
// Null or missing variables leave the default.
GraphQlBody postman_graphql_body(const JsonValue *value) {
  GraphQlBody out;
  if (!value || !value->is_object())
    return out;
  out.query = json_text_member(*value, "query");
  if (const JsonValue *variables = value->find("variables"); variables && !variables->is_null()) {
    if (variables->is_string()) {
      out.variables = variables->text();
    } else {
      JsonWriter writer(JsonLayout::pretty);
      writer.value(*variables);
      out.variables = writer.take();
    }
  }
  return out;
}

// Gives none only when the block is neither a text nor an object; a missing URL or method does not
// fail the request.
std::optional<RequestState> convert_postman_request(const JsonValue &block,
                                                    const AuthState &inherited_auth,
                                                    const RequestSettings &inherited_settings) {
  RequestState out = default_request_state();
  out.settings = inherited_settings;
  if (block.is_string()) {
    // A text block is a URL alone: its query stays in the text, and the method is that of the
    // default request.
    out.url = strip_url_fragment(block.text());
    out.auth = clone_auth_state(inherited_auth);
    return out;
  }
  if (!block.is_object())
    return std::nullopt;
  const std::string method = ascii_upper(trim_unicode(json_text_member(block, "method")));
  out.method = method.empty() ? "GET" : method;
  PostmanUrl url = postman_url(json_member(block, "url"));
  out.url = std::move(url.url);
  out.params = std::move(url.params);
  std::erase_if(out.params, [](const KeyValue &p) { return p.key.empty() && p.value.empty(); });
  // Needs the final URL, so it follows the assignment of `out.url`. Moving the other members out
  // of `url` leaves its path parameters intact.
  out.path_params = sync_path_params(out.url, url.path_params);
  out.headers = postman_key_value_rows(json_member(block, "header"));
  if (const JsonValue *body = json_member(block, "body");
      body && body->is_object() && json_bool_member(*body, "disabled") != true)
    fill_body(*body, out);
  out.auth = block_auth(block, inherited_auth);
  return out;
}

std::vector<HeaderPair> postman_header_pairs(const JsonValue *value) {
  std::vector<HeaderPair> out;
  for (KeyValue &row : postman_key_value_rows(value))
    if (!row.key.empty())
      out.push_back({std::move(row.key), std::move(row.value)});
  return out;
}

// Keeps a pointer into the document, which must outlive the walk. Anything but an array leaves it
// null, and next() then gives nothing.
PostmanExamples::PostmanExamples(const JsonValue *responses) {
  if (responses && responses->is_array())
    items_ = &responses->items();
}

std::optional<ResponseExample> PostmanExamples::next() {
  while (items_ && at_ < items_->size()) {
    // The step past the element comes first, so `at_` is already its position counted from 1. The
    // element at index 2 is named "Example 3" even when an earlier one was skipped.
    const JsonValue &response = (*items_)[at_++];
    if (!response.is_object())
      continue;
    ResponseExample out;
    out.name = example_name(response, at_);
    out.status = status_code(response.find("code"));
    out.status_text = json_text_member(response, "status");
    out.headers = postman_header_pairs(response.find("header"));
    out.body = json_text_member(response, "body");
    if (const JsonValue *request = response.find("originalRequest");
        request && request->is_object()) {
      // Unlike in convert_postman_request, a missing method stays empty instead of becoming GET.
      out.request_method = ascii_upper(trim_unicode(json_text_member(*request, "method")));
      out.request_url = example_request_url(request->find("url"));
      out.request_headers = postman_header_pairs(request->find("header"));
      if (const JsonValue *body = request->find("body");
          body && body->is_object() && json_text_member(*body, "mode") == "raw")
        out.request_body = raw_text(*body);
    }
    return out;
  }
  return std::nullopt;
}

} // namespace selvor::importing
