#pragma once

#include "domain/records/request.h"

#include <string>

namespace selvor {

// Canonical texts of a request's editable state, five lines: method, the URL with its query rows
// and path parameters applied, the headers as JSON, the body and the auth. Equal requests give
// equal texts. The full form keeps every header record (key, value, description, enabled); the
// key-value form keeps every header row as its key and value only.
std::string request_fingerprint_full(const RequestState &request);
std::string request_fingerprint_kv(const RequestState &request);

} // namespace selvor
