#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <utility>

namespace selvor {

// A reading error of a JSON text: the reader's message and, when it has one, its position
// (lines from 1; the column counts the bytes of the line up to the offending one).
struct JsonError {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;

  bool has_position() const { return line != 0; }
  // The message, then " at line L column C" when there is a position.
  std::string text() const;

  bool operator==(const JsonError &) const = default;
};

template <class T> using JsonResult = std::expected<T, JsonError>;

} // namespace selvor

// Returns the error of a failed JsonResult from the enclosing function.
#define SELVOR_JSON_TRY(expr)                                                                      \
  do {                                                                                             \
    if (auto selvor_try_ = (expr); !selvor_try_)                                                   \
      return std::unexpected(std::move(selvor_try_.error()));                                      \
  } while (0)

// The value of a JsonResult, or returns its error from the enclosing function. Only as the whole
// initialiser of a declaration or a condition: a return from inside a larger expression skips the
// destructors of what that expression had already built.
#define SELVOR_JSON_VALUE(expr)                                                                    \
  ({                                                                                               \
    auto selvor_try_ = (expr);                                                                     \
    if (!selvor_try_)                                                                              \
      return std::unexpected(std::move(selvor_try_.error()));                                      \
    std::move(*selvor_try_);                                                                       \
  })
