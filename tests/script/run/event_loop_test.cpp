// Promises, microtasks and timers of a script run, seen through the console lines they log.
#include "script/run_script.h"

#include "script/run/event_loop.h"

#include <gtest/gtest.h>

namespace {

using selvor::ScriptKind;

// One row of the table test: a script and the console output it must leave. The scripts call the
// `js_` functions directly rather than going through JavaScript source, so a failing row points at
// the promise and timer functions and not at the translation.
struct LoopCase {
  const char *name;
  const char *script;
  const char *console; // lines joined by "|"
};

// A bar goes in only once there is text before it: lines "a" and "b" give "a|b", a run without
// lines gives "", and an empty first line leaves no bar.
std::string joined(const ScriptRun &run) {
  std::string out;
  for (const auto &l : run.result.console_lines)
    out += (out.empty() ? "" : "|") + l;
  return out;
}

// One string comparison checks order and count together, since a missing, extra or swapped line
// changes the joined text.
TEST(ScriptEventLoop, PromisesAndTimersRunInJavaScriptOrder) {
  // Delays are chosen against the order of the calls. In the due-time row, b (20), a (5) and c
  // (20) are set in that order and must log as a|b|c: the shorter delay goes first and equal
  // delays keep the order they were set in. In the `all` row the first input settles last, after
  // 10, yet still comes first in the array. The interval row declares `id` before assigning it, so
  // that the callback can name the timer it clears.
  const LoopCase cases[] = {
      {"microtasks before timers",
       R"(js_set_timeout(|| log("timer"), 0, []); js_promise_then(js_promise_resolve(1), |v| log(`then ${v}`)); log("sync");)",
       "sync|then 1|timer"},
      {"timers by due time then order",
       R"(js_set_timeout(|| log("b"), 20, []); js_set_timeout(|| log("a"), 5, []); js_set_timeout(|| log("c"), 20, []);)",
       "a|b|c"},
      {"await drains in place",
       R"(let p = js_promise_new(|res, rej| js_set_timeout(res, 5, ["late"])); log(js_await(p)); log("after");)",
       "late|after"},
      {"await of a rejection throws",
       R"(try { js_await(js_promise_reject("no")); } catch (e) { log(`caught ${e}`); })",
       "caught no"},
      {"executor throw rejects",
       R"(let p = js_promise_new(|res, rej| throw "bad"); js_promise_catch(p, |e| log(`rejected ${e}`));)",
       "rejected bad"},
      {"resolve then throw stays fulfilled",
       R"(let p = js_promise_new(|res, rej| { res.call(1); throw "ignored"; }); js_promise_then(p, |v| log(`ok ${v}`));)",
       "ok 1"},
      {"resolve returns the same promise",
       R"(let p = js_promise_resolve(3); log(js_await(js_promise_resolve(p)));)", "3"},
      {"non-function handlers pass the value on",
       R"(js_promise_then(js_promise_then(js_promise_resolve(7), 1, 2), |v| log(v));)", "7"},
      {"all keeps input order",
       R"(let a = js_promise_new(|res, rej| js_set_timeout(res, 10, ["a"]));
          js_promise_then(js_promise_all([a, js_promise_resolve("b"), 3]), |v| log(v));)",
       "[\"a\", \"b\", 3]"},
      {"any with every input rejected",
       R"(js_promise_catch(js_promise_any([js_promise_reject(1), js_promise_reject(2)]), |e| log(e.message + " " + e.errors));)",
       "All promises were rejected [1, 2]"},
      {"all_settled",
       R"(js_promise_then(js_promise_all_settled([js_promise_reject("x"), 1]), |v| log(v[0].status + v[1].status));)",
       "rejectedfulfilled"},
      {"finally passes the settlement on",
       R"(js_promise_then(js_promise_finally(js_promise_resolve(5), || log("fin")), |v| log(v));)",
       "fin|5"},
      {"unhandled rejection is logged", R"(js_promise_reject(#{message: "lost"});)",
       "Uncaught (in promise) lost"},
      {"interval clears itself",
       R"(let n = 0; let id = 0; id = js_set_interval(|| { n += 1; log(n); if n == 3 { js_clear_timer(id); } }, 1, []);)",
       "1|2|3"},
      {"a named function is called with the arguments it takes",
       R"(fn none() { log("none"); } fn one(v) { log(`one ${v}`); }
          js_set_timeout(Fn("none"), 0, [1, 2]); js_set_timeout(Fn("one"), 1, [3, 4]);)",
       "none|one 3"},
      {"empty and non-array inputs",
       R"(js_promise_then(js_promise_all(5), |v| log(v)); js_promise_then(js_promise_all_settled([]), |v| log(v));
          js_promise_catch(js_promise_any([]), |e| log(e.name + " " + e.errors));)",
       "[]|[]|AggregateError []"},
      {"await of a promise nothing can settle",
       R"(try { js_await(js_promise_race([])); } catch (e) { log(e); })",
       "await: the promise never settles (nothing is left to run)"},
      {"async runs at once",
       R"(let p = js_async(|| { log("body"); 4 }); log("next"); log(js_await(p));)", "body|next|4"},
  };
  for (const auto &c : cases) {
    auto run = run_script(c.script, ScriptKind::before_request);
    // The run's error is only printed, not compared: a script that stops early shows up through
    // the lines it did not log.
    EXPECT_EQ(joined(run), c.console) << c.name << ": " << first_error(run);
  }
}

TEST(ScriptEventLoop, RunawayChainsAndTimersEnd) {
  // Each callback sets the next timer, so one is always waiting and the run can end only through
  // the limit on callbacks. Without that limit this test would hang instead of failing.
  auto timers = run_script(R"(fn again() { js_set_timeout(Fn("again"), 0, []); } again();)");
  EXPECT_NE(first_error(timers).find("more than 10000 timer callbacks"), std::string::npos)
      << first_error(timers);
  // The throw happens after the script's own body has finished, and must still arrive as the run's
  // error.
  auto thrown = run_script(R"(js_set_timeout(|| throw "in timer", 0, []);)");
  EXPECT_NE(first_error(thrown).find("in timer"), std::string::npos) << first_error(thrown);
}

// Postman's sandbox keeps quiet about a rejection nobody handled; a timer callback that throws
// outside a test is the script's error once the other callbacks have run (newman 6.2.2 reports
// "TypeError: ..." for the script and still runs the later timers). The other syntaxes stop
// at the error.
TEST(ScriptEventLoop, APostmanRunIgnoresUnhandledRejectionsAndReportsTimerErrorsLast) {
  // Two timers throw, at 0 and at 1, ahead of the one that logs at 2. The reported error must be
  // the first, "late", and not the one from `null.x`.
  const std::string script = R"(Promise.reject(new Error("nope"));
setTimeout(() => { throw new Error("late"); }, 0);
setTimeout(() => { null.x; }, 1);
setTimeout(() => console.log("after"), 2);
console.log("end");)";
  for (auto kind : {ScriptKind::before_request, ScriptKind::tests}) {
    auto postman = run_script(script, kind, nullptr, {}, selvor::ScriptSyntax::postman);
    EXPECT_NE(first_error(postman).find("late"), std::string::npos) << first_error(postman);
    // The exact text proves two things: the rejection left no "Uncaught" line, and the last timer
    // ran although both timers before it threw.
    EXPECT_EQ(joined(postman), "end|after");
    auto bruno = run_script(script, kind, nullptr, {}, selvor::ScriptSyntax::bruno);
    EXPECT_NE(first_error(bruno).find("late"), std::string::npos) << first_error(bruno);
  }
  // The rejection stands alone here, with no timer error beside it, so the single console line can
  // come only from the unhandled promise. An Error object is printed with its name, while the
  // plain map in the table above gives just its message.
  auto logged = run_script("Promise.reject(new Error(\"nope\"));", ScriptKind::before_request,
                           nullptr, {}, selvor::ScriptSyntax::bruno);
  EXPECT_EQ(joined(logged), "Uncaught (in promise) Error: nope");
}

// A failed request's callback: from the event loop after the script's step, or in Bruno at
// once with a null response.
TEST(ScriptEventLoop, ARequestCallbackRunsLaterOrInBrunoAtOnce) {
  // Port 1 on the loopback address is expected to refuse the connection, so the request fails
  // without any outside network. Inside the callback `r` is its own second parameter, which hides
  // the outer `r`; both are `()`, the first because there is no response, the second because the
  // call returns nothing.
  auto later = run_script(
      R"(let r = js_send_request(#{ url: "http://127.0.0.1:1/" }, |e, r| log(`cb ${type_of(r)} ${e != ()}`));
         log(`after ${type_of(r)}`);)");
  EXPECT_EQ(joined(later), "after ()|cb () true") << first_error(later);
  // Here "cb" comes before "after", so the callback runs while `sendRequest` is still being called
  // and `r` has no value yet. The callback therefore reads only its own parameters.
  auto bruno = run_script(
      R"(const r = bru.sendRequest({ url: "http://127.0.0.1:1/" }, function (err, res) { console.log("cb", res === null, err !== null); });
console.log("after", r === null);)",
      ScriptKind::before_request, nullptr, {}, selvor::ScriptSyntax::bruno);
  EXPECT_EQ(joined(bruno), "cb true true|after true") << first_error(bruno);
}

} // namespace

namespace {

using namespace selvor::script;

// Works on the loop itself, without a script, so the settlement can be read directly instead of
// through logged lines.
TEST(ScriptEventLoop, ResolvingAPromiseWithItselfRejectsIt) {
  ScriptEventLoop loop(nullptr, nullptr);
  auto id = loop.add_pending_promise();
  // The value handed over refers to the very promise being resolved. Waiting for it would leave
  // the promise pending forever, so it has to be rejected at once.
  loop.resolve_promise(id, promise_value(id));
  auto s = loop.settlement_of(id);
  // Must stop the test when there is no settlement, because the next lines dereference it.
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->fulfilled);
  EXPECT_EQ(s->value.as_string().view(), "TypeError: Chaining cycle detected for promise");
  // A second settlement changes nothing.
  loop.settle_promise(id, {true, scrivel::Dynamic::from_int(1)});
  // Asked of the loop again, because `s` was read before the second settlement and could not prove
  // that the stored one is unchanged.
  EXPECT_FALSE(loop.settlement_of(id)->fulfilled);
}

} // namespace
