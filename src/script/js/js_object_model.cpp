/*
 * Builds JavaScript's object behaviour on script maps: classes, instances, errors and generators
 * are maps told apart by marker keys such as __js_proto, __js_class and __js_generator. Creating
 * an object flattens its class chain into one map, then runs constructors and field initialisers
 * on it; later reads of members, names and enumerable keys rely on the markers left there.
 * Functions held in those maps are called through call_with_this, which fits the arguments to the
 * declared parameters. Failures travel back inside std::expected, except in js_generator_step,
 * which reports them through its out parameters.
 */
#include "script/js/js_object_model.h"

#include "base/try.h"
#include "script/postman/pm_object.h"

#include "domain/text/ascii.h"
#include "script/crypto_js/word_array.h"
#include "script/js/js_map.h"
#include "script/js/js_null.h"
#include "script/js/js_values.h"
#include "script/run/error_text.h"
#include "script/run/run_handles.h"
#include "script/run/run_setup.h"
#include "script/run/value_text.h"
#include "scrivel/func/script_function.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <unicode/utf8.h>

#include <ranges>
#include <span>

namespace selvor::script {

using scrivel::Array;
using scrivel::Dynamic;
using scrivel::FnPtr;
using scrivel::Kind;
using scrivel::ScriptMap;

scrivel::EvalErrorPtr js_error(std::string_view text) { return scrivel::make_runtime_error(text); }

scrivel::EvalErrorPtr js_engine_error(const scrivel::CallContext &ctx, std::string_view node,
                                      std::string_view bruno) {
  return js_error(run_handles(ctx).setup->syntax == ScriptSyntax::bruno ? bruno : node);
}

// The pointer is borrowed from v, so it must not outlive v or be kept across a change to it; null
// means v is not a map.
const ScriptMap *map_of(const Dynamic &v) noexcept {
  const Dynamic &r = read_through(v);
  return r.is(Kind::map) ? &r.as_map() : nullptr;
}

// Walks the shared wrappers by hand instead of using read_through, because the caller needs a
// mutable map and its writes must land in the shared value itself, not in a copy. Null when a
// wrapper gives no inner value or the innermost value is no map.
ScriptMap *writable_map_of(Dynamic &v) noexcept {
  Dynamic *cur = &v;
  while (cur->is_shared()) {
    const Dynamic *inner = cur->peek_shared();
    if (!inner)
      return nullptr;
    cur = const_cast<Dynamic *>(inner);
  }
  return cur->is(Kind::map) ? &cur->as_map() : nullptr;
}

// A member that is not a function counts as absent. The function is returned as a clone, so it
// stays valid if the script it runs changes or removes the member.
std::optional<FnPtr> map_fn(const ScriptMap &map, std::string_view key) {
  const Dynamic *v = map.find(key);
  if (!v)
    return std::nullopt;
  const Dynamic &r = read_through(*v);
  if (r.is(Kind::fn_ptr))
    return r.as_fn_ptr().clone();
  return std::nullopt;
}

std::expected<std::optional<Dynamic>, scrivel::EvalErrorPtr>
js_own_primitive(const scrivel::CallContext &ctx, const Dynamic &value, bool string_first) {
  const ScriptMap *m = map_of(value);
  if (!m || is_js_class_value(value))
    return std::nullopt;
  // With the text first, the built-in toString stands where the object has none of its own.
  const std::string_view order[2] = {"valueOf", "toString"};
  // With string_first the span starts at index 1 and holds only toString; otherwise valueOf is
  // tried, then toString.
  for (std::string_view name : std::span(order).subspan(string_first ? 1 : 0)) {
    auto f = map_fn(*m, name);
    if (!f)
      continue;
    Dynamic self = value.clone();
    auto r = call_with_this(ctx, *f, &self, {});
    if (!r)
      return std::unexpected(std::move(r.error()));
    // A map or an array is an object to JavaScript, so such a result is dropped and the next name
    // is tried. If valueOf gives {} and toString gives "x", the answer is "x".
    if (!map_of(*r) && !read_through(*r).is(Kind::array))
      return std::optional<Dynamic>(std::move(*r));
  }
  return std::nullopt;
}

// Both markers are required: instances made by js_new_instance carry __js_class instead, and a map
// with only one of the two is treated as ordinary data.
bool is_js_class_value(const Dynamic &v) noexcept {
  const ScriptMap *m = map_of(v);
  return m && m->find("__js_name") && m->find("__js_proto");
}

// Only functions with a script body have their arguments adjusted; for others the list is passed
// as given. The adjustment gives a script function as many arguments as it declares: extra ones
// are dropped and absent ones become undefined.
JsResult call_with_this(const scrivel::CallContext &ctx, const FnPtr &f, Dynamic *self,
                        std::vector<Dynamic> args) {
  if (f.script_body) {
    const auto &params = f.script_body->params;
    // k is how many parameters are still open after the curried ones. With 3 parameters and 1
    // curried, k is 2, so five arguments are cut to two and a single one is padded to two. The
    // comparison keeps the unsigned subtraction from wrapping.
    const std::size_t k = params.size() > f.curried.size() ? params.size() - f.curried.size() : 0;
    if (k == 0) {
      args.clear();
    } else if (params.back().view().starts_with("__rest_")) {
      // For parameters (a, __rest_b) and arguments 1, 2, 3, k is 2: the rest array takes 2 and 3
      // from index 1 on, args shrinks to one, and the array is appended as the second argument.
      // With no arguments at all, a is undefined and the rest array is empty. The moves must come
      // before the resize, which discards those slots.
      Array rest;
      for (std::size_t i = k - 1; i < args.size(); ++i)
        rest.push_back(std::move(args[i]));
      args.resize(k - 1);
      args.push_back(Dynamic::from_array(std::move(rest)));
    } else {
      args.resize(k);
    }
  }
  return ctx.call_fn_ptr(f, self, args);
}

namespace {

// call_with_this takes its arguments by value and may move from them, while the constructors
// receive a const Array, so each call gets its own vector of clones.
std::vector<Dynamic> model_copies(const Array &args) {
  std::vector<Dynamic> out;
  out.reserve(args.size());
  for (const auto &a : args)
    out.push_back(a.clone());
  return out;
}

} // namespace

// Starts with the class itself and ends at the first __js_parent that is missing or no map, such
// as the text naming a built-in base. The bound of 65 also ends the walk if the parent links form
// a circle.
std::vector<Dynamic> js_class_chain(const ScriptMap &cls) {
  std::vector<Dynamic> chain;
  chain.push_back(Dynamic::from_map(cls.clone()));
  while (chain.size() < 65) {
    const Dynamic *parent = chain.back().as_map().find("__js_parent");
    const ScriptMap *p = parent ? map_of(*parent) : nullptr;
    if (!p)
      break;
    // p points into the last element of chain. The clone is finished before push_back can move the
    // elements, and p is looked up afresh on the next turn.
    chain.push_back(Dynamic::from_map(p->clone()));
  }
  return chain;
}

// The parent's kind picks the work: a map is a script class and is constructed on the same self, a
// text names a built-in error whose members are filled in directly, and anything else, such as
// undefined, needs nothing.
JsDone js_construct_parent(const scrivel::CallContext &ctx, const Dynamic &parent, Dynamic &self,
                           const Array &args) {
  if (const ScriptMap *p = map_of(parent))
    return js_construct_instance(ctx, *p, self, args);
  if (const auto *name = string_of(parent)) {
    if (ScriptMap *m = writable_map_of(self)) {
      const std::string message = args.empty() ? std::string() : script_value_to_text(args[0]);
      m->set("message", Dynamic::from_text(message));
      // A name already on the instance, for instance one copied from a class prototype, is kept;
      // the stack line below still uses the built-in's name.
      if (!m->find("name"))
        m->set("name", Dynamic::from_string(*name));
      m->set("stack", Dynamic::from_text(js_error_stack(name->view(), message)));
      // The second argument may be an options object, as in new Error("failed", {cause: e}); only
      // its cause is read.
      if (const ScriptMap *options = args.size() > 1 ? map_of(args[1]) : nullptr)
        if (const Dynamic *cause = options->find("cause"))
          m->set("cause", cause->clone());
    }
  }
  return {};
}

// Parent, constructor and field initialiser are taken as copies first, so script code run below
// cannot pull them away. What runs depends on the class: without a constructor, the parent and
// then the fields; with one and no parent, the fields and then the constructor.
JsDone js_construct_instance(const scrivel::CallContext &ctx, const ScriptMap &cls, Dynamic &self,
                             const Array &args, Dynamic *returned) {
  const Dynamic *parent_slot = cls.find("__js_parent");
  Dynamic parent = parent_slot ? parent_slot->clone() : Dynamic();
  const auto ctor = map_fn(cls, "__js_ctor");
  const auto fields = map_fn(cls, "__js_fields");
  auto run_fields = [&]() -> JsDone {
    if (!fields)
      return {};
    SELVOR_TRY(call_with_this(ctx, *fields, &self, {}));
    return {};
  };
  // The default constructor of JavaScript: the arguments go on to the parent unchanged, and the
  // fields are set only afterwards, so they can use or override what the parent stored.
  if (!ctor) {
    SELVOR_TRY(js_construct_parent(ctx, parent, self, args));
    return run_fields();
  }
  // A base class has its fields in place before the constructor body reads them. With a parent
  // they are not run here, since JavaScript sets them only once super() has returned.
  if (read_through(parent).is_unit()) {
    SELVOR_TRY(run_fields());
  }
  Dynamic result = SELVOR_TRY(call_with_this(ctx, *ctor, &self, model_copies(args)));
  // A result that is no map leaves returned as it was, which is how js_new_instance knows to hand
  // back self.
  if (returned && map_of(result))
    *returned = std::move(result);
  return {};
}

// Copies the prototype members into a new map, records the class names, then runs the constructors
// on it. The caller must pass a map as cls_value, as it is dereferenced without a test.
JsResult js_new_instance(const scrivel::CallContext &ctx, const Dynamic &cls_value,
                         const Array &args) {
  const ScriptMap &cls = *map_of(cls_value);
  const auto chain = js_class_chain(cls);
  ScriptMap instance;
  // Goes from the oldest ancestor to the class itself, so that on equal keys the nearest
  // definition is set last and wins: with show in both A and B extends A, the instance keeps B's.
  for (const Dynamic &c : std::views::reverse(chain)) {
    const Dynamic *proto = c.as_map().find("__js_proto");
    if (const ScriptMap *p = proto ? map_of(*proto) : nullptr)
      for (const auto &entry : p->entries())
        instance.set(entry.key, entry.value.clone());
  }
  Array names;
  for (const auto &c : chain)
    if (const Dynamic *name = c.as_map().find("__js_name"))
      names.push_back(name->clone());
  // A built-in base is a text, not a map, so js_class_chain stopped before it and its name is
  // added here. MyErr extends TypeError gives ["MyErr", "TypeError", "Error"]; MyErr extends Error
  // gives ["MyErr", "Error"]. The order matters: js_get_property takes the first name as the
  // constructor's, and js_builtin_error_of takes the first built-in it meets.
  if (const Dynamic *base = chain.back().as_map().find("__js_parent"))
    if (const auto *text = string_of(*base)) {
      names.push_back(Dynamic::from_string(*text));
      if (text->view() != "Error")
        names.push_back(Dynamic::from_text("Error"));
    }
  instance.set("__js_class", Dynamic::from_array(std::move(names)));
  Dynamic self = Dynamic::from_map(std::move(instance));
  // As with new in JavaScript, an object the constructor returns is the result.
  Dynamic returned;
  SELVOR_TRY(js_construct_instance(ctx, cls, self, args, &returned));
  if (map_of(returned))
    return returned;
  return self;
}

Dynamic js_length_of(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (v.is_string()) {
    std::int64_t units = 0;
    const std::string_view text = v.as_string().view();
    for (const char ch : text) {
      const auto byte = static_cast<unsigned char>(ch);
      // UTF-8 continuation bytes (10xxxxxx) are skipped, so each character counts once at its lead
      // byte. A lead of 0xF0 or above starts a four-byte character, which takes a surrogate pair
      // in UTF-16: "a" followed by U+1F600 gives 1 + 2 = 3.
      if ((byte & 0xC0) != 0x80)
        units += byte >= 0xF0 ? 2 : 1;
    }
    return Dynamic::from_int(units);
  }
  // A Set or a Map has a size, no length.
  if (v.is(Kind::array))
    return is_js_collection(v) ? Dynamic()
                               : Dynamic::from_int(static_cast<std::int64_t>(v.as_array().size()));
  if (v.is(Kind::blob))
    return Dynamic::from_int(static_cast<std::int64_t>(v.as_blob().size()));
  if (v.is(Kind::map)) {
    // An object's length is its own member, as any other property.
    const Dynamic *length = v.as_map().find("length");
    return length ? length->clone() : Dynamic();
  }
  if (const WordArray *w = as_word_array(v))
    return Dynamic::from_int(static_cast<std::int64_t>(w->sig_bytes()));
  // A number or a boolean has no length: undefined, as (7).length in JavaScript, not 0,
  // which a script's `x.length === undefined` would read wrong.
  return Dynamic();
}

// A label holds the name and, after a NUL, the function's source; without a NUL the whole label is
// the name, as substr accepts npos as a length. The view points into f, so f must outlive it.
std::string_view js_function_name(const FnPtr &f) noexcept {
  if (!f.label.empty())
    return f.label.view().substr(0, f.label.view().find('\0'));
  return f.is_anonymous() ? std::string_view() : f.fn_name.view();
}

// No NUL in the label means no source is carried. A NUL at the very end still gives a value, the
// empty text.
std::optional<std::string_view> js_function_source(const FnPtr &f) noexcept {
  const std::size_t cut = f.label.view().find('\0');
  if (cut == std::string_view::npos)
    return std::nullopt;
  return f.label.view().substr(cut + 1);
}

namespace {

// A RegExp's flag properties (/a/g.global), read from its flags.
std::optional<Dynamic> regexp_flag(const ScriptMap &m, std::string_view name) {
  static constexpr std::pair<std::string_view, char> flags[] = {
      {"global", 'g'},  {"ignoreCase", 'i'}, {"multiline", 'm'},  {"sticky", 'y'},
      {"unicode", 'u'}, {"dotAll", 's'},     {"hasIndices", 'd'}, {"unicodeSets", 'v'}};
  const Dynamic *type = m.find("__js_type");
  if (!type || !read_through(*type).is_string() ||
      read_through(*type).as_string().view() != "RegExp")
    return std::nullopt;
  for (const auto &[flag, letter] : flags)
    if (flag == name) {
      // For flags "gi", global and ignoreCase are true and sticky is false; flags that are missing
      // or not a text make each of these properties false instead of undefined.
      const Dynamic *given = m.find("flags");
      const bool on =
          given && read_through(*given).is_string() &&
          read_through(*given).as_string().view().find(letter) != std::string_view::npos;
      return Dynamic::from_bool(on);
    }
  return std::nullopt;
}

} // namespace

// A map is answered completely in the first branch and never reaches the engine's getters. Within
// it an accessor wins over a regular expression's flag, that over a stored member, and the special
// names count only when no such member exists.
JsResult js_get_property(const scrivel::CallContext &ctx, const Dynamic &object,
                         std::string_view name) {
  if (const ScriptMap *m = map_of(object)) {
    if (auto getter = map_fn(*m, "__js_get_" + std::string(name))) {
      Dynamic self = object.clone();
      return call_with_this(ctx, *getter, &self, {});
    }
    if (auto flag = regexp_flag(*m, name))
      return std::move(*flag);
    const Dynamic *v = m->find(name);
    // The prototype link is not kept on the scripts' objects (a member of that name is).
    if (!v && name == "__proto__")
      return std::unexpected(
          js_error("TypeError: Object.prototype.__proto__ is not supported in Selvor's scripts"));
    // A class's name is the one it was declared with.
    if (!v && name == "name" && m->find("__js_proto"))
      v = m->find("__js_name");
    // An instance's constructor, by the name of its class, as a caught error's is read.
    if (const Dynamic *chain = m->find("__js_class"); !v && name == "constructor" && chain &&
                                                      read_through(*chain).is(Kind::array) &&
                                                      !read_through(*chain).as_array().empty()) {
      ScriptMap ctor;
      ctor.set("name", read_through(*chain).as_array()[0].clone());
      return Dynamic::from_map(std::move(ctor));
    }
    return v ? v->clone() : Dynamic();
  }
  if (auto pm = postman::as_pm_object(object))
    return pm->get_property(ctx, pm, name);
  if (name == "length")
    return js_length_of(object);
  if (name == "name" && read_through(object).is(Kind::fn_ptr))
    return Dynamic::from_text(js_function_name(read_through(object).as_fn_ptr()));
  // A function's caller and the arguments of its running call are not kept with it.
  if ((name == "arguments" || name == "caller") && read_through(object).is(Kind::fn_ptr))
    return std::unexpected(js_error("TypeError: Function.prototype." + std::string(name) +
                                    " is not supported in Selvor's scripts"));
  Dynamic arg = object.clone();
  Dynamic *args[] = {&arg};
  // Getters are native functions named "get$" plus the property. Reading index on an array calls
  // get$index, whose runtime error is passed on, while any other kind of failure is taken to mean
  // that no getter fits.
  auto r = ctx.call_by_name("get$" + std::string(name), args);
  // No getter of that name: undefined, unless JavaScript has a method of that name the scripts
  // do not carry. A getter that throws (match.groups) throws.
  if (!r && scrivel::innermost_eval_error(*r.error()).kind != scrivel::ErrorKind::ErrorRuntime) {
    if (auto method = uncarried_member(object, name))
      return std::unexpected(
          js_error("TypeError: " + *method + " is not supported in Selvor's scripts"));
    return Dynamic();
  }
  return r;
}

bool js_plain_object(const ScriptMap &map) noexcept {
  return !map.find("__js_class") && !map.find("__js_proto");
}

// The chain runs from the class outwards, so the nearest built-in is found: ["MyErr", "TypeError",
// "Error"] gives "TypeError". The returned view is of the static table, not of the map, so it may
// be kept after the map is gone.
std::string_view js_builtin_error_of(const ScriptMap &map) {
  static constexpr std::string_view builtins[] = {"Error",          "TypeError", "RangeError",
                                                  "SyntaxError",    "URIError",  "EvalError",
                                                  "ReferenceError", "JSONError"};
  const Dynamic *chain = map.find("__js_class");
  if (!chain || !read_through(*chain).is(Kind::array))
    return {};
  for (const Dynamic &c : read_through(*chain).as_array())
    if (c.is_string())
      for (std::string_view b : builtins)
        if (c.as_string().view() == b)
          return b;
  return {};
}

bool js_hidden_error_key(const ScriptMap &map, std::string_view builtin, std::string_view key) {
  if (key == "message" || key == "stack" || key == "cause")
    return true;
  const Dynamic *name = map.find("name");
  return key == "name" && name && read_through(*name).is_string() &&
         read_through(*name).as_string().view() == builtin;
}

// For "TypeError" and "bad" the first line is "TypeError: bad"; with an empty message it is
// "TypeError" alone, without the colon.
std::string js_error_stack(std::string_view name, std::string_view message) {
  return std::string(name) + (message.empty() ? "" : ": ") + std::string(message) +
         "\n    at <anonymous>";
}

// Leaves the same markers and members as an instance built through js_new_instance and
// js_construct_parent, so that js_builtin_error_of and js_hidden_error_key treat both alike.
Dynamic js_new_error(std::string_view name, std::string_view message) {
  ScriptMap error;
  Array chain;
  chain.push_back(Dynamic::from_text(name));
  if (name != "Error")
    chain.push_back(Dynamic::from_text("Error"));
  error.set(scrivel::ImmutableString("__js_class"), Dynamic::from_array(std::move(chain)));
  error.set(scrivel::ImmutableString("message"), Dynamic::from_text(message));
  error.set(scrivel::ImmutableString("name"), Dynamic::from_text(name));
  error.set(scrivel::ImmutableString("stack"), Dynamic::from_text(js_error_stack(name, message)));
  return Dynamic::from_map(std::move(error));
}

// __js_inherited keeps the value each key had as the prototype's. The key counts as inherited
// while the current value is still strictly equal to it; a key no longer in the map is not
// inherited either.
bool js_inherited_only(const ScriptMap &map, std::string_view key) {
  const Dynamic *marked = map.find("__js_inherited");
  const ScriptMap *inherited = marked ? map_of(*marked) : nullptr;
  const Dynamic *was = inherited ? inherited->find(key) : nullptr;
  const Dynamic *now = was ? map.find(key) : nullptr;
  return now && js_strict_equal(*was, *now);
}

std::vector<std::string> js_enumerable_entries(const ScriptMap &map) {
  // JavaScript lists array-index keys first, whatever order they were set in. An instance's
  // accessors are its class's, not its own.
  const bool instance = map.find("__js_class") != nullptr;
  const std::string_view error = instance ? js_builtin_error_of(map) : std::string_view();
  std::vector<std::string> out;
  for (auto &key : js_ordered_keys(map, js_plain_object(map))) {
    const Dynamic *found = map.find(key);
    // js_new_instance copied the class's methods into the instance's own map, so they have to be
    // filtered out here. found may be null, because js_ordered_keys can also name accessors that
    // have no entry under that name.
    if (instance && found && read_through(*found).is(Kind::fn_ptr))
      continue;
    if (!error.empty() && js_hidden_error_key(map, error, key))
      continue;
    if (js_inherited_only(map, key))
      continue;
    out.push_back(std::move(key));
  }
  return out;
}

namespace {

std::int64_t generator_position(const ScriptMap &g) {
  const Dynamic *pos = g.find("__js_pos");
  if (!pos || !read_through(*pos).is_int())
    return 0;
  // Clamped at 0 because callers convert the position to an unsigned index.
  return std::max<std::int64_t>(0, read_through(*pos).as_int());
}

} // namespace

// Reads without advancing: the caller gets copies of the values from the current position on, and
// __js_pos stays where it was. Nullopt means v is no generator, while a finished one gives an
// empty array.
std::optional<Array> js_generator_peek(const Dynamic &v) {
  const ScriptMap *g = map_of(v);
  const Dynamic *values = g ? g->find("__js_generator") : nullptr;
  if (!values || !read_through(*values).is(Kind::array))
    return std::nullopt;
  const Array &all = read_through(*values).as_array();
  Array out;
  for (std::size_t i = static_cast<std::size_t>(generator_position(*g)); i < all.size(); ++i)
    out.push_back(all[i].clone());
  return out;
}

void js_generator_finish(Dynamic &v) {
  ScriptMap *g = writable_map_of(v);
  const Dynamic *values = g ? g->find("__js_generator") : nullptr;
  if (!values || !read_through(*values).is(Kind::array))
    return;
  const auto n = static_cast<std::int64_t>(read_through(*values).as_array().size());
  // One past the count, not the count itself: at n js_generator_step would still hand out the
  // return value or report the cap, while at n + 1 it gives undefined and done.
  g->set("__js_pos", Dynamic::from_int(n + 1));
}

// Uses the same markers as a generator, so js_generator_step and js_generator_peek work on it
// unchanged. No __js_return is set, so it ends with undefined.
Dynamic js_iterator_of(Array items, std::string_view kind) {
  ScriptMap it;
  it.set("__js_generator", Dynamic::from_array(std::move(items)));
  it.set("__js_pos", Dynamic::from_int(0));
  it.set("__js_iterator_kind", Dynamic::from_text(kind));
  scrivel::FnPtr next;
  next.fn_name = scrivel::ImmutableString("js_generator_next");
  it.set("next", Dynamic::from_fn_ptr(std::move(next)));
  return Dynamic::from_map(std::move(it));
}

// The position has three stages: below count a value is due, at count the return value, beyond it
// nothing. For values 10, 20 and return value 30, the calls give 10, 20, then 30 with done true,
// then undefined with done true.
Dynamic js_generator_step(const scrivel::CallContext &, Dynamic &generator, bool &failed,
                          std::string &failure) {
  failed = false;
  ScriptMap *g = writable_map_of(generator);
  ScriptMap result;
  if (!g) {
    result.set("value", Dynamic());
    result.set("done", Dynamic::from_bool(true));
    return Dynamic::from_map(std::move(result));
  }
  const Dynamic *values = g->find("__js_generator");
  const Array empty;
  const Array &all =
      values && read_through(*values).is(Kind::array) ? read_through(*values).as_array() : empty;
  const auto count = static_cast<std::int64_t>(all.size());
  const std::int64_t pos = generator_position(*g);
  if (pos < count) {
    result.set("value", all[static_cast<std::size_t>(pos)].clone());
    result.set("done", Dynamic::from_bool(false));
    // all refers into the map g points to, so the value is copied out before this write.
    g->set("__js_pos", Dynamic::from_int(pos + 1));
    return Dynamic::from_map(std::move(result));
  }
  // A body stopped at the cap has not ended: its next value is unknown, never `done`.
  if (pos == count && g->find("__js_capped")) {
    // The position is left at count, so each further call fails the same way.
    failed = true;
    failure = "RangeError: a generator yields at most " + std::to_string(generator_value_cap) +
              " values here";
    return Dynamic();
  }
  const Dynamic *ret = g->find("__js_return");
  // ret points into the same map, so it must be cloned before the position is written below.
  result.set("value", pos == count && ret ? ret->clone() : Dynamic());
  result.set("done", Dynamic::from_bool(true));
  g->set("__js_pos", Dynamic::from_int(count + 1));
  return Dynamic::from_map(std::move(result));
}

// Collects everything up front, in a fixed order of cases: generators, objects with an iterator
// method, other maps, arrays, collection SDK objects, then texts. A generator is not advanced
// here; js_generator_finish is what moves it to its end.
std::expected<Array, scrivel::EvalErrorPtr> js_iterate_to_array(const scrivel::CallContext &ctx,
                                                                const Dynamic &value) {
  if (auto rest = js_generator_peek(value))
    return std::move(*rest);
  const Dynamic &v = read_through(value);
  if (const ScriptMap *m = map_of(v)) {
    if (auto method = map_fn(*m, "__js_iterator")) {
      Dynamic self = value.clone();
      auto iterator = SELVOR_TRY(call_with_this(ctx, *method, &self, {}));
      // An iterator method that is itself a generator already has its values computed, so they are
      // taken at once instead of calling next for each.
      if (auto rest = js_generator_peek(iterator))
        return std::move(*rest);
      const ScriptMap *it = map_of(iterator);
      auto next = it ? map_fn(*it, "next") : std::nullopt;
      if (!next)
        return std::unexpected(js_error("TypeError: iterator.next is not a function"));
      Array out;
      // The bound of 1000 items ends the loop for an iterator that never reports done.
      while (out.size() < static_cast<std::size_t>(generator_value_cap)) {
        auto step = SELVOR_TRY(call_with_this(ctx, *next, &iterator, {}));
        const ScriptMap *r = map_of(step);
        const Dynamic *done = r ? r->find("done") : nullptr;
        // Only a boolean true ends the loop, and it does so before the value is read: what comes
        // with done is a return value, which for...of does not visit.
        if (done && read_through(*done).is_bool() && read_through(*done).as_bool())
          break;
        const Dynamic *item = r ? r->find("value") : nullptr;
        out.push_back(item ? item->clone() : Dynamic());
      }
      return out;
    }
    Array out;
    // A map without an iterator method gives [key, value] pairs with the marker keys left out: {a:
    // 1, b: 2} gives [["a", 1], ["b", 2]].
    for (const auto &entry : m->entries()) {
      if (is_marker_key(entry.key.view()))
        continue;
      Array pair;
      pair.push_back(Dynamic::from_string(entry.key));
      pair.push_back(entry.value.clone());
      out.push_back(Dynamic::from_array(std::move(pair)));
    }
    return out;
  }
  if (v.is(Kind::array)) {
    Array out;
    out.reserve(v.as_array().size());
    for (const auto &item : v.as_array())
      out.push_back(v.tag() == js_map_tag ? js_map_entry_copy(item) : item.clone());
    return out;
  }
  if (auto pm = postman::as_pm_object(v))
    if (auto elements = pm->element_list())
      return std::move(*elements);
  if (v.is_string()) {
    Array out;
    const std::string_view text = v.as_string().view();
    std::int32_t i = 0;
    const auto n = static_cast<std::int32_t>(text.size());
    while (i < n) {
      const std::int32_t start = i;
      UChar32 c;
      // U8_NEXT moves i past one code point, also for malformed bytes, so the loop always ends; c
      // is needed by the macro but not used. Items are whole code points, as in JavaScript:
      // U+1F600 is one item here, though js_length_of counts it as 2.
      U8_NEXT(text.data(), i, n, c);
      out.push_back(Dynamic::from_text(
          text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start))));
    }
    return out;
  }
  return std::unexpected(js_error("TypeError: " + script_value_to_text(v) + " is not iterable"));
}

} // namespace selvor::script
