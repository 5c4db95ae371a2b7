#pragma once

#include "script/translate/lowering/chai.h"

#include <optional>
#include <string>
#include <vector>

namespace selvor::bruno_script {

// A chain on a library (its first segment a library tag such as "_" or "moment") as calls of
// the runtime's own functions; nothing for a chain this does not translate.
std::optional<std::string> lower_module_chain(const std::vector<ChainSegment> &chain);

// The remaining name segments applied to a text; nothing when a call remains.
std::optional<std::string> apply_chain_tail(std::string text,
                                            const std::vector<ChainSegment> &rest);

// merge(merge(a, b), c) for a lodash merge with several sources.
std::string nest_merge_calls(const std::string &first, const std::vector<std::string> &further);

} // namespace selvor::bruno_script
