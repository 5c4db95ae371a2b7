/*
 * Reads and writes requests as JSON and derives their fingerprints from the written form. Reading
 * goes through a field table, while writing names each member by hand. A fingerprint runs from
 * write_value through the compact text to a SHA-256 digest, so the keys written and their order
 * decide it.
 */
#include "domain/records/request_json.h"

#include "base/try.h"
#include "domain/crypto/digest.h"
#include "domain/json/fields.h"
#include "domain/records/auth_json.h"
#include "domain/records/body_json.h"
#include "domain/records/request_settings_json.h"
#include "domain/records/runtime_json.h"
#include "domain/records/variables_json.h"

namespace selvor {

namespace {

// The order must match the arguments of read_record below, or values land in the wrong members. A
// new key needs a place here, there and in write_value.
constexpr JsonField request_fields[] = {
    {"method"},  {"url"},         {"params"},    {"path_params"}, {"headers"},
    {"body"},    {"raw_format"},  {"body_mode"}, {"form_params"}, {"multipart_params"},
    {"graphql"}, {"binary_file"}, {"auth"},      {"settings"},    {"runtime"},
    {"vars"},    {"examples"}};
constexpr JsonStruct request_struct{"RequestState", request_fields};

constexpr JsonField portable_fields[] = {{"request", true}};
constexpr JsonStruct portable_struct{"PortableRequest", portable_fields};

} // namespace

JsonResult<void> read_into(JsonReader &r, RequestState &q) {
  return read_record(r, request_struct, q.method, q.url, q.params, q.path_params, q.headers, q.body,
                     q.raw_format, q.body_mode, q.form_params, q.multipart_params, q.graphql,
                     q.binary_file, q.auth, q.settings, q.runtime, q.vars, q.examples);
}

JsonResult<void> read_into(JsonReader &r, PortableRequest &p) {
  return read_record(r, portable_struct, p.request);
}

JsonResult<RequestState> read_request_state(JsonReader &r) { return read_as<RequestState>(r); }

// Renaming, adding or moving a key here also changes the fingerprints of the requests that write
// it.
void write_value(JsonWriter &w, const RequestState &q) {
  w.begin_object();
  write_member(w, "method", q.method);
  write_member(w, "url", q.url);
  write_member(w, "params", q.params);
  write_member(w, "path_params", q.path_params);
  write_member(w, "headers", q.headers);
  write_member(w, "body", q.body);
  write_member(w, "raw_format", q.raw_format);
  write_member(w, "body_mode", q.body_mode);
  write_member(w, "form_params", q.form_params);
  write_member(w, "multipart_params", q.multipart_params);
  write_member(w, "graphql", q.graphql);
  write_member(w, "binary_file", q.binary_file);
  write_member(w, "auth", q.auth);
  write_member(w, "settings", q.settings);
  write_member(w, "runtime", q.runtime);
  write_member(w, "vars", q.vars);
  // Leaving out an empty list keeps the text, and so the fingerprint, of a request without
  // examples free of this key.
  if (!q.examples.empty())
    write_member(w, "examples", q.examples);
  w.end_object();
}

std::string request_fingerprint_text(const RequestState &request) {
  // The layout is part of the hashed bytes: another one would give the same request a different
  // fingerprint.
  JsonWriter w(JsonLayout::compact);
  write_value(w, request);
  return w.take();
}

// The result has 71 characters: 7 for the prefix and 64 for the digest.
std::string request_state_fingerprint(const RequestState &request) {
  return "sha256:" + crypto::sha256_hex(request_fingerprint_text(request));
}

} // namespace selvor
