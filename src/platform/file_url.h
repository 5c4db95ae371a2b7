#pragma once

#include <string>

namespace selvor::platform {

// The path as a URL path: every byte but unreserved ones and '/' escaped.
std::string url_path(const std::string &path);

} // namespace selvor::platform
