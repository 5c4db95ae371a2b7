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
// Whether ajv's options argument is an object literal with `allErrors: true`.
bool is_all_errors_option(const LoweringContext &ctx, NodeId arg);
// What `new Ajv(options)` gives: an object of ajv's members, its calls lowered as by name.
std::string ajv_instance_value(bool all_errors);
std::string trimmed_module(std::string_view module);

// node's console: the members the host carries, each a call of js_console at its own level.
bool is_console_method(std::string_view member);
// The level js_console prints a member's line at.
std::string_view console_level(std::string_view member);
// console.<member> as a value: a function of its arguments, one that fails naming itself for
// a member of node's console the host does not carry; none for a name node's console lacks.
std::optional<std::string> console_member_value(std::string_view member);
// console itself as a value: every member of node's console.
std::string console_object_value();

// "unsupported require('M')" at a require of a module without a translation, once per line:
// a declaration reports it before its initial value is lowered.
void report_unsupported_require(LoweringContext &ctx, Span at, std::string_view module);

} // namespace selvor::bruno_script
