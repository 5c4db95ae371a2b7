#pragma once

#include <string>
#include <string_view>

namespace selvor::js {

// The value of a JavaScript string literal's body (quotes removed) or of a template piece:
// escapes decoded, lone surrogates written as U+FFFD, a line continuation dropped.
std::string cook_string_body(std::string_view raw);

} // namespace selvor::js
