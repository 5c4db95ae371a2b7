#include "domain/sync/request_fingerprints.h"

#include "domain/auth/simple_auth.h"
#include "domain/json/fields.h"
#include "domain/json/writer.h"
#include "domain/records/body_json.h"
#include "domain/url/request_url.h"

namespace selvor {
namespace {

// Every body mode enters, not the raw text alone: history and the sync's merge take two
// requests with equal fingerprints for one, and requests that differ only in their form rows,
// files or GraphQL text must stay two.
std::string body_line(const RequestState &r) {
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
  return body.take();
}

// The path parameters are applied, so /users/:id with 1 and with 2 are two requests.
std::string fingerprint(const RequestState &r, const std::string &headers) {
  return r.method + "\n" + request_send_url(r) + "\n" + headers + "\n" + body_line(r) + "\n" +
         serialize_auth_json(r.auth);
}

} // namespace

std::string request_fingerprint_full(const RequestState &r) {
  std::string headers;
  write_kv_rows_json(headers, r.headers);
  return fingerprint(r, headers.empty() ? std::string("[]") : headers);
}

std::string request_fingerprint_kv(const RequestState &r) {
  std::string headers = "[";
  for (std::size_t i = 0; i < r.headers.size(); ++i) {
    if (i > 0)
      headers += ',';
    headers += "{\"key\":";
    append_json_string(headers, r.headers[i].key);
    headers += ",\"value\":";
    append_json_string(headers, r.headers[i].value);
    headers += '}';
  }
  headers += ']';
  return fingerprint(r, headers);
}

} // namespace selvor
