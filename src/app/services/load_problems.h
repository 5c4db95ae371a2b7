#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace selvor {

// What failed to load: (path, error text) pairs, in the order they were found.
using LoadProblems = std::vector<std::pair<std::string, std::string>>;

// None for no problems, else "Selvor could not load " and each "path: error", joined by "; ".
std::optional<std::string> load_failures_message(const LoadProblems &problems);

} // namespace selvor
