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

// Key indexes of the response document (12 for an unknown key), of a blob reference (5) and of
// a test result (5).
std::size_t stored_response_field_id(std::string_view key);
std::size_t blob_reference_field_id(std::string_view key);
std::size_t test_result_field_id(std::string_view key);

void write_value(JsonWriter &writer, const BlobReference &blob);
// `via` only when not empty, `skipped` only when true.
void write_value(JsonWriter &writer, const TestResult &result);
void write_value(JsonWriter &writer, const StoredResponse &response);
void write_value(JsonWriter &writer, const ResponseRefs &refs);

} // namespace selvor
