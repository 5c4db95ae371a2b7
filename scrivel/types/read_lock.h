#pragma once

#include "scrivel/types/dynamic.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/host_types.h"
#include "scrivel/types/script_map.h"

namespace scrivel {

// Reading a value as one type without taking it out: a plain reference into the value, or,
// through a shared cell, a guard that keeps the cell's read count raised while it lives (so
// that no write can start meanwhile). Empty when the value is not of the type or its cell is
// being written.
template <class T> class ReadLock {
public:
  ReadLock() noexcept = default;
  ReadLock(const T *value, SharedCell *cell) noexcept : value_(value), cell_(cell) {}
  ReadLock(ReadLock &&other) noexcept : value_(other.value_), cell_(other.cell_) {
    other.value_ = nullptr;
    other.cell_ = nullptr;
  }
  ReadLock &operator=(ReadLock &&other) noexcept {
    if (this != &other) {
      release();
      value_ = other.value_;
      cell_ = other.cell_;
      other.value_ = nullptr;
      other.cell_ = nullptr;
    }
    return *this;
  }
  ReadLock(const ReadLock &) = delete;
  ReadLock &operator=(const ReadLock &) = delete;
  ~ReadLock() { release(); }

  explicit operator bool() const noexcept { return value_ != nullptr; }
  const T &operator*() const noexcept { return *value_; }
  const T *operator->() const noexcept { return value_; }
  // Whether this lock holds a shared cell's read count.
  bool holds_cell() const noexcept { return cell_ != nullptr; }

private:
  void release() noexcept {
    if (cell_)
      --cell_->borrow;
    cell_ = nullptr;
    value_ = nullptr;
  }
  const T *value_ = nullptr;
  SharedCell *cell_ = nullptr;
};

ReadLock<ExclusiveRange> read_lock_range(const Dynamic &value);
ReadLock<InclusiveRange> read_lock_range_inclusive(const Dynamic &value);
ReadLock<FnPtr> read_lock_fn_ptr(const Dynamic &value);
ReadLock<ScriptMap> read_lock_map(const Dynamic &value);

// The range an index value holds; the caller has checked its type id (anything else is a
// broken invariant and stops the program).
const ExclusiveRange &index_value_as_range(const Dynamic &value);
const InclusiveRange &index_value_as_range_inclusive(const Dynamic &value);

} // namespace scrivel
