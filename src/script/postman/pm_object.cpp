/*
 * Carries script operations on a wrapped object over to its PmClass. A PmObject holds a shared
 * handle, and each function in the table takes that handle back out of its first argument, raising
 * a catchable TypeError when there is none, then calls the matching virtual with detached copies
 * of the arguments. Method calls arrive under a registered method name, through a bound function
 * value, or through the fallback for unregistered names, and all three end in call_method. The
 * table is built once; pm_method_functions makes the same kind of entries for further names.
 */
#include "script/postman/pm_object.h"

#include "base/try.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/native_flags.h"
#include "script/run/value_text.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace selvor::script::postman {

namespace T = scrivel::type_ids;
using scrivel::CallArgs;

// The default for a class without readable properties. Reading an unknown name is a success with
// an empty value, not an error, so method_missing can probe a member and then look at what kind of
// value came back.
NativeResult PmClass::get_property(const CallContext &, const PmHandle &, std::string_view) {
  return Dynamic();
}

// Accepts the assignment and drops the value, so a script that writes to an unsupported property
// carries on. A class that wants such a write to fail has to override this and return an error.
NativeResult PmClass::set_property(const CallContext &, const PmHandle &, std::string_view,
                                   Dynamic) {
  return Dynamic();
}

// std::nullopt and an empty Dynamic mean different things here. The first says the class has no
// such method, which makes callers raise "is not a function"; the second says the method ran and
// returned nothing. An override must return an engaged result for every method it handles, errors
// included.
std::optional<NativeResult> PmClass::call_method(const CallContext &, const PmHandle &,
                                                 std::string_view, std::vector<Dynamic> &) {
  return std::nullopt;
}

std::optional<NativeResult> PmClass::invoke(const CallContext &, const PmHandle &,
                                            std::vector<Dynamic> &) {
  return std::nullopt;
}

// With std::nullopt, new_call raises "is not a constructor", so a class only overrides this when
// `new` on it makes sense.
std::optional<NativeResult> PmClass::construct(const CallContext &, const PmHandle &,
                                               std::vector<Dynamic> &) {
  return std::nullopt;
}

// An empty map, so a class that does not override this shows no fields to whatever reads its plain
// form.
Dynamic PmClass::plain_map() const { return Dynamic::from_map(scrivel::ScriptMap()); }

// Each call makes a new PmObject around the same handle. Two values made from one handle are
// therefore distinct wrappers over one shared object, and changes made through either are seen
// through both.
Dynamic pm_value(PmHandle impl) {
  return Dynamic::from_host(std::make_unique<PmObject>(std::move(impl)));
}

// Returns a copy of the shared pointer, not a reference into the value. The caller thus keeps the
// object alive through a call even if the script overwrites the variable that held it.
PmHandle as_pm_object(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  // The id comparison is what makes the static_cast below valid, so no other host type may use
  // PmObject's type_id. Every value that is not a PmObject gives a null handle, which callers must
  // test.
  if (!v.is(scrivel::Kind::host) || v.as_host().host_type_id() != PmObject::type_id)
    return nullptr;
  return static_cast<const PmObject &>(v.as_host()).handle();
}

std::vector<std::string> pm_key_list(const PmClass &c) {
  // A list wins over own_keys: an object with three elements gives "0", "1", "2" and its named
  // keys are not listed. An empty but present list gives no keys at all; only std::nullopt falls
  // through to own_keys.
  if (auto elements = c.element_list()) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < elements->size(); ++i)
      keys.push_back(std::to_string(i));
    return keys;
  }
  return c.own_keys();
}

// Stores only the name, with no curried arguments and no label, so the function is looked up when
// the value is called and not here.
Dynamic function_value(std::string_view name) {
  scrivel::FnPtr f;
  f.fn_name = scrivel::ImmutableString(name);
  return Dynamic::from_fn_ptr(std::move(f));
}

// The curried values come before the caller's arguments. Calling the bound form of "get" with "a"
// therefore reaches pm_call_method as (object, "get", "a"), the order that function reads. The
// curried wrapper shares ownership, so a stored method keeps its object alive.
Dynamic bound_pm_method(const PmHandle &self, std::string_view name) {
  scrivel::FnPtr f;
  f.fn_name = scrivel::ImmutableString("pm_call_method");
  f.curried.push_back(pm_value(self));
  f.curried.push_back(Dynamic::from_text(name));
  // Shown and read by the method's own name ([Function: toJSON]).
  f.label = scrivel::ImmutableString(name);
  return Dynamic::from_fn_ptr(std::move(f));
}

// Builds the error without raising it; the callers in this namespace wrap it in std::unexpected to
// make it a failed result.
scrivel::EvalErrorPtr not_a_function(const PmClass &c, std::string_view method) {
  return js_error("TypeError: " + std::string(c.class_name()) + "." + std::string(method) +
                  " is not a function");
}

// args is taken by value because the call works on pointers to its elements, and the vector has to
// own them until call_by_name returns. Nothing may be added to args once ptrs is filled, since a
// reallocation would leave those pointers dangling.
NativeResult call_native(const CallContext &ctx, std::string_view name, std::vector<Dynamic> args) {
  std::vector<Dynamic *> ptrs;
  ptrs.reserve(args.size());
  for (Dynamic &a : args)
    ptrs.push_back(&a);
  // Native only: a function the script defines under the same name must not take over the
  // host's own call.
  return ctx.call_by_name(name, ptrs, true);
}

namespace {

constexpr scrivel::TypeId pm_t = PmObject::type_id;
using native_flags::V;

// A TypeError a script can catch, as calling a method of a wrong receiver is in JavaScript.
NativeResult no_object() { return std::unexpected(js_error("TypeError: not a Postman object")); }

// Copies the arguments from index `from` on, looking through shared cells and cloning, so a method
// may move from or change its arguments without touching the script's variables. For (object, 1,
// 2) and from = 1 the result holds 1 and 2; a start at or past the end gives an empty vector. A
// cloned pm object still refers to the same underlying object.
std::vector<Dynamic> copy_args(CallArgs a, std::size_t from) {
  std::vector<Dynamic> out;
  for (std::size_t i = from; i < a.size(); ++i)
    out.push_back(read_through(*a[i]).clone());
  return out;
}

// The strict path: a name that call_method does not answer is an error straight away. Unlike
// method_missing, it does not look for a property of that name holding something callable.
NativeResult dispatch(const CallContext &ctx, const PmHandle &self, std::string_view name,
                      std::vector<Dynamic> args) {
  // An engaged result may itself hold a script error. It is passed on unchanged, so an error
  // thrown inside a method is not replaced by "is not a function".
  if (auto r = self->call_method(ctx, self, name, args))
    return std::move(*r);
  return std::unexpected(not_a_function(*self, name));
}

// Classes know properties by text only, so obj[0] and obj["0"] both ask get_property for "0".
// Integers are formatted directly and other keys go through the general value-to-text conversion.
std::string key_text(const Dynamic &key) {
  const Dynamic &k = read_through(key);
  if (k.is_int())
    return std::to_string(k.as_int());
  return script_value_to_text(k);
}

// Handles reads by index for all pm objects. No bounds or key check happens here; what an unknown
// key gives is decided by the class's get_property.
NativeResult index_get(const CallContext &ctx, CallArgs a) {
  PmHandle self = as_pm_object(*a[0]);
  if (!self)
    return no_object();
  return self->get_property(ctx, self, key_text(*a[1]));
}

NativeResult index_set(const CallContext &ctx, CallArgs a) {
  PmHandle self = as_pm_object(*a[0]);
  if (!self)
    return no_object();
  // The stored value is a clone read out of its shared cell, so a later assignment to the script's
  // variable does not alter the property. Whatever set_property returns on success is dropped.
  SELVOR_TRY(self->set_property(ctx, self, key_text(*a[1]), read_through(*a[2]).clone()));
  return Dynamic();
}

NativeResult method_call(const CallContext &ctx, CallArgs a) {
  PmHandle self = as_pm_object(*a[0]);
  if (!self)
    return no_object();
  // One function serves all registered method names: ctx.fn_name tells which one the script
  // called. Arguments start at 1 because 0 is the object.
  return dispatch(ctx, self, ctx.fn_name, copy_args(a, 1));
}

// Target of the values made by bound_pm_method. The method name travels as the second argument, so
// ctx.fn_name is of no use here and the script's own arguments start at index 2.
NativeResult pm_call_method(const CallContext &ctx, CallArgs a) {
  PmHandle self = as_pm_object(*a[0]);
  if (!self)
    return no_object();
  return dispatch(ctx, self, script_value_to_text(*a[1]), copy_args(a, 2));
}

// A method no function is registered for: the object's own call_method, which names it
// ("buf.nope is not a function", "Url.foo is not a function").
NativeResult method_missing(const CallContext &ctx, CallArgs a) {
  PmHandle self = as_pm_object(*a[0]);
  if (!self)
    return no_object();
  const std::string name = script_value_to_text(*a[1]);
  std::vector<Dynamic> args = copy_args(a, 2);
  // The class's own methods are tried before its properties, so a property holding a function
  // cannot replace a method that call_method answers.
  if (auto r = self->call_method(ctx, self, name, args))
    return std::move(*r);
  // A member that holds a function or an object of its own is called, as obj.m() calls obj.m.
  if (auto member = self->get_property(ctx, self, name)) {
    // m points into the result held by `member`, which lives to the end of this if statement, so
    // it has to be cloned before it is handed on.
    const Dynamic &m = read_through(*member);
    if (m.is(scrivel::Kind::fn_ptr) || as_pm_object(m)) {
      // js_call is given two arguments, the callee and one array with all of the call's arguments:
      // obj.m(1, 2) becomes js_call(m, [1, 2]). This keeps the parameter count at two however many
      // arguments the script passed.
      scrivel::Array list;
      for (Dynamic &v : args)
        list.push_back(std::move(v));
      std::vector<Dynamic> call;
      call.push_back(m.clone());
      call.push_back(Dynamic::from_array(std::move(list)));
      return call_native(ctx, "js_call", std::move(call));
    }
  }
  return std::unexpected(not_a_function(*self, name));
}

// Unpacks an argument array into owned copies, in order. A value that is not an array gives an
// empty vector and no error.
std::vector<Dynamic> array_items(const Dynamic &list) {
  std::vector<Dynamic> out;
  if (const Dynamic &l = read_through(list); l.is(scrivel::Kind::array))
    for (const auto &e : l.as_array())
      out.push_back(read_through(e).clone());
  return out;
}

// `X.concat(...)` is lowered as an array's concat: on a pm object it is the object's method.
NativeResult concat_call(const CallContext &ctx, CallArgs a) {
  PmHandle self = as_pm_object(*a[0]);
  if (!self)
    return no_object();
  // The items of the array become separate arguments, so a list of two buffers reaches the class's
  // concat as two arguments and not as one array.
  return dispatch(ctx, self, "concat", array_items(*a[1]));
}

// Arguments come packed in a single array, so `new` is not bound by the parameter limit that
// applies to method calls: eight constructor arguments still make a two-parameter native call.
NativeResult new_call(const CallContext &ctx, CallArgs a) {
  PmHandle self = as_pm_object(*a[0]);
  if (!self)
    return no_object();
  std::vector<Dynamic> args = array_items(*a[1]);
  if (auto r = self->construct(ctx, self, args))
    return std::move(*r);
  return std::unexpected(
      js_error("TypeError: " + std::string(self->class_name()) + " is not a constructor"));
}

// toString with an argument is the class's own method (Url's toString(forceProtocol)).
NativeResult to_string_with(const CallContext &ctx, CallArgs a) {
  PmHandle self = as_pm_object(*a[0]);
  if (!self)
    return no_object();
  return dispatch(ctx, self, "toString", copy_args(a, 1));
}

// Serves both to_string and to_debug with no arguments. It calls the virtual text_form directly
// and not call_method, so a class that also answers "toString" there should give the same text in
// both places.
NativeResult text_form(const CallContext &, CallArgs a) {
  PmHandle self = as_pm_object(*a[0]);
  if (!self)
    return no_object();
  return Dynamic::from_text(self->text_form());
}

// Methods scripts call on pm objects by plain method-call syntax.
constexpr std::array<std::string_view, 112> method_names = {"get",
                                                            "set",
                                                            "has",
                                                            "unset",
                                                            "clear",
                                                            "toObject",
                                                            "toJSON",
                                                            "replaceIn",
                                                            "syncVariablesTo",
                                                            "syncVariablesFrom",
                                                            "count",
                                                            "variables",
                                                            "add",
                                                            "append",
                                                            "assimilate",
                                                            "all",
                                                            "each",
                                                            "eachParent",
                                                            "filter",
                                                            "find",
                                                            "idx",
                                                            "indexOf",
                                                            "insert",
                                                            "insertAfter",
                                                            "map",
                                                            "one",
                                                            "populate",
                                                            "prepend",
                                                            "reduce",
                                                            "remove",
                                                            "repopulate",
                                                            "upsert",
                                                            "contentSize",
                                                            "getHost",
                                                            "getPath",
                                                            "getPathWithQuery",
                                                            "getQueryString",
                                                            "getRemote",
                                                            "getRaw",
                                                            "getOAuth1BaseUrl",
                                                            "addQueryParams",
                                                            "removeQueryParams",
                                                            "update",
                                                            "addHeader",
                                                            "removeHeader",
                                                            "upsertHeader",
                                                            "getHeaders",
                                                            "forEachHeader",
                                                            "authorizeUsing",
                                                            "clone",
                                                            "size",
                                                            "isEmpty",
                                                            "text",
                                                            "json",
                                                            "jsonp",
                                                            "reason",
                                                            "details",
                                                            "contentInfo",
                                                            "dataURI",
                                                            "encoding",
                                                            "mime",
                                                            "sendRequest",
                                                            "expect",
                                                            "require",
                                                            "test",
                                                            "setNextRequest",
                                                            "skipRequest",
                                                            "runRequest",
                                                            "jar",
                                                            "getAll",
                                                            "setEnvironmentVariable",
                                                            "getEnvironmentVariable",
                                                            "clearEnvironmentVariables",
                                                            "clearEnvironmentVariable",
                                                            "setGlobalVariable",
                                                            "getGlobalVariable",
                                                            "clearGlobalVariables",
                                                            "clearGlobalVariable",
                                                            "getResponseCookie",
                                                            "getResponseHeader",
                                                            "alloc",
                                                            "allocUnsafe",
                                                            "allocUnsafeSlow",
                                                            "from",
                                                            "isBuffer",
                                                            "isEncoding",
                                                            "compare",
                                                            "byteLength",
                                                            "equals",
                                                            "subarray",
                                                            "fill",
                                                            "readUInt8",
                                                            "concat",
                                                            "clamp",
                                                            "create",
                                                            "random",
                                                            "isVariableScope",
                                                            "isRequest",
                                                            "isResponse",
                                                            "isCookieList",
                                                            "isPropertyList",
                                                            "isUrl",
                                                            "isHeader",
                                                            "isCookie",
                                                            "isCollection",
                                                            "isHeaderList",
                                                            "parse",
                                                            "unparse",
                                                            "load",
                                                            "validate",
                                                            "validateResult",
                                                            "validateMultiple"};

// Arguments after the object. A native function takes six parameters at most, the object
// included, so a method call forwards five and a bound method four after its name; a call
// with more finds no function.
constexpr std::uint8_t max_forwarded = 5;

// Adds one entry per argument count, because each entry has a fixed number of parameters. A name
// gets six entries, for 0 to 5 arguments; with n = 2 the parameters are the object followed by two
// of type any. Typing the first one as pm_t keeps common names such as "get" or "map" from
// matching calls on other values.
void add_method_calls(std::vector<scrivel::NativeFnDesc> &t, std::string_view name) {
  for (std::uint8_t n = 0; n <= max_forwarded; ++n) {
    scrivel::NativeFnDesc d{name, method_call, V, static_cast<std::uint8_t>(n + 1), {pm_t}};
    for (std::uint8_t i = 1; i <= n; ++i)
      d.params[i] = T::any;
    t.push_back(d);
  }
}

// Lists everything registered for PmObject. Names used here must match the handler they are paired
// with, since method_call learns the method from the name alone.
std::vector<scrivel::NativeFnDesc> build_table() {
  std::vector<scrivel::NativeFnDesc> t;
  t.push_back({"index$get$", index_get, V, 2, {pm_t, T::any}});
  t.push_back({"index$set$", index_set, V, 3, {pm_t, T::any, T::any}});
  for (std::string_view name : method_names)
    add_method_calls(t, name);
  // These two take their arguments as one array, so a single entry covers every argument count.
  t.push_back({"js_concat", concat_call, V, 2, {pm_t, T::array}});
  t.push_back({"js_new", new_call, V, 2, {pm_t, T::array}});
  t.push_back({"to_string", text_form, 0, 1, {pm_t}, T::string});
  t.push_back({"to_debug", text_form, 0, 1, {pm_t}, T::string});
  // toString with arguments, as a Buffer's toString(encoding, start, end).
  for (std::uint8_t n = 1; n <= max_forwarded; ++n) {
    scrivel::NativeFnDesc d{
        "to_string", to_string_with, V, static_cast<std::uint8_t>(n + 1), {pm_t}};
    for (std::uint8_t i = 1; i <= n; ++i)
      d.params[i] = T::any;
    t.push_back(d);
  }
  // The object and the method name use two of the six parameters, so n stops at 4: the widest
  // entry has 4 + 2 = 6.
  for (std::uint8_t n = 0; n <= max_forwarded - 1; ++n) {
    scrivel::NativeFnDesc d{
        "pm_call_method", pm_call_method, V, static_cast<std::uint8_t>(n + 2), {pm_t, T::any}};
    for (std::uint8_t i = 2; i < n + 2; ++i)
      d.params[i] = T::any;
    t.push_back(d);
    // The fallback has the same layout as pm_call_method (object, name, arguments), so the
    // descriptor is reused with only its name and function changed. push_back copied the first
    // version, which is why changing d afterwards does not affect it.
    d.name = "method$missing";
    d.fn = method_missing;
    t.push_back(d);
  }
  return t;
}

} // namespace

// Leaves out names already in method_names, as pm_object_functions covers those with the same
// signatures. If all the names are known, the result is empty.
std::vector<scrivel::NativeFnDesc> pm_method_functions(std::span<const std::string_view> names) {
  std::vector<scrivel::NativeFnDesc> t;
  for (std::string_view name : names)
    if (std::find(method_names.begin(), method_names.end(), name) == method_names.end())
      add_method_calls(t, name);
  return t;
}

// The table is built on the first call, and the language guarantees that happens once even with
// several threads. The returned span stays valid for later use because the vector is static and is
// not changed again.
std::span<const scrivel::NativeFnDesc> pm_object_functions() {
  static const std::vector<scrivel::NativeFnDesc> table = build_table();
  return table;
}

} // namespace selvor::script::postman
