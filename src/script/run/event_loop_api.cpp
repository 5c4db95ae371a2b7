/*
 * Exposes the event loop to scripts as native functions: promises, await, timers, test completion
 * and the final drain. The functions convert script values and leave queues and state to the loop
 * found through the call context. Promises cross into scripts as handles that carry an id, and
 * timers as plain integers. Catchable errors from an executor or async body become rejections,
 * while the others leave through the native call. Awaiting runs the loop in place until the
 * promise settles, so other callbacks can run inside an await.
 */
#include "base/try.h"
#include "script/js/js_null.h"
#include "script/native_flags.h"
#include "script/run/event_loop.h"
#include "script/run/host_tables.h"
#include "script/run/run_handles.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <cmath>
#include <cstdlib>

namespace selvor::script {

namespace {

using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::FnPtr;
using scrivel::Kind;
using scrivel::NativeResult;
namespace T = scrivel::type_ids;
using native_flags::V;
constexpr scrivel::TypeId promise_t = JsPromise::type_id;

// The context's run handles must hold a loop; the pointer is not checked.
ScriptEventLoop &loop(const CallContext &ctx) { return *run_handles(ctx).loop; }

std::optional<FnPtr> loop_api_fn_of(const Dynamic &v) {
  const Dynamic &r = read_through(v);
  if (r.is(Kind::fn_ptr))
    return r.as_fn_ptr().clone();
  return std::nullopt;
}

NativeResult promise_text(const CallContext &, CallArgs) {
  return Dynamic::from_text("[object Promise]");
}

// Runs the executor at once, as JavaScript does, with two functions that settle the new promise.
// If it throws after resolve(1), the rejection below is ignored because the promise is already
// settled.
NativeResult promise_new(const CallContext &ctx, CallArgs a) {
  auto &l = loop(ctx);
  std::uint64_t id = l.add_pending_promise();
  auto executor = loop_api_fn_of(*a[0]);
  if (!executor)
    return std::unexpected(
        scrivel::make_runtime_error("TypeError: Promise resolver is not a function"));
  // Resolve and reject are the same native function with the id and outcome curried in front: for
  // promise 7, resolve(5) arrives at promise_settle as (7, true, 5).
  auto settle_fn = [&](bool fulfil) {
    FnPtr f;
    f.fn_name = scrivel::ImmutableString("js_promise_settle");
    f.curried.push_back(Dynamic::from_int(static_cast<std::int64_t>(id)));
    f.curried.push_back(Dynamic::from_bool(fulfil));
    return Dynamic::from_fn_ptr(std::move(f));
  };
  std::vector<Dynamic> args;
  args.push_back(settle_fn(true));
  args.push_back(settle_fn(false));
  auto r = call_script_callback(ctx, *executor, std::move(args));
  if (!r) {
    if (!scrivel::error_is_catchable(scrivel::innermost_eval_error(*r.error())))
      return std::unexpected(std::move(r.error()));
    l.settle_promise(id,
                     {false, error_to_script_value(*r.error(), run_handles(ctx).setup->syntax)});
  }
  return promise_value(id);
}

// Fulfilling goes through resolve_promise so that a promise given as the value is followed; a
// rejection keeps its reason as it is, even if that is a promise. A call without a value settles
// with unit.
NativeResult promise_settle(const CallContext &ctx, CallArgs a) {
  auto id = static_cast<std::uint64_t>(a[0]->as_int());
  Dynamic value = a.size() > 2 ? std::move(*a[2]) : Dynamic();
  if (a[1]->as_bool())
    loop(ctx).resolve_promise(id, std::move(value));
  else
    loop(ctx).settle_promise(id, {false, std::move(value)});
  return unit_result();
}

// An existing promise comes back under the same id, so no extra link is added to the chain.
NativeResult promise_resolve(const CallContext &ctx, CallArgs a) {
  Dynamic v = a.empty() ? Dynamic() : std::move(*a[0]);
  return promise_value(loop(ctx).promise_index_of(std::move(v)));
}

NativeResult promise_reject(const CallContext &ctx, CallArgs a) {
  auto &l = loop(ctx);
  std::uint64_t id = l.add_pending_promise();
  l.settle_promise(id, {false, std::move(*a[0])});
  return promise_value(id);
}

// A missing second handler is passed as unit, which is not a function, so rejections go on to the
// returned promise.
NativeResult promise_then(const CallContext &ctx, CallArgs a) {
  Dynamic none;
  const Dynamic &rejected = a.size() > 2 ? *a[2] : none;
  return promise_value(loop(ctx).promise_then(std::move(*a[0]), *a[1], rejected));
}

// The empty first handler lets a fulfilled value pass through to the returned promise.
NativeResult promise_catch(const CallContext &ctx, CallArgs a) {
  return promise_value(loop(ctx).promise_then(std::move(*a[0]), Dynamic(), *a[1]));
}

NativeResult promise_finally(const CallContext &ctx, CallArgs a) {
  auto &l = loop(ctx);
  std::uint64_t source = l.promise_index_of(std::move(*a[0]));
  std::uint64_t target = l.add_pending_promise();
  // Without a function there is nothing to call, so the new promise simply takes over the source's
  // outcome.
  if (auto f = loop_api_fn_of(*a[1]))
    l.add_promise_reaction(source, FinallyReaction{std::move(*f), target});
  else
    l.add_promise_reaction(source, AdoptReaction{target});
  return promise_value(target);
}

// One body serves the four combinators; K picks how the loop counts the inputs. Plain values in
// the array become fulfilled promises, and an argument that is not an array is treated as an empty
// one.
template <AggregateKind K> NativeResult promise_aggregate(const CallContext &ctx, CallArgs a) {
  auto &l = loop(ctx);
  std::vector<Dynamic> inputs;
  const Dynamic &it = read_through(*a[0]);
  if (it.is(Kind::array))
    for (const auto &e : it.as_array())
      inputs.push_back(e.clone());
  std::vector<std::uint64_t> ids;
  ids.reserve(inputs.size());
  for (auto &v : inputs)
    ids.push_back(l.promise_index_of(std::move(v)));
  std::uint64_t target = l.add_pending_promise();
  // No input means no reaction would ever settle the target, so it is decided here: "all" and
  // "all_settled" give an empty array, "any" rejects, and "race" stays pending, as in JavaScript.
  if (ids.empty()) {
    if (K == AggregateKind::all || K == AggregateKind::all_settled) {
      l.settle_promise(target, {true, Dynamic::from_array({})});
    } else if (K == AggregateKind::any) {
      scrivel::ScriptMap m;
      m.set("name", Dynamic::from_text("AggregateError"));
      m.set("message", Dynamic::from_text("All promises were rejected"));
      m.set("errors", Dynamic::from_array({}));
      l.settle_promise(target, {false, Dynamic::from_map(std::move(m))});
    }
    return promise_value(target);
  }
  // The aggregate must exist first because the reactions carry its index. Inputs that are already
  // settled only queue microtasks, so nothing is counted until the loop runs. A promise listed
  // twice gets two reactions and fills both places.
  std::uint64_t agg = l.add_aggregate(K, ids.size(), target);
  for (std::size_t i = 0; i < ids.size(); ++i)
    l.add_promise_reaction(ids[i], AggregateElement{agg, i});
  return promise_value(target);
}

NativeResult await_value(const CallContext &ctx, CallArgs a) {
  auto &l = loop(ctx);
  ++l.await_count;
  // Only an await outside tests starts a new epoch. Epoch is the first sort key for test results,
  // so tests registered before such an await are listed ahead of those registered after it.
  if (l.test_depth == 0)
    ++l.await_epoch;
  auto id = promise_id_of(*a[0]);
  if (!id) {
    // Awaiting a plain value still lets queued microtasks run first, but no timers, and then gives
    // the value back.
    SELVOR_TRY(l.drain(ctx, false, {}));
    return std::move(*a[0]);
  }
  std::uint64_t pid = *id;
  // Timers have to run here, since the promise may depend on one. The loop stops as soon as this
  // promise settles and leaves other work queued.
  SELVOR_TRY(l.drain(ctx, true, [&] { return l.is_promise_settled(pid); }));
  auto s = l.settlement_of(pid);
  // The drain ended with nothing left to run and the promise still pending, so waiting longer
  // could not help.
  if (!s)
    return std::unexpected(
        scrivel::make_runtime_error("await: the promise never settles (nothing is left to run)"));
  if (s->fulfilled)
    return std::move(s->value);
  // The rejection is rethrown to the script below, so it must not be reported again as unhandled.
  l.mark_handled(pid);
  auto e = scrivel::EvalError::make(scrivel::ErrorKind::ErrorRuntime, ctx.pos);
  e->value = std::move(s->value);
  return std::unexpected(std::move(e));
}

// The body runs straight away, and its awaits drain the loop in place, so the promise is usually
// settled by the time it is returned. A returned promise is followed; a catchable error turns into
// a rejection.
NativeResult run_async(const CallContext &ctx, CallArgs a) {
  auto &l = loop(ctx);
  std::uint64_t id = l.add_pending_promise();
  auto r = call_script_callback(ctx, a[0]->as_fn_ptr(), {});
  if (r) {
    l.resolve_promise(id, std::move(*r));
  } else {
    if (!scrivel::error_is_catchable(scrivel::innermost_eval_error(*r.error())))
      return std::unexpected(std::move(r.error()));
    l.settle_promise(id,
                     {false, error_to_script_value(*r.error(), run_handles(ctx).setup->syntax)});
  }
  return promise_value(id);
}

// Accepts numbers and text that is a number as a whole: "250" gives 250 ms, while "12px" leaves
// characters unread and gives 0. Negative and non-finite values give 0 too, and fractions are cut,
// so 1.9 is 1 ms.
std::chrono::milliseconds delay_of(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  double d = 0;
  if (v.is_float())
    d = v.as_float();
  else if (v.is_int())
    d = static_cast<double>(v.as_int());
  else {
    std::string t(trim_name(script_value_to_text(v)));
    char *end = nullptr;
    d = std::strtod(t.c_str(), &end);
    if (t.empty() || end != t.c_str() + t.size())
      d = 0;
  }
  if (!std::isfinite(d) || d <= 0)
    return std::chrono::milliseconds(0);
  // Far-off timers are still bounded by the run's deadline.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::min(d, 9e15)));
}

std::vector<Dynamic> arg_list(const Dynamic &value) {
  std::vector<Dynamic> out;
  const Dynamic &v = read_through(value);
  if (v.is(Kind::array))
    for (const auto &e : v.as_array())
      out.push_back(e.clone());
  return out;
}

// The callback's arguments arrive packed in an array as the third argument. A callback that is not
// a function sets no timer and gives unit, which clear_timer ignores.
template <bool Interval> NativeResult set_timer(const CallContext &ctx, CallArgs a) {
  auto f = loop_api_fn_of(*a[0]);
  if (!f)
    return unit_result();
  auto delay = delay_of(*a[1]);
  std::optional<std::chrono::milliseconds> interval;
  if (Interval)
    interval = delay;
  return Dynamic::from_int(static_cast<std::int64_t>(
      loop(ctx).add_timer(std::move(*f), arg_list(*a[2]), delay, interval)));
}

// This is a timer with no delay, so microtasks that are already queued run before it.
NativeResult set_immediate(const CallContext &ctx, CallArgs a) {
  auto f = loop_api_fn_of(*a[0]);
  if (!f)
    return unit_result();
  return Dynamic::from_int(static_cast<std::int64_t>(
      loop(ctx).add_timer(std::move(*f), arg_list(*a[1]), std::chrono::milliseconds(0), {})));
}

NativeResult clear_timer(const CallContext &ctx, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  if (v.is_int())
    loop(ctx).clear_timer(static_cast<std::uint64_t>(v.as_int()));
  return unit_result();
}

// A truthy second argument is the error, as in done(err), and fails the test; done() and
// done(null) pass it. The loop ignores calls for a test that already has its outcome.
NativeResult test_done(const CallContext &ctx, CallArgs a) {
  auto position = static_cast<std::uint64_t>(a[0]->as_int());
  if (a.size() > 1 && js_truthy_value(*a[1]))
    loop(ctx).record_async_test_outcome(position, false, error_text_of(*a[1]));
  else
    loop(ctx).record_async_test_outcome(position, true, std::nullopt);
  return unit_result();
}

// The callback gets (error, response): later, from the event loop, or in Bruno scripts at
// once, as bru.sendRequest calls it when its request has ended. One function for every
// syntax, Scrivel scripts included: what Bruno needs is a choice made here, not a second
// registration that only Bruno engines get.
NativeResult send_request(const CallContext &ctx, CallArgs a) {
  const bool bruno = run_handles(ctx).setup->syntax == ScriptSyntax::bruno;
  Dynamic request = std::move(*a[0]);
  Dynamic *args[] = {&request};
  // The request is made here and has ended before any callback is called or queued.
  auto r = ctx.call_by_name("http", args);
  Dynamic error, response;
  if (!r) {
    if (!scrivel::error_is_catchable(scrivel::innermost_eval_error(*r.error())))
      return std::unexpected(std::move(r.error()));
    // A catchable failure is handed to the callback as its first argument instead of being thrown.
    // The response is then null for Bruno and unit for the other syntaxes.
    error = error_to_script_value(*r.error(), run_handles(ctx).setup->syntax);
    if (bruno)
      response = js_null();
  } else {
    error = js_null();
    response = std::move(*r);
  }
  if (auto f = loop_api_fn_of(*a[1]); f && bruno) {
    std::vector<Dynamic> cb_args;
    cb_args.push_back(std::move(error));
    // Cloned because the response is also this function's return value.
    cb_args.push_back(response.clone());
    if (auto called = call_script_callback(ctx, *f, std::move(cb_args)); !called)
      return std::unexpected(std::move(called.error()));
  } else if (f) {
    std::vector<Dynamic> cb_args;
    cb_args.push_back(std::move(error));
    cb_args.push_back(response.clone());
    // The zero delay puts the callback behind the running script and its queued microtasks. An
    // error it throws is then handled by drain, not by the caller of this function.
    loop(ctx).add_timer(std::move(*f), std::move(cb_args), std::chrono::milliseconds(0), {});
  }
  return response;
}

// Looks up one fixed key in a response-like map; a map without it gives unit, not an error.
template <const char *Key> NativeResult member_of(const CallContext &, CallArgs a) {
  if (const Dynamic *v = a[0]->as_map().find(Key))
    return v->clone();
  return unit_result();
}
// The keys are named arrays because a string literal can't be a template argument.
constexpr char body_key[] = "body";
constexpr char text_key[] = "text";

// The order matters: tests get their last chance to finish in the drain, those left over are
// failed, and only then are rows reordered, since outcomes are recorded by row position.
NativeResult drain_event_loop(const CallContext &ctx, CallArgs) {
  auto &l = loop(ctx);
  SELVOR_TRY(l.drain(ctx, true, {}));
  l.fail_unfinished_tests();
  l.reorder_test_results();
  // Taken even when silent, because taking them also marks them handled.
  auto rejected = l.take_unhandled_rejections();
  if (!l.silent_unhandled_rejections)
    for (const auto &v : rejected) {
      Dynamic line = Dynamic::from_text("Uncaught (in promise) " + error_text_of(v));
      Dynamic *args[] = {&line};
      (void)ctx.call_by_name("log", args);
    }
  return unit_result();
}

// Functions with optional arguments are listed once per argument count. call_script_callback
// relies on this: resolve() with no value finds the two-argument js_promise_settle, and five
// arguments, which match no entry here, are cut to four.
constexpr scrivel::NativeFnDesc event_loop_api_table[] = {
    {"to_string", promise_text, V, 1, {promise_t}},
    {"js_promise_new", promise_new, V, 1, {T::any}},
    {"js_promise_settle", promise_settle, V, 3, {T::integer, T::boolean, T::any}},
    {"js_promise_settle", promise_settle, V, 2, {T::integer, T::boolean}},
    {"js_promise_settle", promise_settle, V, 4, {T::integer, T::boolean, T::any, T::any}},
    {"js_promise_resolve", promise_resolve, V, 1, {T::any}},
    {"js_promise_resolve", promise_resolve, V, 0, {}},
    {"js_promise_reject", promise_reject, V, 1, {T::any}},
    {"js_promise_then", promise_then, V, 3, {T::any, T::any, T::any}},
    {"js_promise_then", promise_then, V, 2, {T::any, T::any}},
    {"js_promise_catch", promise_catch, V, 2, {T::any, T::any}},
    {"js_promise_finally", promise_finally, V, 2, {T::any, T::any}},
    {"js_promise_all", promise_aggregate<AggregateKind::all>, V, 1, {T::any}},
    {"js_promise_all_settled", promise_aggregate<AggregateKind::all_settled>, V, 1, {T::any}},
    {"js_promise_race", promise_aggregate<AggregateKind::race>, V, 1, {T::any}},
    {"js_promise_any", promise_aggregate<AggregateKind::any>, V, 1, {T::any}},
    {"js_await", await_value, V, 1, {T::any}},
    {"js_async", run_async, V, 1, {T::fn_ptr}},
    {"js_set_timeout", set_timer<false>, V, 3, {T::any, T::any, T::any}},
    {"js_set_interval", set_timer<true>, V, 3, {T::any, T::any, T::any}},
    {"js_set_immediate", set_immediate, V, 2, {T::any, T::any}},
    {"js_clear_timer", clear_timer, V, 1, {T::any}},
    {"js_test_done", test_done, V, 2, {T::integer, T::any}},
    {"js_test_done", test_done, V, 1, {T::integer}},
    {"js_send_request", send_request, V, 2, {T::any, T::any}},
    {"json", member_of<body_key>, V, 1, {T::map}},
    {"text", member_of<text_key>, V, 1, {T::map}},
    {"js_drain_event_loop", drain_event_loop, V, 0, {}},
};

} // namespace

// The span points at a table with static lifetime, so callers may keep it.
std::span<const scrivel::NativeFnDesc> event_loop_functions() { return event_loop_api_table; }

} // namespace selvor::script
