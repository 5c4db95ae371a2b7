#include "domain/text/path_names.h"

#include "domain/url/percent_encoding.h"

#include <ranges>
#include <string_view>
#include <vector>

namespace selvor {
namespace {

// The components of a path text without empty parts and without "." after the first.
std::vector<std::string_view> components(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t slash = text.find('/', i);
    if (slash == std::string_view::npos)
      slash = text.size();
    std::string_view part = text.substr(i, slash - i);
    if (!part.empty() && (part != "." || out.empty()))
      out.push_back(part);
    i = slash + 1;
  }
  return out;
}

bool plain(std::string_view part) { return !part.empty() && part != "." && part != ".."; }

// UTF-16 units of a UTF-8 text: one per character, two above U+FFFF.
std::size_t utf16_units(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80)
      n += c >= 0xF0 ? 2 : 1;
  return n;
}

} // namespace

std::optional<std::string> path_file_name(const std::filesystem::path &path) {
  const std::string text = path.string();
  const auto parts = components(text);
  if (parts.empty() || !plain(parts.back()))
    return std::nullopt;
  return std::string(parts.back());
}

std::string path_display_name(const std::filesystem::path &path) {
  // A name is shown, never used as a path again: bytes that are no UTF-8 become U+FFFD.
  std::string text = path.string();
  const auto parts = components(text);
  for (const auto &part : std::views::reverse(parts))
    if (plain(part))
      return url::utf8_lossy(part);
  return url::utf8_lossy(text);
}

std::filesystem::path strip_verbatim_prefix(const std::filesystem::path &path) {
  const std::string text = path.string();
  const std::string_view prefix = "\\\\?\\";
  if (!text.starts_with(prefix) || text.size() < prefix.size() + 2 ||
      text[prefix.size() + 1] != ':')
    return path;
  const char drive = text[prefix.size()];
  if (!((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z')))
    return path;
  std::string_view rest = std::string_view(text).substr(prefix.size() + 2);
  std::size_t i = 0;
  while (i < rest.size()) {
    if (rest[i] == '\\') {
      ++i;
      continue;
    }
    std::size_t end = rest.find('\\', i);
    if (end == std::string_view::npos)
      end = rest.size();
    const std::string_view part = rest.substr(i, end - i);
    if (!plain(part) || utf16_units(part) > 255)
      return path;
    i = end;
  }
  return text.substr(prefix.size());
}

} // namespace selvor
