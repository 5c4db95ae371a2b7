#pragma once

#include <string>
#include <string_view>

namespace selvor::url {

// The percent-encode sets of the URL standard, each a superset of the one before it
// (special_query and path both extend query).
enum class EncodeSet {
  c0_control,
  fragment,
  query,
  special_query,
  path,
  userinfo,
  component,
  form_urlencoded,
  // What JavaScript's encodeURIComponent escapes: all but letters, digits and -_.!~*'().
  uri_component,
  // All but letters, digits and -._~ (RFC 3986's unreserved characters).
  unreserved,
};

bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends `text` to `out`, every byte in `set` written as "%XX" (upper-case hex).
void percent_encode_append(std::string &out, std::string_view text, EncodeSet set);
std::string percent_encode(std::string_view text, EncodeSet set);

// Decodes "%XX" escapes with two hex digits; anything else is copied as it is.
std::string percent_decode(std::string_view text);

// Replaces each invalid UTF-8 sequence with U+FFFD.
std::string utf8_lossy(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

} // namespace selvor::url
