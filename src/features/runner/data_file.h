#pragma once

#include "base/error.h"
#include "domain/records/ordered_string_map.h"

#include <expected>
#include <filesystem>
#include <string_view>
#include <vector>

namespace selvor::runner {

// One row per iteration from a CSV text (a header line of names, then one line per row,
// fields quoted with '"' where they hold commas, quotes or line breaks).
std::expected<std::vector<OrderedStringMap>, Error> data_rows_from_csv(std::string_view text);
// From a JSON array of objects; values that are not strings keep their JSON text.
std::expected<std::vector<OrderedStringMap>, Error> data_rows_from_json(std::string_view text);
// By the file's extension: ".json" is JSON, anything else CSV.
std::expected<std::vector<OrderedStringMap>, Error>
read_data_file(const std::filesystem::path &file);

} // namespace selvor::runner
