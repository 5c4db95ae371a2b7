#pragma once

#include "base/error.h"

#include <expected>
#include <string>
#include <string_view>

namespace selvor {

struct SelvorApp;

// A curl command pasted into the URL field replaces the active tab's whole request (the tab
// keeps its id and its collection link) and enters the project requests as "Parsed". On a
// command that does not parse, the parser's message and nothing changed.
std::expected<void, Error> paste_curl_command(SelvorApp &app, std::string_view text);

} // namespace selvor
