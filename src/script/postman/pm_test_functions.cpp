#include "script/postman/pm_classes.h"

#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/native_flags.h"
#include "script/postman/call_args.h"
#include "script/run/error_text.h"
#include "script/run/run_handles.h"
#include "script/run/value_text.h"
#include "scrivel/func/script_function.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

// The run functions of pm: tests (with done and skip) and the legacy globals' warnings.
namespace selvor::script::postman {

namespace {

using scrivel::CallArgs;
using scrivel::Kind;
using scrivel::ScriptMap;
namespace T = scrivel::type_ids;
using native_flags::V;

// A test that takes `done`: its row is written when it completes, so rows come in the order
// tests finish, as Postman reports them.
class AsyncTest final : public PmClass {
public:
  explicit AsyncTest(std::string n) : name(std::move(n)) {}
  std::string_view class_name() const override { return "Function"; }
  std::string name;
  bool completed = false;
  bool recorded = false;
};

void append_row(const CallContext &ctx, std::string name, std::optional<std::string> error) {
  TestResult row;
  row.name = std::move(name);
  row.passed = !error;
  row.error = std::move(error);
  if (auto &results = run_handles(ctx).results)
    results->append(std::move(row));
}

bool takes_done(const scrivel::FnPtr &f) {
  return f.script_body && f.script_body->params.size() > f.curried.size();
}

void count_test_start(const CallContext &ctx) {
  if (auto &context = run_handles(ctx).context)
    context->with([](RunState &s) { ++s.pm_tests_started; });
}

NativeResult f_pm_test(const CallContext &ctx, CallArgs a) {
  std::string name = js_string_of(*a[0]);
  count_test_start(ctx);
  const Dynamic fn = a.size() > 1 ? read_through(*a[1]).clone() : Dynamic();
  if (!fn.is(Kind::fn_ptr) || !takes_done(fn.as_fn_ptr()))
    return call_native(
        ctx, "test",
        two(Dynamic::from_text(name), fn.is(Kind::fn_ptr) ? fn.clone() : Dynamic::from_bool(true)));
  auto test = std::make_shared<AsyncTest>(name);
  scrivel::FnPtr done;
  done.fn_name = scrivel::ImmutableString("pm_test_done");
  done.curried.push_back(pm_value(test));
  auto r = call_with_this(ctx, fn.as_fn_ptr(), nullptr, one(Dynamic::from_fn_ptr(std::move(done))));
  if (r)
    return Dynamic();
  const auto &inner = scrivel::innermost_eval_error(*r.error());
  if (!scrivel::error_is_catchable(inner))
    return r;
  test->recorded = true;
  append_row(ctx, std::move(name),
             with_callee_named(test_error_message(*r.error(), ScriptSyntax::postman),
                               run_handles(ctx).prepared.get(), error_line(*r.error())));
  return Dynamic();
}

NativeResult f_pm_test_done(const CallContext &ctx, CallArgs a) {
  auto test = std::dynamic_pointer_cast<AsyncTest>(as_pm_object(*a[0]));
  if (!test || test->completed)
    return Dynamic();
  test->completed = true;
  if (test->recorded)
    return Dynamic();
  const Dynamic none;
  const Dynamic &error = a.size() > 1 ? read_through(*a[1]) : none;
  if (!js_truthy_value(error)) {
    append_row(ctx, test->name, std::nullopt);
    return Dynamic();
  }
  std::string text = js_string_of(error);
  // An error-like object reads as its name and message, as newman reports the error it gets.
  if (const ScriptMap *m = map_of(error); m && m->find("message")) {
    const std::string kind = m->find("name") ? js_string_of(*m->find("name")) : "Error";
    text = kind + ": " + js_string_of(*m->find("message"));
  }
  append_row(ctx, test->name, std::move(text));
  return Dynamic();
}

NativeResult f_pm_test_skip(const CallContext &ctx, CallArgs a) {
  count_test_start(ctx);
  TestResult row;
  row.name = js_string_of(*a[0]);
  row.passed = true;
  row.skipped = true;
  if (auto &results = run_handles(ctx).results)
    results->append(std::move(row));
  return Dynamic();
}

// Tests still running and tests waiting for done count too, unlike the results' count.
NativeResult f_pm_test_index(const CallContext &ctx, CallArgs) {
  std::int64_t n = 0;
  if (auto &context = run_handles(ctx).context)
    n = context->with([](RunState &s) { return s.pm_tests_started; });
  return Dynamic::from_int(n);
}

// The line Postman's sandbox warns with, once per name, when a script uses a legacy global.
// The replacements are the texts newman prints (CryptoJS's is "require('crypto-js')"; atob, btoa
// and Backbone have theirs too), which scripts moved from it and their users know.
std::optional<std::string> legacy_warning(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> alternatives[] = {
      {"tests", "pm.test()"},
      {"globals", "pm.globals"},
      {"environment", "pm.environment"},
      {"data", "pm.iterationData"},
      {"request", "pm.request"},
      {"responseCookies", "pm.cookies"},
      {"responseHeaders", "pm.response.headers"},
      {"responseTime", "pm.response.responseTime"},
      {"responseCode", "pm.response.code"},
      {"responseBody", "pm.response.text()"},
      {"iteration", "pm.info.iteration"},
      {"_", "require('lodash')"},
      {"CryptoJS", "require('crypto-js')"},
      {"atob", "require('atob')"},
      {"btoa", "require('btoa')"},
      {"tv4", "require('ajv')"},
      {"xml2Json", "require('xml2js')"},
      {"Backbone", "require('backbone')"},
      {"cheerio", "require('cheerio')"},
      {"postman.setNextRequest", "pm.execution.setNextRequest()"}};
  for (const auto &[legacy, instead] : alternatives)
    if (legacy == name)
      return fmt::format("[WARN] Using \"{}\" is deprecated. Use \"{}\" instead.", name, instead);
  // `postman` itself has no replacement; another name (postman.__execution) is only recorded.
  if (name == "postman")
    return fmt::format("[WARN] Using \"{}\" is deprecated.", name);
  return std::nullopt;
}

NativeResult f_pm_legacy_use(const CallContext &ctx, CallArgs a) {
  std::string name(a[0]->as_string().view());
  // The sandbox warns on any read of a member of `postman` under the name of the one most
  // scripts read, setNextRequest, and so only once for all of them.
  if (name.starts_with("postman.") && name != "postman.__execution")
    name = "postman.setNextRequest";
  if (auto &context = run_handles(ctx).context)
    context->with([&](RunState &s) {
      if (s.legacy_sandbox_active && s.legacy_names.insert(name).second)
        if (auto line = legacy_warning(name))
          s.console_lines.push_back(std::move(*line));
    });
  return Dynamic();
}

// What require gives for a library the translation reaches by its calls (lodash, moment,
// crypto-js): a function value, so that the script's name holds something callable.
NativeResult f_pm_library_function(const CallContext &, CallArgs) {
  return function_value("pm_library_function");
}

constexpr scrivel::NativeFnDesc runtime_table[] = {
    {"pm_test", f_pm_test, V, 1, {T::any}},
    {"pm_test", f_pm_test, V, 2, {T::any, T::any}},
    {"pm_test_done", f_pm_test_done, V, 1, {PmObject::type_id}},
    {"pm_test_done", f_pm_test_done, V, 2, {PmObject::type_id, T::any}},
    {"pm_test_skip", f_pm_test_skip, V, 1, {T::any}},
    {"pm_test_index", f_pm_test_index, V, 0, {}},
    {"pm_library_function", f_pm_library_function, V, 0, {}},
    {"pm_legacy_use", f_pm_legacy_use, V, 1, {T::string}},
};

} // namespace

std::span<const scrivel::NativeFnDesc> pm_runtime_functions() { return runtime_table; }

} // namespace selvor::script::postman
