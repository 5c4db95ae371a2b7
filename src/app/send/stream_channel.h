#pragma once

#include "app/send/execute_request.h"
#include "domain/records/header_pair.h"
#include "script/script_host.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace selvor::send {

struct StreamHead {
  std::string status_text;
  std::vector<HeaderPair> headers;
  std::uint16_t status = 0;
};
struct StreamChunk {
  std::string bytes;
};
struct StreamFailed {
  std::string error;
  std::uint64_t elapsed_ms = 0;
  // The exchange was tried: the after-response scripts still run on the failure.
  bool after_exchange = false;
};
// The send ended: what the after-response phase needs besides the received body.
struct StreamDone {
  std::optional<std::vector<std::string>> cookie_lines;
  std::uint64_t duration_ms = 0;
  bool skipped = false;
};
using StreamEvent = std::variant<StreamHead, StreamChunk, StreamFailed, StreamDone>;

// Events from the transfer thread to the main thread, in order. The body bytes it holds are
// bounded: a full channel makes the sender wait (the transfer pauses) until the main thread
// has taken them, or until the send is cancelled.
class StreamChannel {
public:
  explicit StreamChannel(std::size_t max_bytes = 8u << 20) : max_bytes_(max_bytes) {}

  // False when the send was cancelled while waiting.
  bool push(StreamEvent event, const std::atomic<bool> &cancel);
  std::deque<StreamEvent> take_all();

  // Written by the transfer thread before its final event; read after it.
  PreRequestOutcome before;
  transport::ExchangeResult partial;
  RunContext context;

private:
  std::mutex mutex_;
  std::condition_variable room_;
  std::deque<StreamEvent> events_;
  std::size_t bytes_ = 0;
  std::size_t max_bytes_;
};

} // namespace selvor::send
