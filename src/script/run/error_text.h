#pragma once

#include "domain/records/runtime.h"
#include "scrivel/types/dynamic.h"
#include "scrivel/types/eval_error.h"

#include <optional>

#include <string>
#include <string_view>

namespace selvor::script {

// A word of ASCII letters and digits of at least five characters, upper-case first,
// ending in "Error".
bool is_error_class_name(std::string_view s) noexcept;
// The message users see for a script error, in the style of the script's syntax.
std::string js_error_message(const scrivel::EvalError &e, ScriptSyntax syntax);
std::string strip_error_name_prefix(std::string_view text);
// "Number.prototype.toLocaleString" for a method JavaScript's number, string or array has that
// the scripts do not carry; nullopt for any other name or value.
std::optional<std::string> uncarried_member(const scrivel::Dynamic &receiver,
                                            std::string_view name);
bool is_skip_request_signal(const scrivel::EvalError &e);
struct PreparedScript;
// "TypeError: m is not a function" with the callee as the script wrote it
// ("jsonData.id.startsWith"), where the script's calls of m agree on one: those of the
// statement the translation's line (1-based; 0 unknown) comes from, else all of them.
std::string with_callee_named(std::string message, const PreparedScript *script, std::size_t line);
// The translation line an engine error happened at, the innermost's where it has one.
std::size_t error_line(const scrivel::EvalError &e);
// The failure text of a test body.
std::string test_error_message(const scrivel::EvalError &e, ScriptSyntax syntax);

} // namespace selvor::script
