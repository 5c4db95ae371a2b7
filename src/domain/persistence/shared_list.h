/*
 * Implements copy-on-write over a vector: reads go through `items()`, which does not copy, and
 * changes go through `mut()`, which first makes the items this list's own. A null pointer stands
 * for the empty list.
 */
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace selvor::persistence {

// A list that shares its items with whoever handed them over (a save shares the application's
// library instead of copying it); a change copies them first, unless nobody else holds them.
template <class T> class SharedList {
public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;
  using iterator = const_iterator;

  SharedList() = default;
  SharedList(std::vector<T> items) : items_(std::make_shared<std::vector<T>>(std::move(items))) {}
  SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}
  explicit SharedList(std::shared_ptr<std::vector<T>> shared) : items_(std::move(shared)) {}

  const std::vector<T> &items() const { return items_ ? *items_ : empty_list(); }
  operator const std::vector<T> &() const { return items(); }
  const_iterator begin() const { return items().begin(); }
  const_iterator end() const { return items().end(); }
  std::size_t size() const { return items().size(); }
  bool empty() const { return items().empty(); }
  const T &operator[](std::size_t i) const { return items()[i]; }

  // With three items shared by two lists, a `push_back` on one leaves it with four and the other
  // with three. References and iterators taken before the call may still point at the old items.
  std::vector<T> &mut() {
    if (!items_)
      items_ = std::make_shared<std::vector<T>>();
    else if (items_.use_count() > 1)
      items_ = std::make_shared<std::vector<T>>(*items_);
    return *items_;
  }
  // Chosen on a non-const list even for reading, and so can copy the items; `items()[i]` reads
  // without that.
  T &operator[](std::size_t i) { return mut()[i]; }
  void push_back(T item) { mut().push_back(std::move(item)); }
  // Drops only this list's hold; other holders keep their items.
  void clear() { items_.reset(); }

  friend bool operator==(const SharedList &a, const SharedList &b) {
    return a.items() == b.items();
  }
  friend bool operator==(const SharedList &a, const std::vector<T> &b) { return a.items() == b; }

private:
  // Static, so the reference that `items()` returns for a null pointer outlives the call.
  static const std::vector<T> &empty_list() {
    static const std::vector<T> none;
    return none;
  }
  std::shared_ptr<std::vector<T>> items_;
};

} // namespace selvor::persistence
