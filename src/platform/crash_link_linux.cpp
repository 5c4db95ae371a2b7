/*
 * Carries both ends of a Unix stream socket that ties the program to its crash server. The client
 * side makes a folder, spawns the server, connects with retries and then exchanges frames; the
 * server side accepts its parent alone, cuts the incoming bytes into frames and hands them to
 * callbacks. Both sides share the put32 and get32 header layout, so a change there must reach
 * sender and reader together. The server lives only while its client keeps talking, which makes
 * regular traffic part of the contract.
 */
#include "platform/crash_link.h"
#include "platform/private_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace selvor::platform {
namespace fs = std::filesystem;
namespace {

// Least significant byte first, whatever the machine's own order: 300 (0x12C) becomes 2C 01 00 00.
void put32(char *p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Each byte is widened before its shift, since a plain byte is promoted to int and 0x80 << 24 does
// not fit there.
std::uint32_t get32(const unsigned char *p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A stream may hand over 8 bytes as 3 and then 5, so the loop reads on until n is zero; an end of
// stream or an error before that gives false.
bool read_exact(int fd, void *into, std::size_t n) {
  auto *p = static_cast<char *>(into);
  while (n > 0) {
    ssize_t got = ::read(fd, p, n);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

bool fill_address(const fs::path &socket, sockaddr_un &addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string s = socket.string();
  // sun_path must also hold the closing zero, so with Linux's 108 bytes the longest path is 107.
  if (s.size() >= sizeof addr.sun_path)
    return false;
  std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return true;
}

} // namespace

std::expected<fs::path, Error> make_private_socket_folder(const fs::path &fallback) {
  fs::path base = fallback;
  if (const char *run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/')
    base = run;
  std::error_code ec;
  fs::create_directories(base, ec);
  // Held by a lock for the life of the process, so a window killed with its helper leaves a
  // folder the next one sweeps.
  auto own = make_private_scratch_folder(base, "selvor-crash");
  if (!own)
    return std::unexpected(std::string(std::strerror(errno ? errno : EACCES)));
  return *own;
}

std::expected<void, Error> send_crash_message(int fd, std::uint32_t kind, std::string_view body) {
  std::string frame(8 + body.size(), '\0');
  put32(frame.data(), kind);
  put32(frame.data() + 4, static_cast<std::uint32_t>(body.size()));
  // An empty body may have no data pointer at all.
  if (!body.empty())
    std::memcpy(frame.data() + 8, body.data(), body.size());
  // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE, which by default
  // ends the program.
  ssize_t n = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
  if (n < 0)
    return std::unexpected(std::string(std::strerror(errno)));
  if (n != static_cast<ssize_t>(frame.size()))
    return std::unexpected(std::to_string(n) + " of " + std::to_string(frame.size()) +
                           " bytes went out");
  return {};
}

std::optional<std::uint32_t> read_crash_reply(int fd) {
  unsigned char head[8];
  if (!read_exact(fd, head, 8))
    return std::nullopt;
  std::uint32_t len = get32(head + 4);
  // The body has to leave the stream even though it is unused, or the next call would take its
  // bytes for a header.
  std::vector<char> drop(len);
  if (len > 0 && !read_exact(fd, drop.data(), len))
    return std::nullopt;
  return get32(head);
}

void close_crash_link(int fd) {
  // The half-close gives the server an end of stream; the server's own close then ends the read
  // loop below.
  if (::shutdown(fd, SHUT_WR) == 0) {
    char drop[1024];
    while (::read(fd, drop, sizeof drop) > 0) {
    }
  }
  ::close(fd);
}

std::expected<CrashServerLink, Error> start_crash_server_process(const fs::path &program,
                                                                 const fs::path &socket) {
  std::error_code ec;
  // A socket file left from earlier would make the server's bind fail with EADDRINUSE.
  fs::remove(socket, ec);
  std::string prog = program.string(), flag = "--crash-handler", path = socket.string();
  char *argv[] = {prog.data(), flag.data(), path.data(), nullptr};
  pid_t pid = 0;
  if (int rc = ::posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv, environ); rc != 0)
    return std::unexpected("could not start the crash sidecar: " + std::string(std::strerror(rc)));
  // Under a restricted ptrace policy the server may still read this process after a crash.
  ::prctl(PR_SET_PTRACER, static_cast<unsigned long>(pid), 0, 0, 0);
  sockaddr_un addr{};
  if (!fill_address(socket, addr))
    return std::unexpected(std::string("could not reach the crash sidecar: the path is too long"));
  const auto start = std::chrono::steady_clock::now();
  // The server needs time to bind and listen, so a missing or refusing socket is tried again every
  // 50 ms, with a new descriptor for each try.
  while (true) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
      return std::unexpected(std::string(std::strerror(errno)));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0)
      return CrashServerLink{fd, pid};
    // Saved first because close may overwrite errno.
    int err = errno;
    ::close(fd);
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10))
      return std::unexpected("could not reach the crash sidecar: " +
                             std::string(std::strerror(err)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void serve_crash_client(const fs::path &socket, const CrashServerEvents &events,
                        std::chrono::milliseconds first_wait, std::chrono::milliseconds stale) {
  sockaddr_un addr{};
  if (!fill_address(socket, addr))
    return;
  int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0)
    return;
  auto done = [&] {
    ::close(listener);
    std::error_code ec;
    fs::remove(socket, ec);
  };
  if (::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
      ::listen(listener, 4) != 0)
    return done();
  ::chmod(socket.c_str(), 0600);
  const pid_t parent = ::getppid();
  int client = -1;
  ucred peer{};
  const auto deadline = std::chrono::steady_clock::now() + first_wait;
  // A stranger's connection or an interrupted poll only goes round again; the deadline is fixed,
  // so neither extends the wait.
  while (client < 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return done();
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
      continue;
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      continue;
    socklen_t len = sizeof peer;
    // Only the program that started this server may talk to it.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.uid == ::getuid() &&
        peer.pid == parent)
      client = fd;
    else
      ::close(fd);
  }
  std::string buffer;
  while (true) {
    pollfd p{client, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(stale.count()));
    if (ready <= 0)
      break; // silent for too long, or a poll error
    char chunk[4096];
    ssize_t got = ::read(client, chunk, sizeof chunk);
    if (got <= 0)
      break;
    buffer.append(chunk, static_cast<std::size_t>(got));
    bool stop = false;
    // One read may bring several frames or part of one: a 5000-byte body makes a 5008-byte frame
    // and needs at least two 4096-byte reads. The unfinished tail stays in buffer.
    while (buffer.size() >= 8) {
      auto *u = reinterpret_cast<const unsigned char *>(buffer.data());
      std::uint32_t kind = get32(u), len = get32(u + 4);
      // Summed as size_t, because in 32 bits a length near the maximum would wrap round to a small
      // number.
      if (buffer.size() < 8 + static_cast<std::size_t>(len))
        break;
      // This view points into buffer and dies with the erase below, so a callback that keeps the
      // text must copy it.
      std::string_view body(buffer.data() + 8, len);
      if (kind == crash_ping) {
        (void)send_crash_message(client, crash_pong, {});
      } else if (kind == crash_dump_request) {
        // Without a dump the client hears nothing more and finds the crash not handled.
        if (events.dump(peer.pid, body))
          (void)send_crash_message(client, crash_dump_written, {});
        stop = true;
      } else {
        events.message(kind, body);
      }
      buffer.erase(0, 8 + static_cast<std::size_t>(len));
      if (stop)
        break;
    }
    if (stop)
      break;
  }
  ::close(client);
  done();
}

} // namespace selvor::platform
