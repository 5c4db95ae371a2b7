#include "platform/loopback_listener.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace selvor::platform {

LoopbackConnection::~LoopbackConnection() { ::close(fd_); }

std::optional<std::string> LoopbackConnection::receive(std::size_t limit, int timeout_ms) {
  int flags = ::fcntl(fd_, F_GETFL, 0);
  ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  timeval t{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  std::string buffer(limit, '\0');
  ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
  if (n < 0)
    return errno == ECONNRESET ? std::optional<std::string>(std::string()) : std::nullopt;
  buffer.resize(static_cast<std::size_t>(n));
  return buffer;
}

void LoopbackConnection::send_all(std::string_view bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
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
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 8) != 0) {
      last = std::strerror(errno);
      ::close(fd);
      continue;
    }
    bound = fd;
  }
  ::freeaddrinfo(found);
  if (bound < 0)
    return std::unexpected(Error(std::move(last)));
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
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED)
    return nullptr;
  return std::unexpected(Error(std::strerror(errno)));
}

} // namespace selvor::platform
