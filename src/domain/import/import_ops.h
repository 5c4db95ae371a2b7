#pragma once

#include "domain/import/import_result.h"
#include "domain/json/value.h"
#include "domain/records/body.h"
#include "domain/records/library_collection.h"
#include "domain/records/variables.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::importing {

// A JSON value as the importers show it: an object's "content" member stands for the object;
// strings as they are, null empty, arrays and other objects as compact JSON.
std::string json_value_text(const JsonValue &value);

// The request wrapped as a saved entry of a request tree.
RequestItem finish_imported_request(std::string id, std::string name, RequestState request);

// The value of the first "content-type" row (any case), enabled or not.
std::optional<std::string> find_content_type(const std::vector<KeyValue> &headers);
// Appends an enabled "Content-Type" row unless an enabled one is there.
void ensure_content_type(std::vector<KeyValue> &headers, std::string_view value);
// The raw format a media type implies, or none.
std::optional<RawFormat> raw_format_for_content_type(std::string_view content_type);

// `base` ("Untitled" when blank), or with "_1", "_2", ... until `used` lacks it; added to
// `used`. Byte-order marks at its start are dropped first.
std::string unique_import_name(std::set<std::string, std::less<>> &used, std::string_view base);

// A name without the byte-order marks (U+FEFF) at its start, which a file saved with one, or a
// name copied with one, brings along: readers of text drop them, and an import does too.
std::string_view without_byte_order_marks(std::string_view name);
// The same for the names of the collections and environments an import made.
void drop_name_byte_order_marks(ImportResult &result);

// Each addition replaces the row of the same key (ASCII case aside) in place, or is appended.
void upsert_key_values(std::vector<KeyValue> &rows, std::vector<KeyValue> additions);
// The same with keys compared exactly.
void upsert_env_vars(std::vector<EnvVar> &rows, std::vector<EnvVar> additions);

// Ids of one import: "import-{kind}-{n}", n counting from 1 across every kind.
class ImportIds {
public:
  std::string next(std::string_view kind);

private:
  std::uint64_t last_ = 0;
};

} // namespace selvor::importing
