/*
 * Gives scripts their native functions for reading and writing variables and for printing to the
 * console. Functions find their run through run_handles. Writes to one of the five numbered scopes
 * are appended to the run's change_log and leave the setup's tiers as they are, so reads hand both
 * the log and the tiers to a lookup. Console calls go from js_console through console_member to
 * console_line, which builds the text and adds one entry to console_lines; counters, timers and
 * group depth are kept per thread in ConsoleState. Two tables at the end bind script names to
 * these functions, the second with Bruno's own rules for the bru_ names.
 */
#include "base/try.h"
#include "script/js/js_console_text.h"
#include "script/js/js_date_tag.h"
#include "script/js/js_json.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/moment/date_text.h"
#include "script/native_flags.h"
#include "script/postman/pm_object.h"
#include "script/run/host_tables.h"
#include "script/run/run_handles.h"
#include "script/run/run_variables.h"
#include "script/run/script_objects.h"
#include "script/run/value_text.h"
#include "script/run/var_text.h"
#include "scrivel/types/script_map.h"
#include "scrivel/types/sized_number.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <map>

namespace selvor::script {

namespace {

using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::NativeResult;
namespace T = scrivel::type_ids;
using native_flags::V;

// Whether a Postman script's write into the name keeps its value's text: newman casts every
// value of a variable declared of the string type with String().
bool declared_text(const RunHandles &h, std::uint8_t scope, const std::string &name) {
  // Other syntaxes keep the type of the value written, so the declared kinds matter to Postman
  // scripts alone.
  if (h.setup->syntax != ScriptSyntax::postman)
    return false;
  // Kinds are stored under the pair of scope and name, and the scope goes through effective_scope
  // first. A lookup with the raw scope number could miss a declaration kept under the scope it
  // maps to.
  const VariableScopes &store = *h.setup->tiers;
  auto it = store.declared_kinds.find({effective_scope(store, scope), name});
  return it != store.declared_kinds.end() && it->second == EnvVarKind::text;
}

// Records a write as a log entry; the tiers themselves are not touched. The name is trimmed here,
// and the readers trim theirs too, so " x " and "x" mean the same variable. The value is turned
// into text before context->with is entered, which leaves just the push inside it.
void append_change(RunHandles &h, std::uint8_t scope, std::string_view name, const Dynamic &value) {
  std::string key(trim_name(name));
  VarChange c{std::string(), key, false, VarType::text, scope};
  // A declared text variable stores the value's string form and keeps VarType::text: writing the
  // number 5 stores "5", which is read back as text and not as a number. null_after marks a write
  // of undefined, which the text alone could not tell from an ordinary string.
  if (declared_text(h, scope, key)) {
    c.value = js_string_of(value);
    c.null_after = read_through(value).is_unit();
  } else {
    // Without a declared text type, the type is derived from the value together with its text, so
    // that a later read can rebuild the value. Postman scripts use the JavaScript conversion, the
    // others the plain script one.
    auto [text, type] = h.setup->syntax == ScriptSyntax::postman ? js_value_to_var_text(value)
                                                                 : script_value_to_var_text(value);
    c.value = std::move(text);
    c.value_type = type;
  }
  h.context->with([&](RunState &s) { s.change_log.push_back(std::move(c)); });
}

void append_line(RunHandles &h, std::string line) {
  h.context->with([&](RunState &s) { s.console_lines.push_back(std::move(line)); });
}

// Writes a variable of the run itself, where append_change writes to a numbered scope. The last
// argument tells locked_var_set whether the script is a Postman one.
NativeResult set_var(const CallContext &ctx, CallArgs a) {
  auto &h = run_handles(ctx);
  locked_var_set(*h.context, arg_text(a, 0), *a[1], h.setup->syntax == ScriptSyntax::postman);
  return unit_result();
}

// Looks the trimmed name up across the run's own state and the tiers. The data row is not
// consulted here; vars_get does that first and then falls back to this function.
NativeResult get_var(const CallContext &ctx, CallArgs a) {
  auto &h = run_handles(ctx);
  return stored_var_to_value(run_var_lookup(*h.context, *h.setup->tiers, trim_name(arg_text(a, 0))),
                             h.js_reads());
}

NativeResult replace_in_text(const CallContext &ctx, CallArgs a) {
  auto &h = run_handles(ctx);
  return Dynamic::from_text(expand_var_tokens(arg_text(a, 0), *h.context, *h.setup));
}

// Takes the values the text overload of replace_in does not accept. The result comes from
// expand_value_tokens and so need not be a text, whereas replace_in_text always answers with one.
NativeResult replace_in_value(const CallContext &ctx, CallArgs a) {
  auto &h = run_handles(ctx);
  return expand_value_tokens(*a[0], *h.context, *h.setup);
}

// Without an active environment the name given is the empty text, where bru gives undefined:
// a deliberate difference, listed with the script corpus's known differences.
NativeResult get_env_name(const CallContext &ctx, CallArgs a) {
  auto &h = run_handles(ctx);
  // The environment's name is read like a variable, under "__name__" in scope 2. If that is
  // absent, the argument comes back unchanged, so the caller supplies the default.
  if (auto v = var_log_lookup(*h.context, *h.setup->tiers, 2, "__name__"))
    return Dynamic::from_text(v->first);
  return Dynamic::from_text(arg_text(a, 0));
}

// S is the scope number, and the table below fixes its meaning: 0 request, 1 folder, 2
// environment, 3 collection, 4 global. As a template parameter it gives each scope its own plain
// function to put in the table, with one body to maintain.
template <std::uint8_t S> NativeResult tier_set(const CallContext &ctx, CallArgs a) {
  append_change(run_handles(ctx), S, arg_text(a, 0), *a[1]);
  return unit_result();
}

// Reads one scope without falling through to another. The log is passed along with the tiers
// because a write made earlier in the same run exists only as a log entry.
template <std::uint8_t S> NativeResult tier_get(const CallContext &ctx, CallArgs a) {
  auto &h = run_handles(ctx);
  return stored_var_to_value(
      var_log_lookup(*h.context, *h.setup->tiers, S, trim_name(arg_text(a, 0))), h.js_reads());
}

// Tests whether the lookup found an entry and not what it holds, so a variable with an empty text
// still counts as present.
template <std::uint8_t S> NativeResult tier_has(const CallContext &ctx, CallArgs a) {
  auto &h = run_handles(ctx);
  return Dynamic::from_bool(
      var_log_lookup(*h.context, *h.setup->tiers, S, trim_name(arg_text(a, 0))).has_value());
}

// Logs a removal without checking that the name exists; for an unknown name the entry is still
// added. The value and type fields carry no meaning when the unset flag is true.
template <std::uint8_t S> NativeResult tier_unset(const CallContext &ctx, CallArgs a) {
  VarChange c{std::string(), std::string(trim_name(arg_text(a, 0))), true, VarType::text, S};
  run_handles(ctx).context->with([&](RunState &s) { s.change_log.push_back(std::move(c)); });
  return unit_result();
}

template <std::uint8_t S> NativeResult tier_clear(const CallContext &ctx, CallArgs) {
  // An unset entry named "*" stands for clearing the whole scope. vars_has looks for exactly this
  // pair of flag and name, so both must stay as they are.
  VarChange c{std::string(), "*", true, VarType::text, S};
  run_handles(ctx).context->with([&](RunState &s) { s.change_log.push_back(std::move(c)); });
  return unit_result();
}

template <std::uint8_t S> NativeResult tier_object(const CallContext &ctx, CallArgs) {
  auto &h = run_handles(ctx);
  return tier_vars_view(*h.context, *h.setup->tiers, S, h.js_reads());
}

// With RequestOnly false this backs vars_object and vars_to_map; with true it backs
// request_local_vars_object. The flag is handed on to merged_vars_view, which does the selecting.
template <bool RequestOnly> NativeResult vars_object(const CallContext &ctx, CallArgs) {
  auto &h = run_handles(ctx);
  return merged_vars_view(*h.context, *h.setup->tiers, RequestOnly, h.js_reads());
}

// Goes through the whole row and keeps the last match, so with a=1 followed by a=2 the answer is
// 2. Null means no such column, which differs from a column holding an empty text. The pointer
// refers into the setup's row and must not outlive it.
const std::string *data_row_value(const RunHandles &h, std::string_view key) {
  const std::string *found = nullptr;
  for (const auto &[k, v] : h.setup->data_row)
    if (k == key)
      found = &v;
  return found;
}

NativeResult data_get(const CallContext &ctx, CallArgs a) {
  auto &h = run_handles(ctx);
  const std::string_view name = trim_name(arg_text(a, 0));
  const std::string *v = data_row_value(h, name);
  // The script:: prefix is needed: without it the name would find the helper above, which takes
  // other arguments, and not the function of the enclosing namespace that builds the script value.
  // A missing column gives an empty text, not undefined.
  return v ? script::data_row_value(*h.setup, name, *v) : Dynamic::from_text("");
}

NativeResult data_has(const CallContext &ctx, CallArgs a) {
  return Dynamic::from_bool(data_row_value(run_handles(ctx), trim_name(arg_text(a, 0))) != nullptr);
}

NativeResult data_to_map(const CallContext &ctx, CallArgs) {
  return data_row_map(*run_handles(ctx).setup);
}

// The data row wins over variables of the same name. With a row holding id=7 and a run variable
// id=1, vars_get("id") gives the row's value, while get_var("id") does not look at the row.
NativeResult vars_get(const CallContext &ctx, CallArgs a) {
  auto &h = run_handles(ctx);
  const std::string_view name = trim_name(arg_text(a, 0));
  if (const std::string *v = data_row_value(h, name))
    return script::data_row_value(*h.setup, name, *v);
  return get_var(ctx, a);
}

// Answers in steps from the cheapest and strongest source down: the data row, the run's own
// variables, the log from newest to oldest, and last the tiers. Everything after the data row is
// read inside one context->with call, so the variables and the log belong to the same moment.
NativeResult vars_has(const CallContext &ctx, CallArgs a) {
  auto &h = run_handles(ctx);
  std::string_view name = trim_name(arg_text(a, 0));
  if (data_row_value(h, name))
    return Dynamic::from_bool(true);
  const VariableScopes &store = *h.setup->tiers;
  // Takes the store as a parameter because it is asked about either the original tiers or a copy
  // with the log applied.
  auto in_tiers = [&](const VariableScopes &s) {
    for (VarTier t : {VarTier::request, VarTier::folder, VarTier::environment, VarTier::collection,
                      VarTier::global})
      if (s.tier(t).contains(name))
        return true;
    return false;
  };
  bool answer = h.context->with([&](RunState &s) {
    if (s.run_vars.contains(name))
      return true;
    bool any_clear = false;
    // The index runs from size down to 1 and is used as i - 1, since an unsigned index counting
    // down to 0 would wrap. The newest entry naming the variable settles the answer whatever its
    // scope: a set gives true, an unset false.
    for (std::size_t i = s.change_log.size(); i > 0; --i) {
      const VarChange &c = s.change_log[i - 1];
      if (c.unset && c.name == "*") {
        any_clear = true;
        continue;
      }
      if (c.name == name)
        return !c.unset;
    }
    // No entry names the variable, but some scope was cleared, so the original tiers may still
    // show a name that is gone. The log is replayed on a copy because the tiers belong to the
    // setup and are only read here. Without a clear, the costly copy is skipped.
    if (any_clear) {
      VariableScopes copy = store;
      apply_var_change_log(copy, s.change_log);
      return in_tiers(copy);
    }
    return in_tiers(store);
  });
  return Dynamic::from_bool(answer);
}

// Outside Bruno scripts the bru_ names forward to the plain functions.
NativeResult bru_get_var(const CallContext &ctx, CallArgs a) {
  // The name may be any value, so it is turned into text first: 5 looks up "5". The local must
  // live until the call returns, because args holds just a pointer to it.
  Dynamic name = Dynamic::from_text(script_value_to_text(*a[0]));
  Dynamic *args[] = {&name};
  return ctx.call_by_name("get_var", args);
}

NativeResult bru_has_var(const CallContext &ctx, CallArgs a) {
  Dynamic name = Dynamic::from_text(script_value_to_text(*a[0]));
  Dynamic *args[] = {&name};
  auto r = ctx.call_by_name("vars_has", args);
  // The callee is picked by name at run time, so its result type is not assured by the compiler
  // and is checked here. An error from the callee passes through unchanged, as the check applies
  // to successful results only.
  if (r && !r->is_bool())
    return std::unexpected(scrivel::err_output_type("bool", std::string(r->type_name()), ctx.pos));
  return r;
}

NativeResult bru_all_vars(const CallContext &ctx, CallArgs) {
  auto r = ctx.call_by_name("vars_object", {});
  if (r && !r->is(scrivel::Kind::map))
    return std::unexpected(scrivel::err_output_type("map", std::string(r->type_name()), ctx.pos));
  return r;
}

NativeResult bru_set_var(const CallContext &ctx, CallArgs a) {
  locked_var_set(*run_handles(ctx).context, script_value_to_text(*a[0]), *a[1]);
  return unit_result();
}

// Differs from tier_set in accepting any value as the name. From there append_change applies the
// same trimming and declared type rule.
template <std::uint8_t S> NativeResult bru_set_tier(const CallContext &ctx, CallArgs a) {
  append_change(run_handles(ctx), S, script_value_to_text(*a[0]), *a[1]);
  return unit_result();
}

// Bruno scripts: bru's own rules, on the run's local variables.

std::optional<scrivel::EvalErrorPtr> check_variable_name_chars(std::string_view name) {
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '_' || c == '.'))
      return js_error(
          "Error: Variable name: \"" + std::string(name) +
          "\" contains invalid characters! Names must only contain alpha-numeric characters, "
          "\"-\", \"_\", \".\"");
  return std::nullopt;
}

std::expected<std::string, scrivel::EvalErrorPtr> check_variable_name(const Dynamic &name_value,
                                                                      std::string_view label) {
  const Dynamic &v = read_through(name_value);
  std::string name = v.is_unit() || is_js_null(v) ? std::string() : script_value_to_text(v);
  // Follows JavaScript's falsy test for a missing name. false and 0 need their own checks, because
  // as text they would be "false" and "0", which are not empty and pass the character check. By
  // contrast true is accepted as the name "true".
  if (name.empty() || (v.is_bool() && !v.as_bool()) || (v.is_int() && v.as_int() == 0))
    return std::unexpected(js_error("Error: Creating a " + std::string(label) +
                                    " without specifying a name is not allowed."));
  if (auto e = check_variable_name_chars(name))
    return std::unexpected(std::move(*e));
  return name;
}

// Searches the merged local variables from start to end and keeps the last match. The stored text
// and its type are returned together, since typed_text_to_value needs both to rebuild the value.
std::optional<StoredVar> local_var(RunHandles &h, std::string_view name) {
  std::optional<StoredVar> found;
  for (auto &[k, text, type] : local_vars_map(*h.context, *h.setup->tiers))
    if (k == name)
      found = StoredVar{std::move(text), type};
  return found;
}

// Checks the name's characters but not for emptiness, so an empty name is simply looked up. An
// unknown name gives undefined. Tokens such as {{host}} are expanded on reading, both in texts and
// inside arrays and maps; the stored value keeps them.
NativeResult bruno_get_var(const CallContext &ctx, CallArgs a) {
  auto &h = run_handles(ctx);
  std::string name = script_value_to_text(*a[0]);
  if (auto e = check_variable_name_chars(name))
    return std::unexpected(std::move(*e));
  auto stored = local_var(h, name);
  if (!stored)
    return unit_result();
  Dynamic v = typed_text_to_value(stored->first, stored->second, true);
  if (const scrivel::ImmutableString *text = string_of(v)) {
    if (text->view().find("{{") != std::string_view::npos)
      return Dynamic::from_text(expand_var_tokens(text->view(), *h.context, *h.setup));
    return v;
  }
  const Dynamic &inner = read_through(v);
  // Numbers, booleans and other simple values cannot contain a token, so they are returned before
  // any JSON is made.
  if (!inner.is(scrivel::Kind::array) && !inner.is(scrivel::Kind::map))
    return v;
  std::string json;
  // Arrays and maps are searched through their JSON text, which reaches nested strings without a
  // walk. A value that cannot be written as JSON, or holds no "{{", is returned as it is and is
  // spared the round trip through text.
  if (json_stringify_value(inner, "", "", json) != JsonWrite::written ||
      json.find("{{") == std::string::npos)
    return v;
  // The expanded JSON text of an array or map parses back to one, or stays as it was.
  Dynamic expanded =
      typed_text_to_value(expand_var_tokens(json, *h.context, *h.setup), VarType::json, true);
  // A text result means the expanded JSON did not turn back into a structure. The unexpanded value
  // is then the answer, so the script does not receive a string where it stored an array or map.
  return string_of(expanded) ? std::move(v) : std::move(expanded);
}

// Unlike bruno_get_var, this does not raise an error for a name with invalid characters; it
// reports false when no such variable is found.
NativeResult bruno_has_var(const CallContext &ctx, CallArgs a) {
  return Dynamic::from_bool(local_var(run_handles(ctx), script_value_to_text(*a[0])).has_value());
}

NativeResult bruno_all_vars(const CallContext &ctx, CallArgs) {
  auto &h = run_handles(ctx);
  scrivel::ScriptMap out;
  // Values get their types back but their tokens are not expanded, so {{host}} still appears here
  // as written while bruno_get_var would replace it.
  for (const auto &[k, text, type] : local_vars_map(*h.context, *h.setup->tiers))
    out.set(scrivel::ImmutableString(k), typed_text_to_value(text, type, true));
  return Dynamic::from_map(std::move(out));
}

NativeResult bruno_set_var(const CallContext &ctx, CallArgs a) {
  // A refused name returns from the function at once, before anything is written. The name is not
  // trimmed: a space is an invalid character and raises the error.
  auto name = SELVOR_TRY(check_variable_name(*a[0], "variable"));
  locked_var_set(*run_handles(ctx).context, name, drop_undefined_deep(*a[1]), true);
  return unit_result();
}

// The third argument (bru's options, e.g. {persist: true}) changes nothing here.
template <std::uint8_t S> NativeResult bruno_set_tier(const CallContext &ctx, CallArgs a) {
  auto name = SELVOR_TRY(check_variable_name(*a[0], S == 3 ? "variable" : "env variable"));
  auto [text, type] = js_value_to_var_text(drop_undefined_deep(*a[1]));
  // The entry is built directly and not through append_change: the name has already been checked,
  // and the declared text rule applies to Postman scripts only. The value is cleaned by
  // drop_undefined_deep before its text and type are taken.
  VarChange c{std::move(text), std::move(name), false, type, S};
  run_handles(ctx).context->with([&](RunState &s) { s.change_log.push_back(std::move(c)); });
  return unit_result();
}

// What bru raises for a setter called without its value.
NativeResult set_var_call_without_arguments(const CallContext &, CallArgs) {
  return std::unexpected(
      js_error("TypeError: Cannot read properties of undefined (reading 'owner')"));
}

NativeResult unset_var(const CallContext &ctx, CallArgs a) {
  std::string name(trim_name(arg_text(a, 0)));
  // Both steps are needed and happen in one context->with call. vars_has looks at run_vars first,
  // so a logged removal alone would leave the name visible. The log entry then hides a name still
  // held by a tier: after unsetting x, vars_has("x") is false unless the data row has x or it is
  // set again.
  run_handles(ctx).context->with([&](RunState &s) {
    remove_name(s.run_vars, name);
    s.change_log.push_back(VarChange{std::string(), name, true, VarType::text, 0});
  });
  return unit_result();
}

// Whether get_var would find the name.
NativeResult has_var(const CallContext &ctx, CallArgs a) {
  auto &h = run_handles(ctx);
  return Dynamic::from_bool(
      run_var_lookup(*h.context, *h.setup->tiers, trim_name(arg_text(a, 0))).has_value());
}

NativeResult clear_vars(const CallContext &ctx, CallArgs) {
  // The same pairing as in unset_var: the run's variables are emptied at once, and the "*" entry
  // records the clear for whoever reads the log.
  run_handles(ctx).context->with([&](RunState &s) {
    s.run_vars = OrderedStringMap{};
    s.change_log.push_back(VarChange{std::string(), "*", true, VarType::text, 0});
  });
  return unit_result();
}

// The counters, timers and group depth of node's console, for the run on this thread; another
// run starts with none.
struct ConsoleState {
  // Held weakly, so that console state left on a thread does not keep a finished run alive.
  std::weak_ptr<ScriptRunContext> run;
  std::map<std::string, std::int64_t, std::less<>> counts;
  std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> timers;
  std::size_t depth = 0;
};
thread_local ConsoleState console_state;

ConsoleState &console_of(const RunHandles &h) {
  const auto &run = h.context;
  // Two owners are the same when neither orders before the other, which compares the runs without
  // locking the pointer. Comparing plain addresses could mistake a new run for an old one placed
  // at the same address. The expired test also covers a thread that has not yet printed anything.
  const bool same = !console_state.run.expired() && !console_state.run.owner_before(run) &&
                    !run.owner_before(console_state.run);
  if (!same)
    console_state = ConsoleState{run, {}, {}, 0};
  return console_state;
}

std::string console_label(const scrivel::Array &args) {
  // Only a missing or undefined label becomes "default"; other values are turned into text, so
  // count(5) counts under "5".
  return args.empty() || read_through(args[0]).is_unit() ? std::string("default")
                                                         : js_string_of(args[0]);
}

// Declared ahead because console_member prints through it, while its definition needs the helpers
// that follow.
NativeResult console_line(const CallContext &ctx, std::string_view level,
                          const scrivel::Array &args);

// The members of node's console beyond its printing ones: what each prints, as node does.
std::optional<NativeResult> console_member(const CallContext &ctx, std::string_view level,
                                           const scrivel::Array &args) {
  auto &h = run_handles(ctx);
  ConsoleState &s = console_of(h);
  auto text = [](const std::string &t) {
    scrivel::Array one;
    one.push_back(Dynamic::from_text(t));
    return one;
  };
  auto ms = [](std::chrono::steady_clock::duration d) {
    return fmt::format("{:.3f}ms", std::chrono::duration<double, std::milli>(d).count());
  };
  if (level == "clear")
    return unit_result();
  if (level == "assert") {
    // A true condition prints nothing. A missing condition counts as false, so a bare assert()
    // reports a failure.
    if (!args.empty() && js_truthy_value(read_through(args[0])))
      return unit_result();
    scrivel::Array rest;
    for (std::size_t i = 1; i < args.size(); ++i)
      rest.push_back(args[i].clone());
    if (rest.empty())
      return console_line(ctx, "error", text("Assertion failed"));
    // node writes the message after the words when it is a text, else beside them.
    if (read_through(rest[0]).is_string())
      rest[0] = Dynamic::from_text("Assertion failed: " + js_string_of(rest[0]));
    else
      rest.insert(rest.begin(), Dynamic::from_text("Assertion failed:"));
    return console_line(ctx, "error", rest);
  }
  const std::string label = console_label(args);
  // A label not seen before starts from 0 and is raised before printing, so the first count("a")
  // prints "a: 1" and the second "a: 2". After countReset the next one prints 1 again.
  if (level == "count")
    return console_line(ctx, "info", text(fmt::format("{}: {}", label, ++s.counts[label])));
  if (level == "countReset") {
    s.counts[label] = 0;
    return unit_result();
  }
  if (level == "time") {
    s.timers[label] = std::chrono::steady_clock::now();
    return unit_result();
  }
  if (level == "timeEnd" || level == "timeLog") {
    const auto found = s.timers.find(label);
    if (found == s.timers.end())
      return console_line(ctx, "warn",
                          text(fmt::format("No such label '{}' for console.{}()", label, level)));
    // The line is made before the erase below, since erasing would invalidate the iterator the
    // start time is read from. timeLog leaves the timer running and alone prints its extra
    // arguments.
    std::string line = label + ": " + ms(std::chrono::steady_clock::now() - found->second);
    if (level == "timeEnd")
      s.timers.erase(found);
    scrivel::Array out = text(line);
    for (std::size_t i = 1; level == "timeLog" && i < args.size(); ++i)
      out.push_back(args[i].clone());
    return console_line(ctx, "log", out);
  }
  if (level == "group" || level == "groupCollapsed") {
    // The group's title is printed before the depth rises, so it lines up with the text outside
    // the group. If printing fails, the error is returned and the depth stays as it was.
    if (!args.empty())
      if (auto r = console_line(ctx, "log", args); !r)
        return r;
    ++s.depth;
    return unit_result();
  }
  if (level == "groupEnd") {
    // The depth is unsigned: taking 1 from 0 would wrap to a huge number and with it the
    // indentation. A groupEnd without an open group therefore does nothing.
    if (s.depth > 0)
      --s.depth;
    return unit_result();
  }
  return std::nullopt;
}

NativeResult js_console(const CallContext &ctx, CallArgs a) {
  const std::string_view level = arg_text(a, 0);
  const scrivel::Array &args = a[1]->as_array();
  if (auto done = console_member(ctx, level, args))
    return std::move(*done);
  // dir, dirxml and table print their value as log does.
  const bool plain = level == "dir" || level == "dirxml" || level == "table";
  // The level decides just the prefix from here on. A level that console_line does not know is
  // printed without one.
  return console_line(ctx, plain ? std::string_view("log") : level, args);
}

// One argument of a console line as the console shows it.
std::expected<std::string, scrivel::EvalErrorPtr> console_shown(const CallContext &ctx,
                                                                const Dynamic &e) {
  const Dynamic &v = read_through(e);
  // A name nothing declares: JavaScript's ReferenceError, not a value to show.
  if (auto pm = postman::as_pm_object(v); pm && pm->class_name() == "undefined")
    if (auto read = pm->get_property(ctx, pm, "value"); !read)
      return std::unexpected(std::move(read.error()));
  // A text passed directly is shown bare, without quotes. Texts nested in an array or map do not
  // come this way, because the whole structure goes to js_console_text.
  if (v.is_string())
    return std::string(v.as_string().view());
  if (is_js_date(v))
    // The console shows a Date as its ISO text, without quotes.
    return dates::iso_text(static_cast<std::int64_t>(numeric_value(v))).value_or("Invalid Date");
  const bool newman = run_handles(ctx).setup->syntax == ScriptSyntax::postman;
  if (newman && is_js_moment(v))
    return js_console_text(v, &ctx);
  // Going through double gives JavaScript's view of large integers: 9007199254740993 is shown as
  // 9007199254740992, the nearest value a double can hold.
  if (v.is_int())
    return js_number_to_string(static_cast<double>(v.as_int()));
  if (v.is_float())
    // The console shows a number as inspect does: -0 keeps its sign, unlike String(-0), but
    // newman's sandbox hands it over as 0.
    return v.as_float() == 0 && std::signbit(v.as_float()) && !newman
               ? std::string("-0")
               : js_number_to_string(v.as_float());
  if (v.is_unit())
    // Bruno's runner prints an undefined argument as null.
    return std::string(run_handles(ctx).setup->syntax == ScriptSyntax::bruno ? "null"
                                                                             : "undefined");
  if (v.is(scrivel::Kind::fn_ptr))
    return js_function_name(v.as_fn_ptr()).empty()
               ? std::string(newman ? "[Function]" : "[Function (anonymous)]")
               : "[Function: " + std::string(js_function_name(v.as_fn_ptr())) + "]";
  // A map is shown as a class only if it has both "__js_proto" and "__js_name". With the first
  // alone the pointer stays null and the map is printed as an ordinary value.
  if (const Dynamic *name = v.is(scrivel::Kind::map) && v.as_map().find("__js_proto")
                                ? v.as_map().find("__js_name")
                                : nullptr)
    return "[class " + script_value_to_text(*name) + "]";
  return js_console_text(v, &ctx);
}

// A number as %d, %i and %f write it: parseInt and parseFloat read a text's leading number.
std::string console_number(const Dynamic &e, char spec) {
  const Dynamic &v = read_through(e);
  double n = js_number_of(v);
  if (spec != 'd') {
    const std::string text = v.is_string() ? std::string(v.as_string().view()) : js_string_of(v);
    const char *begin = text.c_str();
    while (*begin == ' ' || *begin == '\t' || *begin == '\n')
      ++begin;
    char *end = nullptr;
    // Parsing stops at the first character that does not fit, so for "42px" %i gives 42, and for
    // "3.9" %i gives 3 and %f gives 3.9. If nothing was read, end still equals begin and the
    // result is NaN, which keeps "abc" apart from a real 0.
    n = spec == 'i' ? static_cast<double>(std::strtoll(begin, &end, 10)) : std::strtod(begin, &end);
    if (end == begin)
      n = std::nan("");
  }
  return n == 0 && std::signbit(n) ? std::string("-0") : js_number_to_string(n);
}

// util.format's substitutions in a first argument that is a text: %s %d %i %f %j %o %O take the
// next argument, %c takes one and writes nothing, %% is a percent sign; one with no argument
// left stays as written. The arguments left over follow, each after a space.
std::expected<std::string, scrivel::EvalErrorPtr>
console_format(const CallContext &ctx, std::string_view format, const scrivel::Array &args) {
  std::string line;
  // Argument 0 is the format itself, so substitution starts at 1. As an example, "%s=%d %x" with
  // "a", 5 and 7 gives "a=5 %x 7": the unknown %x stays, and the unused 7 follows after a space.
  std::size_t next = 1;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // A percent sign in last place has no letter after it and is written as it is. The test also
    // keeps the read of format[i + 1] below in range.
    if (c != '%' || i + 1 == format.size()) {
      line += c;
      continue;
    }
    const char spec = format[i + 1];
    if (spec == '%') {
      line += '%';
      ++i;
      continue;
    }
    if (std::string_view("sdifjoOc").find(spec) == std::string_view::npos || next >= args.size()) {
      // Writes just the percent sign and does not advance past the letter; the next round of the
      // loop copies that as ordinary text.
      line += c;
      continue;
    }
    // The argument is taken before the letter is looked at, which is how %c uses one up while
    // writing nothing. The extra step of i skips the letter.
    const Dynamic &arg = args[next++];
    ++i;
    if (spec == 'd' || spec == 'i' || spec == 'f') {
      line += console_number(arg, spec);
    } else if (spec == 'j') {
      std::string json;
      const JsonWrite r = json_stringify_value(arg, "", "", json, &ctx);
      line += r == JsonWrite::circular  ? std::string("[Circular]")
              : r == JsonWrite::nothing ? std::string("undefined")
                                        : json;
    } else if (const Dynamic &v = read_through(arg);
               spec == 's' && (v.is(scrivel::Kind::array) ||
                               (v.is(scrivel::Kind::map) && !v.as_map().find("__js_name")))) {
      // util.format's %s shows an object's own members only: those below as [Object].
      line += js_console_text(v, &ctx, 0);
    } else if (spec != 'c') {
      line += SELVOR_TRY(console_shown(ctx, arg));
    }
  }
  for (; next < args.size(); ++next)
    line += " " + SELVOR_TRY(console_shown(ctx, args[next]));
  return line;
}

NativeResult console_line(const CallContext &ctx, std::string_view level,
                          const scrivel::Array &args) {
  auto &h = run_handles(ctx);
  std::string line;
  const Dynamic *first = args.empty() ? nullptr : &read_through(args[0]);
  // Substitution needs a text containing "%" and at least one more argument. A lone "50%%" is
  // therefore printed unchanged, while with a second argument it becomes "50%". Any error while
  // building the line returns before append_line, so no partial line is recorded.
  if (first && first->is_string() && args.size() > 1 &&
      first->as_string().view().find('%') != std::string_view::npos) {
    line = SELVOR_TRY(console_format(ctx, first->as_string().view(), args));
  } else {
    for (const Dynamic &e : args)
      line += (&e == &args.front() ? "" : " ") + SELVOR_TRY(console_shown(ctx, e));
  }
  std::string prefix = level == "warn"    ? "[WARN] "
                       : level == "info"  ? "[INFO] "
                       : level == "error" ? "[ERROR] "
                       : level == "debug" ? "[DEBUG] "
                                          : "";
  // Inside console.group a line is indented two spaces a level, every line of it.
  const std::string indent(2 * console_of(h).depth, ' ');
  if (!indent.empty()) {
    std::string shifted = indent;
    for (char ch : line) {
      shifted += ch;
      if (ch == '\n')
        shifted += indent;
    }
    line = std::move(shifted);
  }
  // The prefix comes before the indentation and only once: at depth 1, warning with "a", a line
  // break and "b" records "[WARN]   a" and then "  b".
  append_line(h, prefix + line);
  return unit_result();
}

// A separate path from the console: it takes one value, uses the plain script text, makes no
// substitutions and ignores the group depth.
template <const char *Prefix> NativeResult log_line(const CallContext &ctx, CallArgs a) {
  append_line(run_handles(ctx), std::string(Prefix) + script_value_to_text(*a[0]));
  return unit_result();
}

// The evaluator hands what a call of debug answers to the engine's debug output, which
// writes the "[DEBUG] " line; answering unit would fail the call. One row per kind the
// standard package has its own debug for, so that every value gets its plain text.
NativeResult debug_line(const CallContext &, CallArgs a) {
  return Dynamic::from_text(script_value_to_text(*a[0]));
}

// Named arrays are used because a string literal cannot be a template argument, whereas the
// address of a constant with static storage can.
constexpr char no_prefix[] = "";
constexpr char warn_prefix[] = "[WARN] ";
constexpr char info_prefix[] = "[INFO] ";
constexpr char error_prefix[] = "[ERROR] ";

// A row holds the script's name for the function, the function, its flags, the argument count and
// the argument types; the count must agree with the types listed. Rows may share a name when their
// arguments differ, as replace_in does, and several names may share a function: set_env_var and
// env_set are the same call. The number in angle brackets must match the scope in the name.
constexpr scrivel::NativeFnDesc variables_api_table[] = {
    {"set_var", set_var, V, 2, {T::string, T::any}},
    {"get_var", get_var, V, 1, {T::string}},
    {"replace_in", replace_in_text, V, 1, {T::string}},
    {"replace_in", replace_in_value, V, 1, {T::any}},
    {"get_env_name", get_env_name, V, 1, {T::string}},
    {"set_request_var", tier_set<0>, V, 2, {T::string, T::any}},
    {"get_request_var", tier_get<0>, V, 1, {T::string}},
    {"set_folder_var", tier_set<1>, V, 2, {T::string, T::any}},
    {"get_folder_var", tier_get<1>, V, 1, {T::string}},
    {"set_env_var", tier_set<2>, V, 2, {T::string, T::any}},
    {"get_env_var", tier_get<2>, V, 1, {T::string}},
    {"set_collection_var", tier_set<3>, V, 2, {T::string, T::any}},
    {"get_collection_var", tier_get<3>, V, 1, {T::string}},
    {"set_global_var", tier_set<4>, V, 2, {T::string, T::any}},
    {"get_global_var", tier_get<4>, V, 1, {T::string}},
    {"unset_request_var", tier_unset<0>, V, 1, {T::string}},
    {"clear_request_vars", tier_clear<0>, V, 0, {}},
    {"request_vars_object", tier_object<0>, V, 0, {}},
    {"unset_folder_var", tier_unset<1>, V, 1, {T::string}},
    {"clear_folder_vars", tier_clear<1>, V, 0, {}},
    {"folder_vars_object", tier_object<1>, V, 0, {}},
    {"unset_env_var", tier_unset<2>, V, 1, {T::string}},
    {"clear_env_vars", tier_clear<2>, V, 0, {}},
    {"env_vars_object", tier_object<2>, V, 0, {}},
    {"unset_collection_var", tier_unset<3>, V, 1, {T::string}},
    {"clear_collection_vars", tier_clear<3>, V, 0, {}},
    {"collection_vars_object", tier_object<3>, V, 0, {}},
    {"unset_global_var", tier_unset<4>, V, 1, {T::string}},
    {"clear_global_vars", tier_clear<4>, V, 0, {}},
    {"global_vars_object", tier_object<4>, V, 0, {}},
    {"vars_object", vars_object<false>, V, 0, {}},
    {"request_local_vars_object", vars_object<true>, V, 0, {}},
    {"env_set", tier_set<2>, V, 2, {T::string, T::any}},
    {"env_get", tier_get<2>, V, 1, {T::string}},
    {"env_has", tier_has<2>, V, 1, {T::string}},
    {"env_unset", tier_unset<2>, V, 1, {T::string}},
    {"env_clear", tier_clear<2>, V, 0, {}},
    {"env_to_map", tier_object<2>, V, 0, {}},
    {"globals_set", tier_set<4>, V, 2, {T::string, T::any}},
    {"globals_get", tier_get<4>, V, 1, {T::string}},
    {"globals_has", tier_has<4>, V, 1, {T::string}},
    {"globals_unset", tier_unset<4>, V, 1, {T::string}},
    {"globals_clear", tier_clear<4>, V, 0, {}},
    {"globals_to_map", tier_object<4>, V, 0, {}},
    {"collection_set", tier_set<3>, V, 2, {T::string, T::any}},
    {"collection_get", tier_get<3>, V, 1, {T::string}},
    {"collection_has", tier_has<3>, V, 1, {T::string}},
    {"collection_unset", tier_unset<3>, V, 1, {T::string}},
    {"collection_clear", tier_clear<3>, V, 0, {}},
    {"collection_to_map", tier_object<3>, V, 0, {}},
    {"vars_set", set_var, V, 2, {T::string, T::any}},
    {"data_get", data_get, V, 1, {T::string}},
    {"data_has", data_has, V, 1, {T::string}},
    {"data_to_map", data_to_map, V, 0, {}},
    {"vars_get", vars_get, V, 1, {T::string}},
    {"vars_has", vars_has, V, 1, {T::string}},
    {"vars_unset", unset_var, V, 1, {T::string}},
    {"vars_clear", clear_vars, V, 0, {}},
    {"vars_to_map", vars_object<false>, V, 0, {}},
    {"bru_get_var", bru_get_var, V, 1, {T::any}},
    {"bru_has_var", bru_has_var, V, 1, {T::any}},
    {"bru_all_vars", bru_all_vars, V, 0, {}},
    {"bru_set_var", bru_set_var, V, 2, {T::any, T::any}},
    {"bru_set_env_var", bru_set_tier<2>, V, 2, {T::any, T::any}},
    {"bru_set_global_var", bru_set_tier<4>, V, 2, {T::any, T::any}},
    {"bru_set_collection_var", bru_set_tier<3>, V, 2, {T::any, T::any}},
    {"unset_var", unset_var, V, 1, {T::string}},
    {"has_var", has_var, V, 1, {T::string}},
    {"clear_vars", clear_vars, V, 0, {}},
    {"js_console", js_console, V, 2, {T::string, T::array}},
    {"log", log_line<no_prefix>, V, 1, {T::any}},
    {"log", log_line<no_prefix>, V, 1, {T::floating}},
    {"log", log_line<no_prefix>, V, 1, {T::integer}},
    {"warn", log_line<warn_prefix>, V, 1, {T::any}},
    {"info", log_line<info_prefix>, V, 1, {T::any}},
    {"debug", debug_line, V, 1, {T::any}},
    {"debug", debug_line, V, 1, {T::string}},
    {"debug", debug_line, V, 1, {T::character}},
    {"debug", debug_line, V, 1, {T::boolean}},
    {"debug", debug_line, V, 1, {T::unit}},
    {"debug", debug_line, V, 1, {T::floating}},
    {"debug", debug_line, V, 1, {T::f32}},
    {"debug", debug_line, V, 1, {T::fn_ptr}},
    {"debug", debug_line, V, 1, {T::array}},
    {"debug", debug_line, V, 1, {T::map}},
    {"error", log_line<error_prefix>, V, 1, {T::any}},
};

// Repeats the bru_ names with Bruno's behaviour. The setters also have rows for no argument and
// one argument, so such a call raises JavaScript's TypeError as a result of its own. The scope
// setters accept a third argument; bru_set_var has no row for one.
constexpr scrivel::NativeFnDesc bruno_table[] = {
    {"bru_get_var", bruno_get_var, V, 1, {T::any}},
    {"bru_has_var", bruno_has_var, V, 1, {T::any}},
    {"bru_all_vars", bruno_all_vars, V, 0, {}},
    {"bru_set_var", bruno_set_var, V, 2, {T::any, T::any}},
    {"bru_set_env_var", bruno_set_tier<2>, V, 2, {T::any, T::any}},
    {"bru_set_env_var", bruno_set_tier<2>, V, 3, {T::any, T::any, T::any}},
    {"bru_set_env_var", set_var_call_without_arguments, V, 1, {T::any}},
    {"bru_set_env_var", set_var_call_without_arguments, V, 0, {}},
    {"bru_set_global_var", bruno_set_tier<4>, V, 2, {T::any, T::any}},
    {"bru_set_global_var", bruno_set_tier<4>, V, 3, {T::any, T::any, T::any}},
    {"bru_set_global_var", set_var_call_without_arguments, V, 1, {T::any}},
    {"bru_set_global_var", set_var_call_without_arguments, V, 0, {}},
    {"bru_set_collection_var", bruno_set_tier<3>, V, 2, {T::any, T::any}},
    {"bru_set_collection_var", bruno_set_tier<3>, V, 3, {T::any, T::any, T::any}},
    {"bru_set_collection_var", set_var_call_without_arguments, V, 1, {T::any}},
    {"bru_set_collection_var", set_var_call_without_arguments, V, 0, {}},
    {"bru_set_var", set_var_call_without_arguments, V, 1, {T::any}},
    {"bru_set_var", set_var_call_without_arguments, V, 0, {}},
};

} // namespace

// The span points at a constant table with static storage, so callers may keep it for the life of
// the program.
std::span<const scrivel::NativeFnDesc> variables_functions() { return variables_api_table; }
std::span<const scrivel::NativeFnDesc> bruno_variables_functions() { return bruno_table; }

} // namespace selvor::script
