/*
 * Tries a read that does not block first and polls only when the socket is empty, so bytes already
 * there cost a single system call.
 */
#include "platform/socket_read.h"

#include <cerrno>

#include <poll.h>
#include <sys/socket.h>

namespace selvor::platform {

SocketRead read_socket(std::intptr_t socket, std::span<char> room, int wait_ms) {
  const int fd = static_cast<int>(socket);
  for (;;) {
    const ssize_t n = ::recv(fd, room.data(), room.size(), MSG_DONTWAIT);
    if (n > 0)
      return {SocketRead::Kind::data, static_cast<std::size_t>(n)};
    if (n == 0)
      return {SocketRead::Kind::closed, 0};
    if (errno == EINTR)
      continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK)
      return {SocketRead::Kind::failed, 0};
    // Nothing there yet: one wait, then the caller looks at its cancel flag and clocks.
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, wait_ms);
    if (ready == 0)
      return {SocketRead::Kind::nothing_yet, 0};
    if (ready < 0 && errno != EINTR)
      return {SocketRead::Kind::failed, 0};
    // Ready or interrupted, the next round reads again and polls without waiting, so one call does
    // not add up several waits.
    wait_ms = 0;
  }
}

} // namespace selvor::platform
