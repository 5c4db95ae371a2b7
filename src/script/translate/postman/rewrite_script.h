#pragma once

#include "domain/records/runtime.h"

#include <string>
#include <string_view>

namespace selvor::postman_script {

// Converts a stored script to another syntax in place; false leaves it untouched (Scrivel
// scripts, and scripts whose conversion would still need the other client's objects or would
// carry a marker).
// `why_kept`, when given, receives the reason a script was left untouched.
bool rewrite_postman_script(RuntimeScript &script, ScriptSyntax target,
                            std::string *why_kept = nullptr);

// The Postman-to-Bruno chain on a script text.
std::string postman_to_bruno(std::string_view text);
// The reverse rules on a Bruno script text.
std::string bruno_to_postman(std::string_view text);
// Old `tests["name"] = value` records as test calls.
std::string rewrite_legacy_tests(std::string_view text);

// Replaces every match of `pattern` that starts in code ("$1" and "${1}" insert groups).
std::string replace_code_matches(std::string_view text, std::string_view pattern,
                                 std::string_view replacement);

} // namespace selvor::postman_script
