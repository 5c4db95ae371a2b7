#pragma once

#include "base/error.h"
#include "domain/records/ordered_string_map.h"
#include "domain/records/variables.h"

#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::runner {

// The names of one row whose value is no text: a JSON data file's numbers, booleans, arrays,
// objects and null, which scripts read as such.
using DataKinds = std::map<std::string, EnvVarKind, std::less<>>;

// One row per iteration from a CSV text (a header line of names, then one line per row,
// fields quoted with '"' where they hold commas, quotes or line breaks).
std::expected<std::vector<OrderedStringMap>, Error> data_rows_from_csv(std::string_view text);
// From a JSON array of objects; values that are not strings keep their JSON text, and their
// kinds, one entry per row, go into `kinds` when given.
std::expected<std::vector<OrderedStringMap>, Error>
data_rows_from_json(std::string_view text, std::vector<DataKinds> *kinds = nullptr);
// By the file's extension: ".json" is JSON, anything else CSV (all text).
std::expected<std::vector<OrderedStringMap>, Error>
read_data_file(const std::filesystem::path &file, std::vector<DataKinds> *kinds = nullptr);

} // namespace selvor::runner
