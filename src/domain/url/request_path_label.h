#pragma once

#include "domain/records/request.h"

#include <string>

namespace selvor {

// The path a request is sent to ("/api/users"), "/" for none; the URL as sent when it does not
// parse (one that starts with a {{variable}}); "Untitled" for a blank URL.
std::string request_path_label(const RequestState &request);

} // namespace selvor
