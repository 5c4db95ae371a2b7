#pragma once

#include "base/error.h"
#include "domain/json/error.h"
#include "domain/records/theme.h"

#include <expected>
#include <string>
#include <string_view>

namespace selvor {

class JsonReader;

JsonResult<void> read_into(JsonReader &reader, ThemeFamily &out);
JsonResult<void> read_into(JsonReader &reader, ThemeRecord &out);
JsonResult<void> read_into(JsonReader &reader, ThemeStyle &out);
JsonResult<void> read_into(JsonReader &reader, PlayerColors &out);

// A theme family file, read as relaxed JSON. The error is the reader's text with its position.
std::expected<ThemeFamily, Error> read_theme_family(std::string_view text);

} // namespace selvor
