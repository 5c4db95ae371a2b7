#pragma once

#include "domain/json/error.h"
#include "domain/records/stored_response.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace selvor {

class JsonReader;
class JsonWriter;

JsonResult<void> read_into(JsonReader &reader, BlobReference &out);
JsonResult<void> read_into(JsonReader &reader, TestResult &out);
// The response document's members; the envelope is checked by the document reader.
JsonResult<void> read_into(JsonReader &reader, StoredResponse &out);
JsonResult<void> read_into(JsonReader &reader, ResponseRefs &out);

void write_value(JsonWriter &writer, const BlobReference &blob);
// `via` only when not empty, `skipped` only when true.
void write_value(JsonWriter &writer, const TestResult &result);
void write_value(JsonWriter &writer, const StoredResponse &response);
void write_value(JsonWriter &writer, const ResponseRefs &refs);

} // namespace selvor
