#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::signing {

// The pieces of a parsed request URL that the signing schemes read, as the URL parser
// keeps them (percent-encoded path and query).
struct UrlParts {
  std::string scheme; // lower case, without ":"
  std::string host;
  std::optional<std::uint16_t> port; // only when the URL names one
  std::string path;
  std::optional<std::string> query; // without "?"

  // The port when the URL names one that is not its scheme's default.
  std::optional<std::uint16_t> non_default_port() const;
};

// Query text read as form data: split at "&", empty pieces skipped, split at the first
// "=", "+" as a space, percent-decoded. Unlike url::parse_form_urlencoded the decoded bytes
// are kept as they are (no U+FFFD), since a signature covers the exact bytes.
std::vector<std::pair<std::string, std::string>> parse_form_pairs(std::string_view text);

// Upper-case percent-encoding of every byte outside A-Z a-z 0-9 - . _ ~.
std::string percent_encode_unreserved(std::string_view bytes);

} // namespace selvor::signing
