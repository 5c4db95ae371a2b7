#include "app/send/stream_channel.h"

namespace selvor::send {

bool StreamChannel::push(StreamEvent event, const std::atomic<bool> &cancel) {
  const std::size_t size =
      std::holds_alternative<StreamChunk>(event) ? std::get<StreamChunk>(event).bytes.size() : 0;
  std::unique_lock lock(mutex_);
  while (size > 0 && bytes_ > 0 && bytes_ + size > max_bytes_) {
    if (cancel.load())
      return false;
    room_.wait_for(lock, std::chrono::milliseconds(25));
  }
  bytes_ += size;
  events_.push_back(std::move(event));
  return true;
}

std::deque<StreamEvent> StreamChannel::take_all() {
  std::deque<StreamEvent> out;
  {
    std::lock_guard lock(mutex_);
    out.swap(events_);
    bytes_ = 0;
  }
  room_.notify_all();
  return out;
}

} // namespace selvor::send
