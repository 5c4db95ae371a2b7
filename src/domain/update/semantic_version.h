#pragma once

#include "base/error.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// A version as releases are numbered: major.minor.patch, then "-" pre-release and "+" build
// identifiers separated by dots.
struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;
  std::vector<std::string> build;

  std::string text() const;
  bool operator==(const SemanticVersion &) const = default;
};

std::expected<SemanticVersion, Error> parse_semantic_version(std::string_view text);

// Precedence: numbers, then a release above its pre-releases, then pre-release identifiers
// (numeric below alphanumeric, numbers by value, text by bytes, a shorter list below a longer
// one it begins), then build identifiers by the same rules. Negative, zero or positive.
int compare_versions(const SemanticVersion &a, const SemanticVersion &b);

} // namespace selvor
