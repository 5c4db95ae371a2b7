#pragma once

#include "domain/import/import_result.h"

#include <string>

namespace selvor::importing {

// The whole result as indented JSON: collections with their trees and every request field,
// environments, globals, the report, the tallies, the counts and the source.
std::string import_result_json(const ImportResult &result);

} // namespace selvor::importing
