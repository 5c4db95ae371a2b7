#pragma once

#include "domain/json/error.h"
#include "domain/records/request.h"

#include <string>

namespace selvor {

class JsonReader;
class JsonWriter;

// Every key optional; absent keys take the values of a new request.
JsonResult<void> read_into(JsonReader &reader, RequestState &out);
// `request` is required.
JsonResult<void> read_into(JsonReader &reader, PortableRequest &out);

JsonResult<RequestState> read_request_state(JsonReader &reader);

// The 16 first keys always, `examples` only when there is one.
void write_value(JsonWriter &writer, const RequestState &request);

// The compact rendering that request fingerprints hash.
std::string request_fingerprint_text(const RequestState &request);
// "sha256:" and the lower-case hexadecimal digest of that rendering.
std::string request_state_fingerprint(const RequestState &request);

} // namespace selvor
