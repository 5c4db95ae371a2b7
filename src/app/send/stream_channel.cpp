#include "app/send/stream_channel.h"

#include "app/send/streamed_send.h"
#include "domain/url/percent_encoding.h"
#include "platform/process_memory.h"

#include <algorithm>

namespace selvor::send {

void StreamChannel::push(StreamEvent event) {
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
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
  auto next = std::make_shared<std::string>();
  next->reserve(std::max(size + more, block_ ? 2 * block_->capacity() : more));
  // A large block on large pages: far fewer faults to back it, and fewer misses for the pass
  // that indexes it. A small one stays in the heap as it is.
  if (next->capacity() >= (std::size_t{4} << 20))
    platform::prefer_huge_pages(next->data(), next->capacity());
  if (block_)
    next->append(*block_);
  populated_ = next->size();
  std::lock_guard lock(body_mutex_);
  block_ = std::move(next);
  block_data_ = block_->data();
}

void StreamChannel::reserve_body(std::size_t bytes) {
  const std::size_t size = block_ ? block_->size() : 0;
  make_room(bytes > size ? bytes - size : 0);
  if (size == 0)
    ahead_.index.emplace(bytes);
}

void StreamChannel::append_body(std::string_view bytes) {
  make_room(bytes.size());
  // The pages ahead are backed a stretch at a time: one call for many faults.
  const std::size_t end = block_->size() + bytes.size();
  if (end > populated_) {
    constexpr std::size_t stretch = 1u << 20; // about one read: longer stretches measured slower
    const std::size_t until = std::min(block_->capacity(), end + stretch);
    platform::populate_pages(block_->data() + populated_, until - populated_);
    populated_ = until;
  }
  // Past the published length: no reader looks there.
  block_->append(bytes);
  {
    std::lock_guard lock(body_mutex_);
    published_ = block_->size();
  }
  read_ahead();
}

void StreamChannel::read_ahead() {
  if (!ahead_.index)
    return; // a byte was not UTF-8: the view is a text of its own, indexed once whole
  const std::string_view text(*block_);
  const std::string_view fresh = text.substr(ahead_.utf8);
  const std::size_t n = complete_utf8_prefix(fresh);
  if (!url::is_valid_utf8(fresh.substr(0, n))) {
    ahead_.index.reset();
    return;
  }
  ahead_.utf8 += n;
  ahead_.index->grow(text);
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

ReadAhead StreamChannel::take_read_ahead() { return std::exchange(ahead_, {}); }

} // namespace selvor::send
