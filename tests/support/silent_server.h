#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace support {

// A loopback server that reads each request and never answers: a client waits on it until
// it gives up, so what shows is when the client closed the connection.
class SilentServer {
public:
  using Instant = std::chrono::steady_clock::time_point;
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer &) = delete;
  SilentServer &operator=(const SilentServer &) = delete;

  std::string url(const std::string &path) const;
  // Waits until the next request's head has arrived; false when none came in `wait`.
  bool wait_for_request(std::chrono::milliseconds wait);
  // Waits until the client closes the connection of the last request; when it did.
  std::optional<Instant> wait_for_close(std::chrono::milliseconds wait);

private:
  void serve();
  int fd_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  int requests_ = 0, seen_requests_ = 0;
  std::optional<Instant> closed_;
  std::thread thread_;
};

} // namespace support
