#pragma once

#include "domain/import/import_result.h"
#include "domain/json/value.h"

#include <string>

namespace selvor::importing {

// The server's URL with its variables replaced by their defaults (reported when it has any).
std::string openapi_server_url(const JsonValue &server, const std::string &url,
                               const std::string &subject, ImportResult &result);

// "/pets/{id}" as "/pets/:id".
std::string openapi_url_path(std::string_view path);

} // namespace selvor::importing
