#pragma once

#include "scrivel/func/native_fn.h"
#include "scrivel/types/dynamic.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// JavaScript objects on script maps: classes are maps holding `__js_name` and `__js_proto`,
// instances carry their class chain's prototype members and `__js_class`, generators their
// values computed in advance.
namespace selvor::script {

using JsResult = std::expected<scrivel::Dynamic, scrivel::EvalErrorPtr>;
using JsDone = std::expected<void, scrivel::EvalErrorPtr>;

// A JavaScript error: a runtime error whose value is the text ("TypeError: ...").
scrivel::EvalErrorPtr js_error(std::string_view text);
// A built-in's error as the script's engine words it: Node's text, or the Bruno sandbox's.
scrivel::EvalErrorPtr js_engine_error(const scrivel::CallContext &ctx, std::string_view node,
                                      std::string_view bruno);
// A method called on undefined or null: JavaScript's TypeError naming the method; null for
// any other receiver.
scrivel::EvalErrorPtr js_method_on_nothing(const scrivel::CallContext &ctx,
                                           const scrivel::Dynamic &receiver,
                                           std::string_view method);

const scrivel::ScriptMap *map_of(const scrivel::Dynamic &v) noexcept;
scrivel::ScriptMap *writable_map_of(scrivel::Dynamic &v) noexcept;
std::optional<scrivel::FnPtr> map_fn(const scrivel::ScriptMap &map, std::string_view key);
bool is_js_class_value(const scrivel::Dynamic &v) noexcept;

// Calls a function value with `this` (may be null) and JavaScript's argument rules.
JsResult call_with_this(const scrivel::CallContext &ctx, const scrivel::FnPtr &f,
                        scrivel::Dynamic *self, std::vector<scrivel::Dynamic> args);

// The class, then its ancestors through `__js_parent` maps; at most 65.
std::vector<scrivel::Dynamic> js_class_chain(const scrivel::ScriptMap &cls);
// Runs the constructors and field initialisers with `this` bound; an object the constructor
// returns goes to `returned` when given.
JsDone js_construct_instance(const scrivel::CallContext &ctx, const scrivel::ScriptMap &cls,
                             scrivel::Dynamic &self, const scrivel::Array &args,
                             scrivel::Dynamic *returned = nullptr);
JsDone js_construct_parent(const scrivel::CallContext &ctx, const scrivel::Dynamic &parent,
                           scrivel::Dynamic &self, const scrivel::Array &args);
// A new instance of a class value.
JsResult js_new_instance(const scrivel::CallContext &ctx, const scrivel::Dynamic &cls,
                         const scrivel::Array &args);

// JavaScript's ToPrimitive of an object with its own (or its class's) valueOf or toString:
// the first that gives no object, valueOf first; with `string_first` only toString; nullopt
// where the object has none, so its built-in form stands.
std::expected<std::optional<scrivel::Dynamic>, scrivel::EvalErrorPtr>
js_own_primitive(const scrivel::CallContext &ctx, const scrivel::Dynamic &value, bool string_first);

// A property read: getters under `__js_get_<name>`, "length", the engine's own getters;
// unit for what does not exist.
// A function's `name`: the one it was defined with, "" for an anonymous one.
std::string_view js_function_name(const scrivel::FnPtr &f) noexcept;
// The source text a function of the script carries, where it may be read as text.
std::optional<std::string_view> js_function_source(const scrivel::FnPtr &f) noexcept;

JsResult js_get_property(const scrivel::CallContext &ctx, const scrivel::Dynamic &object,
                         std::string_view name);
// The built-in error an instance is of ("TypeError" for a class extending it), or "".
std::string_view js_builtin_error_of(const scrivel::ScriptMap &map);
// An error's message, stack and cause are its own but not enumerable; its name is its
// prototype's (`builtin`) unless the script set another.
bool js_hidden_error_key(const scrivel::ScriptMap &map, std::string_view builtin,
                         std::string_view key);
// An error's stack as scripts read it: its first line, then one frame.
std::string js_error_stack(std::string_view name, std::string_view message);
// An instance of a built-in error class ("TypeError"), as `new TypeError(message)` makes it.
scrivel::Dynamic js_new_error(std::string_view name, std::string_view message);
// A key an object made by Object.create holds only as its prototype's: not one of its own
// until the script sets it to another value.
bool js_inherited_only(const scrivel::ScriptMap &map, std::string_view key);
// Own enumerable keys (an error's message, stack and cause are not among them): no marker keys,
// nothing only inherited, and no methods of an instance; a plain object's accessors by their names
// (which the map holds no entry of).
std::vector<std::string> js_enumerable_entries(const scrivel::ScriptMap &map);
// An object that is neither a class nor an instance: its accessors are own properties.
bool js_plain_object(const scrivel::ScriptMap &map) noexcept;

scrivel::Dynamic js_generator_step(const scrivel::CallContext &ctx, scrivel::Dynamic &generator,
                                   bool &failed, std::string &failure);
std::optional<scrivel::Array> js_generator_peek(const scrivel::Dynamic &v);
// Leaves a generator or an iterator at its end: for...of, spread and Array.from read it there.
void js_generator_finish(scrivel::Dynamic &v);
// An iterator over items taken when it is made (keys(), values(), entries()): next() steps
// it, for...of and spread read what is left. kind is its name on the console ("Map Iterator").
scrivel::Dynamic js_iterator_of(scrivel::Array items, std::string_view kind);
// What for...of visits.
std::expected<scrivel::Array, scrivel::EvalErrorPtr>
js_iterate_to_array(const scrivel::CallContext &ctx, const scrivel::Dynamic &v);

// Values a generator body may yield before it is stopped.
inline constexpr std::int64_t generator_value_cap = 1000;

// The length property: UTF-16 units of a text, elements of an array, entries of a map.
scrivel::Dynamic js_length_of(const scrivel::Dynamic &v);

} // namespace selvor::script
