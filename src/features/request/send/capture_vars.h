#pragma once

#include "domain/response/response_record.h"

#include <optional>
#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::send {

// Applies each captured variable to its scope: the tab's request (a run's: the saved request),
// the folder holding the saved request (at the top level: the collection), the environment the
// send read (the collection's chosen one, else the workspace's), the collection, or the
// globals, which also take what has no place. The capture rules' outcomes are reported in the
// status line: "Captured name → place, ..." or, when one failed, "Capture failed — ...".
// Returns whether anything changed.
bool capture_response_vars(SelvorApp &app, const std::string &tab_id,
                           const std::optional<std::string> &collection_id,
                           const std::optional<std::string> &saved_request_id,
                           const std::vector<VariableWrite> &writes);

} // namespace selvor::send
