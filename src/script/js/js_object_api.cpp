// The object model the translation calls: classes, new, calls, properties, generators and
// iteration.
#include "base/try.h"
#include "script/js/js_date_tag.h"
#include "script/js/js_map.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_runtime.h"
#include "script/js/js_values.h"
#include "script/js/utf16_text.h"
#include "script/native_flags.h"
#include "script/postman/pm_object.h"
#include "script/run/event_loop.h"
#include "script/run/run_handles.h"
#include "script/run/value_text.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace selvor::script {

namespace {

using scrivel::Array;
using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::FnPtr;
using scrivel::Kind;
using scrivel::NativeResult;
using scrivel::ScriptMap;
namespace T = scrivel::type_ids;
using native_flags::M;
using native_flags::P;
using native_flags::V;

const Array &args_of(const Dynamic &v) { return read_through(v).as_array(); }

std::vector<Dynamic> copies(const Array &args) {
  std::vector<Dynamic> out;
  for (const auto &a : args)
    out.push_back(a.clone());
  return out;
}

std::optional<FnPtr> fn_value(const Dynamic &v) {
  const Dynamic &r = read_through(v);
  if (r.is(Kind::fn_ptr))
    return r.as_fn_ptr().clone();
  return std::nullopt;
}

NativeResult f_class(const CallContext &, CallArgs a) {
  ScriptMap cls = a[0]->as_map().clone();
  const Dynamic *parent = cls.find("__js_parent");
  if (const ScriptMap *p = parent ? map_of(*parent) : nullptr) {
    std::vector<std::pair<scrivel::ImmutableString, Dynamic>> inherited;
    for (const auto &entry : p->entries())
      if (!is_marker_key(entry.key.view()) && !cls.find(entry.key.view()))
        inherited.emplace_back(entry.key, entry.value.clone());
    for (auto &[k, v] : inherited)
      cls.set(k, std::move(v));
  }
  return Dynamic::from_map(std::move(cls));
}

// Bruno's sandbox: an object is no constructor, anything else (undefined, a number) no
// function.
std::string_view bruno_not_constructor(const Dynamic &callee) {
  return map_of(callee) || callee.is(Kind::array) ? "TypeError: not a constructor"
                                                  : "TypeError: not a function";
}

NativeResult f_new(const CallContext &ctx, CallArgs a) {
  const Dynamic &callee = read_through(*a[0]);
  const Array &args = args_of(*a[1]);
  if (is_js_class_value(callee))
    return js_new_instance(ctx, callee, args);
  if (auto f = fn_value(callee)) {
    Dynamic self = Dynamic::from_map(ScriptMap{});
    auto r = SELVOR_TRY(call_with_this(ctx, *f, &self, copies(args)));
    if (map_of(r))
      return r;
    return self;
  }
  return std::unexpected(
      js_engine_error(ctx, "TypeError: " + js_string_of(callee) + " is not a constructor",
                      bruno_not_constructor(callee)));
}

// new with the callee's source text, which JavaScript's error names ("buf.Blob is not a
// constructor") where the value alone would say nothing.
NativeResult f_new_named(const CallContext &ctx, CallArgs a) {
  const Dynamic &callee = read_through(*a[0]);
  if (auto pm = postman::as_pm_object(callee)) {
    auto args = copies(args_of(*a[1]));
    if (auto r = pm->construct(ctx, pm, args))
      return std::move(*r);
    return std::unexpected(
        js_error("TypeError: " + std::string(pm->class_name()) + " is not a constructor"));
  }
  if (is_js_class_value(callee) || fn_value(callee))
    return f_new(ctx, a.first(2));
  return std::unexpected(
      js_engine_error(ctx, "TypeError: " + js_string_of(*a[2]) + " is not a constructor",
                      bruno_not_constructor(callee)));
}

NativeResult f_call(const CallContext &ctx, CallArgs a) {
  const Dynamic &callee = read_through(*a[0]);
  if (is_js_class_value(callee))
    return std::unexpected(
        js_error("TypeError: Class constructor cannot be invoked without 'new'"));
  if (auto f = fn_value(callee))
    return call_with_this(ctx, *f, nullptr, copies(args_of(*a[1])));
  if (auto pm = postman::as_pm_object(callee)) {
    auto args = copies(args_of(*a[1]));
    if (auto r = pm->is_callable() ? pm->invoke(ctx, pm, args) : std::nullopt)
      return std::move(*r);
    return std::unexpected(
        js_error("TypeError: " + std::string(pm->class_name()) + " is not a function"));
  }
  // As String() shows it: undefined() names "undefined", not an empty callee.
  return std::unexpected(js_error("TypeError: " + js_string_of(callee) + " is not a function"));
}

// js_call with the callee's name, which JavaScript's error gives ("f is not a function"), not
// its value; Bruno's sandbox names neither.
NativeResult f_call_named(const CallContext &ctx, CallArgs a) {
  const Dynamic &callee = read_through(*a[0]);
  if (is_js_class_value(callee) || fn_value(callee) || postman::as_pm_object(callee))
    return f_call(ctx, a.first(2));
  return std::unexpected(js_engine_error(
      ctx, "TypeError: " + std::string(a[2]->as_string().view()) + " is not a function",
      "TypeError: not a function"));
}

// js_call_with_this(this, callee, arguments): `this` comes first because only the receiver of a
// native call is changed in place, so what the callee sets on `this` reaches the caller's
// object; the translation writes `obj.js_call_with_this(f, [...])`.
NativeResult f_call_with_this(const CallContext &ctx, CallArgs a) {
  const Dynamic &callee = read_through(*a[1]);
  if (const ScriptMap *cls = is_js_class_value(callee) ? map_of(callee) : nullptr) {
    SELVOR_TRY(js_construct_instance(ctx, *cls, *a[0], args_of(*a[2])));
    return Dynamic();
  }
  if (auto f = fn_value(callee)) {
    // A Postman object's method comes bound to its object already.
    if (postman::as_pm_object(read_through(*a[0])))
      return call_script_callback(ctx, *f, copies(args_of(*a[2])));
    return call_with_this(ctx, *f, a[0], copies(args_of(*a[2])));
  }
  return std::unexpected(js_error("TypeError: not a function"));
}

scrivel::EvalErrorPtr super_outside() { return js_error("'super' outside of a class"); }

NativeResult f_super_init(const CallContext &ctx, CallArgs a) {
  const ScriptMap *cls = map_of(*a[1]);
  if (!cls)
    return std::unexpected(super_outside());
  const Dynamic *parent = cls->find("__js_parent");
  const Dynamic none;
  SELVOR_TRY(js_construct_parent(ctx, parent ? *parent : none, *a[0], args_of(*a[2])));
  if (auto fields = map_fn(*cls, "__js_fields")) {
    SELVOR_TRY(call_with_this(ctx, *fields, a[0], {}));
  }
  return Dynamic();
}

NativeResult f_super_call(const CallContext &ctx, CallArgs a) {
  const ScriptMap *cls = map_of(*a[1]);
  if (!cls)
    return std::unexpected(super_outside());
  const std::string name(a[2]->as_string().view());
  auto missing = [&] {
    return std::unexpected(
        js_error("TypeError: (intermediate value)." + name + " is not a function"));
  };
  const Dynamic *parent = cls->find("__js_parent");
  const ScriptMap *p = parent ? map_of(*parent) : nullptr;
  if (!p)
    return missing();
  const ScriptMap *self = map_of(*a[0]);
  const bool is_static = self && self->find("__js_proto");
  for (const auto &c : js_class_chain(*p)) {
    const ScriptMap &m = c.as_map();
    const Dynamic *proto = m.find("__js_proto");
    const ScriptMap *where = is_static ? &m : proto ? map_of(*proto) : nullptr;
    if (!where)
      continue;
    if (auto method = map_fn(*where, name))
      return call_with_this(ctx, *method, a[0], copies(args_of(*a[3])));
  }
  return missing();
}

NativeResult f_js_get(const CallContext &ctx, CallArgs a) {
  return js_get_property(ctx, *a[0], a[1]->as_string().view());
}

NativeResult f_js_set(const CallContext &ctx, CallArgs a) {
  const std::string name(a[1]->as_string().view());
  ScriptMap *m = writable_map_of(*a[0]);
  if (!m)
    return std::unexpected(js_error("TypeError: cannot set property '" + name + "'"));
  if (auto setter = map_fn(*m, "__js_set_" + name)) {
    std::vector<Dynamic> args;
    args.push_back(a[2]->clone());
    SELVOR_TRY(call_with_this(ctx, *setter, a[0], std::move(args)));
    return a[2]->clone();
  }
  // A frozen object keeps its values and a closed one takes no new key, through an accessor's
  // name as through any other.
  if (m->find("__js_frozen") || (m->find("__js_inextensible") && !m->find(name)))
    return a[2]->clone();
  m->set(scrivel::ImmutableString(name), a[2]->clone());
  return a[2]->clone();
}

NativeResult f_object_integrity(const CallContext &, CallArgs a) {
  Dynamic target = a[0]->clone();
  if (ScriptMap *m = writable_map_of(target)) {
    const std::string_view level = a[1]->as_string().view();
    if (level == "frozen")
      m->set("__js_frozen", Dynamic::from_bool(true));
    if (level == "frozen" || level == "sealed")
      m->set("__js_sealed", Dynamic::from_bool(true));
    m->set("__js_inextensible", Dynamic::from_bool(true));
  }
  return target;
}

// o.p = v in a script that freezes objects: a frozen object keeps its values, a closed one
// takes no new key; any other object takes the value.
// Under "use strict" (a fourth argument) a refused write throws, as JavaScript's does.
NativeResult f_integrity_set(const CallContext &ctx, CallArgs a) {
  Dynamic target = a[0]->clone();
  if (ScriptMap *m = writable_map_of(target)) {
    const std::string key(a[1]->as_string().view());
    const bool frozen = m->find("__js_frozen") != nullptr;
    const bool refused = frozen || (m->find("__js_inextensible") && !m->find(key));
    const bool bruno = run_handles(ctx).setup->syntax == ScriptSyntax::bruno;
    if (refused && a.size() > 3 && frozen && m->find(key))
      return std::unexpected(js_error(bruno ? "TypeError: '" + key + "' is read-only"
                                            : "TypeError: Cannot assign to read only property '" +
                                                  key + "' of object '#<Object>'"));
    if (refused && a.size() > 3)
      return std::unexpected(
          js_error(bruno ? std::string("TypeError: object is not extensible")
                         : "TypeError: Cannot add property " + key + ", object is not extensible"));
    if (!refused)
      m->set(key, a[2]->clone());
  }
  return target;
}

NativeResult f_object_is(const CallContext &, CallArgs a) {
  const std::string_view level = a[1]->as_string().view();
  if (const ScriptMap *m = map_of(*a[0])) {
    const bool only_markers =
        std::all_of(m->entries().begin(), m->entries().end(),
                    [](const auto &e) { return is_marker_key(e.key.view()); });
    const bool inextensible = m->find("__js_inextensible") != nullptr;
    if (level == "frozen")
      return Dynamic::from_bool(m->find("__js_frozen") || (inextensible && only_markers));
    if (level == "sealed")
      return Dynamic::from_bool(m->find("__js_sealed") || (inextensible && only_markers));
    return Dynamic::from_bool(!inextensible);
  }
  const Dynamic &v = read_through(*a[0]);
  // A Date is an object, though it is kept as a marked number; so is a Postman SDK object.
  const bool extensible = v.is(Kind::array) || v.is(Kind::fn_ptr) || is_js_date(v) ||
                          postman::as_pm_object(v) != nullptr;
  return Dynamic::from_bool(level == "extensible" ? extensible : !extensible);
}

Array index_texts(std::size_t n) {
  Array out;
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(Dynamic::from_text(std::to_string(i)));
  return out;
}

// key in object, for a script with accessors: a getter or setter is a property too, inherited
// ones included (an instance holds its class's); with `own` (hasOwnProperty), only those of
// a plain object, and not what every object inherits. Anything else is the engine's `in`.
NativeResult f_in(const CallContext &ctx, CallArgs a) {
  const Dynamic &key = read_through(*a[0]);
  // What every object and array inherits.
  static constexpr std::string_view inherited[] = {
      "toString",       "valueOf",     "hasOwnProperty", "isPrototypeOf", "propertyIsEnumerable",
      "toLocaleString", "constructor", "__proto__"};
  if (!a[2]->as_bool() && key.is_string() &&
      (map_of(*a[1]) || read_through(*a[1]).is(Kind::array)) &&
      std::find(std::begin(inherited), std::end(inherited), key.as_string().view()) !=
          std::end(inherited))
    return Dynamic::from_bool(true);
  if (const ScriptMap *m = map_of(*a[1]); m && key.is_string()) {
    const std::string name(key.as_string().view());
    if (is_marker_key(name))
      return Dynamic::from_bool(false);
    if (a[2]->as_bool() && js_inherited_only(*m, name))
      return Dynamic::from_bool(false);
    const bool accessors = a[2]->as_bool() ? js_plain_object(*m) : true;
    return Dynamic::from_bool(m->find(name) || (accessors && (m->find("__js_get_" + name) ||
                                                              m->find("__js_set_" + name))));
  }
  Dynamic *args[] = {a[1], a[0]};
  return ctx.call_by_name("contains", args);
}

NativeResult f_object_keys(const CallContext &ctx, CallArgs a) {
  if (const ScriptMap *m = map_of(*a[0])) {
    Array out;
    for (auto &key : js_enumerable_entries(*m))
      out.push_back(Dynamic::from_text(key));
    return Dynamic::from_array(std::move(out));
  }
  const Dynamic &v = read_through(*a[0]);
  if (v.is(Kind::array))
    return Dynamic::from_array(is_js_collection(v) ? Array{} : index_texts(v.as_array().size()));
  if (auto pm = postman::as_pm_object(v)) {
    Array out;
    for (auto &key : postman::pm_key_list(*pm))
      out.push_back(Dynamic::from_text(key));
    return Dynamic::from_array(std::move(out));
  }
  if (v.is_string()) {
    auto chars = js_iterate_to_array(ctx, v);
    return Dynamic::from_array(index_texts(chars ? chars->size() : 0));
  }
  return Dynamic::from_array({});
}

// Object.keys itself refuses undefined and null, where lodash's keys read them as empty.
NativeResult f_js_object_keys(const CallContext &ctx, CallArgs a) {
  if (is_js_nullish(*a[0]))
    return std::unexpected(js_engine_error(ctx,
                                           "TypeError: Cannot convert undefined or null to object",
                                           "TypeError: cannot convert to object"));
  return f_object_keys(ctx, a);
}

// lodash's _.size: a Set's or a Map's member count, else how many keys Object.keys lists.
NativeResult f_size_of(const CallContext &ctx, CallArgs a) {
  if (const Dynamic &v = read_through(*a[0]); is_js_collection(v))
    return Dynamic::from_int(static_cast<std::int64_t>(v.as_array().size()));
  const Dynamic keys = SELVOR_TRY(f_object_keys(ctx, a));
  return Dynamic::from_int(static_cast<std::int64_t>(keys.as_array().size()));
}

// The scripts' objects have no prototype chain, so the prototype's members are copied in; the
// copy remembers them, so that what is only inherited is not listed as the object's own.
NativeResult f_object_create(const CallContext &, CallArgs a) {
  const ScriptMap *m = map_of(*a[0]);
  if (!m)
    return Dynamic::from_map(ScriptMap{});
  ScriptMap out = m->clone();
  ScriptMap inherited;
  for (const auto &entry : m->entries())
    if (!is_marker_key(entry.key.view()))
      inherited.set(entry.key, entry.value.clone());
  out.set(scrivel::ImmutableString("__js_inherited"), Dynamic::from_map(std::move(inherited)));
  return Dynamic::from_map(std::move(out));
}

// for...in: the object's own keys, then those it inherits.
NativeResult f_for_in_keys(const CallContext &ctx, CallArgs a) {
  const ScriptMap *m = map_of(*a[0]);
  const Dynamic *marked = m ? m->find("__js_inherited") : nullptr;
  const ScriptMap *inherited = marked ? map_of(*marked) : nullptr;
  if (!inherited)
    return f_object_keys(ctx, a);
  Array out;
  std::vector<std::string> own = js_enumerable_entries(*m);
  for (auto &key : own)
    out.push_back(Dynamic::from_text(key));
  for (auto &key : js_ordered_keys(*inherited, false))
    if (m->find(key) && std::find(own.begin(), own.end(), key) == own.end())
      out.push_back(Dynamic::from_text(key));
  return Dynamic::from_array(std::move(out));
}

bool is_generator_limit(const scrivel::EvalError &error) {
  const scrivel::EvalError &e = scrivel::innermost_eval_error(error);
  const auto *s = e.kind == scrivel::ErrorKind::ErrorRuntime ? string_of(e.value) : nullptr;
  return s && s->view() == "__js_generator_limit";
}

Dynamic fn_named(std::string_view name) {
  FnPtr f;
  f.fn_name = scrivel::ImmutableString(name);
  return Dynamic::from_fn_ptr(std::move(f));
}

NativeResult f_generator(const CallContext &ctx, CallArgs a) {
  bool capped = false;
  Dynamic returned;
  if (auto r = call_with_this(ctx, a[0]->as_fn_ptr(), nullptr, {}); r)
    returned = std::move(*r);
  else if (is_generator_limit(*r.error()))
    capped = true;
  else
    return r;
  auto collected = SELVOR_TRY(call_with_this(ctx, a[1]->as_fn_ptr(), nullptr, {}));
  ScriptMap g;
  g.set("__js_generator", read_through(collected).is(Kind::array) ? std::move(collected).flatten()
                                                                  : Dynamic::from_array({}));
  g.set("__js_pos", Dynamic::from_int(0));
  g.set("__js_return", std::move(returned));
  g.set("next", fn_named("js_generator_next"));
  g.set("return", fn_named("js_generator_return"));
  if (capped)
    g.set("__js_capped", Dynamic::from_bool(true));
  return Dynamic::from_map(std::move(g));
}

NativeResult f_generator_yielded(const CallContext &, CallArgs a) {
  if (static_cast<std::uint64_t>(a[0]->as_int()) >= static_cast<std::uint64_t>(generator_value_cap))
    return std::unexpected(js_error("__js_generator_limit"));
  return Dynamic();
}

NativeResult f_generator_next(const CallContext &ctx, CallArgs a) {
  bool failed = false;
  std::string failure;
  Dynamic r = js_generator_step(ctx, *a[0], failed, failure);
  if (failed)
    return std::unexpected(js_error(failure));
  return r;
}

NativeResult f_generator_return(const CallContext &, CallArgs a) {
  if (ScriptMap *g = writable_map_of(*a[0])) {
    const Dynamic *values = g->find("__js_generator");
    const auto n = values && read_through(*values).is(Kind::array)
                       ? static_cast<std::int64_t>(read_through(*values).as_array().size())
                       : 0;
    g->set("__js_pos", Dynamic::from_int(n + 1));
  }
  ScriptMap result;
  result.set("value", a[1]->clone());
  result.set("done", Dynamic::from_bool(true));
  return Dynamic::from_map(std::move(result));
}

NativeResult f_static_call(const CallContext &ctx, CallArgs a) {
  const ScriptMap *cls = map_of(*a[0]);
  ScriptMap before = cls ? cls->clone() : ScriptMap{};
  const std::string name(a[1]->as_string().view());
  auto method = map_fn(before, name);
  if (!method)
    return std::unexpected(js_error("TypeError: " + name + " is not a function"));
  Dynamic self = Dynamic::from_map(before.clone());
  auto r = SELVOR_TRY(call_with_this(ctx, *method, &self, copies(args_of(*a[2]))));
  ScriptMap changes;
  if (const ScriptMap *after = map_of(self))
    for (const auto &entry : after->entries()) {
      const Dynamic *old = before.find(entry.key.view());
      if (!old || old->kind() != entry.value.kind() || !script_values_deep_equal(*old, entry.value))
        changes.set(entry.key, entry.value.clone());
    }
  Array out;
  out.push_back(std::move(r));
  out.push_back(Dynamic::from_map(std::move(changes)));
  return Dynamic::from_array(std::move(out));
}

NativeResult f_iter(const CallContext &ctx, CallArgs a) {
  auto values = SELVOR_TRY(js_iterate_to_array(ctx, *a[0]));
  js_generator_finish(*a[0]);
  return Dynamic::from_array(std::move(values));
}

// An object of the script's own or of JSON, which has no iterator; the host's objects (generators,
// iterators, a class's instances) carry marker keys.
bool plain_object(const Dynamic &v) {
  const scrivel::ScriptMap *m = map_of(v);
  if (!m || is_js_null(v))
    return false;
  for (const auto &e : m->entries())
    if (e.key.view().starts_with("__"))
      return false;
  return true;
}

// for (x of v), with v as the script wrote it: what is no iterable is named in node's words
// (the Bruno sandbox names none, as with a spread).
NativeResult f_iter_named(const CallContext &ctx, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  if (!is_js_nullish(v) && !v.is_int() && !v.is_float() && !v.is_bool() && !v.is(Kind::fn_ptr) &&
      !plain_object(v))
    return f_iter(ctx, a);
  return std::unexpected(js_engine_error(
      ctx, "TypeError: " + std::string(a[1]->as_string().view()) + " is not iterable",
      is_js_nullish(v) ? "TypeError: cannot read property 'Symbol.iterator' of " + js_string_of(v)
                       : std::string("TypeError: value is not iterable")));
}

NativeResult f_index(const CallContext &ctx, CallArgs a) {
  const std::string key = script_value_to_text(*a[1]);
  const Dynamic &object = read_through(*a[0]);
  if (object.is_unit())
    return std::unexpected(
        js_error("TypeError: Cannot destructure property '" + key + "' of undefined"));
  if (object.is(Kind::array)) {
    std::string_view digits = key;
    if (digits.starts_with('+'))
      digits.remove_prefix(1);
    std::uint64_t i = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), i);
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size() ||
        i >= object.as_array().size())
      return Dynamic();
    return object.as_array()[i].clone();
  }
  return js_get_property(ctx, *a[0], key);
}

// An array index as JavaScript reads one from a key: a whole number, or its canonical text.
std::optional<std::size_t> array_index_of(const Dynamic &key) {
  if (key.is_int())
    return key.as_int() >= 0 ? std::optional<std::size_t>(key.as_int()) : std::nullopt;
  if (key.is_float()) {
    const double f = key.as_float();
    if (f >= 0 && f < 4294967295.0 && std::trunc(f) == f)
      return static_cast<std::size_t>(f);
    return std::nullopt;
  }
  const auto *s = string_of(key);
  if (!s)
    return std::nullopt;
  const std::string_view digits = s->view();
  if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0'))
    return std::nullopt;
  std::size_t i = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), i);
  if (ec != std::errc() || end != digits.data() + digits.size() || i >= 4294967295u)
    return std::nullopt;
  return i;
}

std::string key_text(const Dynamic &key) {
  if (const auto *s = string_of(key))
    return s->str();
  return js_string_of(key);
}

// Node names the key in every form; the Bruno dialect names it only after a dot.
scrivel::EvalErrorPtr read_failure(const CallContext &ctx, const Dynamic &object,
                                   const Dynamic &key, bool bracketed) {
  const std::string shown = object.is_unit() ? "undefined" : "null";
  if (run_handles(ctx).setup->syntax != ScriptSyntax::bruno)
    return js_error("TypeError: Cannot read properties of " + shown + " (reading '" +
                    key_text(key) + "')");
  if (bracketed)
    return js_error("TypeError: cannot read property of " + shown);
  return js_error("TypeError: cannot read property '" + key_text(key) + "' of " + shown);
}

// A property read along a path, the JavaScript way: a read past an array's end or of a
// property a string, number or object lacks gives undefined; only undefined and null refuse.
// The walk goes by reference and copies only what it ends on. Bit i of `bracketed` marks a key
// written in brackets.
NativeResult read_path(const CallContext &ctx, const Dynamic &root, const Array &keys,
                       std::int64_t bracketed) {
  const Dynamic *at = &root;
  Dynamic held;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Dynamic &v = read_through(*at);
    const Dynamic &key = read_through(keys[i]);
    if (v.is_unit() || is_js_null(v))
      return std::unexpected(read_failure(ctx, v, key, i < 63 && ((bracketed >> i) & 1) != 0));
    const Dynamic *next = nullptr;
    Dynamic made;
    if (v.is(Kind::map)) {
      const std::string name = key_text(key);
      next = v.as_map().find(name);
      if (!next)
        made = SELVOR_TRY(js_get_property(ctx, v, name));
    } else if (v.is(Kind::array) || v.is_string()) {
      if (const auto index = array_index_of(key)) {
        if (v.is(Kind::array)) {
          // A Set's members and a Map's entries are not their properties.
          const Array &list = v.as_array();
          if (*index < list.size() && !is_js_collection(v))
            next = &list[*index];
        } else {
          const std::u16string units = utf16_of(v.as_string().view());
          if (*index < units.size())
            made = Dynamic::from_text(utf8_of(std::u16string_view(units).substr(*index, 1)));
        }
      } else {
        made = SELVOR_TRY(js_get_property(ctx, v, key_text(key)));
      }
    } else {
      made = SELVOR_TRY(js_get_property(ctx, v, key_text(key)));
    }
    if (next) {
      at = next;
    } else {
      held = std::move(made);
      at = &held;
    }
  }
  return at == &held ? std::move(held) : at->clone();
}

// Object.defineProperty on the scripts' maps: a value, or an accessor kept under the
// `__js_get_`/`__js_set_` keys that object literals use; a property that is not enumerable is
// named in `__js_hidden`, which every listing of keys skips. writable and configurable are not
// kept: the property takes later assignments and can be redefined.
JsDone define_property(ScriptMap &m, const std::string &name, const Dynamic &descriptor) {
  const ScriptMap *d = map_of(descriptor);
  if (!d)
    return std::unexpected(
        js_error("TypeError: Property description must be an object: " + js_string_of(descriptor)));
  const Dynamic *get = d->find("get");
  const Dynamic *set = d->find("set");
  for (const auto &[given, word] : {std::pair{get, "Getter"}, std::pair{set, "Setter"}})
    if (given && !given->is_unit() && !read_through(*given).is(Kind::fn_ptr))
      return std::unexpected(js_error(std::string("TypeError: ") + word +
                                      " must be a function: " + js_string_of(*given)));
  const Dynamic *value = d->find("value");
  if ((get || set) && (value || d->find("writable")))
    return std::unexpected(js_error("TypeError: Invalid property descriptor. Cannot both specify "
                                    "accessors and a value or writable attribute, #<Object>"));
  const std::string getter = "__js_get_" + name;
  const std::string setter = "__js_set_" + name;
  const bool existed = m.find(name) || m.find(getter) || m.find(setter);
  const Dynamic *hidden_entry = m.find("__js_hidden");
  ScriptMap hidden =
      hidden_entry && map_of(*hidden_entry) ? map_of(*hidden_entry)->clone() : ScriptMap{};
  if (get || set) {
    m.remove(name);
    for (const auto &[given, key] : {std::pair{get, &getter}, std::pair{set, &setter}})
      if (given && read_through(*given).is(Kind::fn_ptr))
        m.set(scrivel::ImmutableString(*key), given->clone());
      else if (given)
        m.remove(*key);
    // An accessor with neither function still names the property.
    if (!m.find(getter) && !m.find(setter))
      m.set(scrivel::ImmutableString(name), Dynamic());
  } else {
    const bool was_accessor = m.find(getter) || m.find(setter);
    m.remove(getter);
    m.remove(setter);
    if (value)
      m.set(scrivel::ImmutableString(name), value->clone());
    else if (!m.find(name) || was_accessor)
      m.set(scrivel::ImmutableString(name), Dynamic());
  }
  // An attribute left out keeps what the property had; a new property is not enumerable.
  const Dynamic *enumerable = d->find("enumerable");
  const bool listed = enumerable ? js_truthy_value(*enumerable) : existed && !hidden.find(name);
  if (listed)
    hidden.remove(name);
  else
    hidden.set(scrivel::ImmutableString(name), Dynamic::from_bool(true));
  if (hidden.entries().empty())
    m.remove("__js_hidden");
  else
    m.set(scrivel::ImmutableString("__js_hidden"), Dynamic::from_map(std::move(hidden)));
  return {};
}

// Arrays, functions, Dates and the library's objects are not maps: they take no descriptors.
scrivel::EvalErrorPtr define_refused(const Dynamic &target, std::string_view method) {
  const Dynamic &v = read_through(target);
  if (v.is_unit() || is_js_null(v) || v.is_string() || v.is_int() || v.is_float() || v.is_bool())
    return js_error("TypeError: Object." + std::string(method) + " called on non-object");
  return js_error("TypeError: Object." + std::string(method) +
                  " on anything but a plain object is not supported in Selvor's scripts");
}

NativeResult f_define_property(const CallContext &, CallArgs a) {
  Dynamic &target = *a[0];
  ScriptMap *m = writable_map_of(target);
  if (!m || postman::as_pm_object(target))
    return std::unexpected(define_refused(target, "defineProperty"));
  SELVOR_TRY(define_property(*m, key_text(read_through(*a[1])), *a[2]));
  return target.clone();
}

NativeResult f_define_properties(const CallContext &ctx, CallArgs a) {
  Dynamic &target = *a[0];
  ScriptMap *m = writable_map_of(target);
  if (!m || postman::as_pm_object(target))
    return std::unexpected(define_refused(target, "defineProperties"));
  if (const ScriptMap *all = map_of(*a[1]))
    for (const std::string &key : js_enumerable_entries(*all)) {
      const Dynamic descriptor = SELVOR_TRY(js_get_property(ctx, *a[1], key));
      SELVOR_TRY(define_property(*m, key, descriptor));
    }
  return target.clone();
}

NativeResult f_read(const CallContext &ctx, CallArgs a) {
  return read_path(ctx, *a[0], args_of(*a[1]), 0);
}

NativeResult f_read_marked(const CallContext &ctx, CallArgs a) {
  return read_path(ctx, *a[0], args_of(*a[1]), a[2]->as_int());
}

// A function value with the name JavaScript gives it where it was defined.
NativeResult f_named_fn(const CallContext &, CallArgs a) {
  FnPtr f = read_through(*a[1]).as_fn_ptr().clone();
  f.label = a[0]->as_string();
  return Dynamic::from_fn_ptr(std::move(f));
}
// The same with the function's source text, which String(f) gives: kept in the label after
// the name and a NUL, which no name holds.
NativeResult f_named_fn_text(const CallContext &, CallArgs a) {
  FnPtr f = read_through(*a[1]).as_fn_ptr().clone();
  std::string label(a[0]->as_string().view());
  label += '\0';
  label += a[2]->as_string().view();
  f.label = scrivel::ImmutableString(label);
  return Dynamic::from_fn_ptr(std::move(f));
}

NativeResult f_at(const CallContext &ctx, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  if (auto e = js_method_on_nothing(ctx, v, "at"))
    return std::unexpected(std::move(e));
  const double n = js_number_of(*a[1]);
  const double k = std::isnan(n) ? 0 : std::trunc(n);
  if (v.is(Kind::array)) {
    const auto size = static_cast<double>(v.as_array().size());
    const double i = k < 0 ? size + k : k;
    if (i < 0 || i >= size)
      return Dynamic();
    return v.as_array()[static_cast<std::size_t>(i)].clone();
  }
  if (v.is_string()) {
    // JavaScript counts a string in UTF-16 units; half a pair reads as U+FFFD.
    const std::u16string units = utf16_of(v.as_string().view());
    const auto size = static_cast<double>(units.size());
    const double i = k < 0 ? size + k : k;
    if (i < 0 || i >= size)
      return Dynamic();
    return Dynamic::from_text(utf8_of(units.substr(static_cast<std::size_t>(i), 1)));
  }
  // Destructuring a generator or an iterable object reads its values in order.
  if (const ScriptMap *m = map_of(v);
      m && k >= 0 && (m->find("__js_generator") || m->find("__js_iterator"))) {
    auto values = m->find("__js_generator") ? js_generator_peek(v) : std::optional<Array>();
    if (!values)
      values = SELVOR_TRY(js_iterate_to_array(ctx, v));
    const auto i = static_cast<std::size_t>(k);
    return i < values->size() ? (*values)[i].clone() : Dynamic();
  }
  return Dynamic();
}

NativeResult f_object_with(const CallContext &, CallArgs a) {
  ScriptMap m = a[0]->as_map().clone();
  m.set(scrivel::ImmutableString(script_value_to_text(*a[1])), a[2]->clone());
  return Dynamic::from_map(std::move(m));
}

// Object.fromEntries: each [key, value] of an iterable, a Map's entries among them.
NativeResult f_object_from_entries(const CallContext &ctx, CallArgs a) {
  if (is_js_nullish(*a[0]))
    return std::unexpected(
        js_error("TypeError: " + script_value_to_text(read_through(*a[0])) + " is not iterable"));
  const auto items = SELVOR_TRY(js_iterate_to_array(ctx, *a[0]));
  ScriptMap out;
  for (const Dynamic &item : items) {
    const Dynamic &pair = read_through(item);
    if (!pair.is(Kind::array) && !pair.is(Kind::map))
      return std::unexpected(js_error("TypeError: Iterator value " + script_value_to_text(pair) +
                                      " is not an entry object"));
    const Array *p = pair.is(Kind::array) ? &pair.as_array() : nullptr;
    const Dynamic none;
    out.set(scrivel::ImmutableString(js_string_of(p && !p->empty() ? (*p)[0] : none)),
            p && p->size() > 1 ? the_object((*p)[1]) : Dynamic());
  }
  return Dynamic::from_map(std::move(out));
}

NativeResult f_assert_check(const CallContext &, CallArgs a) {
  if (a[0]->as_bool())
    return Dynamic::from_bool(true);
  return std::unexpected(js_error("AssertionError: " + a[1]->as_string().str()));
}

// Before an array method's call on a path (o.forEach(...)): a plain object, a number, a text
// or a boolean has no such method, and JavaScript names the callee as written. An object of
// the emulation (tagged "__"), one that holds the member itself, undefined and null go on to
// the call, which words their own failures.
// The object a member is read from, which undefined and null are not: pm.response.to in a
// before-request script, where newman has no response yet.
NativeResult f_member_base(const CallContext &ctx, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  if (v.is_unit() || is_js_null(v))
    return std::unexpected(read_failure(ctx, v, *a[1], false));
  return a[0]->clone();
}

NativeResult f_array_method_check(const CallContext &ctx, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  const std::string_view callee = a[1]->as_string().view();
  const std::string_view method = callee.substr(callee.rfind('.') + 1);
  bool lacks = v.is_int() || v.is_float() || v.is_bool() || v.is_string();
  if (v.is(Kind::map) && !is_js_null(v)) {
    lacks = !v.as_map().find(method);
    for (const auto &e : v.as_map().entries())
      if (e.key.view().starts_with("__"))
        lacks = false;
  }
  if (!lacks || is_js_date(v))
    return Dynamic();
  return std::unexpected(js_engine_error(ctx,
                                         "TypeError: " + std::string(callee) + " is not a function",
                                         "TypeError: not a function"));
}

const scrivel::NativeFnDesc object_table[] = {
    {"js_array_method_check", f_array_method_check, M | V, 2, {T::any, T::string}},
    {"js_member_base", f_member_base, V, 2, {T::any, T::string}},
    {"js_class", f_class, 0, 1, {T::map}, T::map},
    {"js_new", f_new, V, 2, {T::any, T::array}},
    {"js_new", f_new_named, V, 3, {T::any, T::array, T::string}},
    {"js_call", f_call, V, 2, {T::any, T::array}},
    {"js_call", f_call_named, V, 3, {T::any, T::array, T::string}},
    {"js_call_with_this", f_call_with_this, M | V, 3, {T::any, T::any, T::array}},
    {"js_super_init", f_super_init, M | V, 3, {T::any, T::any, T::array}},
    {"js_super_call", f_super_call, M | V, 4, {T::any, T::any, T::string, T::array}},
    {"js_get", f_js_get, M | P | V, 2, {T::any, T::string}},
    {"js_set", f_js_set, M | V, 3, {T::any, T::string, T::any}},
    {"js_object_integrity", f_object_integrity, 0, 2, {T::any, T::string}},
    {"js_define_property", f_define_property, M, 3, {T::any, T::any, T::any}},
    {"js_define_properties", f_define_properties, M | V, 2, {T::any, T::any}},
    {"js_integrity_set", f_integrity_set, 0, 3, {T::any, T::string, T::any}},
    {"js_integrity_set", f_integrity_set, 0, 4, {T::any, T::string, T::any, T::boolean}},
    {"js_object_is", f_object_is, 0, 2, {T::any, T::string}, T::boolean},
    {"js_object_keys", f_js_object_keys, 0, 1, {T::any}, T::array},
    {"js_for_in_keys", f_for_in_keys, 0, 1, {T::any}, T::array},
    {"js_in", f_in, V, 3, {T::any, T::any, T::boolean}, T::boolean},
    {"js_size_of", f_size_of, 0, 1, {T::any}, T::integer},
    {"js_object_create", f_object_create, 0, 1, {T::any}, T::map},
    {"js_generator", f_generator, V, 2, {T::fn_ptr, T::fn_ptr}, T::map},
    {"js_generator_yielded", f_generator_yielded, V, 1, {T::integer}},
    {"js_generator_next", f_generator_next, M | V, 1, {T::map}, T::map},
    {"js_generator_next", f_generator_next, M | V, 2, {T::map, T::any}, T::map},
    {"js_generator_return", f_generator_return, M | V, 2, {T::map, T::any}, T::map},
    {"js_static_call", f_static_call, V, 3, {T::any, T::string, T::array}, T::array},
    {"js_iter", f_iter, V, 1, {T::any}, T::array},
    {"js_iter", f_iter_named, V, 2, {T::any, T::string}, T::array},
    {"js_object_from_entries", f_object_from_entries, V, 1, {T::any}, T::map},
    {"chai_assert_check", f_assert_check, 0, 2, {T::boolean, T::string}, T::boolean},
    {"js_index", f_index, V, 2, {T::any, T::any}},
    {"js_read", f_read, M | P | V, 2, {T::any, T::array}},
    {"js_read", f_read_marked, M | P | V, 3, {T::any, T::array, T::integer}},
    {"js_object_with", f_object_with, 0, 3, {T::map, T::any, T::any}, T::map},
    {"js_at", f_at, 0, 2, {T::any, T::any}},
    {"js_named_fn", f_named_fn, 0, 2, {T::string, T::fn_ptr}, T::fn_ptr},
    {"js_named_fn", f_named_fn_text, 0, 3, {T::string, T::fn_ptr, T::string}, T::fn_ptr},
};

} // namespace

std::span<const scrivel::NativeFnDesc> js_object_functions() { return object_table; }

scrivel::EvalErrorPtr js_method_on_nothing(const CallContext &ctx, const Dynamic &receiver,
                                           std::string_view method) {
  const Dynamic &v = read_through(receiver);
  if (!v.is_unit() && !is_js_null(v))
    return nullptr;
  return read_failure(ctx, v, Dynamic::from_text(std::string(method)), false);
}

} // namespace selvor::script
