#pragma once

#include "domain/records/request.h"
#include "script/run/run_state.h"

#include <string>
#include <string_view>
#include <vector>

namespace selvor::script {

// The first row whose key equals name in any ASCII case gets the value and is enabled; else
// a new enabled row is appended.
void upsert_key_value_row(std::vector<KeyValue> &rows, std::string_view name, std::string value);

// {{name}} placeholders the map names are replaced; the others stay as written.
std::string script_interpolate(std::string_view text, const OrderedStringMap &values);

// Carries a scope's pending changes and the variables its scripts set into the request.
void apply_script_request_changes(RequestState &request, const PendingRequestChanges &pending,
                                  const VariableChangeLog &log, const OrderedStringMap &locals);

} // namespace selvor::script
