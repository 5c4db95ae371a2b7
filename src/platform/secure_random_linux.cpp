/*
 * Fills the buffer from getrandom in a loop, because one call may return fewer bytes than asked or
 * be interrupted by a signal.
 */
#include "platform/secure_random.h"

#include <cerrno>
#include <cstdlib>
#include <sys/random.h>

namespace selvor::platform {

void fill_secure_random(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      std::abort();
    }
    done += static_cast<std::size_t>(n);
  }
}

} // namespace selvor::platform
