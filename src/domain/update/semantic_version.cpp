#include "domain/update/semantic_version.h"

#include "base/try.h"

#include <algorithm>
#include <fmt/format.h>

namespace selvor {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

std::expected<std::uint64_t, Error> number_part(std::string_view s, std::string_view what) {
  if (s.empty())
    return std::unexpected(Error(fmt::format("empty {} version number", what)));
  if (!all_digits(s))
    return std::unexpected(
        Error(fmt::format("unexpected character in {} version number \"{}\"", what, s)));
  if (s.size() > 1 && s[0] == '0')
    return std::unexpected(
        Error(fmt::format("invalid leading zero in {} version number \"{}\"", what, s)));
  std::uint64_t v = 0;
  for (char c : s) {
    auto digit = static_cast<std::uint64_t>(c - '0');
    if (v > (UINT64_MAX - digit) / 10)
      return std::unexpected(
          Error(fmt::format("value of {} version number exceeds the largest number", what)));
    v = v * 10 + digit;
  }
  return v;
}

std::expected<std::vector<std::string>, Error> identifiers(std::string_view s, bool pre) {
  const char *what = pre ? "pre-release" : "build metadata";
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = s.find('.', start);
    std::string_view id = s.substr(start, dot == std::string_view::npos ? s.npos : dot - start);
    if (id.empty())
      return std::unexpected(Error(fmt::format("empty identifier segment in {}", what)));
    if (!std::all_of(id.begin(), id.end(), identifier_char))
      return std::unexpected(Error(fmt::format("unexpected character in {} \"{}\"", what, id)));
    if (pre && id.size() > 1 && id[0] == '0' && all_digits(id))
      return std::unexpected(Error(fmt::format("invalid leading zero in pre-release \"{}\"", id)));
    out.emplace_back(id);
    if (dot == std::string_view::npos)
      return out;
    start = dot + 1;
  }
}

int compare_identifier(const std::string &a, const std::string &b) {
  bool na = all_digits(a), nb = all_digits(b);
  if (na && nb) {
    // Numeric identifiers have no leading zeros in pre-releases; build metadata may, so
    // strip them before comparing by length.
    std::string_view x = a, y = b;
    while (x.size() > 1 && x[0] == '0')
      x.remove_prefix(1);
    while (y.size() > 1 && y[0] == '0')
      y.remove_prefix(1);
    if (x.size() != y.size())
      return x.size() < y.size() ? -1 : 1;
    return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
  }
  if (na != nb)
    return na ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

int compare_lists(const std::vector<std::string> &a, const std::vector<std::string> &b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (int c = compare_identifier(a[i], b[i]))
      return c;
  if (a.size() == b.size())
    return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string joined(const std::vector<std::string> &ids) {
  std::string s;
  for (const auto &id : ids) {
    if (!s.empty())
      s += '.';
    s += id;
  }
  return s;
}

} // namespace

std::string SemanticVersion::text() const {
  std::string s = fmt::format("{}.{}.{}", major, minor, patch);
  if (!pre.empty())
    s += "-" + joined(pre);
  if (!build.empty())
    s += "+" + joined(build);
  return s;
}

std::expected<SemanticVersion, Error> parse_semantic_version(std::string_view text) {
  if (text.empty())
    return std::unexpected(Error("empty string, expected a semantic version"));
  std::string_view core = text, pre, build;
  bool has_pre = false, has_build = false;
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    build = core.substr(plus + 1);
    core = core.substr(0, plus);
    has_build = true;
  }
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    pre = core.substr(dash + 1);
    core = core.substr(0, dash);
    has_pre = true;
  }
  SemanticVersion v;
  const char *names[] = {"major", "minor", "patch"};
  std::uint64_t *parts[] = {&v.major, &v.minor, &v.patch};
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    std::size_t dot = core.find('.', start);
    if (i < 2 && dot == std::string_view::npos)
      return std::unexpected(Error(
          fmt::format("unexpected end of input while parsing {} version number", names[i + 1])));
    if (i == 2 && dot != std::string_view::npos)
      return std::unexpected(Error("unexpected character '.' after patch version number"));
    std::string_view part = core.substr(start, i < 2 ? dot - start : core.npos);
    *parts[i] = SELVOR_TRY(number_part(part, names[i]));
    start = dot + 1;
  }
  if (has_pre)
    v.pre = SELVOR_TRY(identifiers(pre, true));
  if (has_build)
    v.build = SELVOR_TRY(identifiers(build, false));
  return v;
}

int compare_versions(const SemanticVersion &a, const SemanticVersion &b) {
  if (a.major != b.major)
    return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor)
    return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch)
    return a.patch < b.patch ? -1 : 1;
  if (a.pre.empty() != b.pre.empty())
    return a.pre.empty() ? 1 : -1;
  if (int c = compare_lists(a.pre, b.pre))
    return c;
  return compare_lists(a.build, b.build);
}

} // namespace selvor
