#pragma once

#include "domain/records/library_collection.h"
#include "features/request/send/run_context.h"

#include <string>

namespace selvor::send {

// What a script's run of another request by name does: finds the target in the collection,
// refuses cycles and nesting deeper than eight, and executes it inside the caller's run (its
// jar shared, its variables its own). The chain starts with `request_id`.
script::RunNamedRequest named_run_function(const LibraryCollection &collection,
                                           const std::string &request_id, const RunContext &context,
                                           bool cookies_enabled);

} // namespace selvor::send
