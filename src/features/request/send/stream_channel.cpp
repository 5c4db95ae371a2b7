#include "features/request/send/stream_channel.h"

#include "domain/url/percent_encoding.h"
#include "features/request/send/body_blocks.h"
#include "features/request/send/streamed_send.h"
#include "platform/process_memory.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// Blocks from this size on have their pages backed ahead on a thread of their own.
constexpr std::size_t backed_ahead_from = std::size_t{16} << 20;

} // namespace

namespace selvor::send {

void StreamChannel::push(StreamEvent event) {
  std::shared_ptr<gui::TaskState<void>> waiter;
  {
    std::lock_guard lock(mutex_);
    if (!std::holds_alternative<StreamHead>(event)) {
      final_pushed_ = true;
      waiter = std::move(end_waiter_);
    }
    events_.push_back(std::move(event));
  }
  if (waiter)
    waiter->complete();
}

void StreamChannel::wake_at_end(std::shared_ptr<gui::TaskState<void>> waiter) {
  {
    std::lock_guard lock(mutex_);
    if (!final_pushed_) {
      end_waiter_ = std::move(waiter);
      return;
    }
  }
  waiter->complete();
}

std::deque<StreamEvent> StreamChannel::take_all() {
  std::deque<StreamEvent> out;
  std::lock_guard lock(mutex_);
  out.swap(events_);
  return out;
}

void StreamChannel::make_room(std::size_t more) {
  const std::size_t size = block_ ? block_->size() : 0;
  if (block_ && block_->capacity() - size >= more)
    return;
  // Readers may hold views into the full block, so its bytes are copied rather than moved;
  // doubling keeps the copies to about the body's size in all.
  const std::size_t room = std::max(size + more, block_ ? 2 * block_->capacity() : more);
  std::shared_ptr<std::string> next;
  std::size_t backed = 0;
  if (room >= BodyBlocks::kept_from) {
    BodyBlock made = body_blocks().make(room);
    next = std::move(made.block);
    backed = made.backed;
  } else {
    next = std::make_shared<std::string>();
    next->reserve(room);
  }
  // Small pages: a large block asking for huge ones made the system compact and reclaim memory
  // while the bytes waited, hundreds of milliseconds when free memory was short.
  stop_backing();
  if (block_)
    next->append(*block_);
  populated_ = std::max(next->size(), std::min(backed, next->capacity()));
  backed_ = populated_;
  claimed_ = populated_;
  written_ = next->size();
  if (next->capacity() >= backed_ahead_from && populated_ < next->capacity())
    backer_ = std::jthread([this, block = next, from = populated_](const std::stop_token &stop) {
      back_ahead(stop, block->data(), from, block->capacity());
    });
  {
    std::lock_guard lock(body_mutex_);
    block_ = std::move(next);
    block_data_ = block_->data();
  }
  // A body that outgrew a small block has been read in line so far: the reader goes on from
  // there.
  if (block_->capacity() >= backed_ahead_from && !reader_.joinable())
    reader_ = std::jthread(
        [this, from = published_](const std::stop_token &stop) { read_behind(stop, from); });
}

void StreamChannel::back_ahead(const std::stop_token &stop, char *data, std::size_t from,
                               std::size_t to) {
  constexpr std::size_t step = 256u << 10;
  // Far enough ahead for the bytes never to wait, near enough that a slow or short body does
  // not back memory it never fills.
  constexpr std::size_t lead = 64u << 20;
  for (std::size_t at = from; at < to && !stop.stop_requested();) {
    // Asleep until the bytes catch up: a slow transfer must not wake it a thousand times a second.
    if (at > written_.load() + lead) {
      resume_at_.store(at - lead);
      const unsigned wakes = wakes_.load();
      if (written_.load() < at - lead && !stop.stop_requested())
        wakes_.wait(wakes);
      resume_at_.store(SIZE_MAX);
      continue;
    }
    std::size_t claimed = claimed_.load();
    if (claimed > at) {
      at = claimed; // the transfer thread backed these itself
      continue;
    }
    const std::size_t n = std::min(step, to - at);
    if (!claimed_.compare_exchange_strong(claimed, at + n))
      continue;
    platform::populate_pages(data + at, n);
    at += n;
    backed_.store(at, std::memory_order_release);
  }
}

void StreamChannel::stop_backing() {
  if (backer_.joinable()) {
    backer_.request_stop();
    wake_backer();
    backer_.join();
  }
}

void StreamChannel::wake_backer() {
  wakes_.fetch_add(1);
  wakes_.notify_one();
}

void StreamChannel::end_body(bool read_to_end) {
  stop_backing();
  if (reader_.joinable()) {
    {
      std::lock_guard lock(body_mutex_);
      ended_ = true;
    }
    if (!read_to_end)
      reader_.request_stop();
    landed_.notify_one();
    reader_.join();
  }
}

void StreamChannel::reserve_body(std::size_t bytes) {
  const std::size_t size = block_ ? block_->size() : 0;
  if (size == 0)
    ahead_.index.emplace(bytes);
  make_room(bytes > size ? bytes - size : 0);
}

void StreamChannel::append_body(std::string_view bytes) {
  write_body(bytes.size(), [bytes](std::span<char> room) {
    std::memcpy(room.data(), bytes.data(), bytes.size());
    return bytes.size();
  });
}

void StreamChannel::write_body(std::size_t most,
                               const std::function<std::size_t(std::span<char>)> &write) {
  make_room(most);
  // The pages ahead are backed a stretch at a time: one call for many faults.
  const std::size_t size = block_->size();
  const std::size_t end = size + most;
  populated_ = std::max(populated_, backed_.load(std::memory_order_acquire));
  if (end > populated_) {
    constexpr std::size_t stretch = 1u << 20; // about one read: longer stretches measured slower
    const std::size_t until = std::min(block_->capacity(), end + stretch);
    // From where the backer's pages end: those it is backing now are faulted in by the copy
    // at worst.
    std::size_t from = claimed_.load();
    while (from < until && !claimed_.compare_exchange_weak(from, until)) {
    }
    from = std::max(from, populated_);
    if (from < until)
      platform::populate_pages(block_->data() + from, until - from);
    populated_ = until;
  }
  // Past the published length: no reader looks there. Within the capacity, so the block stays
  // where readers hold it.
  block_->resize_and_overwrite(end, [&](char *data, std::size_t) {
    return size + std::min(most, write(std::span<char>(data + size, most)));
  });
  // Sequentially consistent with the backer's `resume_at_` and `written_`: either it sees these
  // bytes or this sees where it waits.
  written_.store(block_->size());
  if (block_->size() >= resume_at_.load())
    wake_backer();
  bool wake = false;
  {
    std::lock_guard lock(body_mutex_);
    published_ = block_->size();
    wake = published_ >= wake_reader_at_;
  }
  if (!reader_.joinable())
    read_ahead(*block_);
  else if (wake)
    landed_.notify_one();
}

void StreamChannel::read_behind(const std::stop_token &stop, std::size_t from) {
  // A stretch at a time, while it is still in the cache, and so that a cancel is not held up.
  constexpr std::size_t stretch = 4u << 20;
  // Woken for a batch of bytes, not for each piece (a fast transfer lands thousands a second),
  // or after a short while for the last bytes of a slow one.
  constexpr std::size_t batch = 1u << 20;
  constexpr auto a_while = std::chrono::milliseconds(10);
  std::unique_lock lock(body_mutex_);
  for (std::size_t read = from;;) {
    if (published_ <= read) {
      // All is read: the next byte wakes it.
      wake_reader_at_ = read + 1;
      landed_.wait(lock, stop, [&] { return published_ > read || ended_; });
    } else if (published_ < read + batch && !ended_) {
      wake_reader_at_ = read + batch;
      landed_.wait_for(lock, stop, a_while, [&] { return published_ >= read + batch || ended_; });
    }
    if (published_ <= read || stop.stop_requested())
      return; // the body ended and all of it is read, or it is not wanted any more
    const std::size_t until = std::min(published_, read + stretch);
    // Holding the block: the body may move on to a larger one meanwhile.
    const SharedBody body = SharedBody::prefix(block_, std::string_view(block_data_, until));
    read = until;
    lock.unlock();
    read_ahead(body.view());
    lock.lock();
  }
}

void StreamChannel::read_ahead(std::string_view text) {
  if (!ahead_.index || not_utf8_.load(std::memory_order_relaxed))
    return; // a byte was not UTF-8: the view is a text of its own, indexed once whole
  const std::string_view fresh = text.substr(ahead_.utf8);
  const std::size_t n = complete_utf8_prefix(fresh);
  if (!url::is_valid_utf8(fresh.substr(0, n))) {
    not_utf8_.store(true, std::memory_order_release);
    return;
  }
  ahead_.utf8 += n;
  // Indexed before the view is told: it then finds the rows of what it shows already cut.
  ahead_.index->grow(text);
  utf8_received_.store(ahead_.utf8, std::memory_order_release);
}

void StreamChannel::extend_shown_rows(std::vector<std::uint32_t> &rows,
                                      std::string_view shown) const {
  if (ahead_.index)
    ahead_.index->extend_rows(rows, shown);
  else
    extend_row_starts(rows, shown);
}

std::size_t StreamChannel::body_size() {
  std::lock_guard lock(body_mutex_);
  return published_;
}

SharedBody StreamChannel::received() {
  std::lock_guard lock(body_mutex_);
  return SharedBody::prefix(block_, std::string_view(block_data_, published_));
}

SharedBody StreamChannel::take_body() {
  std::lock_guard lock(body_mutex_);
  published_ = 0;
  block_data_ = nullptr;
  return SharedBody(std::exchange(block_, nullptr));
}

ReadAhead StreamChannel::take_read_ahead() {
  ReadAhead ahead = std::exchange(ahead_, {});
  if (not_utf8())
    ahead.index.reset();
  return ahead;
}

} // namespace selvor::send
