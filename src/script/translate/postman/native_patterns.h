#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace selvor::postman_script {

// The Bruno constructs that map straight onto native script functions, rewritten in the text
// before a Bruno script is lowered: cookie jars and lists, bru.runRequest, and the libraries
// Bruno scripts use without loading them.
std::string rewrite_native_script_patterns(std::string_view text);

// The same in two parts: the prelude of library lines, and the rewritten script after it.
struct NativeRewrite {
  std::string prelude;
  std::string text;
};
NativeRewrite rewrite_native_script_parts(std::string_view text);

// The text with everything that is not code (strings, template text, comments, regular
// expression literals) blanked to spaces, line feeds kept: same length, same offsets.
std::string code_only_view(std::string_view text);

// Replaces, literally, every match of `pattern` that starts in code.
std::string replace_in_code(std::string_view text, std::string_view pattern,
                            std::string_view replacement);

// The first capture of each match of `pattern`, in order: the names a script binds to the cookie
// jar or to the cookies object.
std::vector<std::string> cookie_alias_names(std::string_view text, std::string_view pattern);
std::string rewrite_cookie_calls(std::string_view text, std::string_view receiver, bool is_jar);
bool has_require_of(std::string_view text, std::string_view name);
bool uses_identifier(std::string_view view, std::string_view name);
bool declares_identifier(std::string_view view, std::string_view name);

// The name with every regular-expression metacharacter escaped.
std::string escape_pattern(std::string_view name);

} // namespace selvor::postman_script
