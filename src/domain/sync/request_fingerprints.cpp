#include "domain/sync/request_fingerprints.h"

#include "domain/json/fields.h"
#include "domain/records/auth_json.h"
#include "domain/url/request_url.h"

namespace selvor {
namespace {

// The body of every mode, as the record writes it, and the auth record.
std::string body_and_auth(const RequestState &r) {
  JsonWriter body(JsonLayout::compact);
  body.begin_array();
  body.string(enum_text(r.body_mode));
  body.string(enum_text(r.raw_format));
  body.string(r.body);
  for (const auto &p : r.form_params)
    write_value(body, std::vector<std::string>{p.key, p.value, p.enabled ? "1" : "0"});
  for (const auto &p : r.multipart_params)
    write_value(body, std::vector<std::string>{p.key, p.value, std::string(enum_text(p.kind)),
                                               p.content_type, p.enabled ? "1" : "0"});
  body.string(r.graphql.query);
  body.string(r.graphql.variables);
  body.string(r.binary_file);
  body.end_array();
  JsonWriter auth(JsonLayout::compact);
  write_value(auth, r.auth);
  return body.take() + "\n" + auth.take();
}

} // namespace

std::string request_fingerprint_full(const RequestState &r) {
  JsonWriter headers(JsonLayout::compact);
  headers.begin_array();
  for (const auto &h : r.headers)
    write_value(headers,
                std::vector<std::string>{h.key, h.value, h.description, h.enabled ? "1" : "0"});
  headers.end_array();
  return r.method + "\n" + request_url_with_query(r) + "\n" + headers.take() + "\n" +
         body_and_auth(r);
}

std::string request_fingerprint_kv(const RequestState &r) {
  JsonWriter headers(JsonLayout::compact);
  headers.begin_array();
  for (const KeyValue *h : enabled_headers(r))
    write_value(headers, std::vector<std::string>{h->key, h->value});
  headers.end_array();
  return r.method + "\n" + request_send_url(r) + "\n" + headers.take() + "\n" + body_and_auth(r);
}

} // namespace selvor
