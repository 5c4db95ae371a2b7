#include "scrivel/types/immutable_string.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace scrivel {

ImmutableString::ImmutableString(std::string_view text) {
  if (text.empty())
    return;
  void *memory = std::malloc(offsetof(Block, data) + text.size() + 1);
  if (!memory)
    throw std::bad_alloc();
  block_ = static_cast<Block *>(memory);
  block_->refs = 1;
  block_->size = static_cast<std::uint32_t>(text.size());
  std::memcpy(block_->data, text.data(), text.size());
  block_->data[text.size()] = '\0';
}

ImmutableString &ImmutableString::operator=(const ImmutableString &other) noexcept {
  if (block_ != other.block_) {
    release();
    block_ = other.block_;
    retain();
  }
  return *this;
}

ImmutableString &ImmutableString::operator=(ImmutableString &&other) noexcept {
  if (this != &other) {
    release();
    block_ = other.block_;
    other.block_ = nullptr;
  }
  return *this;
}

void ImmutableString::release() noexcept {
  if (block_ && --block_->refs == 0)
    std::free(block_);
  block_ = nullptr;
}

} // namespace scrivel
