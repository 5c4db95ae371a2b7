#pragma once

#include "script/translate/lowering/chai.h"

#include <optional>
#include <string>
#include <vector>

namespace selvor::bruno_script {

// A chain on a library (its first segment a library tag such as "_" or "moment") as calls of
// the runtime's own functions; nothing for a chain this does not translate.
std::optional<std::string> lower_module_chain(const std::vector<ChainSegment> &chain);
// lodash held as a value (const l = _; f(_)): each function the runtime runs by name.
std::string lodash_object_value();

// The remaining segments applied to a text: members read the JavaScript way (js_read, and
// js_length for "length", as after a Bruno object's call), a direct call of the text as
// js_call (a lodash function handed back, called); nothing when a method call remains.
std::optional<std::string> apply_chain_tail(std::string text,
                                            const std::vector<ChainSegment> &rest);

// No nest_merge_calls: a lodash merge runs lodash's own deep merge (lodash_call), which a fold
// of the shallow merge would not be.

} // namespace selvor::bruno_script
