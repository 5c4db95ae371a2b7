#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace scrivel {

// Address space for a stack that never moves, committed by the system page by page as it is
// touched. Throws std::bad_alloc when the reservation fails or is full. A thread keeps a few
// released reservations for the next stacks, so that a stack made and dropped without a push
// (a folding run, say) costs no system call.
void *stable_stack_reserve(std::size_t bytes);
// What a released stack keeps committed: a reused reservation starts with these pages.
inline constexpr std::size_t stable_stack_kept_bytes = std::size_t{64} << 10;
// `touched` bytes from the start were ever written.
void stable_stack_release(void *p, std::size_t bytes, std::size_t touched) noexcept;

// A stack whose elements never move: references into it stay valid while other elements are
// pushed (a native function may hold a variable while a callback pushes a function frame),
// and the elements are contiguous, so a frame is a plain pointer.
template <class T, std::size_t MaxElements = std::size_t{1} << 22> class StableStack {
public:
  StableStack() = default;
  StableStack(const StableStack &) = delete;
  StableStack &operator=(const StableStack &) = delete;
  StableStack(StableStack &&other) noexcept
      : data_(other.data_), size_(other.size_), reached_(other.reached_) {
    other.data_ = nullptr;
    other.size_ = 0;
    other.reached_ = 0;
  }
  StableStack &operator=(StableStack &&other) noexcept {
    if (this != &other) {
      free_storage();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      reached_ = std::exchange(other.reached_, 0);
    }
    return *this;
  }
  ~StableStack() { free_storage(); }

  static constexpr std::size_t max_size() noexcept { return MaxElements; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  // Stable for the stack's whole life once storage exists.
  T *data() noexcept { return data_; }
  void ensure_storage() {
    if (!data_)
      data_ = static_cast<T *>(stable_stack_reserve(MaxElements * sizeof(T)));
  }
  T &operator[](std::size_t i) noexcept { return data_[i]; }
  const T &operator[](std::size_t i) const noexcept { return data_[i]; }
  T &back() noexcept { return data_[size_ - 1]; }

  // For a stack whose storage exists: only the bound is checked.
  T &push_back_reserved(const T &v) {
    if (__builtin_expect(size_ == MaxElements, 0))
      throw std::bad_alloc();
    T *p = new (data_ + size_) T(v);
    ++size_;
    reached_ = size_ > reached_ ? size_ : reached_;
    return *p;
  }
  T &push_back_reserved(T &&v) {
    if (__builtin_expect(size_ == MaxElements, 0))
      throw std::bad_alloc();
    T *p = new (data_ + size_) T(std::move(v));
    ++size_;
    reached_ = size_ > reached_ ? size_ : reached_;
    return *p;
  }
  // n elements made at once, make(p, i) constructing element i at p: one bound check for
  // them all. For a stack whose storage exists.
  template <class Make> [[gnu::always_inline]] T *push_n_reserved(std::size_t n, Make make) {
    if (__builtin_expect(n > MaxElements - size_, 0))
      throw std::bad_alloc();
    T *p = data_ + size_;
    for (std::size_t i = 0; i < n; ++i)
      make(p + i, i);
    size_ += n;
    reached_ = size_ > reached_ ? size_ : reached_;
    return p;
  }
  T &push_back(const T &v) {
    if (__builtin_expect(!data_ || size_ == MaxElements, 0))
      grow();
    T *p = new (data_ + size_) T(v);
    ++size_;
    reached_ = size_ > reached_ ? size_ : reached_;
    return *p;
  }
  T &push_back(T &&v) {
    if (__builtin_expect(!data_ || size_ == MaxElements, 0))
      grow();
    T *p = new (data_ + size_) T(std::move(v));
    ++size_;
    reached_ = size_ > reached_ ? size_ : reached_;
    return *p;
  }
  [[gnu::always_inline]] void pop_back() noexcept {
    --size_;
    data_[size_].~T();
  }
  void truncate(std::size_t len) noexcept {
    while (size_ > len)
      pop_back();
  }
  void clear() noexcept { truncate(0); }
  // Drops the elements above len without destroying them: for elements whose destruction
  // would be wrong (texts lent without a count).
  void forget_above(std::size_t len) noexcept { size_ = len; }
  // Removes [from, to), moving later elements down.
  void erase(std::size_t from, std::size_t to) {
    std::size_t n = to - from;
    for (std::size_t i = to; i < size_; ++i)
      data_[i - n] = std::move(data_[i]);
    truncate(size_ - n);
  }

private:
  [[gnu::noinline]] void grow() {
    if (size_ == MaxElements)
      throw std::bad_alloc();
    ensure_storage();
  }
  void free_storage() noexcept {
    clear();
    if (data_)
      stable_stack_release(data_, MaxElements * sizeof(T), reached_ * sizeof(T));
    data_ = nullptr;
    reached_ = 0;
  }

  T *data_ = nullptr;
  std::size_t size_ = 0;
  // The most elements ever stored: the pages they touched go back to the system on release.
  std::size_t reached_ = 0;
};

} // namespace scrivel
