#include "scrivel/module/script_module.h"
#include "scrivel/packages/callback_call.h"
#include "scrivel/packages/callback_packages.h"

namespace scrivel {

namespace {

using namespace type_ids;
constexpr std::uint8_t P = fn_flags::pure;
constexpr std::uint8_t M = fn_flags::method;

NativeResult call_item(const CallContext &ctx, const FnPtr &f, std::string_view member,
                       Dynamic &item, std::size_t index) {
  std::vector<Dynamic> plain;
  plain.push_back(item.clone());
  return call_callback(
      ctx, f, member,
      {&item, {}, std::move(plain), Dynamic::from_int(static_cast<std::int64_t>(index))});
}

// Runs the callback on each element until stop_on says stop; the stopping flag or an error.
std::expected<bool, EvalErrorPtr> first_where(const CallContext &ctx, std::string_view member,
                                              std::string_view name, Array &arr, bool stop_on) {
  auto f = fn_ptr_from_name(name);
  if (!f)
    return std::unexpected(std::move(f.error()));
  for (std::size_t i = 0; i < arr.size(); ++i) {
    NativeResult r = call_item(ctx, *f, member, arr[i], i);
    if (!r)
      return std::unexpected(std::move(r.error()));
    if (callback_accepts(*r) == stop_on)
      return true;
  }
  return false;
}

NativeResult array_all(const CallContext &ctx, CallArgs a) {
  auto r = first_where(ctx, "all", a[1]->as_string().view(), a[0]->as_array(), false);
  if (!r)
    return std::unexpected(std::move(r.error()));
  return Dynamic::from_bool(!*r);
}

NativeResult array_some(const CallContext &ctx, CallArgs a) {
  auto r = first_where(ctx, "some", a[1]->as_string().view(), a[0]->as_array(), true);
  if (!r)
    return std::unexpected(std::move(r.error()));
  return Dynamic::from_bool(*r);
}

NativeResult array_map(const CallContext &ctx, CallArgs a) {
  auto f = fn_ptr_from_name(a[1]->as_string().view());
  if (!f)
    return std::unexpected(std::move(f.error()));
  Array &arr = a[0]->as_array();
  Array out;
  out.reserve(arr.size());
  for (std::size_t i = 0; i < arr.size(); ++i) {
    NativeResult r = call_item(ctx, *f, "map", arr[i], i);
    if (!r)
      return r;
    out.push_back(std::move(*r));
  }
  return Dynamic::from_array(std::move(out));
}

NativeResult array_filter(const CallContext &ctx, CallArgs a) {
  auto f = fn_ptr_from_name(a[1]->as_string().view());
  if (!f)
    return std::unexpected(std::move(f.error()));
  Array &arr = a[0]->as_array();
  Array out;
  for (std::size_t i = 0; i < arr.size(); ++i) {
    NativeResult r = call_item(ctx, *f, "filter", arr[i], i);
    if (!r)
      return r;
    if (callback_accepts(*r))
      out.push_back(arr[i].clone());
  }
  return Dynamic::from_array(std::move(out));
}

// Splits the array by the callback: accepted elements go out when take_accepted, the others
// otherwise. After a failure the array keeps what was not taken out, the failed element and
// the rest; what was taken out is dropped.
NativeResult split_out(const CallContext &ctx, CallArgs a, std::string_view member,
                       bool take_accepted) {
  auto f = fn_ptr_from_name(a[1]->as_string().view());
  if (!f)
    return std::unexpected(std::move(f.error()));
  Array &arr = a[0]->as_array();
  Array src = std::move(arr);
  arr.clear();
  Array out;
  for (std::size_t i = 0; i < src.size(); ++i) {
    NativeResult r = call_item(ctx, *f, member, src[i], i);
    if (!r) {
      for (std::size_t j = i; j < src.size(); ++j)
        arr.push_back(std::move(src[j]));
      return r;
    }
    (callback_accepts(*r) == take_accepted ? out : arr).push_back(std::move(src[i]));
  }
  return Dynamic::from_array(std::move(out));
}

NativeResult array_drain(const CallContext &ctx, CallArgs a) {
  return split_out(ctx, a, "drain", true);
}
NativeResult array_retain(const CallContext &ctx, CallArgs a) {
  return split_out(ctx, a, "retain", false);
}

NativeResult index_of_value(const CallContext &ctx, Array &arr, std::size_t from,
                            std::string_view text) {
  for (std::size_t i = from; i < arr.size(); ++i) {
    Dynamic wanted = Dynamic::from_text(text);
    Dynamic *argv[] = {&arr[i], &wanted};
    NativeResult r = ctx.call_by_name("==", argv, true);
    if (r && callback_accepts(*r))
      return Dynamic::from_int(static_cast<std::int64_t>(i));
  }
  return Dynamic::from_int(-1);
}

bool missing_named(const EvalError &e, std::string_view name) {
  const EvalError *x = &e;
  if (x->kind == ErrorKind::ErrorInFunctionCall && x->inner)
    x = x->inner.get();
  return x->kind == ErrorKind::ErrorFunctionNotFound && std::string_view(x->text).starts_with(name);
}

NativeResult array_index_of(const CallContext &ctx, CallArgs a) {
  Array &arr = a[0]->as_array();
  const std::string_view name = a[1]->as_string().view();
  if (arr.empty())
    return Dynamic::from_int(-1);
  const std::int64_t n = static_cast<std::int64_t>(arr.size());
  std::int64_t start = a.size() > 2 ? a[2]->as_int() : 0;
  if (start < 0)
    start = start < -n ? 0 : n + start;
  if (start >= n)
    return Dynamic::from_int(-1);
  const auto from = static_cast<std::size_t>(start);
  auto f = fn_ptr_from_name(name);
  if (!f)
    return index_of_value(ctx, arr, from, name);
  for (std::size_t i = from; i < arr.size(); ++i) {
    NativeResult r = call_item(ctx, *f, "index_of", arr[i], i);
    if (!r) {
      if (missing_named(*r.error(), name))
        return index_of_value(ctx, arr, from, name);
      return r;
    }
    if (callback_accepts(*r))
      return Dynamic::from_int(static_cast<std::int64_t>(i));
  }
  return Dynamic::from_int(-1);
}

NativeResult call_two(const CallContext &ctx, const FnPtr &f, const Dynamic &x, const Dynamic &y) {
  Dynamic v[] = {x.clone(), y.clone()};
  return ctx.call_fn_ptr(f, nullptr, v);
}

NativeResult array_dedup(const CallContext &ctx, CallArgs a) {
  auto f = fn_ptr_from_name(a[1]->as_string().view());
  if (!f)
    return std::unexpected(std::move(f.error()));
  Array &arr = a[0]->as_array();
  if (arr.size() < 2)
    return Dynamic();
  std::size_t kept = 0;
  for (std::size_t i = 1; i < arr.size(); ++i) {
    NativeResult r = call_two(ctx, *f, arr[kept], arr[i]);
    if (r && callback_accepts(*r))
      continue;
    ++kept;
    if (kept != i)
      arr[kept] = std::move(arr[i]);
  }
  arr.resize(kept + 1);
  return Dynamic();
}

// Whether x comes strictly before y. A result that says nothing orders by value type.
bool sorts_before(const CallContext &ctx, const FnPtr &f, const Dynamic &x, const Dynamic &y) {
  NativeResult r = call_two(ctx, f, x, y);
  const Dynamic *v = !r ? nullptr : r->is_shared() ? r->peek_shared() : &*r;
  if (v && v->is_int())
    return v->as_int() < 0;
  if (v && v->is_bool())
    return v->as_bool();
  return x.type_id() < y.type_id();
}

// Stable, and safe whatever the comparison answers: every step stays inside the buffers.
void merge_sort(Array &arr, const CallContext &ctx, const FnPtr &f) {
  const std::size_t n = arr.size();
  Array tmp(n);
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi)
        tmp[k++] = std::move(sorts_before(ctx, f, arr[j], arr[i]) ? arr[j++] : arr[i++]);
      while (i < mid)
        tmp[k++] = std::move(arr[i++]);
      while (j < hi)
        tmp[k++] = std::move(arr[j++]);
    }
    arr.swap(tmp);
  }
}

NativeResult array_sort(const CallContext &ctx, CallArgs a) {
  auto f = fn_ptr_from_name(a[1]->as_string().view());
  if (!f)
    return std::unexpected(std::move(f.error()));
  Array &arr = a[0]->as_array();
  if (arr.size() > 20) {
    merge_sort(arr, ctx, *f);
    return Dynamic();
  }
  for (std::size_t i = 1; i < arr.size(); ++i)
    for (std::size_t j = i; j > 0 && sorts_before(ctx, *f, arr[j], arr[j - 1]); --j)
      std::swap(arr[j], arr[j - 1]);
  return Dynamic();
}

NativeResult fold(const CallContext &ctx, CallArgs a, std::string_view member, bool reverse) {
  auto f = fn_ptr_from_name(a[1]->as_string().view());
  if (!f)
    return std::unexpected(std::move(f.error()));
  Array &arr = a[0]->as_array();
  Dynamic acc = a.size() > 2 ? std::move(*a[2]) : Dynamic();
  for (std::size_t k = 0; k < arr.size(); ++k) {
    const std::size_t i = reverse ? arr.size() - 1 - k : k;
    std::vector<Dynamic> method, plain;
    method.push_back(acc.clone());
    plain.push_back(std::move(acc));
    plain.push_back(arr[i].clone());
    NativeResult r = call_callback(ctx, *f, member,
                                   {&arr[i], std::move(method), std::move(plain),
                                    Dynamic::from_int(static_cast<std::int64_t>(i))});
    if (!r)
      return r;
    acc = std::move(*r);
  }
  return acc;
}

NativeResult array_reduce(const CallContext &ctx, CallArgs a) {
  return fold(ctx, a, "reduce", false);
}
NativeResult array_reduce_rev(const CallContext &ctx, CallArgs a) {
  return fold(ctx, a, "reduce_rev", true);
}

constexpr NativeFnDesc table[] = {
    {"all", array_all, M | P, 2, {array, string}},
    {"some", array_some, M | P, 2, {array, string}},
    {"map", array_map, M, 2, {array, string}},
    {"filter", array_filter, M, 2, {array, string}},
    {"drain", array_drain, M, 2, {array, string}},
    {"retain", array_retain, M, 2, {array, string}},
    {"index_of", array_index_of, M | P, 2, {array, string}},
    {"index_of", array_index_of, M | P, 3, {array, string, integer}},
    {"dedup", array_dedup, M, 2, {array, string}},
    {"sort", array_sort, M, 2, {array, string}},
    {"reduce", array_reduce, M | P, 2, {array, string}},
    {"reduce", array_reduce, M | P, 3, {array, string, any}},
    {"reduce_rev", array_reduce_rev, M | P, 2, {array, string}},
    {"reduce_rev", array_reduce_rev, M | P, 3, {array, string, any}},
};

} // namespace

void register_array_named_callbacks(ScriptModule &m) { m.register_natives(table); }

} // namespace scrivel
