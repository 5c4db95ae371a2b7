/*
 * Decides whether a header row can be sent: a name must be made up of token characters, while a
 * value is scanned byte by byte under looser rules.
 */
#include "core/transport/http_token.h"

#include <fmt/format.h>

namespace selvor::transport {
namespace {

bool is_token_char(unsigned char c) {
  if (c >= '0' && c <= '9')
    return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
    return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

} // namespace

bool is_http_token(std::string_view text) {
  if (text.empty())
    return false;
  for (unsigned char c : text)
    if (!is_token_char(c))
      return false;
  return true;
}

std::optional<std::string> invalid_header(std::string_view name, std::string_view value) {
  if (name.empty())
    return std::string("A header has no name.");
  if (!is_http_token(name))
    return fmt::format("\"{}\" is not a valid header name.", name);
  // Bytes are compared unsigned so that UTF-8 text passes: 0xC3 is 195 here, but as a negative
  // signed char it would fall below 32 and be refused.
  for (unsigned char c : value)
    if ((c < 32 && c != '\t') || c == 127)
      return fmt::format("The value of header \"{}\" contains a control character or line "
                         "break.",
                         name);
  return std::nullopt;
}

} // namespace selvor::transport
