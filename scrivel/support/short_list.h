/*
 * Implements a sequence whose items sit either in a byte buffer inside the object or in one heap
 * block, with data_ pointing at whichever is in use. Element access and iteration go through data_
 * and size_ alone; growth, shrinking, release and moves compare data_ with the buffer's address to
 * tell the two apart. Appends, insertions and upward resizes run through emplace_back, which calls
 * grow_to when the list is full. Move assignment runs release before take, since take expects an
 * empty inline target.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace scrivel {

// A list that keeps its first N items inside its owner and moves them to the heap only when it
// grows beyond N. The syntax tree's argument, operand and statement lists are short, so most
// nodes need no second allocation. Unlike a vector, moving the list moves its items when they
// are inline: a reference to an item does not survive a move of its list.
template <class T, std::size_t N> class ShortList {
  static_assert(N > 0);

public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T &;
  using const_reference = const T &;
  using pointer = T *;
  using const_pointer = const T *;
  using iterator = T *;
  using const_iterator = const T *;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  // The empty body, unlike a defaulted constructor, keeps value-initialization from zeroing the
  // inline buffer.
  ShortList() noexcept {}
  ShortList(ShortList &&other) noexcept { take(other); }
  ShortList(const ShortList &other) requires std::is_copy_constructible_v<T> {
    reserve(other.size_);
    for (const T &v : other)
      push_back(v);
  }
  ShortList(std::initializer_list<T> items) requires std::is_copy_constructible_v<T> {
    reserve(items.size());
    for (const T &v : items)
      push_back(v);
  }
  template <std::input_iterator It> ShortList(It first, It last) {
    for (; first != last; ++first)
      emplace_back(*first);
  }
  ShortList &operator=(ShortList &&other) noexcept {
    if (this != &other) {
      // Brings this list back to empty and inline; take relies on that, as its inline path sets
      // neither data_ nor cap_.
      release();
      take(other);
    }
    return *this;
  }
  ShortList &operator=(const ShortList &other) requires std::is_copy_constructible_v<T> {
    if (this != &other) {
      // Keeps the current storage, so a heap block that is large enough gets reused.
      clear();
      reserve(other.size_);
      for (const T &v : other)
        push_back(v);
    }
    return *this;
  }
  ~ShortList() { release(); }

  size_type size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  size_type capacity() const noexcept { return cap_; }
  T *data() noexcept { return data_; }
  const T *data() const noexcept { return data_; }

  iterator begin() noexcept { return data_; }
  iterator end() noexcept { return data_ + size_; }
  const_iterator begin() const noexcept { return data_; }
  const_iterator end() const noexcept { return data_ + size_; }
  const_iterator cbegin() const noexcept { return data_; }
  const_iterator cend() const noexcept { return data_ + size_; }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

  T &operator[](size_type i) noexcept { return data_[i]; }
  const T &operator[](size_type i) const noexcept { return data_[i]; }
  T &front() noexcept { return data_[0]; }
  const T &front() const noexcept { return data_[0]; }
  T &back() noexcept { return data_[size_ - 1]; }
  const T &back() const noexcept { return data_[size_ - 1]; }

  void reserve(size_type n) {
    if (n > cap_)
      grow_to(n);
  }
  // A heap list of at most N items comes back inline: with N = 4, size 3 and capacity 16, fresh
  // never leaves its own buffer, and the assignment frees the old block.
  void shrink_to_fit() {
    if (is_inline() || size_ == cap_)
      return;
    ShortList fresh;
    fresh.reserve(size_);
    for (T &v : *this)
      fresh.emplace_back(std::move(v));
    *this = std::move(fresh);
  }
  template <class... Args> T &emplace_back(Args &&...args) {
    if (size_ == cap_)
      grow_to(cap_ * 2);
    T *p = ::new (static_cast<void *>(data_ + size_)) T(std::forward<Args>(args)...);
    // Raised after construction, so an item whose constructor throws is never counted or
    // destroyed.
    ++size_;
    return *p;
  }
  void push_back(T &&v) { emplace_back(std::move(v)); }
  void push_back(const T &v) requires std::is_copy_constructible_v<T> { emplace_back(v); }
  // Needs a non-empty list: size_ is unsigned and would wrap below zero.
  void pop_back() noexcept { std::destroy_at(data_ + --size_); }
  void clear() noexcept {
    std::destroy(begin(), end());
    size_ = 0;
  }
  void resize(size_type n) {
    if (n < size_) {
      std::destroy(begin() + n, end());
      size_ = static_cast<std::uint32_t>(n);
      return;
    }
    // One growth up front spares the loop repeated doubling; the new items are value-initialized,
    // so numbers start at zero.
    reserve(n);
    while (size_ < n)
      emplace_back();
  }

  iterator insert(const_iterator at, T &&v) {
    // Kept as an index because emplace_back may move the items to a new block, which leaves the
    // iterator dangling.
    const auto i = static_cast<size_type>(at - data_);
    emplace_back(std::move(v));
    // Appends first, then rotates into place: inserting x at index 1 of [a, b, c] gives [a, b, c,
    // x], then [a, x, b, c].
    std::rotate(data_ + i, data_ + size_ - 1, data_ + size_);
    return data_ + i;
  }
  template <std::input_iterator It> iterator insert(const_iterator at, It first, It last) {
    const auto i = static_cast<size_type>(at - data_);
    const size_type before = size_;
    for (; first != last; ++first)
      emplace_back(*first);
    std::rotate(data_ + i, data_ + before, data_ + size_);
    return data_ + i;
  }
  iterator erase(const_iterator at) { return erase(at, at + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    T *f = data_ + (first - data_);
    T *l = data_ + (last - data_);
    // Slides the tail down over the gap, then destroys the moved-from slots left at the end:
    // erasing indexes 1 and 2 of [a, b, c, d, e] leaves [a, d, e].
    T *new_end = std::move(l, end(), f);
    std::destroy(new_end, end());
    size_ = static_cast<std::uint32_t>(new_end - data_);
    return f;
  }

  friend bool operator==(const ShortList &a, const ShortList &b) requires requires(const T &x) {
    x == x;
  }
  { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

private:
  bool is_inline() const noexcept { return data_ == inline_items(); }
  T *inline_items() noexcept { return reinterpret_cast<T *>(inline_); }
  const T *inline_items() const noexcept { return reinterpret_cast<const T *>(inline_); }

  void grow_to(size_type n) {
    // A heap block holds at least 2 * N items: with N = 4, a request for 5 allocates 8.
    n = std::max<size_type>(n, 2 * N);
    T *fresh = std::allocator<T>().allocate(n);
    std::uninitialized_move(begin(), end(), fresh);
    std::destroy(begin(), end());
    // Must run before data_ and cap_ change, since deallocate needs the old address and the
    // capacity it was allocated with.
    if (!is_inline())
      std::allocator<T>().deallocate(data_, cap_);
    data_ = fresh;
    cap_ = static_cast<std::uint32_t>(n);
  }
  void release() noexcept {
    std::destroy(begin(), end());
    if (!is_inline())
      std::allocator<T>().deallocate(data_, cap_);
    data_ = inline_items();
    size_ = 0;
    cap_ = N;
  }
  // Leaves other empty and inline.
  void take(ShortList &other) noexcept {
    // Inline items cannot change owner by pointer, so they are moved one by one; this list's own
    // data_ and cap_ already describe its inline buffer.
    if (other.is_inline()) {
      std::uninitialized_move(other.begin(), other.end(), inline_items());
      size_ = other.size_;
      std::destroy(other.begin(), other.end());
      other.size_ = 0;
      return;
    }
    // The heap block changes owner and its items stay where they are. Pointing other back at its
    // own buffer keeps both lists from freeing the same block.
    data_ = other.data_;
    size_ = other.size_;
    cap_ = other.cap_;
    other.data_ = other.inline_items();
    other.size_ = 0;
    other.cap_ = N;
  }

  // Either this object's own buffer or a heap block it owns, never another list's buffer.
  T *data_ = inline_items();
  std::uint32_t size_ = 0;
  std::uint32_t cap_ = N;
  alignas(T) unsigned char inline_[N * sizeof(T)];
};

// Removes the items that satisfy pred, keeps the order of the rest and returns how many went.
template <class T, std::size_t N, class Pred>
typename ShortList<T, N>::size_type erase_if(ShortList<T, N> &list, Pred pred) {
  auto it = std::remove_if(list.begin(), list.end(), pred);
  const auto removed = static_cast<typename ShortList<T, N>::size_type>(list.end() - it);
  list.erase(it, list.end());
  return removed;
}

} // namespace scrivel
