/*
 * Accepts connections and reads what arrives but never answers, so a test can see when a client
 * gives up. The background thread handles one connection until it closes, counting a request once
 * its head is complete and noting the time of the close. Both are shared under the mutex and
 * announced through changed_, on which the two wait methods sleep.
 */
#include "support/silent_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <stdexcept>

namespace support {

SilentServer::SilentServer() {
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd_, 16) != 0)
    throw std::runtime_error("the silent server could not listen on loopback");
  socklen_t len = sizeof addr;
  getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { serve(); });
}

SilentServer::~SilentServer() {
  shutdown(fd_, SHUT_RDWR);
  close(fd_);
  thread_.join();
}

std::string SilentServer::url(const std::string &path) const {
  return fmt::format("http://127.0.0.1:{}{}", port_, path);
}

bool SilentServer::wait_for_request(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  // Comparing counters also catches a request that came before the call: with 2 arrived and 1 seen
  // it returns at once.
  if (!changed_.wait_for(lock, wait, [&] { return requests_ > seen_requests_; }))
    return false;
  seen_requests_ = requests_;
  // wait_for_close() then reports only a close recorded after this point.
  closed_.reset();
  return true;
}

std::optional<SilentServer::Instant> SilentServer::wait_for_close(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, wait, [&] { return closed_.has_value(); });
  // Empty after a timeout; a recorded time stays, so asking again gives the same one.
  return closed_;
}

void SilentServer::serve() {
  for (;;) {
    const int c = accept(fd_, nullptr, nullptr);
    if (c < 0)
      return;
    std::string head;
    char buf[8192];
    bool counted = false;
    // Reads until the client closes; the listening socket's shutdown ends the wait too.
    for (;;) {
      // With no events asked for, fd_ reports only hang-ups and errors, so a waiting second client
      // does not end this one.
      pollfd p[2] = {{c, POLLIN, 0}, {fd_, 0, 0}};
      if (poll(p, 2, -1) < 0 || p[1].revents != 0)
        break;
      if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      const ssize_t n = read(c, buf, sizeof buf);
      if (n <= 0) {
        std::lock_guard lock(mutex_);
        closed_ = std::chrono::steady_clock::now();
        changed_.notify_all();
        break;
      }
      head.append(buf, static_cast<std::size_t>(n));
      // One connection counts as one request at most, however much more it sends.
      if (!counted && head.find("\r\n\r\n") != std::string::npos) {
        counted = true;
        std::lock_guard lock(mutex_);
        ++requests_;
        changed_.notify_all();
      }
    }
    close(c);
  }
}

} // namespace support
