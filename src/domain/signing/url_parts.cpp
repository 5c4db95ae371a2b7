/*
 * Supplies the URL helpers for signing: the port to write out, form pairs from query text, and
 * strict percent-encoding. Parsing and encoding work on raw bytes and do not check for valid
 * UTF-8.
 */
#include "domain/signing/url_parts.h"

#include "domain/text/ascii.h"
#include "domain/url/percent_encoding.h"

namespace selvor::signing {

std::optional<std::uint16_t> UrlParts::non_default_port() const {
  if (!port)
    return std::nullopt;
  // For https, 443 gives no value but 80 is returned; the comparison relies on the scheme being
  // lower case.
  if ((scheme == "http" && *port == 80) || (scheme == "https" && *port == 443))
    return std::nullopt;
  return port;
}

namespace {

// "+" is a space; percent escapes then decode to the exact bytes.
std::string form_decode(std::string_view text) {
  // The order matters: decoding first would turn "%2B" into "+" and then into a space.
  std::string spaced(text);
  for (char &c : spaced)
    if (c == '+')
      c = ' ';
  return url::percent_decode(spaced);
}

} // namespace

std::vector<std::pair<std::string, std::string>> parse_form_pairs(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t start = 0;
  // With "a=1&" the last round starts at 4, the text's size, and finds an empty piece; start then
  // becomes 5 and the loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view piece = text.substr(start, end - start);
    if (!piece.empty()) {
      // Splitting comes before decoding, so an escaped "&" or "=" stays data. "a=b=c" gives ("a",
      // "b=c").
      std::size_t eq = piece.find('=');
      if (eq == std::string_view::npos)
        pairs.emplace_back(form_decode(piece), "");
      else
        pairs.emplace_back(form_decode(piece.substr(0, eq)), form_decode(piece.substr(eq + 1)));
    }
    start = end + 1;
  }
  return pairs;
}

std::string percent_encode_unreserved(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      // "%" itself is escaped too, so "%20" becomes "%2520".
      out += '%';
      append_hex_byte(out, c, HexCase::upper);
    }
  }
  return out;
}

} // namespace selvor::signing
