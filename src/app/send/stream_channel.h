#pragma once

#include "app/send/execute_request.h"
#include "domain/records/header_pair.h"
#include "script/script_host.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace selvor::send {

struct StreamHead {
  std::string status_text;
  std::vector<HeaderPair> headers;
  std::uint16_t status = 0;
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
using StreamEvent = std::variant<StreamHead, StreamFailed, StreamDone>;

// Events from the transfer thread to the main thread, in order, and the body as it arrives.
// The transfer thread appends the body's bytes without waiting for the main thread, which
// reads what came so far at its own pace and takes the whole body once the final event is in.
class StreamChannel {
public:
  void push(StreamEvent event);
  std::deque<StreamEvent> take_all();

  void reserve_body(std::size_t bytes);
  void append_body(std::string_view bytes);
  std::size_t body_size();
  // Runs `read` on the bytes received so far. The transfer thread keeps appending meanwhile
  // into the room already made; only an append that must move the body waits for the read.
  template <class F> auto read_body(F read) {
    std::string_view received;
    {
      std::lock_guard lock(body_mutex_);
      received = body_;
      body_pinned_ = true;
    }
    struct Unpin {
      StreamChannel &channel;
      ~Unpin() { channel.unpin_body(); }
    } unpin{*this};
    return read(received);
  }
  // The whole body, once the final event has been taken.
  std::string take_body();

  // Written by the transfer thread before its final event; read after it.
  PreRequestOutcome before;
  transport::ExchangeResult partial;
  RunContext context;

private:
  std::mutex mutex_;
  std::deque<StreamEvent> events_;
  void unpin_body();

  std::mutex body_mutex_;
  std::condition_variable body_unpinned_;
  // A read is looking at the body's bytes: they must not move.
  bool body_pinned_ = false;
  std::string body_;
};

} // namespace selvor::send
