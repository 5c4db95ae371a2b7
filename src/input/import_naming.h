#pragma once

#include <string>
#include <utility>
#include <vector>

namespace selvor::input {

// "first — second\n" per row: the import summary's lines that need the user's attention.
std::string attention_lines(const std::vector<std::pair<std::string, std::string>> &rows);

} // namespace selvor::input
