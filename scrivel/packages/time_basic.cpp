/*
 * Gives scripts timestamps that can be taken, measured, shifted by seconds and compared. A
 * timestamp is a count of whole seconds and a nanosecond part below one billion, and the
 * arithmetic here relies on that bound and keeps it. The shifts compute a new timestamp or an
 * error; result returns it as a new value, while store writes it into the first argument for the
 * assigning operators. time_basic_natives ties the functions to their script names and argument
 * types, and register_time_basic adds that table to a module.
 */
#include "scrivel/module/script_module.h"
#include "scrivel/packages/number_text.h"
#include "scrivel/packages/package_support.h"
#include "scrivel/packages/standard.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace scrivel {

namespace {

using namespace type_ids;
using pkg::G;
using pkg::M;
using pkg::P;
using pkg::V;
constexpr TypeId ts = timestamp;
constexpr std::uint32_t billion = 1'000'000'000;

// The steady clock never runs backwards and its starting point is unspecified, so a timestamp
// serves to measure intervals and says nothing about the date. A reading of 2,500,000,000 ns
// becomes 2 seconds and 500,000,000 nanos.
Timestamp now() {
  auto d = std::chrono::steady_clock::now().time_since_epoch();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  return {static_cast<std::uint64_t>(ns / billion), static_cast<std::uint32_t>(ns % billion)};
}

// The nanos decide only between equal seconds, which is enough because they stay below one second.
bool before(const Timestamp &a, const Timestamp &b) {
  return a.seconds < b.seconds || (a.seconds == b.seconds && a.nanos < b.nanos);
}

// later - earlier in seconds.
double span(const Timestamp &later, const Timestamp &earlier) {
  // later must not be before earlier: the seconds are unsigned and would wrap around. Callers
  // check with before first.
  std::uint64_t s = later.seconds - earlier.seconds;
  // This part may be negative and then takes back some of the whole seconds: from 3.2 s to 5.1 s
  // it is 2 s and -100,000,000 ns, which makes 1.9.
  std::int64_t ns = static_cast<std::int64_t>(later.nanos) - earlier.nanos;
  return static_cast<double>(s) + static_cast<double>(ns) / 1e9;
}

NativeResult make(const CallContext &, CallArgs) { return Dynamic::from_timestamp(now()); }

// One reading both checks and measures: a second one would only add the time between the two.
NativeResult elapsed(const CallContext &, CallArgs a) {
  Timestamp t = a[0]->as_timestamp(), n = now();
  if (before(n, t))
    return pkg::fail(arithmetic_error("Time-stamp is later than now"));
  return Dynamic::from_float(span(n, t));
}

NativeResult difference(const CallContext &, CallArgs a) {
  const Timestamp &x = a[0]->as_timestamp(), &y = a[1]->as_timestamp();
  // span needs the later time first, so the arguments are swapped when x is earlier and the sign
  // is put back: x at 2 s and y at 5 s give -3.0.
  return Dynamic::from_float(before(x, y) ? -span(y, x) : span(x, y));
}

// Moves a timestamp by whole seconds; the nanos stay as they are. A negative n turns adding into
// subtracting and the reverse, since the seconds are unsigned.
std::expected<Timestamp, EvalErrorPtr> shift_int(Timestamp t, std::int64_t n, bool add) {
  std::uint64_t s = t.seconds;
  // The builtins return true on overflow, hence the negations. -(n + 1) + 1 gives the size of a
  // negative n without negating the lowest integer, which would overflow: for -5 it is 4 + 1.
  // Taking 10 seconds from a timestamp at 3 seconds fails here.
  bool ok =
      add ? (n >= 0 ? !__builtin_add_overflow(s, static_cast<std::uint64_t>(n), &s)
                    : !__builtin_sub_overflow(s, static_cast<std::uint64_t>(-(n + 1)) + 1, &s))
          : (n >= 0 ? !__builtin_sub_overflow(s, static_cast<std::uint64_t>(n), &s)
                    : !__builtin_add_overflow(s, static_cast<std::uint64_t>(-(n + 1)) + 1, &s));
  if (!ok)
    return std::unexpected(arithmetic_error(std::string("Timestamp overflow when ") +
                                            (add ? "adding " : "subtracting ") + std::to_string(n) +
                                            " second(s)"));
  return Timestamp{s, t.nanos};
}

// Declared early because add_secs and sub_secs pass negative amounts to each other. The amount is
// positive after one such step, so the calls end there.
std::expected<Timestamp, EvalErrorPtr> sub_secs(Timestamp t, double x);

// Whole milliseconds of a non-negative x of at most 2^63 seconds (the callers refuse more), so
// that their count, up to about 2^73, always fits; NaN counts as none.
unsigned __int128 whole_millis(double x) {
  // Anything finer than a millisecond is dropped: 1.2345 seconds count as 1234 ms.
  double ms = std::trunc(x * 1000.0);
  // Has to come before the cast, since converting NaN to an integer is undefined.
  if (std::isnan(ms))
    return 0;
  return static_cast<unsigned __int128>(ms);
}

// NaN fails both comparisons below, counts as no milliseconds and so leaves the time unchanged.
std::expected<Timestamp, EvalErrorPtr> add_secs(Timestamp t, double x) {
  if (x < 0)
    return sub_secs(t, -x);
  // The bound is 2^63 seconds. Infinity is refused here too, before it can reach the integer
  // conversion.
  if (x > 9223372036854775808.0)
    return std::unexpected(
        arithmetic_error("Integer overflow for timestamp add: " + float_plain_text(x)));
  const unsigned __int128 ms = whole_millis(x);
  std::uint64_t s = t.seconds;
  // The sum stays below two billion, so at most one second is carried. 1 s and 900,000,000 ns plus
  // 0.25 gives 1,150,000,000 ns, which ends as 2 s and 150,000,000 ns.
  std::uint64_t nanos = t.nanos + static_cast<std::uint64_t>(ms % 1000) * 1'000'000;
  bool ok = !__builtin_add_overflow(s, static_cast<std::uint64_t>(ms / 1000), &s) &&
            !__builtin_add_overflow(s, nanos / billion, &s);
  if (!ok)
    return std::unexpected(
        arithmetic_error("Timestamp overflow when adding " + float_plain_text(x) + " second(s)"));
  return Timestamp{s, static_cast<std::uint32_t>(nanos % billion)};
}

std::expected<Timestamp, EvalErrorPtr> sub_secs(Timestamp t, double x) {
  if (x < 0)
    return add_secs(t, -x);
  if (x > 9223372036854775808.0)
    return std::unexpected(
        arithmetic_error("Integer overflow for timestamp subtract: " + float_plain_text(x)));
  const unsigned __int128 ms = whole_millis(x);
  std::uint64_t s = t.seconds;
  // Signed, because the result may fall below zero, though never by a whole second, so borrowing
  // one second is enough.
  std::int64_t nanos = static_cast<std::int64_t>(t.nanos) -
                       static_cast<std::int64_t>(static_cast<std::uint64_t>(ms % 1000) * 1'000'000);
  // 5 s and 100,000,000 ns less 0.25 gives -150,000,000 ns; with one second borrowed this becomes
  // 4 s and 850,000,000 ns.
  std::uint64_t borrow = nanos < 0 ? 1 : 0;
  if (nanos < 0)
    nanos += billion;
  // The borrow is checked on its own, since it can take the seconds below zero even when the first
  // subtraction fits.
  bool ok = !__builtin_sub_overflow(s, static_cast<std::uint64_t>(ms / 1000), &s) &&
            !__builtin_sub_overflow(s, borrow, &s);
  if (!ok)
    return std::unexpected(arithmetic_error("Timestamp overflow when subtracting " +
                                            float_plain_text(x) + " second(s)"));
  return Timestamp{s, static_cast<std::uint32_t>(nanos)};
}

NativeResult result(std::expected<Timestamp, EvalErrorPtr> r) {
  if (!r)
    return pkg::fail(std::move(r.error()));
  return Dynamic::from_timestamp(*r);
}
// On an error the target keeps its old time, because it is written only after the check.
NativeResult store(Dynamic *target, std::expected<Timestamp, EvalErrorPtr> r) {
  if (!r)
    return pkg::fail(std::move(r.error()));
  target->as_timestamp() = *r;
  return Dynamic();
}

NativeResult add_int(const CallContext &, CallArgs a) {
  return result(shift_int(a[0]->as_timestamp(), a[1]->as_int(), true));
}
NativeResult add_int_assign(const CallContext &, CallArgs a) {
  return store(a[0], shift_int(a[0]->as_timestamp(), a[1]->as_int(), true));
}
NativeResult sub_int(const CallContext &, CallArgs a) {
  return result(shift_int(a[0]->as_timestamp(), a[1]->as_int(), false));
}
NativeResult sub_int_assign(const CallContext &, CallArgs a) {
  return store(a[0], shift_int(a[0]->as_timestamp(), a[1]->as_int(), false));
}
NativeResult add_float(const CallContext &, CallArgs a) {
  return result(add_secs(a[0]->as_timestamp(), a[1]->as_float()));
}
NativeResult add_float_assign(const CallContext &, CallArgs a) {
  return store(a[0], add_secs(a[0]->as_timestamp(), a[1]->as_float()));
}
NativeResult sub_float(const CallContext &, CallArgs a) {
  return result(sub_secs(a[0]->as_timestamp(), a[1]->as_float()));
}
NativeResult sub_float_assign(const CallContext &, CallArgs a) {
  return store(a[0], sub_secs(a[0]->as_timestamp(), a[1]->as_float()));
}

// Op is the operator's number as time_basic_natives uses it: 0 ==, 1 !=, 2 <, 3 <=, 4 >, 5 >=. All
// six are built from before, called in both directions, so they cannot disagree about the order.
template <int Op> NativeResult compare(const CallContext &, CallArgs a) {
  const Timestamp &x = a[0]->as_timestamp(), &y = a[1]->as_timestamp();
  bool lt = before(x, y), gt = before(y, x);
  bool r = Op == 0   ? !lt && !gt
           : Op == 1 ? lt || gt
           : Op == 2 ? lt
           : Op == 3 ? !gt
           : Op == 4 ? gt
                     : !lt;
  return Dynamic::from_bool(r);
}

// A name may have several rows that differ in their argument types: "-" takes a second timestamp,
// an integer or a float. The numbers given to compare must match the cases in that template.
constexpr NativeFnDesc time_basic_natives[] = {
    {"timestamp", make, P | V, 0, {}, ts},
    {"elapsed", elapsed, P, 1, {ts}, floating},
    {"get$elapsed", elapsed, P | G, 1, {ts}, floating},
    {"-", difference, P, 2, {ts, ts}, floating},
    {"+", add_int, P, 2, {ts, integer}, ts},
    {"+=", add_int_assign, M, 2, {ts, integer}, unit},
    {"-", sub_int, P, 2, {ts, integer}, ts},
    {"-=", sub_int_assign, M, 2, {ts, integer}, unit},
    {"==", compare<0>, P, 2, {ts, ts}, boolean},
    {"!=", compare<1>, P, 2, {ts, ts}, boolean},
    {"<", compare<2>, P, 2, {ts, ts}, boolean},
    {"<=", compare<3>, P, 2, {ts, ts}, boolean},
    {">", compare<4>, P, 2, {ts, ts}, boolean},
    {">=", compare<5>, P, 2, {ts, ts}, boolean},
    {"+", add_float, P, 2, {ts, floating}, ts},
    {"+=", add_float_assign, M, 2, {ts, floating}, unit},
    {"-", sub_float, P, 2, {ts, floating}, ts},
    {"-=", sub_float_assign, M, 2, {ts, floating}, unit},
};

} // namespace

void register_time_basic(ScriptModule &m) { m.register_natives(time_basic_natives); }

} // namespace scrivel
