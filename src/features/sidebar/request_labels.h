#pragma once

#include "domain/records/library_collection.h"

#include <cstdint>
#include <string>

namespace selvor::sidebar {

// The path of the request's URL with path parameters applied: "/" for an empty path, the URL
// itself when it has no host part to cut, "Untitled" without a URL.
std::string endpoint_text(const RequestState &request);
// The endpoint and the URL's query after it ("/get?n=a"): what tells apart sends to one path.
std::string endpoint_with_query_text(const RequestState &request);

// "Just now", "12s ago", "5m ago", "3h ago", "Yesterday", "4d ago".
std::string relative_age_label(std::uint64_t then_ms, std::uint64_t now_ms);

} // namespace selvor::sidebar
