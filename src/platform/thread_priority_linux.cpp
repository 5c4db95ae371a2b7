#include "platform/thread_priority.h"

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace selvor::platform {

namespace {

// Ten nice steps down weigh about a tenth of the thread's weight before.
constexpr int nice_steps = 10;
constexpr int most_nice = 19;

id_t current_thread_id() { return static_cast<id_t>(::syscall(SYS_gettid)); }

} // namespace

void lower_current_thread_priority() {
  // On Linux the nice value of a thread id is that thread's alone. Counted from where it is,
  // so a program started below the default goes further below and never up.
  errno = 0;
  const int now = ::getpriority(PRIO_PROCESS, current_thread_id());
  if (errno != 0 || now >= most_nice)
    return;
  (void)::setpriority(PRIO_PROCESS, current_thread_id(), std::min(now + nice_steps, most_nice));
}

int current_thread_nice() {
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, current_thread_id());
  return errno != 0 ? 0 : nice;
}

} // namespace selvor::platform
