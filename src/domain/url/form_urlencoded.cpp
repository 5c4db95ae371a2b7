#include "domain/url/form_urlencoded.h"

#include "domain/text/ascii.h"
#include "domain/url/percent_encoding.h"

namespace selvor::url {

namespace {

std::string decode_component(std::string_view text) {
  std::string plus_as_space(text);
  for (char &c : plus_as_space) {
    if (c == '+')
      c = ' ';
  }
  return utf8_lossy(percent_decode(plus_as_space));
}

} // namespace

std::vector<FormPair> parse_form_urlencoded(std::string_view text) {
  std::vector<FormPair> pairs;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string_view::npos)
      end = text.size();
    const std::string_view piece = text.substr(start, end - start);
    if (!piece.empty()) {
      const std::size_t eq = piece.find('=');
      if (eq == std::string_view::npos) {
        pairs.emplace_back(decode_component(piece), std::string());
      } else {
        pairs.emplace_back(decode_component(piece.substr(0, eq)),
                           decode_component(piece.substr(eq + 1)));
      }
    }
    start = end + 1;
  }
  return pairs;
}

void form_urlencode_append(std::string &out, std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      out += '+';
    } else if (in_encode_set(c, EncodeSet::form_urlencoded)) {
      out += '%';
      append_hex_byte(out, c, HexCase::upper);
    } else {
      out += ch;
    }
  }
}

std::string form_urlencode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  form_urlencode_append(out, text);
  return out;
}

std::string serialize_form_urlencoded(const std::vector<FormPair> &pairs) {
  std::string out;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0)
      out += '&';
    form_urlencode_append(out, pairs[i].first);
    out += '=';
    form_urlencode_append(out, pairs[i].second);
  }
  return out;
}

} // namespace selvor::url
