#pragma once

#include "domain/json/error.h"
#include "domain/records/session_tab.h"

#include <optional>
#include <vector>

namespace selvor {

class JsonReader;
class JsonWriter;

JsonResult<void> read_into(JsonReader &reader, SessionTab &out);
JsonResult<void> read_into(JsonReader &reader, SessionRunnerTab &out);

// A view selection: null or a text; a text the enumeration does not know is none, any other
// JSON type an error.
template <class E> JsonResult<void> read_view_selection(JsonReader &reader, std::optional<E> &out);

// `request` as a PortableRequest; `project_request_id` only when set, the other ids as null.
void write_value(JsonWriter &writer, const SessionTab &tab);
void write_value(JsonWriter &writer, const SessionRunnerTab &tab);

} // namespace selvor
