#pragma once

#include <string>
#include <utility>
#include <vector>

namespace selvor::signing {

// The WWW-Authenticate values of a 401 response, in response order, keeping only those made
// of tabs and visible ASCII; names are lower case.
std::vector<std::string>
challenge_header_values(const std::vector<std::pair<std::string, std::string>> &headers);

} // namespace selvor::signing
