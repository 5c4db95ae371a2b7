/*
 * Runs script callbacks over the elements of an array. The callback argument is first resolved to
 * a function pointer, then called once per element through call_item, or directly where the
 * argument list differs, as in folding, zipping and for_each. A failing callback ends the loop and
 * its error becomes the result, apart from a missing function, which for_each and index_of_name
 * may answer with a second attempt. Searches share first_accepted, the yes-or-no tests share
 * any_answers, and drain and retain share split_out.
 */
#include "base/try.h"
#include "scrivel/func/script_function.h"
#include "scrivel/packages/array_callback.h"
#include "scrivel/packages/array_fns.h"
#include "scrivel/packages/package_support.h"

namespace scrivel {

std::expected<FnPtr, EvalErrorPtr> callback_arg(const Dynamic &v) {
  // Whatever is not a function pointer is read as a string, so callers must pass one or the other.
  // The pointer is cloned, which leaves the argument intact and gives the caller its own copy.
  if (v.is(Kind::fn_ptr))
    return v.as_fn_ptr().clone();
  return fn_ptr_from_name(v.as_string().view());
}

NativeResult call_item(const CallContext &ctx, const FnPtr &f, std::string_view member,
                       Dynamic &item, std::size_t index) {
  // The two lists left as {} are where fold and zip supply arguments of their own.
  return call_callback(ctx, f, member,
                       {&item, {}, {}, Dynamic::from_int(static_cast<std::int64_t>(index)), true});
}

namespace array_fns {

namespace {

// Expands to a declaration and leaves the enclosing function with the error when the callback
// cannot be resolved, so it fits only functions whose result can carry that error, and cannot be
// the lone body of an if.
#define SCRIVEL_CALLBACK(var, arg) const FnPtr var = SELVOR_TRY(callback_arg(arg))

// Reads the optional start argument at position at; when it was not given the search starts at 0.
// The result may be n or more, so callers compare it with the size before indexing.
std::size_t start_arg(CallArgs a, std::size_t at, std::size_t n) {
  if (a.size() <= at)
    return 0;
  std::int64_t s = pkg::start_from_end(a[at]->as_int(), static_cast<std::int64_t>(n));
  return static_cast<std::size_t>(s);
}

// The index of the first element from start whose callback answers true, or -1.
NativeResult first_accepted(const CallContext &ctx, const FnPtr &f, Array &x, std::size_t from) {
  for (std::size_t i = from; i < x.size(); ++i) {
    // The member name is fixed, so a failure met through find is also reported under "index_of".
    NativeResult r = call_item(ctx, f, "index_of", x[i], i);
    if (!r)
      return r;
    if (callback_accepts(*r))
      return Dynamic::from_int(static_cast<std::int64_t>(i));
  }
  return Dynamic::from_int(-1);
}

// Runs the callback on each element until one answers stop_on; whether one did.
std::expected<bool, EvalErrorPtr> any_answers(const CallContext &ctx, std::string_view member,
                                              const FnPtr &f, Array &x, bool stop_on) {
  // some passes true and all passes false, negating the result. With answers true, false, true,
  // all stops at index 1, gets true here and returns false. An empty array gives false here, so
  // some is false and all is true.
  for (std::size_t i = 0; i < x.size(); ++i) {
    Dynamic r = SELVOR_TRY(call_item(ctx, f, member, x[i], i));
    if (callback_accepts(r) == stop_on)
      return true;
  }
  return false;
}

// Every element is decided before any leaves, so that a failing callback leaves the array
// whole, in its order.
NativeResult split_out(const CallContext &ctx, CallArgs a, std::string_view member,
                       bool take_accepted) {
  SCRIVEL_CALLBACK(f, *a[1]);
  Array &x = a[0]->as_array();
  // The elements are held in src while the callbacks run, so x is empty until the loop ends or a
  // failure moves them back.
  Array src = std::move(x);
  // A moved-from array has no guaranteed content; clearing it makes it a known empty one to push
  // into.
  x.clear();
  std::vector<bool> take(src.size());
  for (std::size_t i = 0; i < src.size(); ++i) {
    NativeResult r = call_item(ctx, f, member, src[i], i);
    if (!r) {
      // A failed callback leaves the array whole: the elements already chosen would otherwise
      // be lost with the error that replaces the result.
      x = std::move(src);
      return r;
    }
    // drain passes true and retain false. For [1, 2, 3, 4] and a callback accepting even numbers,
    // drain returns [2, 4] and leaves [1, 3], while retain returns [1, 3] and leaves [2, 4].
    take[i] = callback_accepts(*r) == take_accepted;
  }
  Array out;
  for (std::size_t i = 0; i < src.size(); ++i)
    (take[i] ? out : x).push_back(std::move(src[i]));
  return Dynamic::from_array(std::move(out));
}

NativeResult fold(const CallContext &ctx, CallArgs a, std::string_view member, bool reverse) {
  SCRIVEL_CALLBACK(f, *a[1]);
  Array &x = a[0]->as_array();
  // Without an initial value the accumulator starts as unit, not as the first element, so the
  // callback also runs for the first element. An empty array returns this starting value.
  Dynamic acc = a.size() > 2 ? std::move(*a[2]) : Dynamic();
  for (std::size_t k = 0; k < x.size(); ++k) {
    // For three elements in reverse, k = 0, 1, 2 gives i = 2, 1, 0; the callback is told the real
    // index i, not the step k.
    const std::size_t i = reverse ? x.size() - 1 - k : k;
    std::vector<Dynamic> method, plain;
    // Two argument lists are prepared: the accumulator alone when the element is `this`, or
    // accumulator and element as plain parameters. The clone must come before the move on the next
    // line, which empties acc.
    method.push_back(acc.clone());
    plain.push_back(std::move(acc));
    plain.push_back(x[i].clone());
    NativeResult r = call_callback(ctx, f, member,
                                   {&x[i], std::move(method), std::move(plain),
                                    Dynamic::from_int(static_cast<std::int64_t>(i))});
    if (!r)
      return r;
    acc = std::move(*r);
  }
  return acc;
}

// Tells "the callback itself does not exist" from other failures. One level of function-call
// wrapping is looked through, and the text need only begin with the name, as more may follow it.
bool missing_named(const EvalError &e, std::string_view name) {
  const EvalError *x = &e;
  if (x->kind == ErrorKind::ErrorInFunctionCall && x->inner)
    x = x->inner.get();
  return x->kind == ErrorKind::ErrorFunctionNotFound && std::string_view(x->text).starts_with(name);
}

} // namespace

NativeResult for_each(const CallContext &ctx, CallArgs a) {
  SCRIVEL_CALLBACK(f, *a[1]);
  Array &x = a[0]->as_array();
  for (std::size_t i = 0; i < x.size(); ++i) {
    // The element is only ever `this`; a parameter gets its index.
    auto index = [i] { return Dynamic::from_int(static_cast<std::int64_t>(i)); };
    std::span<Dynamic> none;
    NativeResult r;
    // A body of no parameter or one runs in its form; any other goes by name below, so that
    // its failure is reported under "for_each" as the other array functions do.
    std::size_t n = SIZE_MAX;
    // Curried arguments already fill parameters: a body of two with one curried leaves n = 1 and
    // receives the index. Without a script body, n stays SIZE_MAX and the call by name is used.
    if (f.script_body && f.script_body->params.size() >= f.curried.size())
      n = f.script_body->params.size() - f.curried.size();
    if (n <= 1) {
      Dynamic one[] = {index()};
      r = ctx.call_fn_ptr(f, &x[i], n == 1 ? std::span<Dynamic>(one) : none);
    } else {
      r = ctx.call_fn_ptr(f, &x[i], none);
      // Only a missing function is tried again, this time with the index as its argument; other
      // errors are reported from the first call.
      if (!r && missing_named(*r.error(), f.fn_name.view())) {
        Dynamic again[] = {index()};
        r = ctx.call_fn_ptr(f, &x[i], again);
      }
      if (!r)
        return std::unexpected(wrap_callback_error(ctx, "for_each", std::move(r.error())));
    }
    // Only errors of the direct form arrive here, and they are returned unwrapped.
    if (!r)
      return r;
  }
  return Dynamic();
}

NativeResult map(const CallContext &ctx, CallArgs a) {
  SCRIVEL_CALLBACK(f, *a[1]);
  Array &x = a[0]->as_array();
  Array out;
  out.reserve(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    NativeResult r = call_item(ctx, f, "map", x[i], i);
    if (!r)
      return r;
    out.push_back(std::move(*r));
  }
  return Dynamic::from_array(std::move(out));
}

NativeResult filter(const CallContext &ctx, CallArgs a) {
  SCRIVEL_CALLBACK(f, *a[1]);
  Array &x = a[0]->as_array();
  Array out;
  for (std::size_t i = 0; i < x.size(); ++i) {
    NativeResult r = call_item(ctx, f, "filter", x[i], i);
    if (!r)
      return r;
    // The element is cloned after its callback has run, and the source array keeps its own.
    if (callback_accepts(*r))
      out.push_back(x[i].clone());
  }
  return Dynamic::from_array(std::move(out));
}

NativeResult index_of_fn(const CallContext &ctx, CallArgs a) {
  Array &x = a[0]->as_array();
  std::size_t from = start_arg(a, 2, x.size());
  // Tested before the callback is resolved, so an empty array or a start past the end answers -1
  // without looking at it.
  if (x.empty() || from >= x.size())
    return Dynamic::from_int(-1);
  SCRIVEL_CALLBACK(f, *a[1]);
  return first_accepted(ctx, f, x, from);
}

// A name that is no function is searched for as a value: also a valid name that no function
// has, not only one that cannot name a function, so that looking for "b" in ["a", "b"] finds it
// rather than failing on a missing function b.
NativeResult index_of_name(const CallContext &ctx, CallArgs a) {
  Array &x = a[0]->as_array();
  std::size_t from = start_arg(a, 2, x.size());
  if (x.empty() || from >= x.size())
    return Dynamic::from_int(-1);
  const std::string_view name = a[1]->as_string().view();
  auto f = fn_ptr_from_name(name);
  if (f) {
    // A successful search is final even at -1; only a missing function leads on to the value
    // search, which reads the same arguments, start included.
    NativeResult r = first_accepted(ctx, *f, x, from);
    if (r || !missing_named(*r.error(), name))
      return r;
  }
  return index_of_value(ctx, a);
}

NativeResult find(const CallContext &ctx, CallArgs a) {
  Array &x = a[0]->as_array();
  if (x.empty())
    return Dynamic();
  NativeResult i = index_of_fn(ctx, a);
  // A failure is passed on as it is, while -1 becomes unit.
  if (!i || i->as_int() < 0)
    return i ? Dynamic() : std::move(i);
  return x[static_cast<std::size_t>(i->as_int())].clone();
}

NativeResult find_map(const CallContext &ctx, CallArgs a) {
  Array &x = a[0]->as_array();
  std::size_t from = start_arg(a, 2, x.size());
  if (x.empty() || from >= x.size())
    return Dynamic();
  SCRIVEL_CALLBACK(f, *a[1]);
  for (std::size_t i = from; i < x.size(); ++i) {
    NativeResult r = call_item(ctx, f, "find_map", x[i], i);
    if (!r)
      return r;
    // A shared result is looked into, so that a shared unit also counts as no answer. If its
    // content cannot be peeked at, the result is returned as found.
    const Dynamic *v = r->is_shared() ? r->peek_shared() : &*r;
    if (!v || !v->is_unit())
      return r;
  }
  return Dynamic();
}

NativeResult some(const CallContext &ctx, CallArgs a) {
  SCRIVEL_CALLBACK(f, *a[1]);
  const bool r = SELVOR_TRY(any_answers(ctx, "some", f, a[0]->as_array(), true));
  return Dynamic::from_bool(r);
}

NativeResult all(const CallContext &ctx, CallArgs a) {
  SCRIVEL_CALLBACK(f, *a[1]);
  const bool r = SELVOR_TRY(any_answers(ctx, "all", f, a[0]->as_array(), false));
  return Dynamic::from_bool(!r);
}

NativeResult reduce(const CallContext &ctx, CallArgs a) { return fold(ctx, a, "reduce", false); }
NativeResult reduce_rev(const CallContext &ctx, CallArgs a) {
  return fold(ctx, a, "reduce_rev", true);
}

NativeResult zip(const CallContext &ctx, CallArgs a) {
  Array &x = a[0]->as_array();
  Array &y = a[1]->as_array();
  SCRIVEL_CALLBACK(f, *a[2]);
  // Stops at the shorter array: lengths 3 and 5 give three calls and three results.
  std::size_t n = std::min(x.size(), y.size());
  Array out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<Dynamic> plain;
    plain.push_back(x[i].clone());
    plain.push_back(y[i].clone());
    // There is no `this`, since neither element is the main one; both go in as plain parameters.
    NativeResult r = call_callback(ctx, f, "zip",
                                   {nullptr, std::vector<Dynamic>{}, std::move(plain),
                                    Dynamic::from_int(static_cast<std::int64_t>(i))});
    if (!r)
      return r;
    out.push_back(std::move(*r));
  }
  return Dynamic::from_array(std::move(out));
}

NativeResult drain_fn(const CallContext &ctx, CallArgs a) {
  return split_out(ctx, a, "drain", true);
}
NativeResult retain_fn(const CallContext &ctx, CallArgs a) {
  return split_out(ctx, a, "retain", false);
}

} // namespace array_fns
} // namespace scrivel
