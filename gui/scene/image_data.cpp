/*
 * Wraps encoded bytes in a shared ImageData numbered from 1, atomically across threads.
 */
#include "gui/scene/image_data.h"

#include <atomic>

namespace gui {

std::shared_ptr<ImageData> ImageData::from_bytes(std::string bytes) {
  static std::atomic<uint64_t> next{0};
  auto d = std::make_shared<ImageData>();
  d->id_ = ++next;
  d->bytes_ = std::move(bytes);
  return d;
}

} // namespace gui
