#pragma once

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace gui {

// A failure the caller can report or drop; the message is written for people. The framework's
// one error type: every fallible call of gui answers with it.
struct Error {
  std::string message;

  Error() = default;
  // Implicit, so that a message is an Error wherever one is expected.
  Error(std::string text) : message(std::move(text)) {}
  Error(const char *text) : message(text) {}

  bool operator==(const Error &) const = default;
  // Compares the message alone, as tests of a message do.
  template <class S>
  requires std::convertible_to<const S &, std::string_view>
  friend bool operator==(const Error &e, const S &text) {
    return e.message == std::string_view(text);
  }
};

inline std::ostream &operator<<(std::ostream &out, const Error &e) { return out << e.message; }

} // namespace gui
