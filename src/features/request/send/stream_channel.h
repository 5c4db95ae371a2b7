#pragma once

#include "domain/records/header_pair.h"
#include "domain/response/body_view.h"
#include "domain/response/shared_body.h"
#include "features/request/send/execute_request.h"
#include "gui/exec/task_state.h"
#include "script/script_host.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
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
  // What stopped the exchange short of its answer (the redirect limit).
  std::optional<std::string> note;
};
using StreamEvent = std::variant<StreamHead, StreamFailed, StreamDone>;

// What was learnt of the body as it came: how many of its first bytes are known to be UTF-8
// (all of it but a last character still missing bytes, while it is), and while all are, their
// index.
struct ReadAhead {
  std::size_t utf8 = 0;
  std::optional<GrowingIndex> index;
};

// Events from the transfer thread to the main thread, in order, and the body as it arrives.
// The transfer thread appends the body's bytes into one block without waiting for the main
// thread, which reads what came so far at its own pace, as a prefix of that block, and takes
// the whole body once the final event is in.
class StreamChannel {
public:
  void push(StreamEvent event);
  std::deque<StreamEvent> take_all();
  // Completes `waiter` when the final event is pushed, or at once if it has been: the main
  // thread takes the end of the send when it comes, not at its next tick. Replaces the waiter
  // set before.
  void wake_at_end(std::shared_ptr<gui::TaskState<void>> waiter);

  // Called by the transfer thread only.
  void reserve_body(std::size_t bytes);
  void append_body(std::string_view bytes);
  // No more bytes come: the pages still ahead are left unbacked, and what came is read to
  // its end unless the body is not wanted (a cancel).
  void end_body(bool read_to_end = true);

  std::size_t body_size();
  // The bytes received so far. They are never written again: the transfer thread appends past
  // them, and a body outgrowing its block moves on to a larger one, the old one left to those
  // who still hold it.
  SharedBody received();
  // The whole body, once the final event has been taken.
  SharedBody take_body();
  // How many of the first bytes are known to be UTF-8 so far.
  std::size_t utf8_received() const { return utf8_received_.load(std::memory_order_acquire); }
  // A byte past `utf8_received` was found not to be UTF-8: no more bytes will be known to be.
  bool not_utf8() const { return not_utf8_.load(std::memory_order_acquire); }
  // What `extend_row_starts` makes of `rows` for `shown`, a prefix of the body received that
  // is known to be UTF-8, with the rows the body's reader has already cut copied from it.
  void extend_shown_rows(std::vector<std::uint32_t> &rows, std::string_view shown) const;
  // Once the body has ended and the final event has been taken.
  ReadAhead take_read_ahead();

  // Written by the transfer thread before its final event; read after it.
  PreRequestOutcome before;
  transport::ExchangeResult partial;
  RunContext context;

private:
  std::mutex mutex_;
  std::deque<StreamEvent> events_;
  std::shared_ptr<gui::TaskState<void>> end_waiter_; // under `mutex_`
  bool final_pushed_ = false;                        // under `mutex_`

  // Makes room for `more` bytes: a larger block when this one is full.
  void make_room(std::size_t more);
  void write_body(std::size_t most, const std::function<std::size_t(std::span<char>)> &write);
  // The transfer thread's block, and its bytes' start; set under `body_mutex_`, which readers
  // take to copy them with the published length.
  std::shared_ptr<std::string> block_;
  const char *block_data_ = nullptr;
  // The block's bytes up to here have their pages backed, or the backer is backing them.
  std::size_t populated_ = 0;
  // A large block's pages are backed ahead of the bytes on a thread of their own, up to
  // `backed_`: most of a large body's time is the system backing fresh memory, which then
  // overlaps the reading of the bytes.
  void back_ahead(const std::stop_token &stop, char *data, std::size_t from, std::size_t to);
  void stop_backing();
  std::atomic<std::size_t> backed_ = 0;
  // The block's pages up to here are backed or being backed, by the backer or by the transfer
  // thread when the bytes catch up with the backer: neither backs the other's pages, as two
  // threads backing the same pages spend most of their time waiting on each other's locks.
  std::atomic<std::size_t> claimed_ = 0;
  std::atomic<std::size_t> written_ = 0;
  // A backer far enough ahead sleeps until the bytes reach `resume_at_`; the transfer thread
  // wakes it then (`wakes_`), not at every append.
  std::atomic<std::size_t> resume_at_ = SIZE_MAX;
  std::atomic<unsigned> wakes_ = 0;
  void wake_backer();
  std::jthread backer_;
  std::mutex body_mutex_;
  std::size_t published_ = 0;

  // The body is read as it lands, so that nothing of it is left to walk after its last byte:
  // checked to be UTF-8, and its index grown. A small body is read by the transfer thread,
  // a large one on a thread of its own just behind it, so that the transfer thread only takes
  // the bytes in.
  void read_ahead(std::string_view text);
  // Reads the bytes from `from` on, those before having been read by the transfer thread.
  void read_behind(const std::stop_token &stop, std::size_t from);
  // Its index is kept until it is taken, also once a byte is found not to be UTF-8, since the
  // main thread may be reading its rows.
  ReadAhead ahead_{0, GrowingIndex()};
  std::atomic<std::size_t> utf8_received_ = 0;
  std::atomic<bool> not_utf8_ = false;
  std::condition_variable_any landed_;
  bool ended_ = false; // under `body_mutex_`
  // The reader waits for the bytes to reach this; under `body_mutex_`.
  std::size_t wake_reader_at_ = 0;
  std::jthread reader_;
};

} // namespace selvor::send
