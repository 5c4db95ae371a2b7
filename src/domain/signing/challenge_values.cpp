#include "domain/signing/challenge_values.h"

#include <algorithm>

namespace selvor::signing {

std::vector<std::string>
challenge_header_values(const std::vector<std::pair<std::string, std::string>> &headers) {
  std::vector<std::string> out;
  for (const auto &[name, value] : headers) {
    if (name != "www-authenticate")
      continue;
    bool visible = std::all_of(value.begin(), value.end(), [](char ch) {
      auto c = static_cast<unsigned char>(ch);
      return c == '\t' || (c >= 0x20 && c <= 0x7e);
    });
    if (visible)
      out.push_back(value);
  }
  return out;
}

} // namespace selvor::signing
