#pragma once

#include "domain/records/request_settings.h"

#include <string>
#include <string_view>

namespace selvor {

// "200 OK", "404", or the trimmed status text alone when there is no status.
std::string example_status_label(const ResponseExample &example);
// Each backslash doubled, then each double quote preceded by a backslash.
std::string escape_backslashes_and_quotes(std::string_view text);

} // namespace selvor
