#include "domain/records/body_json.h"

#include "domain/json/fields.h"

namespace selvor {

namespace {

constexpr JsonField key_value_fields[] = {
    {"key", true}, {"value", true}, {"description"}, {"enabled"}};
constexpr JsonStruct key_value_struct{"KeyValue", key_value_fields};

constexpr JsonField multipart_fields[] = {{"key"},          {"value"},       {"kind"},
                                          {"content_type"}, {"description"}, {"enabled"}};
constexpr JsonStruct multipart_struct{"MultipartParam", multipart_fields};

constexpr JsonField graphql_fields[] = {{"query"}, {"variables"}};
constexpr JsonStruct graphql_struct{"GraphQlBody", graphql_fields};

} // namespace

JsonResult<void> read_into(JsonReader &r, KeyValue &out) {
  return read_record(r, key_value_struct, out.key, out.value, out.description, out.enabled);
}

JsonResult<void> read_into(JsonReader &r, MultipartParam &out) {
  return read_record(r, multipart_struct, out.key, out.value, out.kind, out.content_type,
                     out.description, out.enabled);
}

JsonResult<void> read_into(JsonReader &r, GraphQlBody &out) {
  return read_record(r, graphql_struct, out.query, out.variables);
}

void write_value(JsonWriter &w, const KeyValue &row) {
  write_record(w, key_value_struct, row.key, row.value, row.description, row.enabled);
}

void write_value(JsonWriter &w, const MultipartParam &part) {
  write_record(w, multipart_struct, part.key, part.value, part.kind, part.content_type,
               part.description, part.enabled);
}

void write_value(JsonWriter &w, const GraphQlBody &body) {
  write_record(w, graphql_struct, body.query, body.variables);
}

void write_kv_rows_json(std::string &out, const std::vector<KeyValue> &rows) {
  JsonWriter w(JsonLayout::compact);
  write_value(w, rows);
  out += w.text();
}

} // namespace selvor
