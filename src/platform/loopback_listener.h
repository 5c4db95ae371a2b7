#pragma once

#include "base/error.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace selvor::platform {

// One accepted connection, closed with the object.
class LoopbackConnection {
public:
  explicit LoopbackConnection(int fd) : fd_(fd) {}
  LoopbackConnection(const LoopbackConnection &) = delete;
  LoopbackConnection &operator=(const LoopbackConnection &) = delete;
  ~LoopbackConnection();

  // Appends what has arrived, without waiting, until `into` holds `limit` bytes; false once
  // the peer has closed or the connection failed.
  bool read_arrived(std::string &into, std::size_t limit);
  // Sends everything it can; a peer that went away is not an error here.
  void send_all(std::string_view bytes);

private:
  int fd_;
};

// A non-blocking TCP listening socket on a loopback address, closed with the object.
class LoopbackListener {
public:
  // Binds the first address `host` and `port` give; the failure is the system's text.
  static std::expected<std::unique_ptr<LoopbackListener>, Error> listen(const std::string &host,
                                                                        std::uint16_t port);
  LoopbackListener(const LoopbackListener &) = delete;
  LoopbackListener &operator=(const LoopbackListener &) = delete;
  ~LoopbackListener();

  // A connection that waits, none when nobody does, or the system's text of a failure.
  std::expected<std::unique_ptr<LoopbackConnection>, Error> accept();

private:
  explicit LoopbackListener(int fd) : fd_(fd) {}
  int fd_;
};

} // namespace selvor::platform
