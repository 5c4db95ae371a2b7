#pragma once

#include "domain/response/response_record.h"

#include <optional>
#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::send {

// Applies each captured variable to its scope: the tab's request, the folder holding the saved
// request, the environment the send read (the collection's chosen one, else the workspace's,
// else the globals), the collection, or the globals. Returns whether anything changed.
bool capture_response_vars(SelvorApp &app, const std::string &tab_id,
                           const std::optional<std::string> &collection_id,
                           const std::optional<std::string> &saved_request_id,
                           const std::vector<VariableWrite> &writes);

} // namespace selvor::send
