#pragma once

#include "base/error.h"
#include "domain/import/curl/curl_command.h"
#include "domain/records/request.h"

#include <expected>
#include <string>
#include <string_view>

// Programs in other languages that send what a curl command sends. They start from the
// command, so they know its method, URL, headers and one body text; what else it holds gets a
// closing comment saying the snippet needs adjusting.
namespace selvor {

// The text as a string literal between `quote`: line feed, tab, carriage return, backslash and
// the quote with a backslash; other characters below U+0020 and U+007F as `prefix` and two
// lower-case hex digits; U+0080 to U+009F with `wide_prefix`; the rest as it is.
std::string quote_code_string(std::string_view text, char quote, std::string_view prefix,
                              std::string_view wide_prefix);

std::string java_body_publisher(std::string_view body);
std::string go_body_reader(std::string_view body);

std::string js_fetch_snippet(const curl::CurlCommand &command);
std::string java_http_snippet(const curl::CurlCommand &command);
std::string go_http_snippet(const curl::CurlCommand &command);

// The snippet in "javascript", "java" or "go" of a curl command, or the curl reader's message.
std::expected<std::string, Error> generate_code_snippet(std::string_view curl,
                                                        std::string_view language);

// The code panel's text of `request` in a language of the panel's table ("python", "curl",
// ...): a message the snippet cannot be written for comes as a "// " comment line.
std::string request_code_text(const RequestState &request, std::string_view language);

} // namespace selvor
