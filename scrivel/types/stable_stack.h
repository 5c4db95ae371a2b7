#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace scrivel {

// A stack whose elements never move: references into it stay valid while other elements are
// pushed (a native function may hold a variable while a callback pushes a function frame).
template <class T, std::size_t ChunkBits = 8> class StableStack {
  static constexpr std::size_t chunk_size = std::size_t{1} << ChunkBits;
  static constexpr std::size_t mask = chunk_size - 1;
  struct alignas(T) Slot {
    unsigned char bytes[sizeof(T)];
  };

public:
  StableStack() = default;
  StableStack(const StableStack &) = delete;
  StableStack &operator=(const StableStack &) = delete;
  StableStack(StableStack &&other) noexcept
      : chunks_(std::move(other.chunks_)), size_(other.size_) {
    other.size_ = 0;
  }
  StableStack &operator=(StableStack &&other) noexcept {
    if (this != &other) {
      clear();
      chunks_ = std::move(other.chunks_);
      size_ = other.size_;
      other.size_ = 0;
    }
    return *this;
  }
  ~StableStack() { clear(); }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  T &operator[](std::size_t i) noexcept {
    return *std::launder(reinterpret_cast<T *>(&chunks_[i >> ChunkBits][i & mask]));
  }
  const T &operator[](std::size_t i) const noexcept {
    return *std::launder(reinterpret_cast<const T *>(&chunks_[i >> ChunkBits][i & mask]));
  }
  T &back() noexcept { return (*this)[size_ - 1]; }

  T &push_back(T &&v) {
    if ((size_ >> ChunkBits) == chunks_.size())
      chunks_.push_back(std::make_unique<Slot[]>(chunk_size));
    T *p = new (&chunks_[size_ >> ChunkBits][size_ & mask]) T(std::move(v));
    ++size_;
    return *p;
  }
  void pop_back() noexcept {
    --size_;
    (*this)[size_].~T();
  }
  void truncate(std::size_t len) noexcept {
    while (size_ > len)
      pop_back();
  }
  void clear() noexcept { truncate(0); }
  // Removes [from, to), moving later elements down.
  void erase(std::size_t from, std::size_t to) {
    std::size_t n = to - from;
    for (std::size_t i = to; i < size_; ++i)
      (*this)[i - n] = std::move((*this)[i]);
    truncate(size_ - n);
  }

private:
  std::vector<std::unique_ptr<Slot[]>> chunks_;
  std::size_t size_ = 0;
};

} // namespace scrivel
