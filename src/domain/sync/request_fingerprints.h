#pragma once

#include "domain/records/request.h"

#include <string>

namespace selvor {

// Canonical texts of a request's editable state, one part per line: method, URL, headers,
// body and auth. Equal requests give equal texts. The full form keeps every header record and
// the URL as written with its query rows; the key-value form applies the path parameters and
// keeps the enabled headers as name and value.
std::string request_fingerprint_full(const RequestState &request);
std::string request_fingerprint_kv(const RequestState &request);

} // namespace selvor
