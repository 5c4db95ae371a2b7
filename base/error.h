#pragma once

#include <fmt/core.h>

#include <concepts>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace selvor {

// Where in a text something went wrong: lines from 1; the column counts the bytes of the line
// up to the offending one, from 1.
struct TextPosition {
  std::size_t line = 0;
  std::size_t column = 0;

  bool operator==(const TextPosition &) const = default;
};

// A failure the user may read: the message as written for the user, and where known the file
// and the place in it. Kept apart so that errors compose without re-parsing formatted strings.
struct Error {
  std::string message;
  // Where inside the document, where known: a path of keys such as "http.headers[0]".
  std::string place;
  std::optional<std::filesystem::path> path;
  std::optional<TextPosition> position;

  Error() = default;
  // Implicit, so that a message is an Error wherever one is expected.
  Error(std::string text) : message(std::move(text)) {}
  Error(const char *text) : message(text) {}
  Error(std::string text, TextPosition at) : message(std::move(text)), position(at) {}

  // This error with the file it came from, unless it already names one.
  Error in_file(const std::filesystem::path &file) && {
    if (!path)
      path = file;
    return std::move(*this);
  }

  bool has_position() const { return position.has_value(); }
  // "place: " when there is one, the message, then " at line L column C" when there is a
  // position.
  std::string text() const {
    std::string out = place.empty() ? message : place + ": " + message;
    if (position)
      out += " at line " + std::to_string(position->line) + " column " +
             std::to_string(position->column);
    return out;
  }

  bool operator==(const Error &) const = default;
  // Compares the message alone, as tests of a message do.
  template <class S>
  requires std::convertible_to<const S &, std::string_view>
  friend bool operator==(const Error &e, const S &text) {
    return e.message == std::string_view(text);
  }
};

inline std::ostream &operator<<(std::ostream &out, const Error &e) {
  if (e.path)
    out << e.path->string() << ": ";
  return out << e.text();
}

} // namespace selvor

// "{}" writes the message and its position, as text() does.
template <> struct fmt::formatter<selvor::Error> : fmt::formatter<std::string_view> {
  template <class Context> auto format(const selvor::Error &e, Context &ctx) const {
    return fmt::formatter<std::string_view>::format(e.text(), ctx);
  }
};
