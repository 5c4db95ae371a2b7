/*
 * Converts RequestSettings and ResponseExample between their C++ form and JSON. Reading hands a
 * key table and the members to read_record, which pairs them by position. Writing is spelled out
 * member by member, which lets some keys be left out under a condition; the order of those calls
 * is the order of the keys in the output.
 */
#include "domain/records/request_settings_json.h"

#include "domain/json/fields.h"

namespace selvor {

namespace {

// Same order as the members passed in read_into. Four of those members are bools, so swapping two
// of their entries here alone would still compile and would load, say, `verify_ssl` into
// `encode_url`.
constexpr JsonField settings_fields[] = {{"follow_redirects"}, {"max_redirects"}, {"timeout_secs"},
                                         {"verify_ssl"},       {"proxy_url"},     {"encode_url"},
                                         {"send_get_body"}};
constexpr JsonStruct settings_struct{"RequestSettings", settings_fields};

constexpr JsonField example_fields[] = {
    {"name", true},   {"description"}, {"request_method"}, {"request_url"}, {"request_headers"},
    {"request_body"}, {"status"},      {"status_text"},    {"headers"},     {"body"}};
constexpr JsonStruct example_struct{"ResponseExample", example_fields};

// Needs only empty() on the value, so strings and header lists share it. An empty value leaves no
// trace of the key in the output.
template <class T> void write_unless_empty(JsonWriter &w, std::string_view key, const T &value) {
  if (!value.empty())
    write_member(w, key, value);
}

} // namespace

JsonResult<void> read_into(JsonReader &r, RequestSettings &out) {
  return read_record(r, settings_struct, out.follow_redirects, out.max_redirects, out.timeout_secs,
                     out.verify_ssl, out.proxy_url, out.encode_url, out.send_get_body);
}

JsonResult<void> read_into(JsonReader &r, ResponseExample &out) {
  return read_record(r, example_struct, out.name, out.description, out.request_method,
                     out.request_url, out.request_headers, out.request_body, out.status,
                     out.status_text, out.headers, out.body);
}

// send_get_body only when on: a session written before it had the key reads back the same.
void write_value(JsonWriter &w, const RequestSettings &s) {
  w.begin_object();
  write_member(w, "follow_redirects", s.follow_redirects);
  write_member(w, "max_redirects", s.max_redirects);
  write_member(w, "timeout_secs", s.timeout_secs);
  write_member(w, "verify_ssl", s.verify_ssl);
  write_member(w, "proxy_url", s.proxy_url);
  write_member(w, "encode_url", s.encode_url);
  if (s.send_get_body)
    write_member(w, "send_get_body", s.send_get_body);
  w.end_object();
}

void write_value(JsonWriter &w, const ResponseExample &e) {
  w.begin_object();
  write_member(w, "name", e.name);
  write_unless_empty(w, "description", e.description);
  write_unless_empty(w, "request_method", e.request_method);
  write_unless_empty(w, "request_url", e.request_url);
  write_unless_empty(w, "request_headers", e.request_headers);
  write_unless_empty(w, "request_body", e.request_body);
  // Written even when it is 0; a number has no empty(), so the helper above could not take it.
  write_member(w, "status", e.status);
  write_unless_empty(w, "status_text", e.status_text);
  write_unless_empty(w, "headers", e.headers);
  write_unless_empty(w, "body", e.body);
  w.end_object();
}

} // namespace selvor
