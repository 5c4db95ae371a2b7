#include "domain/dynamic/random_source.h"

#include <cerrno>
#include <cstdlib>
#include <sys/random.h>

namespace selvor {

bool system_random_fill(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      // The kernel's generator does not fail once seeded; a failure here is a broken system.
      std::abort();
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace selvor
