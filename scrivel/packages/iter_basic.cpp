/*
 * Builds the script's range, chars and bits values and registers the iterators that walk them. A
 * native reads its arguments, settles limits and direction, and packs a small state into a host
 * object; a bad step or bit position fails here, before a loop starts. When a loop runs over the
 * object, the iterate function registered for its type id moves or copies that state into a
 * ValueIterator, whose next gives one value per call until it returns false. The casts in between
 * are unchecked, so each type id, host class and iterate function must stay matched in the tables
 * and in register_iter_basic.
 */
#include "scrivel/module/script_module.h"
#include "scrivel/packages/iter_sized.h"
#include "scrivel/packages/iter_types.h"
#include "scrivel/packages/iterators.h"
#include "scrivel/packages/package_support.h"
#include "scrivel/packages/standard.h"
#include "scrivel/types/utf8.h"

#include <cmath>
#include <limits>

namespace scrivel {

// StepRangeHost declares this member without a body, so both of its aliases need a definition. The
// specialisations stand above the first make_unique of their hosts, because the language wants a
// specialisation declared before a use that would instantiate it.
template <> std::string_view StepRangeI64Host::host_type_name() const noexcept {
  return "scrivel::packages::iter_basic::StepRange<i64>";
}
template <> std::string_view StepRangeF64Host::host_type_name() const noexcept {
  return "scrivel::packages::iter_basic::StepRange<f64>";
}
template <> std::string_view BitRangeHost::host_type_name() const noexcept {
  return "scrivel::packages::iter_basic::BitRange";
}
template <> std::string_view FloatRangeHost::host_type_name() const noexcept {
  return "scrivel::FloatRange";
}
std::string_view CharsStreamHost::host_type_name() const noexcept {
  return "scrivel::packages::iter_basic::CharsStream";
}

namespace {

using namespace type_ids;
using pkg::G;
using pkg::i64;
using pkg::ir;
using pkg::M;
using pkg::P;
using pkg::xr;
// Serves as "no length given": make_bits cuts it down to the bits that are left, and make_chars
// stops at the end of the text.
constexpr std::int64_t i64_max = std::numeric_limits<std::int64_t>::max();

// False when the sum leaves the type; out then holds the wrapped sum, which callers must not give
// to the script.
bool step_add(std::int64_t a, std::int64_t b, std::int64_t &out) {
  return !__builtin_add_overflow(a, b, &out);
}
// A double sum goes to infinity instead of wrapping, so this overload has no failure to report and
// the end tests do the stopping.
bool step_add(double a, double b, double &out) {
  out = a + b;
  return true;
}

EvalErrorPtr zero_step() {
  return err_in_function_call("range", "", arithmetic_error("step value cannot be zero"), {});
}

// A first step that leaves the type still gives the start when it lies before the end: the
// range holds that value, and ending it early would silently drop it.
template <class T> std::expected<StepRange<T>, EvalErrorPtr> step_range_new(T from, T to, T step) {
  StepRange<T> r{from, to, step, 0};
  T n{};
  if (!step_add(from, step, n)) {
    // There is no usable n here, so the direction comes from the sign of the step. For from =
    // i64_max - 1, to = i64_max, step = 5 this gives dir 1, and the range holds just its start.
    r.dir = from < to && step > 0 ? 1 : from > to && step < 0 ? -1 : 0;
    return r;
  }
  // Comparing the sum rather than the step also catches a double step too small to move the start:
  // 1e16 + 1.0 is 1e16 again, and such a range would never advance.
  if (n == from)
    return std::unexpected(zero_step());
  // A step pointing away from the end leaves dir at 0, so range(0, 10, -1) is an empty range and
  // not an error. A NaN operand fails these tests too and ends the same way.
  if (from < to && n > from)
    r.dir = 1;
  else if (from > to && n < from)
    r.dir = -1;
  return r;
}

// H must be the host class that wraps StepRange<T>, since the iterate functions cast back to it by
// type id alone.
template <class T, class H> NativeResult make_step(T from, T to, T step) {
  auto r = step_range_new(from, to, step);
  if (!r)
    return pkg::fail(std::move(r.error()));
  return Dynamic::from_host(std::make_unique<H>(*r));
}

// The order of the bounds is not checked: range(5, 1) is a valid value that is_empty reports as
// empty.
NativeResult range2(const CallContext &, CallArgs a) {
  return dynamic_from_exclusive_range(a[0]->as_int(), a[1]->as_int());
}
NativeResult range3(const CallContext &, CallArgs a) {
  return make_step<std::int64_t, StepRangeI64Host>(a[0]->as_int(), a[1]->as_int(), a[2]->as_int());
}
// Takes just the bounds of the exclusive range; from there range(a..b, step) equals range(a, b,
// step).
NativeResult range_step(const CallContext &, CallArgs a) {
  const ExclusiveRange &r = pkg::exclusive_arg(a[0]);
  return make_step<std::int64_t, StepRangeI64Host>(r.start, r.end, a[1]->as_int());
}
NativeResult range3_f(const CallContext &, CallArgs a) {
  return make_step<double, StepRangeF64Host>(a[0]->as_float(), a[1]->as_float(), a[2]->as_float());
}
NativeResult range_step_f(const CallContext &, CallArgs a) {
  const FloatRange &r = static_cast<const FloatRangeHost &>(a[0]->as_host()).value;
  return make_step<double, StepRangeF64Host>(r.start, r.end, a[1]->as_float());
}

// While dir is not 0, from is a value that lies before the end and has not been given yet. Each
// call saves it, moves from one step on and clears dir if that broke the rule.
template <class T> class StepIter final : public ValueIterator {
public:
  explicit StepIter(StepRange<T> r) : r_(r) {}
  bool next(Dynamic &out) override {
    if (r_.dir == 0)
      return false;
    T v = r_.from, n{};
    // The last value before the end is given even when the step after it leaves the type
    // (range(250, 255, 3) over u8 holds 253); only the step after it ends the range.
    if (!step_add(r_.from, r_.step, n))
      r_.dir = 0;
    r_.from = n;
    // Traced for range(0, 10, 4): 0 is given and from becomes 4, 4 is given and from becomes 8,
    // then 8 is given while 12 clears dir, so the fourth call returns false.
    if ((r_.dir > 0 && !(r_.from < r_.to)) || (r_.dir < 0 && !(r_.from > r_.to)))
      r_.dir = 0;
    if constexpr (std::is_same_v<T, double>)
      out = Dynamic::from_float(v);
    else
      out = Dynamic::from_int(v);
    return true;
  }

private:
  StepRange<T> r_;
};

// The iterator keeps its own StepRange, since v ends with this call and a reference into its host
// object could dangle.
std::unique_ptr<ValueIterator> iterate_step_i64(Dynamic v) {
  return std::make_unique<StepIter<std::int64_t>>(
      static_cast<const StepRangeI64Host &>(v.as_host()).value);
}
std::unique_ptr<ValueIterator> iterate_step_f64(Dynamic v) {
  return std::make_unique<StepIter<double>>(
      static_cast<const StepRangeF64Host &>(v.as_host()).value);
}

// Gives the lowest bit first: value 5 with remaining 3 yields true, false, true. The count ends
// the walk, not the value, so leading zero bits are given as well.
class BitIter final : public ValueIterator {
public:
  explicit BitIter(BitRange r) : r_(r) {}
  bool next(Dynamic &out) override {
    if (r_.remaining == 0)
      return false;
    out = Dynamic::from_bool(r_.value & 1);
    r_.value >>= 1;
    --r_.remaining;
    return true;
  }

private:
  BitRange r_;
};

std::unique_ptr<ValueIterator> iterate_bits(Dynamic v) {
  return std::make_unique<BitIter>(static_cast<const BitRangeHost &>(v.as_host()).value);
}

EvalErrorPtr bit_bounds(std::int64_t i) {
  return err_bounds(ErrorKind::ErrorBitFieldBounds, 64, i, {});
}

// A position from -64 to -1 counts back from the top, so -1 means bit 63; anything outside -64 to
// 63 is an error. A negative length gives an empty selection.
NativeResult make_bits(std::int64_t value, std::int64_t from, std::int64_t len) {
  std::int64_t start;
  if (from >= 0 && from < 64)
    start = from;
  else if (from < 0 && from >= -64)
    start = from + 64;
  else
    return pkg::fail(bit_bounds(from));
  // The cap keeps the copies of the sign bit that the right shift of a negative value brings in
  // from being given as bits: from start 60 at most 4 remain.
  std::int64_t count = len < 0 ? 0 : (len > 64 - start ? 64 - start : len);
  return Dynamic::from_host(
      std::make_unique<BitRangeHost>(BitRange{value >> start, static_cast<unsigned>(count)}));
}

// One handler for all the bits signatures. The argument count and the type of the second argument
// tell them apart, so a new row in the table needs a matching branch here.
NativeResult bits(const CallContext &, CallArgs a) {
  std::int64_t v = a[0]->as_int();
  if (a.size() == 1)
    return make_bits(v, 0, 64);
  if (a[1]->is_int())
    return make_bits(v, a[1]->as_int(), a.size() > 2 ? a[2]->as_int() : i64_max);
  bool exclusive = a[1]->as_host().host_type_id() == exclusive_range;
  std::int64_t start = exclusive ? pkg::exclusive_arg(a[1]).start : pkg::inclusive_arg(a[1]).start;
  std::int64_t end = exclusive ? pkg::exclusive_arg(a[1]).end : pkg::inclusive_arg(a[1]).end;
  // A negative range start is raised to 0, unlike a negative integer position: bits(v, -5..3)
  // gives bits 0 to 2, while bits(v, -5, 3) starts at bit 59.
  std::int64_t from = start < 0 ? 0 : start;
  if (start >= 64)
    return pkg::fail(bit_bounds(from));
  std::int64_t count;
  if (exclusive) {
    // Raising the end to from makes a reversed range count 0 instead of a negative number, and
    // 60..100 is cut to 4 bits.
    count = std::min<std::int64_t>(std::max(end, from), 64) - from;
  } else {
    // Holding last below i64_max keeps last + 1 from overflowing. 2..=5 gives last 5 and count 4;
    // 5..=2 gives last 4 and count 0.
    std::int64_t last = std::min(std::max(end, from - 1), i64_max - 1);
    count = std::min<std::int64_t>(last + 1, 64) - from;
  }
  return make_bits(v, from, count);
}

// Characters from a character position, a negative one counting from the end.
NativeResult make_chars(std::string_view s, std::int64_t from, std::int64_t len) {
  std::u32string out;
  if (len > 0) {
    // The length of the text matters only for a position counted from the end, so it is worked out
    // just for a negative one.
    std::int64_t start = pkg::start_from_end(from, from < 0 ? pkg::char_count(s) : 0);
    std::size_t i = pkg::char_offset(s, start);
    while (i < s.size() && static_cast<std::int64_t>(out.size()) < len)
      out.push_back(utf8_next(s, i));
  }
  return Dynamic::from_host(std::make_unique<CharsStreamHost>(std::move(out)));
}

NativeResult chars(const CallContext &, CallArgs a) {
  std::string_view s = a[0]->as_string().view();
  if (a.size() == 1)
    return make_chars(s, 0, i64_max);
  if (a[1]->is_int())
    return make_chars(s, a[1]->as_int(), a.size() > 2 ? a[2]->as_int() : i64_max);
  pkg::StartLen sl = a[1]->as_host().host_type_id() == exclusive_range
                         ? pkg::exclusive_start_len(pkg::exclusive_arg(a[1]))
                         : pkg::inclusive_start_len(pkg::inclusive_arg(a[1]));
  // An inclusive range whose end lies before its start selects nothing, whatever length the helper
  // returned.
  if (a[1]->as_host().host_type_id() == inclusive_range && pkg::inclusive_arg(a[1]).end < sl.start)
    sl.len = 0;
  return make_chars(s, sl.start, sl.len);
}

// Lets one set of property functions serve both range kinds. An exclusive range has no exhausted
// state, so view reports false for it.
struct RangeView {
  std::int64_t start, end;
  bool inclusive, exhausted;
};
RangeView view(const Dynamic *v) {
  if (v->as_host().host_type_id() == exclusive_range) {
    const ExclusiveRange &r = pkg::exclusive_arg(v);
    return {r.start, r.end, false, false};
  }
  const InclusiveRange &r = pkg::inclusive_arg(v);
  return {r.start, r.end, true, r.exhausted};
}

NativeResult start(const CallContext &, CallArgs a) { return Dynamic::from_int(view(a[0]).start); }
NativeResult end(const CallContext &, CallArgs a) { return Dynamic::from_int(view(a[0]).end); }
NativeResult is_inclusive(const CallContext &, CallArgs a) {
  return Dynamic::from_bool(view(a[0]).inclusive);
}
NativeResult is_exclusive(const CallContext &, CallArgs a) {
  return Dynamic::from_bool(!view(a[0]).inclusive);
}
NativeResult is_empty(const CallContext &, CallArgs a) {
  RangeView r = view(a[0]);
  // An exhausted inclusive range is empty although its bounds may still look full, as with 3..=3
  // after its 3 was given.
  return Dynamic::from_bool(r.inclusive ? r.exhausted || r.start > r.end : r.start >= r.end);
}
NativeResult contains(const CallContext &, CallArgs a) {
  RangeView r = view(a[0]);
  std::int64_t x = a[1]->as_int();
  // Once exhausted, an inclusive range no longer holds its end, so the test turns strict and
  // contains agrees with is_empty: an exhausted 3..=3 does not contain 3.
  bool below_end = r.inclusive && !r.exhausted ? x <= r.end : x < r.end;
  return Dynamic::from_bool(r.start <= x && below_end);
}

// Rows for one range type id. Each property appears as a plain method and under a get$ name with
// the same handler; contains takes an argument and so has the method form alone.
#define SCRIVEL_RANGE_PROPERTIES(T)                                                                \
  {"start", start, M | P, 1, {T}, i64}, {"get$start", start, M | P | G, 1, {T}, i64},              \
      {"end", end, M | P, 1, {T}, i64}, {"get$end", end, M | P | G, 1, {T}, i64},                  \
      {"is_inclusive", is_inclusive, M | P, 1, {T}, boolean},                                      \
      {"get$is_inclusive", is_inclusive, M | P | G, 1, {T}, boolean},                              \
      {"is_exclusive", is_exclusive, M | P, 1, {T}, boolean},                                      \
      {"get$is_exclusive", is_exclusive, M | P | G, 1, {T}, boolean},                              \
      {"is_empty", is_empty, M | P, 1, {T}, boolean},                                              \
      {"get$is_empty", is_empty, M | P | G, 1, {T}, boolean}, {                                    \
    "contains", contains, M, 2, {T, i64}, boolean                                                  \
  }

constexpr NativeFnDesc ranges[] = {
    {"range", range2, P, 2, {i64, i64}, xr},
};
// Kept apart from the other tables because register_iter_basic registers ranges and steps twice,
// around the small sized types, and rest once at the end.
constexpr NativeFnDesc steps[] = {
    {"range", range3, P, 3, {i64, i64, i64}, step_range_i64},
    {"range", range_step, P, 2, {xr, i64}, step_range_i64},
};
constexpr NativeFnDesc rest[] = {
    {"range", range3_f, P, 3, {floating, floating, floating}, step_range_f64},
    {"range", range_step_f, P, 2, {float_range, floating}, step_range_f64},
    {"chars", chars, P, 2, {string, xr}, chars_stream},
    {"chars", chars, P, 2, {string, ir}, chars_stream},
    {"chars", chars, P, 3, {string, i64, i64}, chars_stream},
    {"chars", chars, P, 2, {string, i64}, chars_stream},
    {"chars", chars, P, 1, {string}, chars_stream},
    {"get$chars", chars, P | G, 1, {string}, chars_stream},
    {"bits", bits, P, 2, {i64, xr}, bit_range},
    {"bits", bits, P, 2, {i64, ir}, bit_range},
    {"bits", bits, P, 3, {i64, i64, i64}, bit_range},
    {"bits", bits, P, 2, {i64, i64}, bit_range},
    {"bits", bits, P, 1, {i64}, bit_range},
    {"get$bits", bits, P | G, 1, {i64}, bit_range},
    SCRIVEL_RANGE_PROPERTIES(xr),
    SCRIVEL_RANGE_PROPERTIES(ir),
};
#undef SCRIVEL_RANGE_PROPERTIES

} // namespace

// The order of these calls is part of the result, since a later registration can replace an
// earlier one. A host type added here needs both its iterator and the natives that make it.
void register_iter_basic(ScriptModule &m) {
  m.set_type_iterator(array, iterate_array);
  m.set_type_iterator(blob, iterate_blob);
  m.set_type_iterator(string, iterate_string);
  m.set_type_iterator(chars_stream, iterate_chars);
  m.set_type_iterator(bit_range, iterate_bits);
  // The script integer's forms twice, before and after the small sized types, as the
  // package's order has them; the second registrations replace the first.
  for (int round = 0; round < 2; ++round) {
    m.set_type_iterator(exclusive_range, iterate_exclusive_range);
    m.register_natives(ranges);
    m.set_type_iterator(inclusive_range, iterate_inclusive_range);
    if (round == 0)
      register_sized_ranges_small(m);
  }
  register_sized_ranges_large(m);
  for (int round = 0; round < 2; ++round) {
    m.set_type_iterator(step_range_i64, iterate_step_i64);
    m.register_natives(steps);
    if (round == 0)
      register_sized_steps_small(m);
  }
  register_sized_steps_large(m);
  m.set_type_iterator(step_range_f64, iterate_step_f64);
  m.register_natives(rest);
}

} // namespace scrivel
