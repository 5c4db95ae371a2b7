#pragma once

#include "domain/response/response_record.h"

#include <cstddef>
#include <optional>
#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::runner {

// Opens the saved request of the active runner tab's collection in a new request tab, right
// after the runner tab and the tabs opened from it, showing `response` when given.
void open_runner_request_tab(SelvorApp &app, const std::string &request_id,
                             std::optional<ResponseRecord> response);
// A row of the run-order list: the request without a response.
void open_runner_request(SelvorApp &app, const std::string &request_id);
// A result row: the request with that result's response.
void open_runner_result(SelvorApp &app, std::size_t index);

} // namespace selvor::runner
