#pragma once

#include "domain/json/error.h"
#include "domain/records/runtime.h"

#include <vector>

namespace selvor {

class JsonReader;
class JsonWriter;

JsonResult<void> read_into(JsonReader &reader, RuntimeScript &out);
JsonResult<void> read_into(JsonReader &reader, RuntimeAssertion &out);
JsonResult<void> read_into(JsonReader &reader, RequestRuntime &out);

// `syntax` only when not scrivel; `skip_inherited` only when not empty.
void write_value(JsonWriter &writer, const RuntimeScript &script);
void write_value(JsonWriter &writer, const RuntimeAssertion &assertion);
void write_value(JsonWriter &writer, const RequestRuntime &runtime);

} // namespace selvor
