/*
 * Provides a script's tests and asserts and the calls that steer the run. Tests and failed asserts
 * are recorded as rows in the run's results, and a failed assert also stops the script with an
 * error marked as counted. A test whose function finishes later gets its row first, as failed and
 * still running; the row's position is then given to the event loop so that a done callback or a
 * settled promise can report to it. The steering calls set fields of the shared RunState and let
 * the script run on.
 */
#include "script/js/js_null.h"
#include "script/native_flags.h"
#include "script/run/error_text.h"
#include "script/run/event_loop.h"
#include "script/run/host_tables.h"
#include "script/run/run_handles.h"
#include "script/run/script_cache.h"
#include "script/run/value_text.h"
#include "scrivel/func/script_function.h"
#include "scrivel/types/display.h"

#include <algorithm>
#include <cctype>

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

// The error of a row whose test has not finished. Such a row starts as failed, so a test whose
// done is not called does not pass by default.
constexpr std::string_view still_running = "the test is still running";

// Gives the row's position, by which a later outcome finds it, or nullopt in a run that collects
// no results. Callers that need the position must stop there.
std::optional<std::size_t> append_row(const CallContext &ctx, TestResult row) {
  auto &h = run_handles(ctx);
  if (!h.results)
    return std::nullopt;
  return h.results->append(std::move(row));
}

// The error is dropped for a passed row, so callers may hand one over without looking at the
// result first, as test_message does.
TestResult row(std::string_view name, bool passed, std::optional<std::string> error = {}) {
  TestResult r;
  r.name = std::string(name);
  r.passed = passed;
  r.error = passed ? std::nullopt : std::move(error);
  return r;
}

// Records the failed check's row, then stops the script with `raised`, marked as already
// counted so that the run adds no second row for it.
NativeResult fail_check(const CallContext &ctx, std::string_view name, std::string error,
                        std::string_view raised) {
  append_row(ctx, row(name, false, std::move(error)));
  scrivel::EvalErrorPtr e = scrivel::make_runtime_error(raised);
  // The mark is made with the address of this error object, so this very object has to be
  // returned; a new one with the same text would not be the marked one.
  if (auto &h = run_handles(ctx); h.results)
    h.results->mark_check_error(e.get());
  return std::unexpected(std::move(e));
}

NativeResult sleep_ms(const CallContext &ctx, CallArgs a) {
  // Values out of range are moved to the nearest limit: -1 does not wait, and 60000 waits 5
  // seconds.
  std::int64_t ms = std::clamp<std::int64_t>(a[0]->as_int(), 0, 5000);
  auto &control = *run_handles(ctx).setup->control;
  // False means the wait was cut short by the end of the run. The error carries the stop reason,
  // or the deadline's text when none was given, and has the kind ErrorTerminated, unlike a failed
  // check.
  if (!control.sleep_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms))) {
    auto e = scrivel::EvalError::make(scrivel::ErrorKind::ErrorTerminated, ctx.pos);
    e->value = Dynamic::from_text(control.stop_reason().value_or(std::string(deadline_text)));
    return std::unexpected(std::move(e));
  }
  return unit_result();
}

// A name sets the next request, and nullopt sets the stop flag. An empty text is still a name and
// does not stop the run.
void set_next(const CallContext &ctx, std::optional<std::string> name) {
  run_handles(ctx).context->with([&](RunState &s) {
    if (name) {
      s.next.state = NextRequest::State::named;
      s.next.name = std::move(*name);
    } else {
      s.stop = true;
    }
  });
}

NativeResult next_request_text(const CallContext &ctx, CallArgs a) {
  set_next(ctx, std::string(trim_name(arg_text(a, 0))));
  return unit_result();
}

// Takes what is not declared as a string: null as described below, anything else by its text, so
// the number 5 names the request "5".
NativeResult next_request_any(const CallContext &ctx, CallArgs a) {
  // null, written or held in a variable: the peers' runners end the iteration there, the next
  // one starting at the first request; Scrivel's own null stops the run.
  if (const Dynamic &v = read_through(*a[0]); v.is_unit() || is_js_null(v)) {
    if (run_handles(ctx).setup->syntax == ScriptSyntax::scrivel)
      set_next(ctx, std::nullopt);
    else
      run_handles(ctx).context->with([](RunState &s) {
        // This state is kept apart from s.stop, which stays untouched. The name is wiped so that
        // one set by an earlier call does not linger.
        s.next.state = NextRequest::State::cleared;
        s.next.name.clear();
      });
  } else
    set_next(ctx, std::string(trim_name(script_value_to_text(*a[0]))));
  return unit_result();
}

NativeResult stop_execution(const CallContext &ctx, CallArgs) {
  set_next(ctx, std::nullopt);
  return unit_result();
}

// Only raises a flag: the script itself runs on after the call.
NativeResult skip_request(const CallContext &ctx, CallArgs) {
  run_handles(ctx).context->with([](RunState &s) { s.skip = true; });
  return unit_result();
}

NativeResult test_index(const CallContext &ctx, CallArgs) {
  auto &h = run_handles(ctx);
  // The number of rows so far is also the index that the next row gets. Rows of tests still
  // running are included.
  std::size_t n = h.results ? h.results->with([](auto &rows) { return rows.size(); }) : 0;
  return Dynamic::from_int(static_cast<std::int64_t>(n));
}

NativeResult skip_test(const CallContext &ctx, CallArgs a) {
  // The row counts as passed; only the prefix of its name tells a skipped test from one that ran.
  append_row(ctx, row("(skipped) " + std::string(arg_text(a, 0)), true));
  return unit_result();
}

// The words of a failed `test(name, condition)`. The condition came in as its value only, so
// its text is read back from the script at the call and the operands of a comparison that
// are plain paths (res.status, body.items[0].id) are looked up again, which runs nothing.
namespace condition_text {

// The cast is needed because isalnum is undefined for negative values, which the bytes of
// non-ASCII text have where char is signed.
bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The byte offset of a position (line from 1, column in characters from 1).
std::optional<std::size_t> offset_of(std::string_view code, scrivel::Position p) {
  if (p.is_none())
    return std::nullopt;
  std::size_t at = 0;
  for (unsigned line = 1; line < p.line; ++line) {
    at = code.find('\n', at);
    if (at == std::string_view::npos)
      return std::nullopt;
    ++at;
  }
  // A column is one character, so the continuation bytes of UTF-8 (10xxxxxx) are stepped over: in
  // "éa=" column 3 is byte offset 3. The walk stops at the line's end, so a column too large does
  // not run into the next line.
  for (unsigned column = 1; column < p.column && at < code.size() && code[at] != '\n'; ++column)
    do
      ++at;
    while (at < code.size() && (static_cast<unsigned char>(code[at]) & 0xC0) == 0x80);
  return at;
}

// Past a quoted text or a comment starting at i, else i itself.
std::size_t skip_quoted(std::string_view t, std::size_t i) {
  // i must be inside the text. A quote that is not closed swallows the rest, so the caller's scan
  // simply ends.
  char c = t[i];
  if (c == '"' || c == '\'' || c == '`') {
    for (std::size_t k = i + 1; k < t.size(); ++k) {
      // The character after a backslash is passed over, so an escaped quote does not end the text.
      if (t[k] == '\\')
        ++k;
      else if (t[k] == c)
        return k + 1;
    }
    return t.size();
  }
  if (t.substr(i, 2) == "//")
    return std::min(t.find('\n', i), t.size());
  if (t.substr(i, 2) == "/*") {
    std::size_t e = t.find("*/", i + 2);
    return e == std::string_view::npos ? t.size() : e + 2;
  }
  return i;
}

// The text of the call's second argument: the call's name, "(", the name's argument, ",".
std::optional<std::string_view> second_argument(std::string_view code, std::size_t at) {
  // The position may lie anywhere in the call's name; if something other than a word or spaces
  // comes before the bracket, no condition is given.
  while (at < code.size() && (word_char(code[at]) || code[at] == ' '))
    ++at;
  if (at >= code.size() || code[at] != '(')
    return std::nullopt;
  // Zero in comma means none seen yet, which no real comma can have, as it comes after the opening
  // bracket. In test("a, b", x[0] == 1) the quoted comma is skipped, the next one is noted, and
  // the closing bracket at depth 0 yields "x[0] == 1".
  std::size_t depth = 0, comma = 0;
  for (std::size_t i = at + 1; i < code.size();) {
    if (std::size_t past = skip_quoted(code, i); past != i) {
      i = past;
      continue;
    }
    char c = code[i];
    if (c == '(' || c == '[' || c == '{')
      ++depth;
    else if ((c == ')' || c == ']' || c == '}') && depth > 0)
      --depth;
    else if (c == ')' || (c == ',' && depth == 0)) {
      // Reached at depth 0 only. A further comma means a third argument, for which no condition is
      // given.
      if (comma)
        return c == ')' ? std::optional(trim_name(code.substr(comma + 1, i - comma - 1)))
                        : std::nullopt;
      comma = i;
    }
    ++i;
  }
  return std::nullopt;
}

// The value a plain path names (a variable, then .field and [index] steps), or none.
std::optional<Dynamic> path_value(const CallContext &ctx, std::string_view path) {
  std::size_t i = 0;
  while (i < path.size() && word_char(path[i]))
    ++i;
  // A leading digit is refused so that a literal such as 201 is not looked up as a variable.
  if (i == 0 || std::isdigit(static_cast<unsigned char>(path[0])))
    return std::nullopt;
  std::optional<Dynamic> root = ctx.find_variable(path.substr(0, i));
  if (!root)
    return std::nullopt;
  // v may point into root, which therefore has to live until the clone at the end.
  const Dynamic *v = &read_through(*root);
  // Each turn takes one step: body.items[0].id goes through "items", index 0 and "id". Any step
  // that cannot be taken gives no value at all, so the message leaves the path out.
  while (i < path.size()) {
    std::string_view key;
    std::optional<std::size_t> index;
    if (path[i] == '.') {
      std::size_t s = ++i;
      while (i < path.size() && word_char(path[i]))
        ++i;
      key = path.substr(s, i - s);
    } else if (path[i] == '[') {
      std::size_t e = path.find(']', i);
      if (e == std::string_view::npos)
        return std::nullopt;
      std::string_view inside = path.substr(i + 1, e - i - 1);
      i = e + 1;
      // The size test keeps a single quote mark from serving as both the opening and the closing
      // one.
      if (inside.size() >= 2 && inside.front() == '"' && inside.back() == '"')
        key = inside.substr(1, inside.size() - 2);
      else if (!inside.empty() && std::all_of(inside.begin(), inside.end(), [](char c) {
                 return std::isdigit(static_cast<unsigned char>(c));
               }))
        index = std::stoul(std::string(inside));
      else
        return std::nullopt;
    } else {
      return std::nullopt;
    }
    // An index needs an array that is long enough, and a name needs a map that has it. An array's
    // .length is therefore no path here.
    if (index && v->is(Kind::array) && *index < v->as_array().size())
      v = &read_through(v->as_array()[*index]);
    else if (!index && !key.empty() && v->is(Kind::map) && v->as_map().find(key))
      v = &read_through(*v->as_map().find(key));
    else
      return std::nullopt;
  }
  return v->clone();
}

// " res.status == 201 (res.status is 404)": the condition and the values of its paths.
std::string detail(const CallContext &ctx, std::string_view code) {
  auto at = offset_of(code, ctx.pos);
  auto condition = at ? second_argument(code, *at) : std::nullopt;
  // A literal false explains nothing, and a condition over several lines would break up the
  // message, so both leave the plain error text.
  if (!condition || condition->empty() || *condition == "false" ||
      condition->find('\n') != std::string_view::npos)
    return {};
  std::vector<std::string_view> operands{*condition};
  // Longer operators must come before those they contain: looking for "<" first would split "a <=
  // b" into "a" and "= b". Without any operator the whole condition is the one operand.
  for (std::string_view op : {"===", "!==", "==", "!=", "<=", ">=", "<", ">"})
    if (std::size_t k = condition->find(op); k != std::string_view::npos) {
      operands = {trim_name(condition->substr(0, k)), trim_name(condition->substr(k + op.size()))};
      break;
    }
  std::string values;
  for (std::string_view operand : operands)
    if (auto v = path_value(ctx, operand))
      values +=
          (values.empty() ? "" : ", ") + std::string(operand) + " is " + scrivel::debug_text(*v);
  return ": " + std::string(*condition) + (values.empty() ? "" : " (" + values + ")");
}

} // namespace condition_text

NativeResult test_passed(const CallContext &ctx, CallArgs a) {
  const bool passed = a[1]->as_bool();
  std::string error = "assertion failed";
  // The script's text is read only for a failed test in Scrivel's own syntax; in the other
  // syntaxes the row says just "assertion failed".
  if (auto &h = run_handles(ctx); !passed && h.setup->syntax == ScriptSyntax::scrivel)
    error += condition_text::detail(ctx, h.code);
  append_row(ctx, row(arg_text(a, 0), passed, std::move(error)));
  return unit_result();
}

NativeResult test_message(const CallContext &ctx, CallArgs a) {
  // The message is the second argument and the condition the third.
  append_row(ctx, row(arg_text(a, 0), a[2]->as_bool(), std::string(arg_text(a, 1))));
  return unit_result();
}

// Runs the function and settles the row in one of three ways: at once for a plain return or a
// catchable error, through done when the function takes a parameter, or when a returned promise
// settles.
NativeResult test_body(const CallContext &ctx, CallArgs a) {
  auto &h = run_handles(ctx);
  auto &loop = *h.loop;
  std::string name(arg_text(a, 0));
  const FnPtr &f = read_through(*a[1]).as_fn_ptr();
  // A parameter left over after the curried ones is taken to be done: (done) => ... with nothing
  // curried has 1 > 0. A pointer without a script body is run as a plain test.
  bool done_style = f.script_body && f.script_body->params.size() > f.curried.size();
  std::optional<std::size_t> position;
  NativeResult outcome = unit_result();
  std::uint64_t weight = 1;
  if (done_style) {
    // The row comes before the call, because done must know its position. Without a results list
    // the function is not called.
    position = append_row(ctx, row(name, false, std::string(still_running)));
    if (!position)
      return unit_result();
    loop.add_pending_test(*position);
    // The earlier value is put back afterwards, as this test may itself be started from within
    // another.
    auto saved = loop.current_test;
    loop.current_test = *position;
    FnPtr done;
    done.fn_name = scrivel::ImmutableString("js_test_done");
    // The position travels inside the pointer, so a done that is kept and called later still
    // reports to this row.
    done.curried.push_back(Dynamic::from_int(static_cast<std::int64_t>(*position)));
    std::vector<Dynamic> args;
    args.push_back(Dynamic::from_fn_ptr(std::move(done)));
    outcome = call_script_callback(ctx, f, std::move(args));
    loop.current_test = saved;
  } else {
    ++loop.test_depth;
    std::uint64_t awaits = loop.await_count;
    outcome = call_script_callback(ctx, f, {});
    // The test keeps the depth from dropping below zero if it was already brought down during the
    // call.
    if (loop.test_depth > 0)
      --loop.test_depth;
    // The weight is one more than the awaits counted during the call: three awaits give 4. It is
    // used for Bruno's test order alone.
    weight = loop.await_count - awaits + 1;
  }
  std::optional<std::string> failure;
  if (!outcome) {
    // The kind is taken from the innermost error, since an outer one may only say which call it
    // passed through.
    const scrivel::EvalError &inner = scrivel::innermost_eval_error(*outcome.error());
    // A JavaScript ReferenceError fails the test it is raised in, not the script.
    const bool js_reference = h.setup->syntax != ScriptSyntax::scrivel &&
                              inner.kind == scrivel::ErrorKind::ErrorVariableNotFound;
    // A limit, the run's deadline or a stop ends the script, not only this test: a failed
    // row would let the script run on past them.
    if (!scrivel::error_is_catchable(inner) && !js_reference)
      return std::unexpected(std::move(outcome.error()));
    failure = with_callee_named(test_error_message(*outcome.error(), h.setup->syntax),
                                h.prepared.get(), error_line(*outcome.error()));
  } else if (auto pid = promise_id_of(*outcome)) {
    // A done-style test already has its row; a second one would count the test twice.
    if (!done_style) {
      position = append_row(ctx, row(name, false, std::string(still_running)));
      if (!position)
        return unit_result();
      loop.add_pending_test(*position);
    }
    loop.add_promise_reaction(*pid, AsyncTestReaction{*position});
    if (h.setup->syntax == ScriptSyntax::bruno)
      loop.add_test_order(*position, weight);
    return unit_result();
  } else if (h.setup->syntax != ScriptSyntax::postman) {
    // Postman's pm.test runs its function for a throw alone: a false or falsy value it
    // returns leaves the test passed there, as newman has it.
    const Dynamic &v = read_through(*outcome);
    // Unit and true pass, false fails, and so does any other falsy value, with its own words:
    // returning 0 gives "assertion returned falsy".
    if (v.is_bool() && !v.as_bool())
      failure = "assertion failed";
    else if (!v.is_unit() && !v.is_bool() && !js_truthy_value(v))
      failure = "assertion returned falsy";
  }
  if (done_style) {
    // A failure during the call is recorded at once; otherwise the row goes on waiting for done.
    if (failure)
      loop.record_async_test_outcome(*position, false, failure);
    return unit_result();
  }
  // The row is added after the function has run, so rows written by checks inside it stand before
  // it.
  position = append_row(ctx, row(name, !failure, failure));
  if (position && h.setup->syntax == ScriptSyntax::bruno)
    loop.add_test_order(*position, failure ? 0 : 1);
  return unit_result();
}

NativeResult assert_plain(const CallContext &ctx, CallArgs a) {
  // A passing assert leaves no row, whereas assert_eq records its success too.
  if (a[0]->as_bool())
    return unit_result();
  return fail_check(ctx, "assert", "assert(false)", "assert failed");
}

NativeResult assert_message(const CallContext &ctx, CallArgs a) {
  if (a[0]->as_bool())
    return unit_result();
  std::string message(arg_text(a, 1));
  // One text serves both the row and the error that stops the script, so the two agree.
  return fail_check(ctx, "assert", message, message);
}

NativeResult assert_eq(const CallContext &ctx, CallArgs a) {
  // Equality goes by content, so two separate lists with equal elements pass.
  if (script_values_deep_equal(*a[0], *a[1])) {
    append_row(ctx, row("assert_eq", true));
    return unit_result();
  }
  std::string message =
      "assert_eq failed: " + scrivel::debug_text(*a[0]) + " != " + scrivel::debug_text(*a[1]);
  return fail_check(ctx, "assert_eq", message, message);
}

constexpr scrivel::NativeFnDesc before_control[] = {
    {"sleep", sleep_ms, V, 1, {T::integer}},
    {"set_next_request", next_request_text, V, 1, {T::string}},
    {"set_next_request", next_request_any, V, 1, {T::any}},
    {"set_next_request", stop_execution, V, 0, {}},
    {"stop_execution", stop_execution, V, 0, {}},
    {"skip_request", skip_request, V, 0, {}},
};

// Repeats the rows of before_control and adds the two that deal with results; a control function
// meant for both phases has to be entered in both tables.
constexpr scrivel::NativeFnDesc after_control[] = {
    {"sleep", sleep_ms, V, 1, {T::integer}},
    {"set_next_request", next_request_text, V, 1, {T::string}},
    {"set_next_request", next_request_any, V, 1, {T::any}},
    {"set_next_request", stop_execution, V, 0, {}},
    {"stop_execution", stop_execution, V, 0, {}},
    {"skip_request", skip_request, V, 0, {}},
    {"test_index", test_index, V, 0, {}},
    {"skip_test", skip_test, V, 1, {T::string}},
};

// With two arguments, the type of the second one decides between a condition and a function to
// run.
constexpr scrivel::NativeFnDesc tests[] = {
    {"test", test_passed, V, 2, {T::string, T::boolean}},
    {"test", test_message, V, 3, {T::string, T::string, T::boolean}},
    {"test", test_body, V, 2, {T::string, T::fn_ptr}},
    {"assert", assert_plain, V, 1, {T::boolean}},
    {"assert", assert_message, V, 2, {T::boolean, T::string}},
    {"assert_eq", assert_eq, V, 2, {T::any, T::any}},
};

} // namespace

std::span<const scrivel::NativeFnDesc> runner_control_functions(bool after_response) {
  if (after_response)
    return after_control;
  return before_control;
}

std::span<const scrivel::NativeFnDesc> test_assert_functions() { return tests; }

} // namespace selvor::script
