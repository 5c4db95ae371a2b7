// The request record of a Bruno script run: built from the request, read back as changes.
#include "script/bruno/bruno_objects.h"

#include "domain/text/ascii.h"
#include "domain/url/percent_encoding.h"
#include "domain/url/request_url.h"
#include "domain/url/url.h"
#include "script/js/js_json.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/run/request_changes.h"
#include "script/run/script_objects.h"
#include "script/run/value_text.h"

namespace selvor::script::bruno {

using scrivel::Array;
using scrivel::ImmutableString;
using scrivel::Kind;

namespace {

std::string_view trim(std::string_view s) { return trim_ascii(s, " \t\r\n"); }

Dynamic item_map(std::initializer_list<std::pair<const char *, Dynamic *>> rows) {
  ScriptMap m;
  for (const auto &[k, v] : rows)
    m.set(k, std::move(*v));
  return Dynamic::from_map(std::move(m));
}

Dynamic form_item(const KeyValue &row) {
  Dynamic name = Dynamic::from_text(row.key), value = Dynamic::from_text(row.value),
          enabled = Dynamic::from_bool(true);
  return item_map({{"name", &name}, {"value", &value}, {"enabled", &enabled}});
}

Dynamic default_content_type(const RequestState &r) {
  switch (r.body_mode) {
  case BodyMode::raw:
    if (r.raw_format == RawFormat::json)
      return Dynamic::from_text("application/json");
    if (r.raw_format == RawFormat::xml)
      return Dynamic::from_text("application/xml");
    return r.body.empty() ? js_null() : Dynamic::from_text("text/plain");
  case BodyMode::form_url_encoded:
    return Dynamic::from_text("application/x-www-form-urlencoded");
  case BodyMode::multipart_form:
    return Dynamic::from_text("multipart/form-data");
  case BodyMode::graph_ql:
    return Dynamic::from_text("application/json");
  default:
    return js_null();
  }
}

// The rows of a form body: a map entry by entry (a list value gives one row per element, as a
// repeated field), an array by its items' name (or key) and value members.
std::vector<KeyValue> form_rows_of(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  std::vector<KeyValue> rows;
  if (const ScriptMap *m = map_of(v)) {
    for (const auto &e : m->entries()) {
      const Dynamic &field = read_through(e.value);
      if (!field.is(Kind::array)) {
        rows.push_back(KeyValue{e.key.str(), script_value_to_text(field), {}, true});
        continue;
      }
      for (const Dynamic &element : field.as_array())
        rows.push_back(
            KeyValue{e.key.str(), script_value_to_text(read_through(element)), {}, true});
    }
    return rows;
  }
  if (!v.is(Kind::array))
    return rows;
  for (const Dynamic &item : v.as_array()) {
    const ScriptMap *m = map_of(item);
    if (!m)
      continue;
    const Dynamic *name = m->find("name");
    if (!name)
      name = m->find("key");
    // An item that names no field has no row to give.
    if (!name)
      continue;
    const Dynamic *field = m->find("value");
    rows.push_back(KeyValue{script_value_to_text(read_through(*name)),
                            field ? script_value_to_text(read_through(*field)) : "",
                            {},
                            true});
  }
  return rows;
}

bool says_form(const ScriptMap &headers) {
  for (const auto &e : headers.entries())
    if (iequals_ascii(e.key.view(), "content-type") &&
        script_value_to_text(read_through(e.value)).find("x-www-form-urlencoded") !=
            std::string::npos)
      return true;
  return false;
}

// A body set through `req`: form rows on a URL-encoded form, else the raw text.
void record_body(const ScriptRequestState &record, const RequestState &request,
                 PendingRequestChanges &pending) {
  const Dynamic &v = read_through(record.body);
  const bool rows = v.is(Kind::map) || v.is(Kind::array);
  if (request.body_mode == BodyMode::form_url_encoded && rows) {
    pending.form_rows = form_rows_of(v);
    return;
  }
  std::string text;
  if (v.is_unit() || is_js_null(v)) {
  } else if (const ImmutableString *s = string_of(v)) {
    text = s->str();
  } else if (says_form(record.headers)) {
    for (const KeyValue &row : form_rows_of(v))
      text += (text.empty() ? "" : "&") +
              url::percent_encode(row.key, url::EncodeSet::uri_component) + "=" +
              url::percent_encode(row.value, url::EncodeSet::uri_component);
  } else if (json_stringify_value(v, "", "", text) != JsonWrite::written) {
    text.clear();
  }
  pending.object_body = std::move(text);
}

} // namespace

std::string js_display_scalar(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (v.is_unit())
    return "undefined";
  if (is_js_null(v))
    return "null";
  if (v.is_int())
    return js_number_to_string(static_cast<double>(v.as_int()));
  if (v.is_float())
    return js_number_to_string(v.as_float());
  return script_value_to_text(v);
}

bool headers_say_json(const ScriptMap &headers) {
  const Dynamic *v = headers.find("Content-Type");
  if (!v)
    v = headers.find("content-type");
  const ImmutableString *s = v ? string_of(*v) : nullptr;
  if (!s)
    return false;
  std::string_view text = s->view();
  text = trim(text.substr(0, text.find(';')));
  return ascii_lower(text).find("json") != std::string::npos;
}

Dynamic parse_body_if_json(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (const ImmutableString *s = string_of(v))
    if (auto parsed = parse_json_to_script(s->str(), true))
      return std::move(*parsed);
  return v.clone();
}

std::optional<std::pair<std::string, std::string>> split_header_line(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos)
    return std::nullopt;
  return std::pair{std::string(trim(text.substr(0, colon))),
                   std::string(trim(text.substr(colon + 1)))};
}

std::optional<UrlParts> url_split_parts(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  if (text.find("{{") == std::string_view::npos)
    if (auto u = url::parse_url(text); u && u->host && u->host->kind != url::HostKind::empty)
      return UrlParts{u->host_and_port(), u->pathname(), u->query.value_or("")};
  std::string_view rest = text;
  if (const std::size_t sep = text.find("://");
      sep != std::string_view::npos &&
      text.substr(0, sep).find_first_of("/?#") == std::string::npos)
    rest = text.substr(sep + 3);
  rest = rest.substr(0, rest.find('#'));
  const std::size_t end = rest.find_first_of("/?");
  std::string_view authority = rest.substr(0, end);
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority = authority.substr(at + 1);
  std::string_view after = end == std::string_view::npos ? "" : rest.substr(end);
  const std::size_t q = after.find('?');
  return UrlParts{std::string(authority), std::string(after.substr(0, q)),
                  q == std::string_view::npos ? "" : std::string(after.substr(q + 1))};
}

namespace {

// The header a bearer auth gives, when no header of the request names Authorization.
std::optional<std::string> bearer_header(const RequestState &request) {
  if (request.auth.kind != AuthKind::bearer)
    return std::nullopt;
  for (const KeyValue &row : request.headers)
    if (row.enabled && iequals_ascii(trim(row.key), "Authorization"))
      return std::nullopt;
  return "Bearer " + request.auth.token;
}

} // namespace

RequestHandle request_body_to_script(const RequestState &request, std::string_view name) {
  auto r = std::make_shared<ScriptRequestState>();
  bool has_content_type = false;
  for (const KeyValue &row : request.headers) {
    if (trim(row.key).empty())
      continue;
    if (!row.enabled) {
      r->disabled_headers.emplace_back(row.key, Dynamic::from_text(row.value));
      continue;
    }
    r->headers.set(ImmutableString(row.key), Dynamic::from_text(row.value));
    has_content_type = has_content_type || ascii_lower(row.key) == "content-type";
  }
  if (!has_content_type)
    r->headers.set("content-type", default_content_type(request));
  // The Bruno runner sets a bearer token's header before the scripts run, its variables not
  // yet filled in; the send fills them.
  if (auto bearer = bearer_header(request))
    r->headers.set("Authorization", Dynamic::from_text(*bearer));
  if (request.body_mode == BodyMode::form_url_encoded) {
    Array items;
    for (const KeyValue &row : request.form_params)
      if (row.enabled)
        items.push_back(form_item(row));
    r->body = Dynamic::from_array(std::move(items));
  } else if (!request.body.empty()) {
    r->body = Dynamic::from_text(request.body);
  }
  for (const KeyValue &row : request.path_params) {
    Dynamic n = Dynamic::from_text(row.key), v = Dynamic::from_text(row.value),
            t = Dynamic::from_text("path");
    r->path_params.push_back(item_map({{"name", &n}, {"value", &v}, {"type", &t}}));
  }
  r->url = apply_path_params(request_url_with_query(request), request.path_params);
  r->method = request.method;
  r->name = std::string(name);
  if (headers_say_json(r->headers))
    r->parsed_body = parse_body_if_json(r->body);
  return r;
}

void record_changes_to_pending(ScriptRequestState &record, const RequestState &request,
                               PendingRequestChanges &pending) {
  std::lock_guard hold(record.lock);
  const RequestHandle original = request_body_to_script(request, record.name);
  // The script's own set_method comes after the request object and wins.
  if (record.method != original->method && !pending.method)
    pending.method = record.method;
  if (record.url != original->url)
    pending.url_with_query = record.url;
  if (record.body_changed)
    record_body(record, request, pending);
  bool headers_same = record.headers.size() == original->headers.size() &&
                      record.removed_headers.empty() &&
                      record.disabled_headers.size() == original->disabled_headers.size();
  for (std::size_t i = 0; headers_same && i < record.headers.size(); ++i) {
    const auto &a = record.headers.entries()[i];
    const auto &b = original->headers.entries()[i];
    headers_same = a.key.str() == b.key.str() && script_values_deep_equal(a.value, b.value);
  }
  // Left alone unless the script changed them: the record's map holds one value a name, so
  // rebuilding the rows from it would merge repeated headers and drop their descriptions.
  // Changed, the enabled rows are replaced and the disabled ones (never sent) keep their places.
  if (!headers_same) {
    // The record holds the whole header set: the request's rows are replaced by it, before
    // the script's own header calls, which therefore win.
    std::vector<KeyValue> rows = request.headers;
    auto remove = [&rows](std::string_view name) {
      std::erase_if(rows, [&](const KeyValue &row) { return iequals_ascii(row.key, name); });
    };
    for (const KeyValue &row : request.headers)
      if (row.enabled && !trim(row.key).empty())
        remove(row.key);
    for (const auto &name : record.removed_headers)
      remove(name);
    const auto bearer = bearer_header(request);
    for (const auto &e : record.headers.entries()) {
      const Dynamic &v = read_through(e.value);
      // The default content type is the send's to choose unless a script set one.
      if (is_js_null(v) || v.is_unit())
        continue;
      // The auth's own header, as the script found it, stays the auth's to send.
      if (bearer && e.key.view() == "Authorization" && v.is_string() &&
          v.as_string().view() == *bearer)
        continue;
      upsert_key_value_row(rows, e.key.view(), script_value_to_text(v));
    }
    pending.header_rows = std::move(rows);
  }
  const Dynamic &t = read_through(record.timeout);
  if (t.is_int() && t.as_int() > 0)
    pending.timeout_ms = t.as_int();
  else if (t.is_float() && t.as_float() >= 1 && t.as_float() < 9e15)
    pending.timeout_ms = static_cast<std::int64_t>(t.as_float());
  if (record.max_redirects)
    pending.max_redirects = *record.max_redirects;
}

ResponseHandle response_from_res_map(const Dynamic &res, std::string_view url,
                                     std::optional<ResponseBodyState> body_state) {
  auto r = std::make_shared<ScriptResponseState>();
  const ScriptMap *m = map_of(res);
  if (!m)
    return r;
  auto copy = [&](std::string_view key) {
    const Dynamic *v = m->find(key);
    return v ? read_through(*v).clone() : Dynamic();
  };
  r->status = copy("status");
  r->status_text = copy("statusText");
  r->response_time = copy("responseTime");
  r->url = Dynamic::from_text(url);
  const Dynamic *text = m->find("text");
  if (text && string_of(*text))
    r->raw_body = *string_of(*text);
  // The map's own body reads JSON null as undefined; Bruno's keeps it null, so the body is
  // parsed again from the text, once a script reads it.
  if (r->status.is_unit()) {
    r->body = js_null();
  } else if (body_state && *body_state != ResponseBodyState::text) {
    r->body = *body_state == ResponseBodyState::null ? js_null() : Dynamic();
  } else if (body_state && r->raw_body) {
    r->unparsed_body = *r->raw_body;
  } else {
    r->source = res.clone();
  }
  if (const Dynamic *rows = m->find("headerRows"); rows && read_through(*rows).is(Kind::array)) {
    r->headers_present = true;
    for (const Dynamic &row : read_through(*rows).as_array()) {
      const ScriptMap *h = map_of(row);
      const Dynamic *k = h ? h->find("key") : nullptr;
      const Dynamic *v = h ? h->find("value") : nullptr;
      if (!k || !v)
        continue;
      // Node gives the names in lower case, set-cookie as a list, other repeats joined.
      const std::string name = ascii_lower(script_value_to_text(*k));
      Dynamic *seen = r->headers.find(name);
      if (name == "set-cookie") {
        if (!seen)
          seen = &r->headers.set("set-cookie", Dynamic::from_array({}));
        seen->as_array().push_back(v->clone());
      } else if (seen) {
        *seen = Dynamic::from_text(script_value_to_text(*seen) + ", " + script_value_to_text(*v));
      } else {
        r->headers.set(ImmutableString(name), v->clone());
      }
    }
  }
  return r;
}

} // namespace selvor::script::bruno
