#include "base/try.h"
#include "scrivel/eval/int_ops.h"
#include "scrivel/packages/array_callback.h"
#include "scrivel/packages/array_fns.h"
#include "scrivel/packages/package_support.h"
#include "scrivel/packages/stable_sort.h"

#include <cstdint>

namespace scrivel::array_fns {

namespace {

const Dynamic &inner(const Dynamic &v) {
  const Dynamic *p = v.is_shared() ? v.peek_shared() : nullptr;
  return p ? *p : v;
}

// In place by the natural order of the one kind the elements share.
EvalErrorPtr sort_natural(Array &x, bool desc) {
  if (x.size() < 2)
    return nullptr;
  TypeId first = inner(x[0]).type_id();
  for (const Dynamic &e : x)
    if (inner(e).type_id() != first)
      return EvalError::with_text(ErrorKind::ErrorFunctionNotFound,
                                  "elements of different types cannot be sorted");
  auto by = [&](auto less) {
    stable_sort_by(x, [&](const Dynamic &a, const Dynamic &b) {
      return desc ? less(inner(b), inner(a)) : less(inner(a), inner(b));
    });
  };
  switch (inner(x[0]).kind()) {
  case Kind::integer:
    by([](const Dynamic &a, const Dynamic &b) { return a.as_int() < b.as_int(); });
    return nullptr;
  case Kind::floating:
    by([](const Dynamic &a, const Dynamic &b) { return a.as_float() < b.as_float(); });
    return nullptr;
  case Kind::character:
    by([](const Dynamic &a, const Dynamic &b) { return a.as_char() < b.as_char(); });
    return nullptr;
  case Kind::string:
    by([](const Dynamic &a, const Dynamic &b) {
      return a.as_string().view() < b.as_string().view();
    });
    return nullptr;
  case Kind::boolean:
    by([](const Dynamic &a, const Dynamic &b) { return !a.as_bool() && b.as_bool(); });
    return nullptr;
  case Kind::unit:
    return nullptr;
  default:
    return EvalError::with_text(ErrorKind::ErrorFunctionNotFound,
                                "elements of " + friendly_type_name(inner(x[0]).type_name()) +
                                    " cannot be sorted");
  }
}

template <BinOp Op> void sort_ints_by(Array &x, bool swapped) {
  if (swapped)
    stable_sort_by(x, [](const Dynamic &a, const Dynamic &b) {
      return int_compare(Op, b.as_int(), a.as_int());
    });
  else
    stable_sort_by(x, [](const Dynamic &a, const Dynamic &b) {
      return int_compare(Op, a.as_int(), b.as_int());
    });
}

// Integers under a comparer that the call compares in place: the same answers, the same
// steps of the same sort, without a call per pair. False: not that case.
bool sort_ints_in_place(const RepeatedCall &comparer, Array &x) {
  bool swapped = false;
  std::uint8_t op = comparer.in_place_comparison(swapped);
  if (!op)
    return false;
  for (const Dynamic &e : x)
    if (!e.is_int())
      return false;
  // The comparisons in BinOp's order, from eq on.
  static_assert(int(BinOp::ne) == int(BinOp::eq) + 1 && int(BinOp::lt) == int(BinOp::eq) + 2 &&
                int(BinOp::gt) == int(BinOp::eq) + 3 && int(BinOp::le) == int(BinOp::eq) + 4 &&
                int(BinOp::ge) == int(BinOp::eq) + 5);
  constexpr void (*sorts[])(Array &, bool) = {&sort_ints_by<BinOp::eq>, &sort_ints_by<BinOp::ne>,
                                              &sort_ints_by<BinOp::lt>, &sort_ints_by<BinOp::gt>,
                                              &sort_ints_by<BinOp::le>, &sort_ints_by<BinOp::ge>};
  const unsigned k = op - static_cast<unsigned>(BinOp::eq);
  if (k >= std::size(sorts))
    return false;
  sorts[k](x, swapped);
  return true;
}

// A failing callback ends the sort with its error (a stopped or limited run must not sort
// on); the array then holds every element, partly sorted.
EvalErrorPtr sort_by_callback(const CallContext &ctx, Array &x, const FnPtr &f) {
  if (x.size() < 2)
    return nullptr;
  EvalErrorPtr failure;
  const RepeatedCall comparer(ctx, f, 2);
  if (sort_ints_in_place(comparer, x))
    return nullptr;
  stable_sort_by(x, [&](const Dynamic &a, const Dynamic &b) {
    if (failure)
      return false;
    Dynamic v[] = {a.clone(), b.clone()};
    Dynamic r;
    EvalErrorPtr err;
    if (!comparer.call(v, r, err)) {
      // A failing comparer is dropped and the kinds decide; a run that is being stopped
      // (limits, cancellation) stops here.
      if (!error_is_catchable(*err))
        failure = std::move(err);
      return !failure && inner(a).type_id() < inner(b).type_id();
    }
    const Dynamic &d = inner(r);
    if (d.is_int())
      return d.as_int() < 0;
    if (d.is_bool())
      return d.as_bool();
    return inner(a).type_id() < inner(b).type_id();
  });
  return failure;
}

Array copies(const Array &x) {
  Array out;
  out.reserve(x.size());
  for (const Dynamic &e : x)
    out.push_back(e.clone());
  return out;
}

bool kinds_differ(const Dynamic &a, const Dynamic &b) {
  return inner(a).type_id() != inner(b).type_id();
}

bool missing_eq(const EvalError &e) {
  return e.kind == ErrorKind::ErrorFunctionNotFound && std::string_view(e.text).starts_with("==");
}

// Through the engine's "==", with the missing-operator rule: no "==" between two kinds is
// "not equal", between two values of one kind it is the error.
std::expected<bool, EvalErrorPtr> element_equals(const CallContext &ctx, const Dynamic &e,
                                                 const Dynamic &v) {
  auto r = pkg::values_equal(ctx, e, v);
  if (!r && missing_eq(*r.error()) && kinds_differ(e, v))
    return false;
  return r;
}

std::expected<std::int64_t, EvalErrorPtr> find_value(const CallContext &ctx, const Array &x,
                                                     const Dynamic &v, std::size_t from) {
  for (std::size_t i = from; i < x.size(); ++i) {
    const bool eq = SELVOR_TRY(element_equals(ctx, x[i], v));
    if (eq)
      return static_cast<std::int64_t>(i);
  }
  return -1;
}

std::expected<bool, EvalErrorPtr> arrays_equal(const CallContext &ctx, const Array &x,
                                               const Array &y) {
  if (x.size() != y.size())
    return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    auto eq = element_equals(ctx, x[i], y[i]);
    if (!eq || !*eq)
      return eq;
  }
  return true;
}

NativeResult done(EvalErrorPtr e) { return e ? pkg::fail(std::move(e)) : Dynamic(); }

// Each element against the last kept one. A failing comparer counts as "not equal" and is
// dropped; only a run that is being stopped (limits, cancellation) ends it, the array left
// as it was.
EvalErrorPtr dedup_by(const CallContext &ctx, Array &x, const FnPtr &f) {
  if (x.size() < 2)
    return nullptr;
  std::vector<bool> drop(x.size());
  std::size_t kept = 0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    Dynamic v[] = {x[kept].clone(), x[i].clone()};
    NativeResult r = ctx.call_fn_ptr(f, nullptr, v);
    if (!r && !error_is_catchable(*r.error()))
      return std::move(r.error());
    if (r && callback_accepts(*r))
      drop[i] = true;
    else
      kept = i;
  }
  std::size_t w = 0;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (!drop[i]) {
      if (w != i)
        x[w] = std::move(x[i]);
      ++w;
    }
  x.resize(w);
  return nullptr;
}

} // namespace

NativeResult sort(const CallContext &, CallArgs a) {
  return done(sort_natural(a[0]->as_array(), false));
}
NativeResult sort_desc(const CallContext &, CallArgs a) {
  return done(sort_natural(a[0]->as_array(), true));
}

NativeResult sort_fn(const CallContext &ctx, CallArgs a) {
  auto f = callback_arg(*a[1]);
  if (!f)
    return pkg::fail(std::move(f.error()));
  return done(sort_by_callback(ctx, a[0]->as_array(), *f));
}

NativeResult order(const CallContext &, CallArgs a) {
  Array c = copies(a[0]->as_array());
  if (EvalErrorPtr e = sort_natural(c, false))
    return pkg::fail(std::move(e));
  return Dynamic::from_array(std::move(c));
}
NativeResult order_desc(const CallContext &, CallArgs a) {
  Array c = copies(a[0]->as_array());
  if (EvalErrorPtr e = sort_natural(c, true))
    return pkg::fail(std::move(e));
  return Dynamic::from_array(std::move(c));
}
NativeResult order_fn(const CallContext &ctx, CallArgs a) {
  auto f = callback_arg(*a[1]);
  if (!f)
    return pkg::fail(std::move(f.error()));
  Array c = copies(a[0]->as_array());
  if (EvalErrorPtr e = sort_by_callback(ctx, c, *f))
    return pkg::fail(std::move(e));
  return Dynamic::from_array(std::move(c));
}

NativeResult dedup(const CallContext &ctx, CallArgs a) {
  FnPtr eq;
  eq.fn_name = ImmutableString("==");
  return done(dedup_by(ctx, a[0]->as_array(), eq));
}
NativeResult dedup_fn(const CallContext &ctx, CallArgs a) {
  auto f = callback_arg(*a[1]);
  if (!f)
    return pkg::fail(std::move(f.error()));
  return done(dedup_by(ctx, a[0]->as_array(), *f));
}

NativeResult equals(const CallContext &ctx, CallArgs a) {
  auto eq = arrays_equal(ctx, a[0]->as_array(), a[1]->as_array());
  if (!eq)
    return pkg::fail(std::move(eq.error()));
  return Dynamic::from_bool(*eq);
}
NativeResult not_equals(const CallContext &ctx, CallArgs a) {
  auto eq = arrays_equal(ctx, a[0]->as_array(), a[1]->as_array());
  if (!eq)
    return pkg::fail(std::move(eq.error()));
  return Dynamic::from_bool(!*eq);
}

NativeResult contains(const CallContext &ctx, CallArgs a) {
  auto i = find_value(ctx, a[0]->as_array(), *a[1], 0);
  if (!i)
    return pkg::fail(std::move(i.error()));
  return Dynamic::from_bool(*i >= 0);
}

NativeResult index_of_value(const CallContext &ctx, CallArgs a) {
  const Array &x = a[0]->as_array();
  if (x.empty())
    return Dynamic::from_int(-1);
  std::int64_t n = static_cast<std::int64_t>(x.size());
  std::int64_t from = a.size() > 2 ? pkg::start_from_end(a[2]->as_int(), n) : 0;
  if (from >= n)
    return Dynamic::from_int(-1);
  auto i = find_value(ctx, x, *a[1], static_cast<std::size_t>(from));
  if (!i)
    return pkg::fail(std::move(i.error()));
  return Dynamic::from_int(*i);
}

} // namespace scrivel::array_fns
