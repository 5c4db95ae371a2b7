/*
 * Prints one line to standard error, then aborts without unwinding or running exit handlers.
 */
#include "scrivel/support/internal_error.h"

#include <cstdio>
#include <cstdlib>

namespace scrivel {

void internal_error(std::string_view message) {
  std::fprintf(stderr, "scrivel internal error: %.*s\n", static_cast<int>(message.size()),
               message.data());
  std::abort();
}

} // namespace scrivel
