/*
 * Accepts TCP connections without blocking and moves bytes over them. The listening socket is
 * non-blocking, so accept can be polled; an accepted socket is itself a blocking one, which is why
 * reads ask for MSG_DONTWAIT while sends may wait for the peer.
 */
#include "platform/loopback_listener.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace selvor::platform {

LoopbackConnection::~LoopbackConnection() { ::close(fd_); }

bool LoopbackConnection::read_arrived(std::string &into, std::size_t limit) {
  while (into.size() < limit) {
    char chunk[1024];
    // Never asks for more than the limit leaves: with 1000 bytes held and a limit of 1500, room is
    // 500, not 1024.
    const std::size_t room = std::min(sizeof chunk, limit - into.size());
    ssize_t n = ::recv(fd_, chunk, room, MSG_DONTWAIT);
    if (n > 0) {
      into.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    // Nothing more for now; the connection is still open and the caller may ask again.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
      return true;
    return false;
  }
  return true;
}

void LoopbackConnection::send_all(std::string_view bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // Without MSG_NOSIGNAL, writing to a closed connection raises SIGPIPE, which ends the process
    // by default.
    ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0)
      return;
    sent += static_cast<std::size_t>(n);
  }
}

std::expected<std::unique_ptr<LoopbackListener>, Error>
LoopbackListener::listen(const std::string &host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // Host and port must be numeric, so no name lookup takes place; a name such as "localhost" is
  // refused.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo *found = nullptr;
  const std::string service = std::to_string(port);
  if (int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0)
    return std::unexpected(Error(gai_strerror(rc)));
  std::string last = "no address";
  int bound = -1;
  for (addrinfo *a = found; a && bound < 0; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      last = std::strerror(errno);
      continue;
    }
    // A sign-in soon after the last one finds its closed callbacks in TIME_WAIT on the port;
    // a socket that still listens there is refused all the same.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 16) != 0) {
      last = std::strerror(errno);
      ::close(fd);
      continue;
    }
    bound = fd;
  }
  ::freeaddrinfo(found);
  if (bound < 0)
    return std::unexpected(Error(std::move(last)));
  // Owned from here on, so the failure return below closes the socket.
  std::unique_ptr<LoopbackListener> listener(new LoopbackListener(bound));
  int flags = ::fcntl(bound, F_GETFL, 0);
  if (flags < 0 || ::fcntl(bound, F_SETFL, flags | O_NONBLOCK) != 0)
    return std::unexpected(Error("non-blocking: " + std::string(std::strerror(errno))));
  return listener;
}

LoopbackListener::~LoopbackListener() { ::close(fd_); }

std::expected<std::unique_ptr<LoopbackConnection>, Error> LoopbackListener::accept() {
  int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0)
    return std::make_unique<LoopbackConnection>(fd);
  // A null pointer is the success value for "nobody waits", so callers must test the pointer as
  // well as the result. A peer that gave up before being accepted counts the same.
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED)
    return nullptr;
  return std::unexpected(Error(std::strerror(errno)));
}

} // namespace selvor::platform
