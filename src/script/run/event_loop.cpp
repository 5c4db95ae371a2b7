/*
 * Drives promises, microtasks, timers and asynchronous test outcomes for a script run. Promises
 * are rows in a growing vector and are named by index; settling one queues its reactions as
 * microtasks instead of calling them, so script handlers start from the drain loop. That loop
 * empties the microtask queue before it takes the earliest timer, and checks for a stop request
 * between steps. A handler's result or error settles the promise its reaction targets, which
 * queues the next link of the chain. Test outcomes are written to the shared result rows by
 * position, so unfinished tests have to be failed before the rows are reordered.
 */
#include "script/run/event_loop.h"

#include "base/try.h"
#include "script/js/js_null.h"
#include "script/run/error_text.h"
#include "script/run/run_setup.h"
#include "script/run/value_text.h"
#include "scrivel/func/script_function.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <thread>
#include <tuple>
#include <utility>

namespace selvor::script {

using scrivel::Dynamic;
using scrivel::EvalError;
using scrivel::EvalErrorPtr;
using scrivel::FnPtr;
using scrivel::Kind;

namespace {

// The microtask limit counts within one call of drain, while the timer limit counts over the
// loop's whole life. Both are inclusive: the 10000th timer callback still runs and the 10001st is
// an error.
constexpr std::uint64_t max_microtasks_per_drain = 1000000;
constexpr std::uint64_t max_timer_callbacks = 10000;
constexpr std::string_view unfinished_test_text =
    "the test never finished: done() was not called or its promise never settled";

// A value that is not a function gives nullopt, which run_microtask treats as a missing handler,
// so then(5) passes the settlement through unchanged.
std::optional<FnPtr> fn_of(const Dynamic &v) {
  const Dynamic &r = read_through(v);
  if (r.is(Kind::fn_ptr))
    return r.as_fn_ptr().clone();
  return std::nullopt;
}

// The reason goes into both the value and the text; the value is built first because the text is
// then moved from.
EvalErrorPtr terminated(std::string text) {
  auto e = EvalError::make(scrivel::ErrorKind::ErrorTerminated);
  e->value = Dynamic::from_text(text);
  e->text = std::move(text);
  return e;
}

} // namespace

Dynamic promise_value(std::uint64_t id) {
  return Dynamic::from_host(std::make_unique<JsPromise>(id));
}

// The type id has to match before the static_cast, since other host types share the same base
// class.
std::optional<std::uint64_t> promise_id_of(const Dynamic &v) noexcept {
  const Dynamic &r = read_through(v);
  if (r.is(Kind::host) && r.as_host().host_type_id() == JsPromise::type_id)
    return static_cast<const JsPromise &>(r.as_host()).id;
  return std::nullopt;
}

// Either pointer may be null: without results, outcomes are dropped after the pending entry is
// removed, and without a control the loop has no stop check and sleeps on the thread itself.
ScriptEventLoop::ScriptEventLoop(std::shared_ptr<TestResultList> results,
                                 std::shared_ptr<RunControl> control)
    : results_(std::move(results)), control_(std::move(control)) {}

// Ids are indexes into promises_, so rows must not be removed or moved to another index while a
// script may still hold a promise.
std::uint64_t ScriptEventLoop::add_pending_promise() {
  promises_.emplace_back();
  return promises_.size() - 1;
}

// The first settlement wins; later calls and unknown ids are ignored. Callers rely on this, for
// example when a second input of a race finishes or an executor throws after resolve(1).
void ScriptEventLoop::settle_promise(std::uint64_t id, Settlement s) {
  if (id >= promises_.size() || promises_[id].settled)
    return;
  PromiseRecord &p = promises_[id];
  auto reactions = std::move(p.reactions);
  p.reactions.clear();
  p.settled = true;
  p.settlement = std::move(s);
  if (!p.settlement.fulfilled && !reactions.empty())
    p.handled = true;
  // Reactions are queued in the order they were added, and each gets its own copy, because
  // handlers take the value by move and the row must keep it for later reactions.
  for (auto &r : reactions)
    microtasks_.push_back(Microtask{std::move(r), promises_[id].settlement.copy()});
}

// Unlike settle_promise, this follows a value that is itself a promise: the row stays pending
// until the other one settles and an AdoptReaction copies the outcome over. Resolving a promise
// with itself would wait forever, so it rejects.
void ScriptEventLoop::resolve_promise(std::uint64_t id, Dynamic value) {
  if (auto other = promise_id_of(value)) {
    if (*other == id) {
      settle_promise(id,
                     {false, Dynamic::from_text("TypeError: Chaining cycle detected for promise")});
      return;
    }
    add_promise_reaction(*other, AdoptReaction{id});
    return;
  }
  settle_promise(id, {true, std::move(value)});
}

// Marking the source handled is right even when the reaction has no rejection handler: the
// rejection then moves on to the reaction's target, and is reported there if nobody handles that
// one. On a settled promise the reaction is still queued, not run here.
void ScriptEventLoop::add_promise_reaction(std::uint64_t id, PromiseReaction r) {
  if (id >= promises_.size())
    return;
  PromiseRecord &p = promises_[id];
  p.handled = true;
  if (p.settled)
    microtasks_.push_back(Microtask{std::move(r), p.settlement.copy()});
  else
    p.reactions.push_back(std::move(r));
}

// A promise gives its own id, with no new row. Any other value gets a new row that is fulfilled at
// once, so callers can treat plain values and promises alike.
std::uint64_t ScriptEventLoop::promise_index_of(Dynamic value) {
  if (auto id = promise_id_of(value))
    return *id;
  std::uint64_t id = add_pending_promise();
  resolve_promise(id, std::move(value));
  return id;
}

// The returned promise is the next link. For then(f) on a promise rejected with "x", no rejection
// handler is found, so the target is rejected with "x" too.
std::uint64_t ScriptEventLoop::promise_then(Dynamic source, const Dynamic &on_fulfilled,
                                            const Dynamic &on_rejected) {
  std::uint64_t src = promise_index_of(std::move(source));
  std::uint64_t target = add_pending_promise();
  add_promise_reaction(src, ThenReaction{fn_of(on_fulfilled), fn_of(on_rejected), target});
  return target;
}

bool ScriptEventLoop::is_promise_settled(std::uint64_t id) const {
  return id < promises_.size() && promises_[id].settled;
}

std::optional<Settlement> ScriptEventLoop::settlement_of(std::uint64_t id) const {
  if (!is_promise_settled(id))
    return std::nullopt;
  return promises_[id].settlement.copy();
}

void ScriptEventLoop::mark_handled(std::uint64_t id) {
  if (id < promises_.size())
    promises_[id].handled = true;
}

// The results are sized up front so that inputs can finish out of order and still land at their
// own index. The countdown moves only when an input settles, so a caller with no inputs has to
// settle the target itself.
std::uint64_t ScriptEventLoop::add_aggregate(AggregateKind kind, std::size_t inputs,
                                             std::uint64_t target) {
  Aggregate a{{}, target, inputs, kind};
  a.results.resize(inputs);
  aggregates_.push_back(std::move(a));
  return aggregates_.size() - 1;
}

// The timer remembers the test that was current when it was set, so an error thrown later can be
// charged to that test. The sequence number, separate from the id, orders timers that are due at
// the same moment.
std::uint64_t ScriptEventLoop::add_timer(FnPtr callback, std::vector<Dynamic> args,
                                         std::chrono::milliseconds delay,
                                         std::optional<std::chrono::milliseconds> interval) {
  std::uint64_t id = next_timer_id_++;
  ++timer_sequence_;
  timers_.push_back(TimerEntry{current_test, std::move(callback), std::move(args),
                               std::chrono::steady_clock::now() + delay, interval, id,
                               timer_sequence_});
  return id;
}

// A timer whose callback is running has already left timers_, so erasing is not enough to stop an
// interval that clears itself; the id is noted for drain to see before it queues the timer again.
void ScriptEventLoop::clear_timer(std::uint64_t id) {
  std::erase_if(timers_, [&](const TimerEntry &t) { return t.id == id; });
  if (running_timer_ == id)
    cleared_running_timer_ = id;
}

// An unhandled rejection counts as work although nothing is queued for it. It stops counting once
// take_unhandled_rejections has marked it handled.
bool ScriptEventLoop::has_pending_work() const {
  if (!microtasks_.empty() || !timers_.empty() || !pending_tests_.empty())
    return true;
  for (const auto &p : promises_)
    if (p.settled && !p.settlement.fulfilled && !p.handled)
      return true;
  return false;
}

bool ScriptEventLoop::is_live_test(std::optional<std::uint64_t> context) const {
  return context &&
         std::find(pending_tests_.begin(), pending_tests_.end(), *context) != pending_tests_.end();
}

// A catchable error becomes a rejection of the target and the loop goes on. Other errors are
// passed up, so a script's own rejection handler can't swallow them.
std::expected<void, EvalErrorPtr> ScriptEventLoop::handler_failed(std::uint64_t target,
                                                                  EvalErrorPtr error) {
  if (!scrivel::error_is_catchable(scrivel::innermost_eval_error(*error)))
    return std::unexpected(std::move(error));
  settle_promise(target, {false, error_to_script_value(*error, ScriptSyntax::scrivel)});
  return {};
}

// The task is owned by value because a handler may queue more microtasks or create promises while
// it runs; references into those containers would not survive that.
std::expected<void, EvalErrorPtr> ScriptEventLoop::run_microtask(const scrivel::CallContext &ctx,
                                                                 Microtask task) {
  Settlement &s = task.settlement;
  if (auto *then = std::get_if<ThenReaction>(&task.reaction)) {
    const auto &handler = s.fulfilled ? then->on_fulfilled : then->on_rejected;
    // With no handler for this outcome the settlement passes on as it is, which is how a rejection
    // travels down a chain to the first catch.
    if (!handler) {
      settle_promise(then->target, std::move(s));
      return {};
    }
    std::vector<Dynamic> args;
    args.push_back(std::move(s.value));
    auto r = call_script_callback(ctx, *handler, std::move(args));
    if (!r)
      return handler_failed(then->target, std::move(r.error()));
    // Resolving, not settling, lets a handler return a promise that the chain then waits for.
    resolve_promise(then->target, std::move(*r));
    return {};
  }
  if (auto *fin = std::get_if<FinallyReaction>(&task.reaction)) {
    auto r = call_script_callback(ctx, fin->callback, {});
    if (!r)
      return handler_failed(fin->target, std::move(r.error()));
    // The source's own outcome goes on to the target; the callback changes it only by throwing.
    settle_promise(fin->target, std::move(s));
    return {};
  }
  if (auto *adopt = std::get_if<AdoptReaction>(&task.reaction)) {
    settle_promise(adopt->target, std::move(s));
    return {};
  }
  if (auto *test = std::get_if<AsyncTestReaction>(&task.reaction)) {
    if (s.fulfilled) {
      const Dynamic &v = read_through(s.value);
      // A test that resolves with nothing passes. One that resolves with false fails, and since no
      // error text is given here its row reads "assertion failed".
      bool passed = v.is_unit() || (v.is_bool() ? v.as_bool() : js_truthy_value(v));
      record_async_test_outcome(test->position, passed, std::nullopt);
    } else {
      record_async_test_outcome(test->position, false, error_text_of(s.value));
    }
    return {};
  }
  auto &el = std::get<AggregateElement>(task.reaction);
  if (el.aggregate >= aggregates_.size())
    return {};
  // This reference stays valid because no script code runs below, so aggregates_ can't grow
  // meanwhile.
  Aggregate &a = aggregates_[el.aggregate];
  auto finish_array = [&] {
    scrivel::Array out;
    for (auto &v : a.results)
      out.push_back(v.clone());
    return Dynamic::from_array(std::move(out));
  };
  switch (a.kind) {
  case AggregateKind::all:
    // The first rejection decides the outcome. The remaining count is left alone, so with one
    // input rejected it can't reach zero, and further rejections are ignored by settle_promise.
    if (!s.fulfilled) {
      settle_promise(a.target, std::move(s));
      break;
    }
    a.results[el.element] = std::move(s.value);
    if (--a.remaining == 0)
      settle_promise(a.target, {true, finish_array()});
    break;
  case AggregateKind::all_settled: {
    scrivel::ScriptMap m;
    m.set("status", Dynamic::from_text(s.fulfilled ? "fulfilled" : "rejected"));
    m.set(s.fulfilled ? "value" : "reason", std::move(s.value));
    a.results[el.element] = Dynamic::from_map(std::move(m));
    if (--a.remaining == 0)
      settle_promise(a.target, {true, finish_array()});
    break;
  }
  case AggregateKind::race:
    settle_promise(a.target, std::move(s));
    break;
  // The mirror image of the "all" case: the first fulfilment wins, and rejections are gathered by
  // input index until none is left. With two inputs, remaining goes 2, 1, 0, and at 0 the target
  // rejects with both reasons in "errors".
  case AggregateKind::any:
    if (s.fulfilled) {
      settle_promise(a.target, std::move(s));
      break;
    }
    a.results[el.element] = std::move(s.value);
    if (--a.remaining == 0) {
      scrivel::ScriptMap m;
      m.set("name", Dynamic::from_text("AggregateError"));
      m.set("message", Dynamic::from_text("All promises were rejected"));
      m.set("errors", finish_array());
      settle_promise(a.target, {false, Dynamic::from_map(std::move(m))});
    }
    break;
  }
  return {};
}

std::expected<void, EvalErrorPtr> ScriptEventLoop::drain(const scrivel::CallContext &ctx,
                                                         bool run_timers,
                                                         const std::function<bool()> &stop) {
  std::uint64_t ran = 0;
  for (;;) {
    // The caller's condition is tested before the stop request, so an await whose promise has just
    // settled returns normally even if the run is being stopped.
    if (stop && stop())
      return {};
    if (control_)
      if (auto reason = control_->stop_reason())
        return std::unexpected(terminated(*reason));
    if (!microtasks_.empty()) {
      // The task leaves the queue before it runs, since its handler may add tasks or call drain
      // again through an await.
      Microtask task = std::move(microtasks_.front());
      microtasks_.pop_front();
      if (++ran > max_microtasks_per_drain)
        return std::unexpected(
            scrivel::make_runtime_error("the script's promise chain never ends"));
      SELVOR_TRY(run_microtask(ctx, std::move(task)));
      continue;
    }
    if (!run_timers)
      return {};
    if (timers_.empty()) {
      // A postponed timer error surfaces only when no microtask or timer is left, so the other
      // callbacks have had their turn.
      if (deferred_timer_error_)
        return std::unexpected(std::exchange(deferred_timer_error_, nullptr));
      return {};
    }
    auto it = std::min_element(timers_.begin(), timers_.end(), [](const auto &a, const auto &b) {
      // Timers due at the same instant run in the order they were queued.
      return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    // Taken out before the callback, which may add or clear timers and so invalidate the iterator.
    TimerEntry entry = std::move(*it);
    timers_.erase(it);
    if (++timers_fired_ > max_timer_callbacks)
      return std::unexpected(
          scrivel::make_runtime_error("the script scheduled more than 10000 timer callbacks"));
    if (entry.due > std::chrono::steady_clock::now()) {
      // A false result means the sleep ended because the run must stop; the deadline text is used
      // when no reason is recorded.
      if (control_ && !control_->sleep_until(entry.due))
        return std::unexpected(
            terminated(control_->stop_reason().value_or(std::string(deadline_text))));
      if (!control_)
        std::this_thread::sleep_until(entry.due);
    }
    auto saved = current_test;
    // A timer that outlives its test runs with no current test, so timers it sets are not charged
    // to a finished one.
    current_test = is_live_test(entry.test_context) ? entry.test_context : std::nullopt;
    running_timer_ = entry.id;
    std::vector<Dynamic> args;
    args.reserve(entry.args.size());
    // The originals are kept because an interval needs the same arguments for its next call.
    for (const auto &a : entry.args)
      args.push_back(a.clone());
    auto r = call_script_callback(ctx, entry.callback, std::move(args));
    current_test = saved;
    running_timer_.reset();
    if (!r) {
      const EvalError &inner = scrivel::innermost_eval_error(*r.error());
      bool catchable = scrivel::error_is_catchable(inner);
      if (catchable && is_live_test(entry.test_context)) {
        record_async_test_outcome(
            *entry.test_context, false,
            error_text_of(error_to_script_value(*r.error(), ScriptSyntax::scrivel)));
        continue;
      }
      if (catchable && defer_timer_errors) {
        if (!deferred_timer_error_)
          deferred_timer_error_ = std::move(r.error());
        continue;
      }
      return std::unexpected(std::move(r.error()));
    }
    if (entry.interval) {
      auto cleared = cleared_running_timer_;
      cleared_running_timer_.reset();
      if (cleared == entry.id)
        continue;
      ++timer_sequence_;
      // The next call is timed from the end of this one: with a 100 ms interval and a callback
      // that takes 30 ms, starts are about 130 ms apart.
      entry.due = std::chrono::steady_clock::now() + *entry.interval;
      entry.sequence = timer_sequence_;
      timers_.push_back(std::move(entry));
    }
  }
}

// Removing the position from the pending list makes the first outcome final: a second done(), or
// an error after done(), finds no entry and changes nothing.
void ScriptEventLoop::record_async_test_outcome(std::uint64_t position, bool passed,
                                                std::optional<std::string> error) {
  auto it = std::find(pending_tests_.begin(), pending_tests_.end(), position);
  if (it == pending_tests_.end())
    return;
  pending_tests_.erase(it);
  if (!results_)
    return;
  results_->with([&](std::vector<TestResult> &rows) {
    if (position >= rows.size())
      return;
    rows[position].passed = passed;
    rows[position].error =
        passed ? std::nullopt : std::optional<std::string>(error.value_or("assertion failed"));
  });
}

void ScriptEventLoop::fail_unfinished_tests() {
  // A copy is walked because recording an outcome erases from pending_tests_.
  auto pending = pending_tests_;
  for (auto position : pending)
    record_async_test_outcome(position, false, std::string(unfinished_test_text));
}

// Sorts the listed rows by epoch, weight and sequence, and puts them back into the slots they held
// together; other rows stay put. If rows 2 and 5 are listed and 5 sorts first, row 5 moves to slot
// 2 and row 2 to slot 5. Positions held elsewhere are stale afterwards.
void ScriptEventLoop::reorder_test_results() {
  auto order = std::move(test_order_);
  test_order_.clear();
  if (order.empty() || !results_)
    return;
  results_->with([&](std::vector<TestResult> &rows) {
    std::erase_if(order, [&](const TestOrderEntry &e) { return e.position >= rows.size(); });
    std::vector<std::uint64_t> positions;
    for (const auto &e : order)
      positions.push_back(e.position);
    std::sort(positions.begin(), positions.end());
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) {
      return std::tie(a.epoch, a.weight, a.sequence) < std::tie(b.epoch, b.weight, b.sequence);
    });
    std::vector<TestResult> copies;
    for (const auto &e : order)
      copies.push_back(rows[e.position]);
    for (std::size_t k = 0; k < copies.size(); ++k)
      rows[positions[k]] = std::move(copies[k]);
  });
}

std::vector<Dynamic> ScriptEventLoop::take_unhandled_rejections() {
  std::vector<Dynamic> out;
  for (auto &p : promises_) {
    if (p.handled)
      continue;
    p.handled = true;
    if (p.settled && !p.settlement.fulfilled)
      out.push_back(p.settlement.value.clone());
  }
  return out;
}

// A thrown value comes back as itself, so a script catches what it threw. For a missing property
// or bad member access the JavaScript wording is used, and the 11 characters of "TypeError: " are
// cut: "TypeError: m is not a function" gives "m is not a function".
Dynamic error_to_script_value(const EvalError &error, ScriptSyntax syntax) {
  const EvalError &e = scrivel::innermost_eval_error(error);
  if (e.kind == scrivel::ErrorKind::ErrorRuntime)
    return e.value.clone();
  if (e.kind == scrivel::ErrorKind::ErrorPropertyNotFound ||
      e.kind == scrivel::ErrorKind::ErrorDotExpr) {
    std::string m =
        js_error_message(e, syntax == ScriptSyntax::scrivel ? ScriptSyntax::postman : syntax);
    if (m.starts_with("TypeError: "))
      return Dynamic::from_text(m.substr(11));
  }
  return Dynamic::from_text(scrivel::fmt_eval_error(e));
}

std::string error_text_of(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (v.is(Kind::map))
    if (const Dynamic *m = v.as_map().find("message")) {
      // An error object (chai's AssertionError, an Error subclass) reads as its name and message.
      const Dynamic *name = v.as_map().find("name");
      if (v.as_map().find("__js_class") && name && read_through(*name).is_string())
        return script_value_to_text(*name) + ": " + script_value_to_text(*m);
      return script_value_to_text(*m);
    }
  return script_value_to_text(v);
}

scrivel::NativeResult call_script_callback(const scrivel::CallContext &ctx, const FnPtr &f,
                                           std::vector<Dynamic> args) {
  if (f.script_body) {
    const auto &params = f.script_body->params;
    // Curried arguments already fill the leading parameters, so k is how many are left for the
    // caller's arguments.
    std::size_t k = params.size() > f.curried.size() ? params.size() - f.curried.size() : 0;
    if (k == 0) {
      args.clear();
    } else if (params.back().view().starts_with("__rest_")) {
      // Surplus arguments are gathered before the resize would drop them. With parameters a, b and
      // a rest one, and arguments 1, 2, 3, 4, k is 3 and the call gets 1, 2, [3, 4]; with only 1,
      // it gets 1, unit and an empty array.
      scrivel::Array rest;
      for (std::size_t i = k - 1; i < args.size(); ++i)
        rest.push_back(std::move(args[i]));
      args.resize(k - 1);
      args.push_back(Dynamic::from_array(std::move(rest)));
    } else {
      args.resize(k);
    }
    return ctx.call_fn_ptr(f, nullptr, args);
  }
  // A native function's parameter count isn't known here, so it is tried with up to three
  // arguments and one fewer each time no overload matches.
  std::size_t n = std::min<std::size_t>(args.size(), 3);
  for (;;) {
    // Each attempt needs fresh clones, since a native function may move out of its arguments.
    std::vector<Dynamic> copy;
    for (std::size_t i = 0; i < n; ++i)
      copy.push_back(args[i].clone());
    auto r = ctx.call_fn_ptr(f, nullptr, copy);
    if (r)
      return std::move(*r).flatten();
    if (n == 0)
      return r;
    const EvalError &inner = scrivel::innermost_eval_error(*r.error());
    // The name check tells a failed lookup of this function from one that happened inside it;
    // retrying the latter would repeat its side effects.
    if (inner.kind != scrivel::ErrorKind::ErrorFunctionNotFound ||
        inner.text.find(f.fn_name.view()) == std::string::npos)
      return r;
    --n;
  }
}

} // namespace selvor::script
