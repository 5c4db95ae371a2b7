#pragma once

#include "domain/records/variables.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::opencollection {

// An environment file's text with `rows` as its variables, edited in place: a changed row's
// lines are rewritten in the file's indentation (keys it did not write stay unwritten, a typed
// value keeps its `type`), added rows go after the last one, removed rows' lines go, and every
// other byte stays. None when the text does not read, its rows cannot be found line by line, or
// the result would not read back as `rows`: the caller then writes the file anew.
std::optional<std::string> patch_environment_rows(std::string_view existing,
                                                  const std::vector<EnvVar> &rows);

// An environment file's text with `name` as its name: the `name` line is rewritten (or added at
// the end) and every other byte stays. None when the text does not read or the result would not
// read back with that name and the same rows.
std::optional<std::string> patch_environment_name(std::string_view existing, std::string_view name);

} // namespace selvor::opencollection
