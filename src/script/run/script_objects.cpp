/*
 * Builds the script maps that scripts read as the request, the response, the run's info and the
 * data row. Each builder fills a fresh map from the records it is given and hands it over by
 * value. A missing value is still set, as an empty Dynamic, so a script finds the same response
 * keys whether or not a response came. Header names are lower-cased in the lookup map, while a
 * second list of rows keeps their case, order and repeats. The response body is parsed only when a
 * script first reads it, and that one result is shared by its two keys and by copies of the map.
 */
#include "script/run/script_objects.h"

#include "domain/text/ascii.h"
#include "domain/url/request_url.h"
#include "script/js/js_null.h"
#include "script/run/run_handles.h"
#include "script/run/value_text.h"
#include "script/run/var_text.h"
#include "scrivel/types/script_map.h"

#include <memory>
#include <utility>

namespace selvor::script {

using scrivel::Dynamic;
using scrivel::ImmutableString;
using scrivel::ScriptMap;

namespace {

Dynamic row_map(std::string_view key, std::string_view value) {
  ScriptMap m;
  m.reserve(2);
  m.set("key", Dynamic::from_text(key));
  m.set("value", Dynamic::from_text(value));
  return Dynamic::from_map(std::move(m));
}

// Script integers are signed, while sizes and durations are counted unsigned. A count above the
// signed 64-bit maximum would come out negative.
std::int64_t as_i64(std::uint64_t v) { return static_cast<std::int64_t>(v); }

// The parsed body, or its text when it is not JSON. The response is not the run's own value,
// so its parse does not count towards the text the run may hold.
class LazyJsonBody final : public scrivel::LazyValue {
public:
  explicit LazyJsonBody(ImmutableString text) : text_(std::move(text)) {}
  Dynamic make() const override {
    const scrivel::ValueMeterScope unmetered(nullptr);
    // With false, a JSON null reads as an empty Dynamic instead of the JavaScript null value. The
    // parse also fails on JSON nested past the reader's limit, and such a body is then read as its
    // text.
    auto parsed = parse_json_to_script(text_, false);
    return parsed ? std::move(*parsed) : Dynamic::from_string(text_);
  }
  // The clone starts unparsed from the same text, so it would parse again by itself. That is why
  // build_res_object puts the value into a shared cell before it sets two keys from it.
  std::unique_ptr<scrivel::HostValue> clone_host() const override {
    return std::make_unique<LazyJsonBody>(text_);
  }

private:
  ImmutableString text_;
};

} // namespace

Dynamic build_req_object(const RequestState &request, ReqQuery query) {
  ScriptMap m;
  m.reserve(6);
  m.set("method", Dynamic::from_text(request.method));
  // The query form is chosen first and the path parameters are filled into the resulting URL, so
  // all three forms get the same parameters.
  m.set("url", Dynamic::from_text(apply_path_params(
                   query == ReqQuery::sent      ? request_url_with_query(request)
                   : query == ReqQuery::written ? request_url_with_written_query(request)
                                                : request_url_with_script_query(request),
                   request.path_params)));
  m.set("body", Dynamic::from_text(request.body));
  ScriptMap headers;
  scrivel::Array rows;
  for (const auto &h : request.headers) {
    // A row that is disabled, or whose name is blank after trimming, appears in neither headers
    // nor headerRows.
    if (!h.enabled || trim_name(h.key).empty())
      continue;
    // Rows whose names differ only in case share one entry, and the last value wins: "Accept: a"
    // then "accept: b" leaves accept = "b" here, while headerRows holds both rows as written.
    headers.set(ImmutableString(ascii_lower(h.key)), Dynamic::from_text(h.value));
    rows.push_back(row_map(h.key, h.value));
  }
  m.set("headers", Dynamic::from_map(std::move(headers)));
  m.set("headerRows", Dynamic::from_array(std::move(rows)));
  ScriptMap path;
  for (const auto &p : request.path_params)
    if (p.enabled && !trim_name(p.key).empty())
      path.set(ImmutableString(p.key), Dynamic::from_text(p.value));
  m.set("pathParams", Dynamic::from_map(std::move(path)));
  return Dynamic::from_map(std::move(m));
}

// Counts the head as HTTP/1.1 text with its line ends. For status 200, "OK" and one header "A: b":
// 9 + 3 + 1 + 2 + 2 = 17 for the status line, 1 + 1 + 4 = 6 for the header and 2 for the closing
// blank line, 25 in all. A missing status counts as the single digit 0.
std::uint64_t response_header_size(const ExchangeResponse &r) {
  std::uint64_t header_size = std::string_view("HTTP/1.1 ").size() +
                              std::to_string(r.status.value_or(0)).size() + 1 +
                              r.status_text.size() + 2;
  for (const auto &h : r.headers)
    header_size += h.name.size() + h.value.size() + 4;
  return header_size + 2;
}

Dynamic build_res_object(const ExchangeResponse &r) {
  // No status means no response arrived. The sizes and the cookies map are still filled then, so
  // scripts can read them without a check.
  bool has = r.status.has_value();
  const std::uint64_t header_size = response_header_size(r);
  ScriptMap m;
  m.reserve(14);
  m.set("status", has ? Dynamic::from_int(*r.status) : Dynamic());
  m.set("statusText", has ? Dynamic::from_text(r.status_text) : Dynamic());
  m.set("responseTime", has ? Dynamic::from_int(as_i64(r.duration_ms)) : Dynamic());
  m.set("size", Dynamic::from_int(as_i64(r.size)));
  m.set("headerSize", Dynamic::from_int(as_i64(header_size)));
  m.set("totalSize", Dynamic::from_int(as_i64(header_size + r.size)));
  ScriptMap sizes;
  sizes.reserve(3);
  sizes.set("body", Dynamic::from_int(as_i64(r.size)));
  sizes.set("header", Dynamic::from_int(as_i64(header_size)));
  sizes.set("total", Dynamic::from_int(as_i64(header_size + r.size)));
  m.set("sizes", Dynamic::from_map(std::move(sizes)));
  if (has) {
    // One parse serves body and data, and every script of the chain: the parsed body sits in
    // one shared cell that copies of the object share, made when a script first reads it.
    // The run's text of the body reads the response's own bytes, never a copy; every reader of
    // the chain (`res.text`, `pm.response.text()`, `responseBody`, a body that is not JSON)
    // shares it.
    const ImmutableString text = ImmutableString::over(r.body_text.share());
    if (r.body_state == ResponseBodyState::text) {
      Dynamic body = Dynamic::make_shared(Dynamic::from_host(std::make_unique<LazyJsonBody>(text)));
      m.mark_lazy();
      m.set("body", body.clone());
      m.set("data", std::move(body));
    } else {
      // A script of the chain set the body to null or undefined.
      Dynamic body = r.body_state == ResponseBodyState::null ? js_null() : Dynamic();
      m.set("body", body.clone());
      m.set("data", std::move(body));
    }
    m.set("text", Dynamic::from_string(text));
    ScriptMap headers;
    scrivel::Array rows;
    headers.reserve(r.headers.size());
    rows.reserve(r.headers.size());
    for (const auto &h : r.headers) {
      headers.set(ImmutableString(ascii_lower(h.name)), Dynamic::from_text(h.value));
      rows.push_back(row_map(h.name, h.value));
    }
    m.set("headers", Dynamic::from_map(std::move(headers)));
    m.set("headerRows", Dynamic::from_array(std::move(rows)));
  } else {
    // Sets the same five keys as the branch above, so the shape of the map does not depend on the
    // outcome.
    for (const char *k : {"body", "data", "text", "headers", "headerRows"})
      m.set(k, Dynamic());
  }
  // Body bytes as numbers cost sixteen bytes per body byte; scripts read text or body.
  m.set("dataBuffer", Dynamic());
  ScriptMap cookies;
  for (const auto &h : r.headers) {
    if (!iequals_ascii(h.name, "set-cookie"))
      continue;
    std::string_view v = h.value;
    // Only the part before the first semicolon is the cookie; the rest are attributes. "sid=a=b;
    // Path=/" is cut to "sid=a=b", then split at the first equals sign into sid and "a=b". Without
    // a semicolon, find gives npos and substr keeps the whole value.
    v = v.substr(0, v.find(';'));
    std::size_t eq = v.find('=');
    if (eq == std::string_view::npos)
      continue;
    // A later Set-Cookie header of the same name replaces the value of an earlier one.
    cookies.set(ImmutableString(trim_name(v.substr(0, eq))),
                Dynamic::from_text(trim_name(v.substr(eq + 1))));
  }
  m.set("cookies", Dynamic::from_map(std::move(cookies)));
  return Dynamic::from_map(std::move(m));
}

Dynamic build_info_object(const ScriptRunInfo &info) {
  ScriptMap m;
  m.reserve(8);
  m.set("requestName", Dynamic::from_text(info.request_name));
  m.set("eventName", Dynamic::from_text(info.event_name));
  // Every event name other than "before-request" maps to "test", so after-response and tests
  // scripts read the same Postman name.
  m.set("postmanEventName",
        Dynamic::from_text(info.event_name == "before-request" ? "prerequest" : "test"));
  m.set("iteration", Dynamic::from_int(info.iteration));
  m.set("iterationCount", Dynamic::from_int(info.iteration_count));
  m.set("requestId", Dynamic::from_text(info.request_id));
  m.set("environmentName", Dynamic::from_text(info.environment_name));
  m.set("collectionName", Dynamic::from_text(info.collection_name));
  return Dynamic::from_map(std::move(m));
}

// A repeated name keeps its first place in the map and takes its last value.
Dynamic pairs_to_script_map(const NamePairs &rows) {
  ScriptMap m;
  for (const auto &[k, v] : rows)
    m.set(ImmutableString(k), Dynamic::from_text(v));
  return Dynamic::from_map(std::move(m));
}

// Types are looked up by name, so a column without a recorded type stays text even when its
// neighbours are typed.
Dynamic data_row_value(const ScriptRunSetup &setup, std::string_view name, std::string_view text) {
  auto it = setup.data_types.find(name);
  if (it == setup.data_types.end())
    return Dynamic::from_text(text);
  return typed_text_to_value(text, it->second, setup.syntax != ScriptSyntax::scrivel);
}

Dynamic data_row_map(const ScriptRunSetup &setup) {
  // Without any types each lookup would fall back to the text, so the plain conversion gives the
  // same map without searching per value.
  if (setup.data_types.empty())
    return pairs_to_script_map(setup.data_row);
  ScriptMap m;
  for (const auto &[k, v] : setup.data_row)
    m.set(ImmutableString(k), data_row_value(setup, k, v));
  return Dynamic::from_map(std::move(m));
}

} // namespace selvor::script
