#pragma once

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

} // namespace selvor::bruno_script
