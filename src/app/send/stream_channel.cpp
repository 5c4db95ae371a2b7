#include "app/send/stream_channel.h"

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

void StreamChannel::reserve_body(std::size_t bytes) {
  std::unique_lock lock(body_mutex_);
  body_unpinned_.wait(lock, [this] { return !body_pinned_; });
  body_.reserve(bytes);
}

void StreamChannel::append_body(std::string_view bytes) {
  std::unique_lock lock(body_mutex_);
  if (body_.size() + bytes.size() > body_.capacity())
    body_unpinned_.wait(lock, [this] { return !body_pinned_; });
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
