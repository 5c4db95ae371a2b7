#pragma once

#include "domain/json/error.h"
#include "domain/records/request_settings.h"

#include <vector>

namespace selvor {

class JsonReader;
class JsonWriter;

JsonResult<void> read_into(JsonReader &reader, RequestSettings &out);
JsonResult<void> read_into(JsonReader &reader, ResponseExample &out);

// All six keys.
void write_value(JsonWriter &writer, const RequestSettings &settings);
// `name` and `status` always, every other key only when not empty.
void write_value(JsonWriter &writer, const ResponseExample &example);

} // namespace selvor
