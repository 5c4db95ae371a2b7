#pragma once

#include "domain/response/response_record.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace selvor {
struct SelvorApp;
}

namespace selvor::send {

// Milliseconds since 1970 by the wall clock; 0 before it.
std::uint64_t wall_clock_ms();

// Puts the active tab's request at the top of the project requests, labelled, with the light
// response copy kept beside it; an entry of the same request is replaced. Returns the new id.
std::string add_project_request(SelvorApp &app, std::string_view label, ResponseRecord response);
// The same with a copy shared with others that only read it; the response of an entry it
// replaces goes to `replaced` when given, for the caller to free.
std::string add_project_request(SelvorApp &app, std::string_view label,
                                std::shared_ptr<const ResponseRecord> response,
                                std::shared_ptr<const ResponseRecord> *replaced = nullptr);

} // namespace selvor::send
