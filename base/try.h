#pragma once

#include <expected>
#include <utility>

// The one way to hand a failure on: the value of a std::expected, or a return of its error from
// the enclosing function, whose result must be a std::expected whose error can be made from it.
//
//   auto text = SELVOR_TRY(read_text(path));   // text is the value
//   SELVOR_TRY(write_text(path, text));        // std::expected<void, E>: nothing to keep
//
// A temporary result is moved, a named one copied. Use it as a whole statement or the whole
// initialiser of a declaration: a return from inside a larger expression would skip the
// destructors of what that expression had already built.
#define SELVOR_TRY(expr)                                                                           \
  ({                                                                                               \
    auto selvor_try_ = (expr);                                                                     \
    if (!selvor_try_)                                                                              \
      return std::unexpected(std::move(selvor_try_).error());                                      \
    std::move(selvor_try_).value();                                                                \
  })
