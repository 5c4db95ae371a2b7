#pragma once

#include "domain/records/body.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// The bulk-edit text of key-value rows: one line per row, "//" first for a disabled row, then
// key, ": ", value and, with a description, " // " and the trimmed description.
std::string rows_to_bulk_text(const std::vector<KeyValue> &rows);
std::string bulk_line(const KeyValue &row);

// One line as the key-value editor reads it; none for a blank line.
std::optional<KeyValue> parse_bulk_line(std::string_view line);

// The rows of a bulk-edit text, in line order. A line that is exactly the line of one of the
// `previous` rows gives that row back as it was: a key holding ":" or a value holding " // "
// does not survive a reading, so an unchanged line must not be read again.
std::vector<KeyValue> bulk_text_to_rows(std::string_view text,
                                        const std::vector<KeyValue> &previous = {});

} // namespace selvor
