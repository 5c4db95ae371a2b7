#pragma once

#include "base/error.h"
#include "domain/response/response_record.h"

#include <expected>
#include <filesystem>
#include <string>

namespace probe {

// A response fixture: {"status", "status_text", "duration_ms", "headers": [[name, value]],
// "body" or "body_file" (beside the fixture), "error", "tests": [{"name", "passed", "error",
// "skipped"}]}. The size is the body's.
std::expected<selvor::ResponseRecord, selvor::Error>
read_response_fixture(const std::filesystem::path &path);

} // namespace probe
