// The chai checks that translated assert and expect chains call: each answers a boolean (or
// the value found) and never fails, so the chain itself decides how the assertion reads.
#include "script/chai/chai_checks.h"

#include "base/try.h"
#include "script/chai/chai_runtime.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_regex_run.h"
#include "script/js/js_values.h"
#include "script/native_flags.h"
#include "script/postman/pm_object.h"
#include "script/run/error_text.h"
#include "script/run/run_handles.h"
#include "script/run/value_text.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace selvor::script {

namespace {

using scrivel::Array;
using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::NativeResult;
using scrivel::ScriptMap;

NativeResult answer(bool b) { return Dynamic::from_bool(b); }

// Reads the boolean argument at position i. The table at the end declares those positions as
// boolean, so i must stay in step with the row of the calling check.
bool flag(CallArgs a, std::size_t i) { return read_through(*a[i]).as_bool(); }

// The script null is itself held as a map, so it is taken out here. Counted as compound, null
// compared with null would be answered false in values_equal.
bool is_compound(const Dynamic &v) {
  return v.is(Kind::array) || v.is(Kind::blob) || (v.is(Kind::map) && !is_js_null(v));
}

// Without the deep flag two objects are equal only when they are one shared value.
bool values_equal(const Dynamic &ax, const Dynamic &bx, bool deep) {
  if (deep)
    return chai_deep_equal(ax, bx);
  // Identity is tested on the arguments as passed, before read_through, because the shared cell
  // can no longer be compared once its content has been read.
  if (ax.is_shared() && bx.is_shared() && &ax.as_shared() == &bx.as_shared())
    return true;
  const Dynamic &a = read_through(ax);
  const Dynamic &b = read_through(bx);
  // Identity is already ruled out here, so one compound side settles it: two separate arrays [1]
  // and [1] are unequal without the deep flag.
  if (is_compound(a) || is_compound(b))
    return false;
  return js_strict_equal(a, b);
}

NativeResult f_has_property(const CallContext &ctx, CallArgs a) {
  return answer(chai_path_value(ctx, *a[0], js_string_of(*a[1]), flag(a, 2)).has_value());
}

// A missing path gives undefined, the same as a property that holds undefined; chai_has_property
// is the check that asks whether the path exists.
NativeResult f_property_value(const CallContext &ctx, CallArgs a) {
  auto v = chai_path_value(ctx, *a[0], js_string_of(*a[1]), flag(a, 2));
  return v ? std::move(*v) : Dynamic();
}

// The expected value sits at position 2, which moves the nested flag to 3 and the deep flag to 4.
// A missing path is false even when undefined is expected.
NativeResult f_property_equals(const CallContext &ctx, CallArgs a) {
  auto v = chai_path_value(ctx, *a[0], js_string_of(*a[1]), flag(a, 3));
  return answer(v && values_equal(*v, *a[2], flag(a, 4)));
}

NativeResult f_equal(const CallContext &, CallArgs a) {
  return answer(values_equal(*a[0], *a[1], flag(a, 2)));
}

NativeResult f_include(const CallContext &ctx, CallArgs a) {
  const Dynamic &hay = read_through(*a[0]);
  const Dynamic &needle = read_through(*a[1]);
  const bool deep = flag(a, 2), nested = flag(a, 3);
  // Text is searched for the needle's string form, so "a1b" includes the number 1.
  if (string_of(hay))
    return answer(string_of(hay)->view().find(js_string_of(needle)) != std::string_view::npos);
  // Elements are compared with *a[1] and not with needle: needle has been read through, and a
  // shared object would no longer be recognised as the same one.
  if (hay.is(Kind::array))
    return answer(std::any_of(hay.as_array().begin(), hay.as_array().end(),
                              [&](const Dynamic &e) { return values_equal(e, *a[1], deep); }));
  if (!map_of(hay) || is_js_null(hay))
    return answer(false);
  const ScriptMap *want = map_of(needle);
  // Any needle but an object names one key: a plain lookup, never a path.
  if (!want || is_js_null(needle))
    return answer(map_of(hay)->find(js_string_of(needle)) != nullptr);
  // With an object needle, every one of its keys must be found with an equal value, so {a: 1} is
  // included in {a: 1, b: 2} and an empty needle object in any object. The nested flag makes a key
  // such as "a.b" a path into hay.
  for (const std::string &k : js_ordered_keys(*want)) {
    auto got = chai_path_value(ctx, hay, k, nested);
    if (!got || !values_equal(*got, *want->find(k), deep))
      return answer(false);
  }
  return answer(true);
}

NativeResult f_members(const CallContext &, CallArgs a) {
  const Dynamic &actual = read_through(*a[0]);
  const Dynamic &expected = read_through(*a[1]);
  if (!actual.is(Kind::array) || !expected.is(Kind::array))
    return answer(false);
  // The expected list goes first here, the reverse of the script's argument order. The three flags
  // are handed on in the order they arrive.
  return answer(chai_members_match(expected.as_array(), actual.as_array(), flag(a, 2), flag(a, 3),
                                   flag(a, 4)));
}

// Compares the object's own keys with a wanted list, given as an array of names, an object whose
// keys count, or an array holding just one such object. Flag 3 asks for any key, flag 2 allows the
// object to have more keys than listed.
NativeResult f_keys(const CallContext &, CallArgs a) {
  const ScriptMap *m = map_of(*a[0]);
  if (!m || is_js_null(*a[0]))
    return answer(false);
  const Dynamic &keys = read_through(*a[1]);
  std::vector<std::string> list;
  if (keys.is(Kind::array)) {
    const Array &items = keys.as_array();
    // Only an array with a single object is unpacked; in a longer array each item is turned into
    // text and taken as a key name.
    if (items.size() == 1 && map_of(items[0]) && !is_js_null(items[0]))
      list = js_ordered_keys(*map_of(items[0]));
    else
      for (const Dynamic &k : items)
        list.push_back(js_string_of(k));
  } else if (const ScriptMap *km = map_of(keys); km && !is_js_null(keys)) {
    list = js_ordered_keys(*km);
  } else {
    return answer(false);
  }
  const std::vector<std::string> own = js_ordered_keys(*m);
  auto has = [&](const std::string &k) {
    return std::find(own.begin(), own.end(), k) != own.end();
  };
  // With an empty list this is false, since no listed key can be found.
  if (flag(a, 3))
    return answer(std::any_of(list.begin(), list.end(), has));
  // For an object with keys a, b, c and the list a, b, all listed keys are found but the sizes are
  // 3 and 2, so the answer is true only with flag 2 set.
  return answer(std::all_of(list.begin(), list.end(), has) &&
                (flag(a, 2) || own.size() == list.size()));
}

// What f_throws compares: name stays empty when the thrown text carries no error class, which is
// different from a plain "Error".
struct Thrown {
  std::optional<std::string> name;
  std::string message;
};

// A thrown text "TypeError: bad" or a bare "TypeError" names its class; any other text has no
// class, so no error kind matches it.
Thrown split_error_text(const std::string &text) {
  if (is_error_class_name(text))
    return {text, ""};
  // Only the first separator counts: "TypeError: bad: x" splits into "TypeError" and "bad: x",
  // while "Oops: TypeError: x" keeps its whole text and gets no name.
  const std::size_t sep = text.find(": ");
  if (sep != std::string::npos && is_error_class_name(std::string_view(text).substr(0, sep)))
    return {text.substr(0, sep), text.substr(sep + 2)};
  return {std::nullopt, text};
}

// Reduces a failed call to a class name and message. Errors raised by the engine itself have no
// thrown value, so their kind picks the name: an unknown variable becomes ReferenceError, all
// others TypeError. Errors thrown by the script are read from their value.
Thrown thrown_of(const scrivel::EvalError &error, ScriptSyntax syntax) {
  const scrivel::EvalError &e = scrivel::innermost_eval_error(error);
  if (e.kind != scrivel::ErrorKind::ErrorRuntime) {
    const std::string text = strip_error_name_prefix(js_error_message(e, syntax));
    return {e.kind == scrivel::ErrorKind::ErrorVariableNotFound ? "ReferenceError" : "TypeError",
            text};
  }
  const Dynamic &v = read_through(e.value);
  // A thrown object without a name counts as "Error" and one without a message has an empty
  // message. A thrown null skips this branch and is read as text.
  if (const ScriptMap *m = map_of(v); m && !is_js_null(v)) {
    const Dynamic *name = m->find("name");
    const Dynamic *message = m->find("message");
    return {name ? js_string_of(*name) : std::string("Error"),
            message ? js_string_of(*message) : ""};
  }
  return split_error_text(js_string_of(v));
}

// Calls the function without arguments, then tests the error kind and the message in turn; both
// must hold. An argument that is neither a kind string nor a matcher object sets no condition, so
// with neither given any throw is enough.
NativeResult f_throws(const CallContext &ctx, CallArgs a) {
  auto outcome = call_with_this(ctx, read_through(*a[0]).as_fn_ptr(), nullptr, {});
  if (outcome)
    return answer(false);
  const Thrown t = thrown_of(*outcome.error(), run_handles(ctx).setup->syntax);
  if (const auto *expected = string_of(*a[1])) {
    const std::string_view want = expected->view();
    // "Error" accepts any name ending in it, such as "TypeError"; other kinds must match exactly.
    // A text without a class fails here even for "Error".
    if (!t.name || (want == "Error" ? !t.name->ends_with("Error") : *t.name != want))
      return answer(false);
  }
  const Dynamic &matcher = read_through(*a[2]);
  const ScriptMap *m = map_of(matcher);
  if (!m || is_js_null(matcher))
    return answer(true);
  // A matcher with a "substring" entry is a plain text search; any other object is taken as a
  // regular expression and handed to chai_regex_test.
  if (const Dynamic *part = m->find("substring"))
    return answer(t.message.find(js_string_of(*part)) != std::string::npos);
  std::vector<Dynamic> args;
  args.push_back(Dynamic::from_text(t.message));
  args.push_back(matcher.clone());
  auto r = postman::call_native(ctx, "chai_regex_test", std::move(args));
  // A call that fails or answers something other than a boolean counts as no match, which keeps
  // this check from raising an error of its own.
  return answer(r && read_through(*r).is_bool() && read_through(*r).as_bool());
}

NativeResult f_delta(const CallContext &, CallArgs a) {
  const Dynamic &before = read_through(*a[0]);
  const Dynamic &after = read_through(*a[1]);
  const std::string_view kind = read_through(*a[2]).as_string().view();
  const Dynamic &delta = read_through(*a[3]);
  // Values that are not both numbers have no difference to measure, so only "change" without an
  // amount can hold, as from "a" to "b".
  if (!is_numeric_value(before) || !is_numeric_value(after))
    return answer(kind == "change" && !is_numeric_value(delta) &&
                  !script_values_deep_equal(before, after));
  const double d = numeric_value(after) - numeric_value(before);
  // Only a number is an amount; anything else asks for any change.
  const bool by = is_numeric_value(delta);
  const double want = by ? js_number_of(delta) : 0;
  if (kind == "increase")
    return answer(d > 0 && (!by || d == want));
  // The amount is given without a sign: from 10 to 7, d is -3 and matches a delta of 3.
  if (kind == "decrease")
    return answer(d < 0 && (!by || -d == want));
  // Reached by "change" and by any kind not handled above. The direction does not matter, so 5 to
  // 8 and 8 to 5 both match a delta of 3.
  return answer(d != 0 && (!by || std::fabs(d) == want));
}

// The regular-expression object is the runtime's RegExp or the translation's {pattern, flags}.
// One test from the start, so only the flags that change matching (i, m, s, u) count; a pattern
// that does not compile is a failed match, not a script error.
NativeResult f_regex_test(const CallContext &, CallArgs a) {
  const ScriptMap &re = read_through(*a[1]).as_map();
  const Dynamic *source = re.find("pattern");
  if (!source)
    source = re.find("source");
  const Dynamic *flags = re.find("flags");
  // Flags "gi" are kept as "i". Each call compiles a new run and matches from 0, so no position is
  // carried from one test to the next.
  std::string kept;
  for (const char c : flags ? js_string_of(*flags) : std::string())
    if (c == 'i' || c == 'm' || c == 's' || c == 'u')
      kept += c;
  auto compiled = JsRegexRun::make(source ? js_string_of(*source) : "", kept, js_string_of(*a[0]));
  return answer(compiled && compiled->match_from(0).has_value());
}

namespace T = scrivel::type_ids;
using native_flags::V;
// The check functions index their arguments without testing the count, so each row's arity and
// types must fit the positions its function reads. chai_property_value declares no result type
// because it can return any value.
const scrivel::NativeFnDesc chai_checks_table[] = {
    {"chai_has_property", f_has_property, V, 3, {T::any, T::any, T::boolean}, T::boolean},
    {"chai_property_value", f_property_value, V, 3, {T::any, T::any, T::boolean}},
    {"chai_property_equals",
     f_property_equals,
     V,
     5,
     {T::any, T::any, T::any, T::boolean, T::boolean},
     T::boolean},
    {"chai_equal", f_equal, V, 3, {T::any, T::any, T::boolean}, T::boolean},
    {"chai_include", f_include, V, 4, {T::any, T::any, T::boolean, T::boolean}, T::boolean},
    {"chai_members",
     f_members,
     V,
     5,
     {T::any, T::array, T::boolean, T::boolean, T::boolean},
     T::boolean},
    {"chai_keys", f_keys, V, 4, {T::any, T::any, T::boolean, T::boolean}, T::boolean},
    {"chai_throws", f_throws, V, 3, {T::fn_ptr, T::any, T::any}, T::boolean},
    {"chai_delta", f_delta, V, 4, {T::any, T::any, T::string, T::any}, T::boolean},
    {"chai_regex_test", f_regex_test, V, 2, {T::any, T::map}, T::boolean},
};

} // namespace

std::span<const scrivel::NativeFnDesc> chai_check_functions() { return chai_checks_table; }

} // namespace selvor::script
