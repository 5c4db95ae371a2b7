#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace scrivel {

// What the values made on this thread hold while the meter is set: a host bounds one script
// run by it. `text_bytes` counts the bytes of texts, `items` the slots of arrays and maps (what
// their blocks have room for). A value made before the meter was set and freed while it is
// takes nothing off (the counts never go below zero).
struct ValueMeter {
  std::uint64_t text_bytes = 0;
  std::uint64_t items = 0;
};
inline thread_local ValueMeter *value_meter = nullptr;

// Sets the thread's meter for its lifetime; with null, nothing made meanwhile is counted.
class ValueMeterScope {
public:
  explicit ValueMeterScope(ValueMeter *meter) noexcept : saved_(value_meter) {
    value_meter = meter;
  }
  ~ValueMeterScope() { value_meter = saved_; }
  ValueMeterScope(const ValueMeterScope &) = delete;
  ValueMeterScope &operator=(const ValueMeterScope &) = delete;

private:
  ValueMeter *saved_;
};

// The allocator of arrays' and maps' slots: each block counts toward the thread's meter.
template <typename T> struct ItemAllocator {
  using value_type = T;
  ItemAllocator() noexcept = default;
  template <typename U> ItemAllocator(const ItemAllocator<U> &) noexcept {}

  T *allocate(std::size_t n) {
    T *p = std::allocator<T>{}.allocate(n);
    if (value_meter)
      value_meter->items += n;
    return p;
  }
  void deallocate(T *p, std::size_t n) noexcept {
    if (value_meter)
      value_meter->items -= std::min<std::uint64_t>(value_meter->items, n);
    std::allocator<T>{}.deallocate(p, n);
  }
  friend bool operator==(const ItemAllocator &, const ItemAllocator &) noexcept { return true; }
};

} // namespace scrivel
