/*
 * Supplies the natives for leaving a script, taking a value, reading and setting tags, sleeping,
 * parsing JSON and listing function metadata. The handlers read their arguments without testing
 * the types and rely on the parameter list of their table row. Arguments arrive as pointers, which
 * lets take and set_tag change the value in place, after looking through a shared cell.
 */
#include "scrivel/api/engine.h"
#include "scrivel/module/script_module.h"
#include "scrivel/packages/fn_metadata.h"
#include "scrivel/packages/package_support.h"
#include "scrivel/packages/standard.h"
#include "scrivel/parser/json_map.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace scrivel {

namespace {

using namespace type_ids;
using pkg::G;
using pkg::M;
using pkg::P;
using pkg::V;

// Leaving travels the error path: the Exit error carries the script's result, moved out of the
// argument. With no argument the value stays as EvalError::make set it.
NativeResult exit_with(const CallContext &, CallArgs a) {
  EvalErrorPtr e = EvalError::make(ErrorKind::Exit);
  if (!a.empty())
    e->value = std::move(*a[0]);
  return pkg::fail(std::move(e));
}

NativeResult take(const CallContext &, CallArgs a) {
  Dynamic *v = a[0];
  // A shared value is a wrapper, so the work is done on the value in its cell. The borrow test
  // comes first: moving the content away under a live borrow would pull it from whoever holds it.
  if (v->is_shared()) {
    SharedCell &cell = v->as_shared();
    if (cell.borrow != 0)
      return pkg::fail(EvalError::make(ErrorKind::ErrorDataRace));
    v = &cell.value;
  }
  if (v->is_read_only())
    return pkg::fail(EvalError::with_text(ErrorKind::ErrorNonPureMethodCallOnConstant, "take"));
  // Once moved from, the place is given a fresh default value, so the variable stays usable and
  // later reads see unit.
  Dynamic out = std::move(*v);
  *v = Dynamic();
  return out;
}

// Looks inside a shared value for reading. If peek_shared gives nothing, the wrapper itself is
// used, so tag answers instead of failing.
const Dynamic &opened(const Dynamic &v) {
  const Dynamic *inner = v.is_shared() ? v.peek_shared() : nullptr;
  return inner ? *inner : v;
}

NativeResult tag(const CallContext &, CallArgs a) { return Dynamic::from_int(opened(*a[0]).tag()); }

NativeResult set_tag(const CallContext &, CallArgs a) {
  std::int64_t t = a[1]->as_int();
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min(),
                         hi = std::numeric_limits<std::int32_t>::max();
  // Checked before the value is touched, so a refused tag changes nothing. 2147483648 is one too
  // large and is reported, where a plain cast would not keep the number.
  if (t < lo || t > hi)
    return pkg::fail(arithmetic_error(std::to_string(t) +
                                      (t < lo ? " is too small" : " is too large") +
                                      " to fit into a tag (must be between " + std::to_string(lo) +
                                      " and " + std::to_string(hi) + ")"));
  Dynamic *v = a[0];
  if (v->is_shared()) {
    SharedCell &cell = v->as_shared();
    if (cell.borrow != 0)
      return pkg::fail(EvalError::make(ErrorKind::ErrorDataRace));
    v = &cell.value;
  }
  v->set_tag(static_cast<std::int32_t>(t));
  return Dynamic();
}

// Bounded by the engine's sleep ceiling, so that a script cannot hold its thread for hours.
void sleep_for(const CallContext &ctx, double ms) {
  double cap = static_cast<double>(ctx.engine().ceilings.sleep_ms);
  if (ms > cap)
    ms = cap;
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
}

NativeResult sleep_float(const CallContext &ctx, CallArgs a) {
  double s = a[0]->as_float();
  // isnormal turns away NaN, infinity, zero and subnormal numbers; these and negative times return
  // at once. 0.5 sleeps for 500 ms, unless the ceiling is lower.
  if (std::isnormal(s) && s > 0)
    sleep_for(ctx, s * 1000.0);
  return Dynamic();
}

NativeResult sleep_int(const CallContext &ctx, CallArgs a) {
  std::int64_t s = a[0]->as_int();
  // The count becomes a double before it is multiplied, so a huge number of seconds cannot
  // overflow the integer and is simply cut to the ceiling.
  if (s > 0)
    sleep_for(ctx, static_cast<double>(s) * 1000.0);
  return Dynamic();
}

NativeResult parse_json(const CallContext &ctx, CallArgs a) {
  auto r = parse_json_map(ctx.engine(), a[0]->as_string().view());
  if (!r)
    return pkg::fail(std::move(r.error()));
  return std::move(*r);
}

// One row per signature. Rows that share a handler, such as the two for exit, leave it to the
// handler to look at the argument count.
constexpr NativeFnDesc lang_core_natives[] = {
    {"exit", exit_with, P | V, 1, {any}, unit},
    {"exit", exit_with, P | V, 0, {}, unit},
    {"take", take, M, 1, {any}, any},
    {"tag", tag, M | P, 1, {any}, integer},
    {"get$tag", tag, M | P | G, 1, {any}, integer},
    {"set_tag", set_tag, M, 2, {any, integer}, unit},
    {"set$tag", set_tag, M | G, 2, {any, integer}, unit},
    {"sleep", sleep_float, P | V, 1, {floating}, unit},
    {"sleep", sleep_int, P | V, 1, {integer}, unit},
    {"parse_json", parse_json, P, 1, {string}, map},
    {"get_fn_metadata_list", get_fn_metadata_list, P | V, 0, {}, array},
    {"get_fn_metadata_list", get_fn_metadata_list, P | V, 1, {string}, array},
    {"get_fn_metadata_list", get_fn_metadata_list, P | V, 2, {string, integer}, array},
};

} // namespace

void register_lang_core(ScriptModule &m) { m.register_natives(lang_core_natives); }

} // namespace scrivel
