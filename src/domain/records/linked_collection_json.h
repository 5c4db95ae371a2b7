/*
 * Declares how a linked collection is read from and written to JSON, with the reader and writer
 * only forward-declared.
 */
#pragma once

#include "domain/json/error.h"
#include "domain/records/linked_collection.h"

#include <vector>

namespace selvor {

class JsonReader;
class JsonWriter;

JsonResult<void> read_into(JsonReader &reader, LinkedCollection &out);
void write_value(JsonWriter &writer, const LinkedCollection &linked);

} // namespace selvor
