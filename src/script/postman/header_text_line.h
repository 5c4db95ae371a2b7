#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace selvor::postman {

// One "Name: value" line of a header list written as text; none for a line without a name
// before its first ":" or with white space in the name.
std::optional<std::pair<std::string, std::string>> header_text_line(std::string_view line);

} // namespace selvor::postman
