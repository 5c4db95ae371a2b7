#pragma once

#include "domain/records/variables.h"

#include <optional>
#include <string>
#include <vector>

namespace selvor {

// Sets a variable: the first row with exactly this key takes the value and is enabled, else a
// new enabled row is appended. Either way the row's kind becomes the kind of the value the
// caller produced, except that plain text keeps a row declared text; an existing row keeps
// its secret and local flags.
void upsert_variable_row(std::vector<EnvVar> &rows, const std::string &key, std::string value,
                         std::optional<EnvVarKind> kind);

// "request", "folder", "environment", "collection" or "global", trimmed, in any ASCII case.
std::optional<VarTarget> parse_scope_word(std::string_view text);

} // namespace selvor
