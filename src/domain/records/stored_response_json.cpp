/*
 * Converts stored responses, their body references, their test results and the list of referenced
 * response ids to and from JSON. A StoredResponse pulls in the other overloads for its nested body
 * and results. Apart from TestResult, which leaves some keys out, each record is read and written
 * through the same key table, so both directions agree on names and order. The tables pair with
 * members by position.
 */
#include "domain/records/stored_response_json.h"

#include "domain/json/fields.h"

namespace selvor {

namespace {

constexpr JsonField blob_fields[] = {{"sha256", true},
                                     {"size_bytes", true},
                                     {"media_type", true},
                                     {"encoding", true},
                                     {"path", true}};
constexpr JsonStruct blob_struct{"BlobReference", blob_fields};

constexpr JsonField result_fields[] = {
    {"name", true}, {"passed", true}, {"error"}, {"via"}, {"skipped"}};
constexpr JsonStruct result_struct{"TestResult", result_fields};

// Twelve entries for twelve members, in the same order in read_into and write_value. `duration_ms`
// and `size_bytes` are neighbours of the same type, so swapping them in one place would compile
// and exchange their values.
constexpr JsonField response_fields[] = {
    {"kind", true},       {"schema_version", true}, {"id", true}, {"error"},
    {"status"},           {"status_text"},          {"ok", true}, {"duration_ms", true},
    {"size_bytes", true}, {"headers", true},        {"body"},     {"test_results"}};
constexpr JsonStruct response_struct{"StoredResponse", response_fields};

constexpr JsonField refs_fields[] = {{"kind", true}, {"schema_version", true}, {"ids"}};
constexpr JsonStruct refs_struct{"ResponseRefs", refs_fields};

} // namespace

JsonResult<void> read_into(JsonReader &r, BlobReference &b) {
  return read_record(r, blob_struct, b.sha256, b.size_bytes, b.media_type, b.encoding, b.path);
}

JsonResult<void> read_into(JsonReader &r, TestResult &t) {
  return read_record(r, result_struct, t.name, t.passed, t.error, t.via, t.skipped);
}

// Takes `kind` and `schema_version` as plain members without comparing them with the expected
// values.
JsonResult<void> read_into(JsonReader &r, StoredResponse &s) {
  return read_record(r, response_struct, s.kind, s.schema_version, s.id, s.error, s.status,
                     s.status_text, s.ok, s.duration_ms, s.size_bytes, s.headers, s.body,
                     s.test_results);
}

JsonResult<void> read_into(JsonReader &r, ResponseRefs &refs) {
  return read_record(r, refs_struct, refs.kind, refs.schema_version, refs.ids);
}

void write_value(JsonWriter &w, const BlobReference &b) {
  write_record(w, blob_struct, b.sha256, b.size_bytes, b.media_type, b.encoding, b.path);
}

// Written by hand and not through result_struct, because two of the keys depend on their values.
void write_value(JsonWriter &w, const TestResult &t) {
  w.begin_object();
  write_member(w, "name", t.name);
  write_member(w, "passed", t.passed);
  // Has no condition, unlike the two keys below, so it is written for a passed test as well.
  write_member(w, "error", t.error);
  if (!t.via.empty())
    write_member(w, "via", t.via);
  // The literal is enough, as the condition has settled the value; a missing key stands for false.
  if (t.skipped)
    write_member(w, "skipped", true);
  w.end_object();
}

void write_value(JsonWriter &w, const StoredResponse &s) {
  write_record(w, response_struct, s.kind, s.schema_version, s.id, s.error, s.status, s.status_text,
               s.ok, s.duration_ms, s.size_bytes, s.headers, s.body, s.test_results);
}

// The ids go out in the order they have in the vector. Nothing here sorts them or drops
// duplicates, so whoever fills `ids` keeps that rule.
void write_value(JsonWriter &w, const ResponseRefs &refs) {
  write_record(w, refs_struct, refs.kind, refs.schema_version, refs.ids);
}

} // namespace selvor
