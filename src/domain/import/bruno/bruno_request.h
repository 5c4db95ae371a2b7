#pragma once

#include "domain/import/script_measure.h"
#include "domain/json/value.h"
#include "domain/records/auth.h"
#include "domain/records/request.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One request of a Bruno export as the system's request, and the rows, scripts and examples
// of requests, folders and collections.
namespace selvor::importing {

// What a collection or folder hands down to the requests under it.
struct BrunoScopeDefaults {
  AuthState auth;
  std::vector<KeyValue> headers;
  RequestSettings settings;
};

struct BrunoRuntimeImport {
  RequestRuntime runtime;
  std::uint64_t scripts = 0;
  std::uint64_t attention_lines = 0;
  std::vector<std::string> notes;
};

RequestState convert_bruno_request(const JsonValue &request, const BrunoScopeDefaults &defaults,
                                   const RequestSettings &settings);
RequestSettings bruno_request_settings(const JsonValue &item, const RequestSettings &inherited);

std::optional<KeyValue> bruno_key_value_row(const JsonValue &row);
std::vector<KeyValue> bruno_key_value_rows(const std::vector<JsonValue> &rows);
std::vector<HeaderPair> bruno_header_pairs(const std::vector<JsonValue> &rows);
std::vector<EnvVar> bruno_pre_request_vars(const std::vector<JsonValue> &rows);
std::optional<std::string> bruno_script_text(const JsonValue *value);
BrunoRuntimeImport convert_bruno_runtime(const JsonValue &request, const ScriptMeasurer &measure);
std::vector<ResponseExample> bruno_examples(const std::vector<JsonValue> &examples);

} // namespace selvor::importing
