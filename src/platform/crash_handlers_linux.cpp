#include "platform/crash_handlers.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace selvor::platform {
namespace {

constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

std::atomic<int> link_fd{-1};
std::atomic<bool> crash_in_progress{false};
std::atomic<bool> crash_exchange_over{false};

// A server that takes the request and never answers must not hold the crashed process, and
// every other crashing thread with it, for ever: a dump of a live process takes well under this.
constexpr long exchange_limit_ms = 20'000;

long monotonic_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000 + t.tv_nsec / 1'000'000;
}
CrashContextBlock crash_block;

// One write of the header and the 20-byte request, one read of the answer's header. No ping
// goes before it: the request itself is news to the server, and a crashing process should
// wait on as few exchanges as it can.
bool exchange_request(int fd, std::uint32_t code) {
  unsigned char frame[28] = {};
  auto put = [&](int at, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      frame[at + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
  };
  put(0, 0, 4);  // kind: dump request
  put(4, 20, 4); // body length
  put(8, reinterpret_cast<std::uint64_t>(&crash_block), 8);
  put(16, static_cast<std::uint64_t>(::getpid()), 4);
  put(20, static_cast<std::uint64_t>(::syscall(SYS_gettid)), 4);
  put(24, code, 4);
  if (::send(fd, frame, sizeof frame, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof frame))
    return false;
  unsigned char answer[8];
  std::size_t got = 0;
  const long give_up_at = monotonic_ms() + exchange_limit_ms;
  while (got < sizeof answer) {
    const long left = give_up_at - monotonic_ms();
    if (left <= 0)
      return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      return false;
    ssize_t n = ::read(fd, answer + got, sizeof answer - got);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    got += static_cast<std::size_t>(n);
  }
  return answer[0] == 1 && answer[1] == 0 && answer[2] == 0 && answer[3] == 0;
}

void on_fatal_signal(int signal, siginfo_t *info, void *context) {
  int fd = link_fd.load();
  // Only the first crash asks for a dump. Another thread crashing meanwhile waits until that
  // exchange is over, so that the server reads a live process, and then ends it itself: the
  // exchange is bounded, so neither waits for ever.
  if (fd >= 0 && !crash_in_progress.exchange(true)) {
    crash_block.signal = signal;
    crash_block.code = info ? info->si_code : 0;
    crash_block.address = info ? reinterpret_cast<std::uint64_t>(info->si_addr) : 0;
    if (context) {
      const auto *uc = static_cast<const ucontext_t *>(context);
      std::memcpy(crash_block.registers, uc->uc_mcontext.gregs, sizeof crash_block.registers);
    }
    (void)exchange_request(fd, static_cast<std::uint32_t>(signal));
    crash_exchange_over.store(true);
  } else if (fd >= 0) {
    const long give_up_at = monotonic_ms() + exchange_limit_ms + 1000;
    while (!crash_exchange_over.load() && monotonic_ms() < give_up_at) {
      timespec nap{0, 10'000'000};
      ::nanosleep(&nap, nullptr);
    }
  }
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigaction(signal, &dfl, nullptr);
  ::raise(signal);
}

} // namespace

void install_crash_signal_stack() {
  constexpr std::size_t size = 64 * 1024;
  void *mem = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED)
    return;
  stack_t st{};
  st.ss_sp = mem;
  st.ss_size = size;
  ::sigaltstack(&st, nullptr);
}

std::expected<void, Error> attach_crash_handlers(int fd) {
  int expected = -1;
  if (!link_fd.compare_exchange_strong(expected, fd))
    return std::unexpected(std::string("crash handlers are attached already"));
  install_crash_signal_stack();
  struct sigaction sa {};
  sa.sa_sigaction = on_fatal_signal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int s : fatal_signals)
    if (::sigaction(s, &sa, nullptr) != 0)
      return std::unexpected(std::string(std::strerror(errno)));
  return {};
}

bool request_crash_dump_here(std::uint32_t code) {
  int fd = link_fd.load();
  if (fd < 0)
    return false;
  if (crash_in_progress.exchange(true))
    return true;
  ucontext_t uc{};
  ::getcontext(&uc);
  crash_block.signal = 0;
  crash_block.code = 0;
  crash_block.address = 0;
  std::memcpy(crash_block.registers, uc.uc_mcontext.gregs, sizeof crash_block.registers);
  const bool handled = exchange_request(fd, code);
  crash_exchange_over.store(true);
  return handled;
}

} // namespace selvor::platform
