#pragma once

#include "script/translate/lowering/emitters.h"
#include "script/translate/lowering/lowering_context.h"

#include <optional>
#include <string>
#include <string_view>

namespace selvor::bruno_script {

// The global name under which the runtime offers a module ("lodash" is "_").
std::optional<std::string> module_global_name(std::string_view specifier);

// Modules the Postman sandbox itself provides.
bool is_runtime_module(std::string_view specifier);

// The value of bru's require("atob") or require("btoa"): the function of that name. None for
// any other module.
std::optional<std::string> base64_module_value(std::string_view specifier);

// Whether a script's require of a module (its name trimmed of spaces and quotes) has a
// translation; Postman's own modules count in postman mode only.
bool is_supported_module(const LoweringContext &ctx, std::string_view module);
// The value of require(specifier) for a module whose calls are lowered by name, where it has
// one.
std::optional<std::string> module_object_value(std::string_view specifier);
std::string trimmed_module(std::string_view module);

// "unsupported require('M')" at a require of a module without a translation, once per line:
// a declaration reports it before its initial value is lowered.
void report_unsupported_require(LoweringContext &ctx, Span at, std::string_view module);

} // namespace selvor::bruno_script
