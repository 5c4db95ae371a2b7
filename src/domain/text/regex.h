#pragma once

#include "base/error.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor {

// A PCRE2 pattern with UTF and Unicode properties ("\w", "\b" and "\s" know every script).
// Fixed patterns are made once per process: `static const Regex re("...");`.
class Regex {
public:
  // A fixed pattern that does not compile is a fault of the program: it stops with the pattern.
  explicit Regex(std::string_view pattern);
  ~Regex();
  Regex(Regex &&) noexcept;
  Regex &operator=(Regex &&) noexcept;

  // Byte ranges of the groups of one match; group 0 is the whole match, a group that did not
  // take part is absent.
  using Groups = std::span<const std::optional<std::pair<std::size_t, std::size_t>>>;

  // Calls `on_match` for every non-overlapping match from left to right.
  void for_each_match(std::string_view subject,
                      const std::function<void(Groups groups)> &on_match) const;
  bool search(std::string_view subject) const;
  // Replaces every match; "$1" and "${1}" in `replacement` insert groups.
  std::string replace_all(std::string_view subject, std::string_view replacement) const;

  // A pattern built at run time from outside text, as the constructor reads it; a pattern that
  // does not compile is an error (its reason), and each match is bounded.
  static std::expected<Regex, Error> checked(std::string_view pattern);
  // A JavaScript pattern built at run time with its flags ("i", "m" and "s" change matching,
  // the others are the caller's): JavaScript's escapes, "$" at the very end only unless "m",
  // a back-reference to a group that took no part matches empty, "\d", "\w" and "\b" are
  // ASCII, and each match is bounded so that a runaway pattern fails instead of hanging. The
  // error is the reason the pattern does not compile.
  static std::expected<Regex, Error> javascript(std::string_view pattern, std::string_view flags);
  // The same on UTF-16 code units, each unit a character, as JavaScript reads a pattern
  // without the "u" flag: "." takes one half of a surrogate pair and "\uD83D" names one.
  static std::expected<Regex, Error> javascript_units(std::string_view pattern,
                                                      std::string_view flags);
  // The first match at or after the byte offset `start`; none when there is none or the match
  // ran past its bounds.
  std::optional<std::vector<std::optional<std::pair<std::size_t, std::size_t>>>>
  match_from(std::string_view subject, std::size_t start) const;
  // The same for a pattern made by `javascript_units`, at a UTF-16 index, in UTF-16 indexes.
  std::optional<std::vector<std::optional<std::pair<std::size_t, std::size_t>>>>
  match_from(std::u16string_view subject, std::size_t start) const;
  // The number of each named group.
  std::vector<std::pair<std::string, std::size_t>> group_names() const;
  std::size_t group_count() const;

private:
  Regex();
  static std::expected<Regex, Error>
  compile_bounded(std::string_view pattern, std::uint32_t options, std::uint32_t extra_options);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A pattern built at run time, compiled on first use and kept for the rest of the process.
const Regex &cached_regex(std::string_view pattern);

} // namespace selvor
