/*
 * Gives typed read access to a Dynamic without copying the value out. Each read_lock function
 * hands read_lock_as a small getter that returns a pointer or null; it is tried on the value
 * itself, then on the contents of a shared cell. The pointers lead into the value, so the value
 * must outlive them.
 */
#include "scrivel/types/read_lock.h"

#include "scrivel/support/internal_error.h"

#include <limits>

namespace scrivel {

namespace {

template <class T, class Get> ReadLock<T> read_lock_as(const Dynamic &value, Get get) {
  if (const T *plain = get(value))
    return {plain, nullptr};
  if (!value.is_shared())
    return {};
  SharedCell &cell = value.as_shared();
  // A negative count means the cell is being written, and a count at its maximum has no room for
  // another reader; both give an empty lock.
  if (cell.borrow < 0 || cell.borrow == std::numeric_limits<decltype(cell.borrow)>::max())
    return {};
  // Raised before the look inside, lowered again when the value is of another type.
  ++cell.borrow;
  // On a match the raised count passes to the returned ReadLock, which lowers it on release.
  if (const T *inner = get(cell.value))
    return {inner, &cell};
  --cell.borrow;
  return {};
}

template <class H> auto host_value_of(TypeId id) {
  return [id](const Dynamic &v) -> const decltype(H::value) * {
    const H *h = host_as<H>(v, id);
    return h ? &h->value : nullptr;
  };
}

} // namespace

ReadLock<ExclusiveRange> read_lock_range(const Dynamic &value) {
  return read_lock_as<ExclusiveRange>(value,
                                      host_value_of<ExclusiveRangeHost>(type_ids::exclusive_range));
}

ReadLock<InclusiveRange> read_lock_range_inclusive(const Dynamic &value) {
  return read_lock_as<InclusiveRange>(value,
                                      host_value_of<InclusiveRangeHost>(type_ids::inclusive_range));
}

ReadLock<FnPtr> read_lock_fn_ptr(const Dynamic &value) {
  return read_lock_as<FnPtr>(value, [](const Dynamic &v) -> const FnPtr * {
    return v.is(Kind::fn_ptr) ? &v.as_fn_ptr() : nullptr;
  });
}

ReadLock<ScriptMap> read_lock_map(const Dynamic &value) {
  return read_lock_as<ScriptMap>(value, [](const Dynamic &v) -> const ScriptMap * {
    return v.is(Kind::map) ? &v.as_map() : nullptr;
  });
}

const ExclusiveRange &index_value_as_range(const Dynamic &value) {
  // No shared cell is opened here and no read count is raised, so the caller must keep the value
  // alive and unchanged while it uses the reference.
  const auto *h = host_as<ExclusiveRangeHost>(value, type_ids::exclusive_range);
  if (!h)
    internal_error("index value is not an exclusive range");
  return h->value;
}

const InclusiveRange &index_value_as_range_inclusive(const Dynamic &value) {
  const auto *h = host_as<InclusiveRangeHost>(value, type_ids::inclusive_range);
  if (!h)
    internal_error("index value is not an inclusive range");
  return h->value;
}

} // namespace scrivel
