#pragma once

#include "domain/records/variables.h"
#include "domain/response/response_record.h"

#include <optional>
#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::send {

// The request's enabled capture rules read against its response, one write per rule (a rule
// whose expression does not read carries its error); none for a failed exchange. A tab's
// response and each request of a run are read the same way.
std::vector<VariableWrite> capture_writes(const std::vector<PostResponseVar> &rows,
                                          const ResponseRecord &response);

// Applies each captured variable to its scope: the tab's request (a run's: the saved request),
// the folder holding the saved request (at the top level: the collection), the environment the
// send read (the collection's chosen one, else the workspace's), the collection, or the
// globals, which also take what has no place; a removal takes the same place, a clear only a
// list of its own kind. The capture rules' outcomes are reported in the
// status line: "Captured name → place, ..." or, when one failed, "Capture failed — ...".
// Returns whether anything changed.
bool capture_response_vars(SelvorApp &app, const std::string &tab_id,
                           const std::optional<std::string> &collection_id,
                           const std::optional<std::string> &saved_request_id,
                           const std::vector<VariableWrite> &writes);

} // namespace selvor::send
