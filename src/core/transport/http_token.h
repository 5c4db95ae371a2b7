#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace selvor::transport {

// An HTTP token (RFC 9110): what a method or a header name must be.
bool is_http_token(std::string_view text);

// Why a header row cannot be sent, or none when it can: names must be HTTP tokens, values
// hold no control character but tab.
std::optional<std::string> invalid_header(std::string_view name, std::string_view value);

} // namespace selvor::transport
