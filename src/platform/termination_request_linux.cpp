#include "platform/termination_request.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

namespace selvor::platform {
namespace {

int wake_pipe[2] = {-1, -1};
std::mutex handler_mutex;
std::function<void()> handler;

// The signal handler may only write: the watcher thread does the rest.
void on_signal(int) {
  const int saved = errno;
  const char byte = 1;
  (void)!::write(wake_pipe[1], &byte, 1);
  errno = saved;
}

void watch() {
  char byte = 0;
  while (true) {
    const ssize_t n = ::read(wake_pipe[0], &byte, 1);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    std::lock_guard lock(handler_mutex);
    if (handler)
      handler();
  }
}

// The pipe and the watcher, made once for the process.
bool start_watcher() {
  if (::pipe2(wake_pipe, O_CLOEXEC) != 0)
    return false;
  std::thread(watch).detach();
  return true;
}

} // namespace

void on_termination_request(std::function<void()> on_request) {
  static const bool watching = start_watcher();
  std::lock_guard lock(handler_mutex);
  handler = watching ? std::move(on_request) : nullptr;
  struct sigaction action {};
  action.sa_handler = handler ? on_signal : SIG_DFL;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  (void)::sigaction(SIGTERM, &action, nullptr);
}

} // namespace selvor::platform
