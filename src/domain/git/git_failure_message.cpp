#include "domain/git/git_failure_message.h"

#include "domain/text/ascii.h"

#include <array>

namespace selvor::git {
namespace {

struct KnownFailure {
  std::array<std::string_view, 4> fragments;
  std::string_view message;
};

constexpr std::array<KnownFailure, 3> known_failures{{
    {{"does not appear to be a git repository", "no configured push destination",
      "no remote repository specified", "no such remote"},
     "No remote is set for this repository."},
    {{"authentication failed", "could not read username", "permission denied (publickey"},
     "Authentication failed. Check your git credentials."},
    {{"non-fast-forward", "fetch first"},
     "The remote has commits you don't have. Pull, then push again."},
}};

} // namespace

std::string git_error_text(std::string_view failure) {
  const std::string lower = ascii_lower(failure);
  for (const auto &known : known_failures)
    for (auto fragment : known.fragments)
      if (!fragment.empty() && lower.find(fragment) != std::string::npos)
        return std::string(known.message);
  std::string_view kept = failure;
  if (auto at = kept.find(" failed: "); at != std::string_view::npos)
    kept.remove_prefix(at + 9);
  std::string out;
  int taken = 0;
  while (taken < 2 && !kept.empty()) {
    auto end = kept.find('\n');
    std::string_view line = kept.substr(0, end);
    kept = end == std::string_view::npos ? std::string_view() : kept.substr(end + 1);
    line = trim_ascii(line);
    if (line.empty() || line.starts_with("hint:"))
      continue;
    if (taken++ > 0)
      out.push_back(' ');
    out += line;
  }
  return out;
}

} // namespace selvor::git
