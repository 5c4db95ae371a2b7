#pragma once

// The one entry for JSON-like texts: parse_json() for a whole value, JsonReader to read records
// straight from the text with positioned errors, JsonWriter for the pretty and compact forms.
#include "domain/json/error.h"
#include "domain/json/reader.h"
#include "domain/json/value.h"
#include "domain/json/writer.h"
