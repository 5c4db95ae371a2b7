#include "app/send/stream_channel.h"

#include "platform/process_memory.h"

#include <algorithm>

namespace selvor::send {

void prefer_huge_pages_for(std::string &body) {
  // Most of the time of filling fresh memory goes to its page faults.
  if (body.capacity() >= (std::size_t{4} << 20))
    platform::prefer_huge_pages(body.data(), body.capacity());
}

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

void StreamChannel::reserve_body(std::size_t bytes) {
  std::unique_lock lock(body_mutex_);
  body_unpinned_.wait(lock, [this] { return !body_pinned_; });
  grow_body(bytes);
}

void StreamChannel::grow_body(std::size_t bytes) {
  if (bytes <= body_.capacity())
    return;
  body_.reserve(bytes);
  prefer_huge_pages_for(body_);
}

void StreamChannel::append_body(std::string_view bytes) {
  std::unique_lock lock(body_mutex_);
  if (body_.size() + bytes.size() > body_.capacity()) {
    body_unpinned_.wait(lock, [this] { return !body_pinned_; });
    grow_body(std::max(body_.size() + bytes.size(), body_.capacity() * 2));
  }
  body_.append(bytes);
}

void StreamChannel::unpin_body() {
  {
    std::lock_guard lock(body_mutex_);
    body_pinned_ = false;
  }
  body_unpinned_.notify_all();
}

std::size_t StreamChannel::body_size() {
  std::lock_guard lock(body_mutex_);
  return body_.size();
}

std::string StreamChannel::take_body() {
  std::lock_guard lock(body_mutex_);
  return std::move(body_);
}

} // namespace selvor::send
