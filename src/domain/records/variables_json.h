/*
 * Declares the JSON readers and writers for the variable records; the readers fill the caller's
 * object and report failure through the JsonResult.
 */
#pragma once

#include "domain/json/error.h"
#include "domain/records/variables.h"

#include <vector>

namespace selvor {

class JsonReader;
class JsonWriter;

JsonResult<void> read_into(JsonReader &reader, EnvVar &out);
JsonResult<void> read_into(JsonReader &reader, PostResponseVar &out);
JsonResult<void> read_into(JsonReader &reader, RequestVars &out);

// `local` only when true, `kind` only when set.
void write_value(JsonWriter &writer, const EnvVar &row);
void write_value(JsonWriter &writer, const PostResponseVar &rule);
void write_value(JsonWriter &writer, const RequestVars &vars);

} // namespace selvor
