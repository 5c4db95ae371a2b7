#pragma once

#include "domain/json/error.h"
#include "domain/records/body.h"

#include <string>
#include <vector>

namespace selvor {

class JsonReader;
class JsonWriter;

// Object or array form; unknown keys skipped.
JsonResult<void> read_into(JsonReader &reader, KeyValue &out);
JsonResult<void> read_into(JsonReader &reader, MultipartParam &out);
JsonResult<void> read_into(JsonReader &reader, GraphQlBody &out);

// Every key always, in declared order.
void write_value(JsonWriter &writer, const KeyValue &row);
void write_value(JsonWriter &writer, const MultipartParam &part);
void write_value(JsonWriter &writer, const GraphQlBody &body);

// Appends the compact form of a row list ("[]" when empty).
void write_kv_rows_json(std::string &out, const std::vector<KeyValue> &rows);

} // namespace selvor
