/*
 * Gives the sized integer types their own ranges and step ranges through templates instantiated
 * once per type. Natives build a RangeHost or StepHost, the type id from Ids leads a loop to
 * iterate_range or iterate_step, and the iterator made there walks its own copy of the bounds. The
 * four register functions only choose the types and their order; std::int64_t is absent because
 * iter_basic.cpp handles the script integer.
 */
#include "scrivel/packages/iter_sized.h"

#include "scrivel/module/script_module.h"
#include "scrivel/packages/iter_types.h"
#include "scrivel/packages/package_support.h"
#include "scrivel/types/sized_number.h"

#include <string_view>

namespace scrivel {

namespace {

// The hash runs over kind and type name with nothing between them, so the joined texts must stay
// distinct. Changing a kind string or a SizedId name changes the id, and values made under the old
// one no longer find their iterator.
template <class T> struct Ids {
  static constexpr TypeId exclusive = sized_range_id("range", SizedId<T>::name);
  static constexpr TypeId inclusive = sized_range_id("range=", SizedId<T>::name);
  static constexpr TypeId step = sized_range_id("step", SizedId<T>::name);
};

// Inclusive is part of the type, so the two kinds have separate ids and a cast to the wrong one is
// not caught at run time.
template <class T, bool Inclusive> class RangeHost final : public HostValue {
public:
  RangeHost(T s, T e) : start(s), end(e) {}
  TypeId host_type_id() const noexcept override {
    return Inclusive ? Ids<T>::inclusive : Ids<T>::exclusive;
  }
  std::string_view host_type_name() const noexcept override {
    return Inclusive ? "range=" : "range";
  }
  std::unique_ptr<HostValue> clone_host() const override {
    auto c = std::make_unique<RangeHost>(start, end);
    // The constructor does not take this flag; without the assignment a clone of a finished range
    // would start over.
    c->exhausted = exhausted;
    return c;
  }
  T start, end;
  bool exhausted = false;
};

// Holds what make_step worked out. The class does not check dir against the bounds, so a StepHost
// built elsewhere must follow the same rule: +1 up, -1 down, 0 for empty.
template <class T> class StepHost final : public HostValue {
public:
  StepHost(T f, T t, T s, int d) : from(f), to(t), step(s), dir(d) {}
  TypeId host_type_id() const noexcept override { return Ids<T>::step; }
  std::string_view host_type_name() const noexcept override { return "range"; }
  std::unique_ptr<HostValue> clone_host() const override {
    return std::make_unique<StepHost>(from, to, step, dir);
  }
  T from, to, step;
  int dir;
};

template <class T> T value(const Dynamic *v) { return sized_value<T>(*v); }

// Bounds in reverse order are accepted; the iterator's first test then ends the loop at once.
template <class T> NativeResult range2(const CallContext &, CallArgs a) {
  return Dynamic::from_host(std::make_unique<RangeHost<T, false>>(value<T>(a[0]), value<T>(a[1])));
}

// A zero step is an error. A first step that leaves the type still gives the start when it
// lies before the end: the range then holds that one value.
template <class T> NativeResult make_step(T from, T to, T step) {
  T n;
  int dir;
  // The builtin checks the sum against T itself, not the wider int that small types are promoted
  // to. Over u8, range(250, 255, 10) overflows at 260, gets dir 1 and holds only 250.
  if (__builtin_add_overflow(from, step, &n)) {
    dir = from < to && step > 0 ? 1 : from > to && step < 0 ? -1 : 0;
  } else {
    if (n == from)
      return pkg::fail(
          err_in_function_call("range", "", arithmetic_error("step value cannot be zero"), {}));
    // An unsigned type can only count upwards, as its step is never negative: range(5, 1, 1) gets
    // dir 0 and is empty.
    dir = from < to && n > from ? 1 : from > to && n < from ? -1 : 0;
  }
  return Dynamic::from_host(std::make_unique<StepHost<T>>(from, to, step, dir));
}

template <class T> NativeResult range3(const CallContext &, CallArgs a) {
  return make_step<T>(value<T>(a[0]), value<T>(a[1]), value<T>(a[2]));
}
// The cast fits exclusive ranges of the same T alone, which the row in steps_of ensures by naming
// Ids<T>::exclusive.
template <class T> NativeResult range_step(const CallContext &, CallArgs a) {
  const auto &r = static_cast<const RangeHost<T, false> &>(a[0]->as_host());
  return make_step<T>(r.start, r.end, value<T>(a[1]));
}

// Walks from start to end by ones. For an exclusive range the first test already stops at the end,
// so only an inclusive one reaches the branch that sets done_.
template <class T, bool Inclusive> class SizedRangeIter final : public ValueIterator {
public:
  explicit SizedRangeIter(const RangeHost<T, Inclusive> &r) : cur_(r.start), end_(r.end) {
    done_ = r.exhausted;
  }
  bool next(Dynamic &out) override {
    if (done_ || (Inclusive ? cur_ > end_ : cur_ >= end_))
      return false;
    out = dynamic_from_sized<T>(cur_);
    // The end itself may be the largest value of the type: stop there instead of stepping.
    if (cur_ == end_)
      done_ = true;
    else
      ++cur_;
    return true;
  }

private:
  T cur_, end_;
  bool done_ = false;
};

// The last value before the end is given even when the step after it would leave the type.
template <class T> class SizedStepIter final : public ValueIterator {
public:
  explicit SizedStepIter(const StepHost<T> &r)
      : from_(r.from), to_(r.to), step_(r.step), dir_(r.dir) {}
  bool next(Dynamic &out) override {
    if (dir_ == 0)
      return false;
    T v = from_;
    // The addition must come first, since it also moves from_ on for the two end tests. On
    // overflow from_ holds a wrapped value, which is never given because dir_ becomes 0. Over u8,
    // range(250, 255, 3) gives 250, then 253 while 256 overflows, then stops.
    if (__builtin_add_overflow(from_, step_, &from_) || (dir_ > 0 && from_ >= to_) ||
        (dir_ < 0 && from_ <= to_))
      dir_ = 0;
    out = dynamic_from_sized<T>(v);
    return true;
  }

private:
  T from_, to_, step_;
  int dir_;
};

// Serves as the registered callback: v ends with the call, so the iterator copies the bounds and
// the flag out of the host.
template <class T, bool Inclusive> std::unique_ptr<ValueIterator> iterate_range(Dynamic v) {
  return std::make_unique<SizedRangeIter<T, Inclusive>>(
      static_cast<const RangeHost<T, Inclusive> &>(v.as_host()));
}
template <class T> std::unique_ptr<ValueIterator> iterate_step(Dynamic v) {
  return std::make_unique<SizedStepIter<T>>(static_cast<const StepHost<T> &>(v.as_host()));
}

// Inclusive ranges get an iterator but no native here, since range(a, b) makes the exclusive kind.
template <class T> void ranges_of(ScriptModule &m) {
  constexpr TypeId t = SizedId<T>::id;
  m.set_type_iterator(Ids<T>::exclusive, iterate_range<T, false>);
  m.register_native({"range", range2<T>, pkg::P, 2, {t, t}, Ids<T>::exclusive});
  m.set_type_iterator(Ids<T>::inclusive, iterate_range<T, true>);
}

template <class T> void steps_of(ScriptModule &m) {
  constexpr TypeId t = SizedId<T>::id;
  m.set_type_iterator(Ids<T>::step, iterate_step<T>);
  m.register_native({"range", range3<T>, pkg::P, 3, {t, t, t}, Ids<T>::step});
  m.register_native({"range", range_step<T>, pkg::P, 2, {Ids<T>::exclusive, t}, Ids<T>::step});
}

} // namespace

// Split into small and large so that the caller can register the script integer's forms again
// between the two groups.
void register_sized_ranges_small(ScriptModule &m) {
  ranges_of<std::int8_t>(m);
  ranges_of<std::uint8_t>(m);
  ranges_of<std::int16_t>(m);
  ranges_of<std::uint16_t>(m);
  ranges_of<std::int32_t>(m);
  ranges_of<std::uint32_t>(m);
}
void register_sized_ranges_large(ScriptModule &m) {
  ranges_of<std::uint64_t>(m);
  ranges_of<Int128>(m);
  ranges_of<UInt128>(m);
}
void register_sized_steps_small(ScriptModule &m) {
  steps_of<std::int8_t>(m);
  steps_of<std::uint8_t>(m);
  steps_of<std::int16_t>(m);
  steps_of<std::uint16_t>(m);
  steps_of<std::int32_t>(m);
  steps_of<std::uint32_t>(m);
}
void register_sized_steps_large(ScriptModule &m) {
  steps_of<std::uint64_t>(m);
  steps_of<Int128>(m);
  steps_of<UInt128>(m);
}

} // namespace scrivel
