/*
 * Runs chai's expect chains on script values. f_expect wraps a value in an Assertion, and every
 * later word or method receives that assertion as argument 0, judges or changes a copy, and hands
 * on a new one, so what a chain has gathered travels in its flags, message, subject and change
 * record. Flag words such as not and deep set bits that the methods after them read. Judgements
 * end in check or finish, which apply not, fill in the message and build the error, while misuse
 * of a method mostly returns an error directly so that not cannot hide it. Property words share
 * one lookup, property_of and path_info, and comparisons share chai_deep_equal and strict_equal.
 * build_table gathers all rows once, the response words included, and chai_functions hands out
 * that one table.
 */
#include "script/chai/chai_runtime.h"

#include "base/try.h"
#include "domain/text/ascii.h"
#include "script/chai/chai_display.h"
#include "script/chai/chai_words.h"
#include "script/js/js_date_tag.h"
#include "script/js/js_map.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_set.h"
#include "script/js/js_values.h"
#include "script/js/utf16_text.h"
#include "script/native_flags.h"
#include "script/postman/pm_buffer.h"
#include "script/postman/pm_classes.h"
#include "script/run/error_text.h"
#include "script/run/run_handles.h"
#include "script/run/value_text.h"
#include "scrivel/func/script_function.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <string>
#include <unordered_set>

namespace selvor::script {

using scrivel::Array;
using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::NativeResult;
using scrivel::ScriptMap;

// Every link of a chain goes through this copy, so a field added to Assertion must be added here
// as well or it is lost at the next word.
Assertion Assertion::copy() const {
  Assertion a;
  a.subject = subject.clone();
  a.message = message;
  a.flags = flags;
  a.error_object = error_object;
  // The change record holds script values too, which are cloned one by one; it has to survive the
  // copy because by reads it one link later.
  if (change)
    a.change = ChangeRecord{change->description, change->initial.clone(),
                            change->final_value.clone(), change->kind};
  return a;
}

// Uses the same copy as the chain, so a duplicated assertion keeps its flags, message and change
// record.
std::unique_ptr<scrivel::HostValue> Assertion::clone_host() const {
  return std::make_unique<Assertion>(copy());
}

Dynamic new_assertion(Dynamic subject) {
  auto a = std::make_unique<Assertion>();
  a->subject = std::move(subject);
  // No script syntax is asked for here, so failures on this chain are error objects in any run,
  // where f_expect decides by the syntax.
  a->error_object = true;
  return Dynamic::from_host(std::move(a));
}

namespace {

namespace T = scrivel::type_ids;
constexpr scrivel::TypeId as_t = Assertion::type_id;
using native_flags::V;

} // namespace

namespace chai_words {

// The cast is unchecked: it relies on the rows of the table, which declare the first parameter as
// an Assertion. The reference points into the argument and must not outlive the call.
const Assertion &receiver(CallArgs a) {
  return static_cast<const Assertion &>(read_through(*a[0]).as_host());
}

// Moves the assertion into a host value of its own, leaving the receiver it came from as it was.
NativeResult give(Assertion a) {
  return Dynamic::from_host(std::make_unique<Assertion>(std::move(a)));
}

} // namespace chai_words

namespace {

using chai_words::give;
using chai_words::receiver;

// Used where a method is misused. It looks at no flags, and callers add the chain's message
// themselves through prefix.
scrivel::EvalErrorPtr assertion_error(const std::string &text) {
  return js_error("AssertionError: " + text);
}

void replace_all(std::string &text, std::string_view what, const std::string &with) {
  std::size_t at = 0;
  while ((at = text.find(what, at)) != std::string::npos) {
    text.replace(at, what.size(), with);
    // The search goes on behind the inserted text; a replacement that contains the placeholder
    // would otherwise be found again and the loop would not end.
    at += with.size();
  }
}

} // namespace

namespace chai_words {

// The outcome check every assertion ends in.
scrivel::EvalErrorPtr check(const Assertion &a, bool outcome, std::string_view positive,
                            std::string_view negated, const Dynamic *expected,
                            const Dynamic *actual) {
  // An assertion passes when its outcome and the not flag differ: true without not, or false with
  // it. Null is the sign of success, so callers test the returned pointer.
  const bool negate = a.has(Assertion::negate);
  if (outcome != negate)
    return nullptr;
  // Under not the second text is used, which is why callers that cleared the flags can leave it
  // empty.
  std::string text(negate ? negated : positive);
  const Dynamic none;
  // #{act} falls back to the subject and #{exp} to undefined when the caller names none.
  replace_all(text, "#{this}", chai_obj_display(a.subject));
  replace_all(text, "#{act}", chai_obj_display(actual ? *actual : a.subject));
  replace_all(text, "#{exp}", chai_obj_display(expected ? *expected : none));
  if (a.message)
    text = *a.message + ": " + text;
  // Without error_object, as in scrivel's own syntax, the failure is a plain text and carries no
  // fields.
  if (!a.error_object)
    return assertion_error(text);
  // chai's AssertionError: a diff is shown when the assertion named what it expected.
  ScriptMap error;
  // The class list names Error as well, and chai_is_error_map looks for exactly that entry, so a
  // failed expect inside a function under test counts as an error for throw.
  Array chain;
  chain.push_back(Dynamic::from_text("AssertionError"));
  chain.push_back(Dynamic::from_text("Error"));
  error.set(scrivel::ImmutableString("__js_class"), Dynamic::from_array(std::move(chain)));
  error.set(scrivel::ImmutableString("name"), Dynamic::from_text("AssertionError"));
  error.set(scrivel::ImmutableString("message"), Dynamic::from_text(text));
  error.set(scrivel::ImmutableString("showDiff"),
            Dynamic::from_bool(expected != nullptr || actual != nullptr));
  // Cloned, because the error outlives the assertion it came from.
  error.set(scrivel::ImmutableString("actual"), (actual ? *actual : a.subject).clone());
  error.set(scrivel::ImmutableString("expected"), expected ? expected->clone() : Dynamic());
  // A runtime error with the map as its value is what a script's own throw gives, and
  // chai_caught_value reads it back that way.
  auto e = scrivel::EvalError::make(scrivel::ErrorKind::ErrorRuntime);
  e->value = Dynamic::from_map(std::move(error));
  return e;
}

// The usual end of a method: the failure as an error, or a copy of the assertion so that the chain
// goes on with the same subject and flags.
NativeResult finish(const Assertion &a, bool outcome, std::string_view positive,
                    std::string_view negated, const Dynamic *expected, const Dynamic *actual) {
  if (auto e = check(a, outcome, positive, negated, expected, actual))
    return std::unexpected(std::move(e));
  return give(a.copy());
}

} // namespace chai_words

namespace {

using chai_words::check;
using chai_words::finish;

// Arrays, objects and Date objects are values here, with no identity to compare: chai's equal
// never holds for them, as it does not for two JavaScript literals.
bool strict_equal(const Dynamic &a, const Dynamic &b) {
  const Dynamic &p = read_through(a);
  const Dynamic &q = read_through(b);
  for (const Dynamic *v : {&p, &q})
    if (v->is(Kind::array) || v->is(Kind::map) || v->is(Kind::blob) || is_js_date(*v))
      return false;
  // Primitives, functions and the remaining host values are left to JavaScript's own strict
  // equality.
  return js_strict_equal(p, q);
}

bool truthy(const Dynamic &v) { return js_truthy_value(read_through(v)); }

// String() of a value for assertion texts, except that an array names its undefined and null
// elements ("1,undefined,null") where JavaScript's join leaves them empty: a message reads
// better with them shown.
std::string chai_string_of(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  // Sets and Maps are kept as arrays, so they have to be told apart before the element loop.
  if (!v.is(Kind::array) || is_js_collection(v))
    return js_string_of(v);
  std::string out;
  bool first = true;
  for (const Dynamic &item : v.as_array()) {
    if (!first)
      out += ',';
    first = false;
    const Dynamic &e = read_through(item);
    // Nested arrays go through the same function: [1, [2, undefined]] gives "1,2,undefined".
    out += e.is_unit() ? std::string("undefined") : is_js_null(e) ? "null" : chai_string_of(e);
  }
  return out;
}

// The receiver, with the message argument at `at` when one is given and truthy.
Assertion with_message(CallArgs a, std::size_t at) {
  // The position counts the chain as 0, so a method with one argument of its own has its message
  // at 2. A message given here replaces the one from expect; an empty one leaves that in place.
  Assertion out = receiver(a).copy();
  if (a.size() > at && truthy(*a[at]))
    out.message = chai_string_of(*a[at]);
  return out;
}

// For errors that do not go through check, which adds the message on its own.
std::string prefix(const Assertion &a) { return a.message ? *a.message + ": " : std::string(); }

// The tag is compared with its exact spelling, and a value that is no map gives false.
bool is_regexp(const Dynamic &v) {
  const ScriptMap *m = map_of(v);
  const Dynamic *t = m ? m->find("__js_type") : nullptr;
  return t && string_of(*t) && string_of(*t)->view() == "RegExp";
}

// chai's type word, lower case.
std::string type_word(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  // Null has a holder of its own, so it must be asked for before the kinds, or it would end up as
  // "object".
  if (is_js_null(v))
    return "null";
  switch (v.kind()) {
  case Kind::unit:
    return "undefined";
  case Kind::boolean:
    return "boolean";
  case Kind::integer:
  case Kind::floating:
    // A Date is a marked number here, so the number kinds have to ask for it.
    return is_js_date(v) ? "date" : "number";
  case Kind::string:
  case Kind::character:
    return "string";
  case Kind::array:
    // Sets and Maps share the array kind with real arrays.
    if (is_js_collection(v))
      return is_js_map(v) ? "map" : "set";
    return "array";
  case Kind::blob:
    return "uint8array";
  case Kind::fn_ptr:
    return "function";
  case Kind::map:
    // An error map passes both tests and is an "object"; a class, known by __js_proto, is a
    // "function".
    if (is_regexp(v))
      return "regexp";
    if (v.as_map().find("__js_proto"))
      return "function";
    return "object";
  case Kind::host:
    if (v.as_host().host_type_name().ends_with("JsPromise"))
      return "promise";
    // A Buffer gets the same word as a plain byte string, so the two can meet in a comparison of
    // types.
    if (postman::buffer_bytes_of(v))
      return "uint8array";
    return "object";
  default:
    return "object";
  }
}

// JavaScript's length counts UTF-16 units, so a character outside the basic plane counts as two,
// whatever its length in UTF-8.
std::int64_t text_units(const Dynamic &v) {
  return static_cast<std::int64_t>(utf16_of(js_string_of(v)).size());
}

// The engine has a kind for single characters; to JavaScript they are strings as well.
bool is_text(const Dynamic &v) {
  const Dynamic &r = read_through(v);
  return r.is_string() || r.is(Kind::character);
}

// The methods the built-in prototypes give their values, as Node's have them, each list one
// text of names between spaces.
constexpr std::string_view chai_object_methods =
    "constructor __defineGetter__ __defineSetter__ hasOwnProperty __lookupGetter__ "
    "__lookupSetter__ isPrototypeOf propertyIsEnumerable toString valueOf toLocaleString";
constexpr std::string_view chai_string_methods =
    "anchor at big blink bold charAt charCodeAt codePointAt concat endsWith fontcolor "
    "fontsize fixed includes indexOf isWellFormed italics lastIndexOf link localeCompare "
    "match matchAll normalize padEnd padStart repeat replace replaceAll search slice "
    "small split strike sub substr substring sup startsWith toWellFormed trim trimStart "
    "trimLeft trimEnd trimRight toLocaleLowerCase toLocaleUpperCase toLowerCase "
    "toUpperCase";
// toString, valueOf and toLocaleString are not repeated in this and the following lists, because
// the callers try the object list as well.
constexpr std::string_view chai_number_methods = "toExponential toFixed toPrecision";
constexpr std::string_view chai_array_methods =
    "at concat copyWithin fill find findIndex findLast findLastIndex lastIndexOf pop "
    "push reverse shift unshift slice sort splice includes indexOf join keys entries "
    "values forEach filter flat flatMap map every some reduce reduceRight toReversed "
    "toSorted toSpliced with";
constexpr std::string_view chai_date_methods =
    "toDateString toTimeString toISOString toUTCString toGMTString getDate setDate "
    "getDay getFullYear setFullYear getHours setHours getMilliseconds setMilliseconds "
    "getMinutes setMinutes getMonth setMonth getSeconds setSeconds getTime setTime "
    "getTimezoneOffset getUTCDate setUTCDate getUTCDay getUTCFullYear setUTCFullYear "
    "getUTCHours setUTCHours getUTCMilliseconds setUTCMilliseconds getUTCMinutes "
    "setUTCMinutes getUTCMonth setUTCMonth getUTCSeconds setUTCSeconds getYear setYear "
    "toJSON toLocaleDateString toLocaleTimeString";
constexpr std::string_view chai_regexp_methods = "exec compile test";
constexpr std::string_view chai_set_methods = "has add delete clear entries forEach values keys";
constexpr std::string_view chai_map_methods =
    "get set has delete clear entries forEach keys values";
constexpr std::string_view chai_function_methods = "apply bind call";
constexpr std::string_view chai_promise_methods = "then catch finally";
constexpr std::string_view chai_buffer_methods =
    "at copyWithin entries every fill filter find findIndex findLast findLastIndex "
    "forEach includes indexOf join keys lastIndexOf map reverse reduce reduceRight set "
    "slice some sort subarray toReversed toSorted values with copy equals compare write "
    "toJSON swap16 swap32 swap64 readUInt8 readUInt16LE readUInt16BE readUInt32LE "
    "readUInt32BE readUIntLE readUIntBE readInt8 readInt16LE readInt16BE readInt32LE "
    "readInt32BE readIntLE readIntBE readFloatLE readFloatBE readDoubleLE readDoubleBE "
    "readBigUInt64LE readBigUInt64BE readBigInt64LE readBigInt64BE writeUInt8 "
    "writeUInt16LE writeUInt16BE writeUInt32LE writeUInt32BE writeUIntLE writeUIntBE "
    "writeInt8 writeInt16LE writeInt16BE writeInt32LE writeInt32BE writeIntLE writeIntBE "
    "writeFloatLE writeFloatBE writeDoubleLE writeDoubleBE writeBigUInt64LE "
    "writeBigUInt64BE writeBigInt64LE writeBigInt64BE";

// Compares whole names, so "at" is not found inside "concat". The lists need exactly one space
// between names: a double space would make an empty name match.
bool chai_method_listed(std::string_view names, std::string_view name) {
  for (std::size_t at = 0; at < names.size();) {
    // The last name has no space after it, and find then gives npos, which the minimum turns into
    // the end of the list. The next start lies past the end and stops the loop.
    const std::size_t end = std::min(names.find(' ', at), names.size());
    if (names.substr(at, end - at) == name)
      return true;
    at = end + 1;
  }
  return false;
}

// The members a value inherits from its built-in prototype, as `name in Object(value)` finds
// them: chai's property, nested property and include see them, its own property does not.
// These are the prototypes' methods respondTo reads, and the accessors beside them.
bool inherited_member(const Dynamic &v, std::string_view name) {
  // undefined and null have no prototype, so they must be turned away before the object methods,
  // which every other value gets.
  if (is_js_nullish(v))
    return false;
  if (name == "__proto__" || chai_method_listed(chai_object_methods, name))
    return true;
  // Dates, Sets and Maps are asked for first, because their type words match none of the branches
  // below.
  if (is_js_date(v))
    return chai_method_listed(chai_date_methods, name);
  if (is_js_collection(v))
    return name == "size" ||
           chai_method_listed(is_js_map(v) ? chai_map_methods : chai_set_methods, name);
  // Booleans and plain objects reach the end: they inherit the object methods and nothing more.
  const std::string type = type_word(v);
  if (type == "array")
    return chai_method_listed(chai_array_methods, name);
  if (type == "string")
    return chai_method_listed(chai_string_methods, name);
  if (type == "number")
    return chai_method_listed(chai_number_methods, name);
  if (type == "function")
    return chai_method_listed(chai_function_methods, name);
  if (type == "regexp")
    return chai_method_listed(chai_regexp_methods, name);
  return false;
}

// What obj[name] reads for an inherited member: a function of that name, or the size of a
// Set or Map.
Dynamic inherited_value(const Dynamic &v, std::string_view name) {
  // A Map keeps one array element for each entry, so the array's length is its size too.
  if (name == "size" && is_js_collection(v))
    return Dynamic::from_int(static_cast<std::int64_t>(read_through(v).as_array().size()));
  // Only the name is filled in: enough for the member to exist and to read as a function.
  scrivel::FnPtr f;
  f.fn_name = scrivel::ImmutableString(name == "__proto__" ? "Object" : name);
  return Dynamic::from_fn_ptr(std::move(f));
}

std::optional<Dynamic> own_property_of(const CallContext &ctx, const Dynamic &value,
                                       std::string_view name);

// A property of a value as obj[name] reads it, inherited members included; none when the
// value has no such property.
std::optional<Dynamic> property_of(const CallContext &ctx, const Dynamic &value,
                                   std::string_view name) {
  // The value's own property comes first, as in JavaScript, where an own toString hides the
  // inherited one.
  if (auto own = own_property_of(ctx, value, name))
    return own;
  if (inherited_member(read_through(value), name))
    return inherited_value(value, name);
  return std::nullopt;
}

// A property the value holds itself (Object.prototype.hasOwnProperty).
std::optional<Dynamic> own_property_of(const CallContext &ctx, const Dynamic &value,
                                       std::string_view name) {
  const Dynamic &v = read_through(value);
  // Only JavaScript's own index keys ("0", "12") name an element: "+1" and "01" are other
  // keys, which an array does not have. The wider reading ("+1" as 1) would pass
  // expect([1, 2, 3]).to.have.property("+1", 2), which chai and newman fail.
  auto index = [&](std::size_t size) -> std::optional<std::size_t> {
    // from_chars takes no sign for an unsigned number and reports overflow, and the whole name
    // must be used up, so "-1" and "1x" are refused. "0" passes while "01" fails on its leading
    // zero, and an index at or past the size names nothing.
    std::size_t i = 0;
    auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), i);
    if (name.empty() || ec != std::errc() || p != name.data() + name.size() || i >= size ||
        (name.size() > 1 && name[0] == '0'))
      return std::nullopt;
    return i;
  };
  // A Set or a Map keeps its members apart from its properties: it has neither indexes nor
  // a length.
  if (is_js_collection(v))
    return std::nullopt;
  if (v.is(Kind::array)) {
    if (name == "length")
      return Dynamic::from_int(static_cast<std::int64_t>(v.as_array().size()));
    if (auto i = index(v.as_array().size()))
      return v.as_array()[*i].clone();
    return std::nullopt;
  }
  if (v.is(Kind::blob)) {
    // A byte reads as a number from 0 to 255, as an element of a Uint8Array does.
    const auto &bytes = v.as_blob();
    if (name == "length")
      return Dynamic::from_int(static_cast<std::int64_t>(bytes.size()));
    if (auto i = index(bytes.size()))
      return Dynamic::from_int(bytes[*i]);
    return std::nullopt;
  }
  if (is_text(v)) {
    // Length and index work on UTF-16 units, not on UTF-8 bytes: in "añb" the length is 3 and
    // index 1 gives "ñ".
    const std::u16string u = utf16_of(js_string_of(v));
    if (name == "length")
      return Dynamic::from_int(static_cast<std::int64_t>(u.size()));
    if (auto i = index(u.size()))
      return Dynamic::from_text(utf8_of(u.substr(*i, 1)));
    return std::nullopt;
  }
  if (v.is(Kind::fn_ptr)) {
    // A function's own length is the count of its declared parameters.
    const scrivel::FnPtr &f = v.as_fn_ptr();
    if (name == "length") {
      // Arguments bound in advance no longer count: three parameters with one bound leave 2. The
      // result does not go below 0, and a function without a script body gives 0.
      const std::size_t params = f.script_body ? f.script_body->params.size() : 0;
      return Dynamic::from_int(
          static_cast<std::int64_t>(params > f.curried.size() ? params - f.curried.size() : 0));
    }
    if (name == "name")
      return Dynamic::from_text(js_function_name(f));
    return std::nullopt;
  }
  if (v.is(Kind::map)) {
    // Marker keys such as __js_type are the object model's own notes on a map and stay hidden from
    // scripts.
    if (is_marker_key(name))
      return std::nullopt;
    // A key that is there with the value undefined is found, unlike in the Postman objects below.
    if (const Dynamic *f = v.as_map().find(name))
      return f->clone();
    return std::nullopt;
  }
  // A Postman object has the property when it reads as something: its own keys that read
  // undefined count as missing too.
  if (auto pm = postman::as_pm_object(v)) {
    // A failed read counts as a missing property; its error is dropped.
    auto r = pm->get_property(ctx, pm, name);
    if (!r || read_through(*r).is_unit())
      return std::nullopt;
    return std::move(*r);
  }
  // Numbers, booleans, undefined and null hold no properties of their own.
  return std::nullopt;
}

// The next dot that separates two pieces of a nested path, at or after `from`.
std::size_t next_path_dot(std::string_view path, std::size_t from) {
  // A backslash takes the next character with it, so in "a\.b.c" the first separator found is the
  // dot before "c". The length of the path is the answer when no dot is left.
  for (std::size_t j = from; j < path.size(); ++j) {
    if (path[j] == '\\' && j + 1 < path.size())
      ++j;
    else if (path[j] == '.')
      return j;
  }
  return path.size();
}

// chai's nested paths: "a.b[1].c", with "\." and "\[" for literal characters. Text after a
// "]" that opens no further bracket, and an unclosed "[" with what follows it, name nothing:
// "x[0]y" is x, then 0. Empty pieces ("a..b") name nothing either, as chai's own split has it.
std::vector<std::string> parse_path(std::string_view path) {
  // "a.b[1].c" comes out as a, b, 1, c: dots and brackets end the piece being gathered, and a
  // bracket's content is a piece of its own.
  std::vector<std::string> parts;
  std::string cur;
  auto flush = [&] {
    // A dot right after a bracket finds nothing gathered, and this test keeps it from adding an
    // empty piece.
    if (!cur.empty())
      parts.push_back(cur);
    cur.clear();
  };
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    // Only a backslash before a dot or a bracket is dropped; before any other character it stays
    // part of the name.
    if (c == '\\' && i + 1 < path.size() &&
        (path[i + 1] == '.' || path[i + 1] == '[' || path[i + 1] == ']')) {
      cur += path[++i];
    } else if (c == '.') {
      flush();
    } else if (c == '[') {
      flush();
      // The first "]" closes the bracket: nothing inside is read as an escape or as a second
      // bracket.
      const std::size_t close = path.find(']', i);
      if (close == std::string_view::npos) {
        // The loop adds one to i, so stepping back by one makes it go on exactly at the dot, which
        // then ends the piece. The dot lies at least one past the bracket, so i does not move
        // backwards.
        i = next_path_dot(path, i) - 1;
        continue;
      }
      // Taken as it stands, so quotes inside the brackets become part of the key.
      parts.emplace_back(path.substr(i + 1, close - i - 1));
      i = close;
      // In "x[0]y.z" the y after the bracket is skipped and reading goes on at the dot, which
      // gives x, 0, z.
      if (i + 1 < path.size() && path[i + 1] != '[' && path[i + 1] != '.')
        i = next_path_dot(path, i + 1) - 1;
    } else {
      cur += c;
    }
  }
  // The last piece has no separator after it to end it.
  flush();
  return parts;
}

// The two fields answer different questions: a property that is there and undefined has exists
// true and an undefined value.
struct PathInfo {
  bool exists = false;
  Dynamic value;
};

// chai's getPathInfo: the walk reads on only while the value is truthy, so a path below
// false, 0 or "" reads null; the property exists when its parent has the last name, inherited
// members included.
PathInfo path_info(const CallContext &ctx, const Dynamic &subject, std::string_view path) {
  PathInfo info;
  // A path that names nothing, such as "" or ".", leaves exists false.
  const auto parts = parse_path(path);
  if (parts.empty())
    return info;
  // Follows the first depth names. The result is set at the last step alone, so a walk that meets
  // a falsy value earlier keeps null.
  auto walk = [&](std::size_t depth) {
    Dynamic cur = read_through(subject).clone();
    Dynamic res = js_null();
    for (std::size_t i = 0; i < depth; ++i) {
      if (!truthy(cur))
        continue;
      auto next = property_of(ctx, cur, parts[i]);
      // A missing name turns the value undefined, which is falsy, so the remaining names are
      // skipped and nothing is read from it.
      cur = next ? std::move(*next) : Dynamic();
      if (i + 1 == depth)
        res = cur.clone();
    }
    return res;
  };
  const Dynamic parent = parts.size() > 1 ? walk(parts.size() - 1) : read_through(subject).clone();
  // For {a: 0} and "a.toFixed" the parent is 0, which inherits toFixed, so the property exists;
  // the full walk stops at the falsy 0, and the value is null.
  info.exists = !is_js_nullish(parent) && property_of(ctx, parent, parts.back()).has_value();
  if (info.exists)
    info.value = walk(parts.size());
  return info;
}

} // namespace

std::optional<Dynamic> chai_path_value(const CallContext &ctx, const Dynamic &value,
                                       std::string_view path, bool nested) {
  // Not nested, the path is one key as it stands: "a.b" asks for a property with a dot in its
  // name.
  if (!nested)
    return property_of(ctx, value, path);
  // An empty result means no such property. A property that holds undefined comes back as an
  // undefined value, so callers must test the optional and not the value.
  PathInfo info = path_info(ctx, value, path);
  if (!info.exists)
    return std::nullopt;
  return std::move(info.value);
}

bool chai_is_regexp(const Dynamic &v) { return is_regexp(v); }

namespace {

// ----- entry points and words

NativeResult f_expect(const CallContext &ctx, CallArgs a) {
  // A name nothing declares: JavaScript's ReferenceError, not an assertion about a value.
  if (auto pm = postman::as_pm_object(*a[0]); pm && pm->class_name() == "undefined")
    if (auto read = pm->get_property(ctx, pm, "value"); !read)
      return std::unexpected(std::move(read.error()));
  // The subject is a value of the assertion's own, with any reference read through first. Flags
  // start empty, and a falsy second argument sets no message.
  auto out = std::make_unique<Assertion>();
  out->subject = read_through(*a[0]).clone();
  // In the JavaScript syntaxes a failure is an error object with name, message, actual and
  // expected; in scrivel's own syntax it is a text.
  out->error_object = run_handles(ctx).setup->syntax != ScriptSyntax::scrivel;
  if (a.size() > 1 && truthy(*a[1]))
    out->message = chai_string_of(*a[1]);
  return Dynamic::from_host(std::move(out));
}

NativeResult f_fail(const CallContext &, CallArgs a) {
  if (a.empty())
    return std::unexpected(assertion_error("expect.fail()"));
  // A single argument is the message itself; undefined counts as none given.
  if (a.size() == 1)
    return std::unexpected(
        assertion_error(read_through(*a[0]).is_unit() ? "expect.fail()" : chai_string_of(*a[0])));
  // fail(actual, expected[, message[, operator]]): chai 4 reports the message alone.
  if (a.size() > 2 && truthy(*a[2]))
    return std::unexpected(assertion_error(chai_string_of(*a[2])));
  // Reached with two arguments, which are actual and expected, or with a falsy message.
  return std::unexpected(assertion_error("expect.fail()"));
}

// Words that are there for the sentence alone change nothing and hand on a copy.
NativeResult f_chain(const CallContext &, CallArgs a) { return give(receiver(a).copy()); }

template <std::uint16_t Set, std::uint16_t Clear = 0>
NativeResult f_flag(const CallContext &, CallArgs a) {
  Assertion out = receiver(a).copy();
  // Clear is taken out before Set goes in: any clears all and all clears any, so the later of the
  // two wins. The other flag words clear nothing, and a flag once set stays for the rest of the
  // chain, unless any or all clears it.
  out.flags = static_cast<std::uint16_t>((out.flags & ~Clear) | Set);
  return give(std::move(out));
}

// The chain's method names, filled once as the table is built.
std::unordered_set<std::string> &method_names() {
  // WordTable::method fills the set and f_invalid reads it at run time. A static inside the
  // function exists from the first call on, whichever side makes it.
  static std::unordered_set<std::string> names;
  return names;
}

NativeResult f_invalid(const CallContext &, CallArgs a) {
  // A method read and not called (`pm.response.to.have.body;`) is chai's function, which
  // asserts nothing: the chain goes on.
  if (a[1]->is_string() && method_names().contains(std::string(a[1]->as_string().view())))
    return give(receiver(a).copy());
  // A name that is neither a word nor a method stops the script, so a misspelt assertion does not
  // pass unnoticed.
  return std::unexpected(js_error("Error: Invalid Chai property: " + script_value_to_text(*a[1])));
}

// Reason and code are judged one after the other, both with the chain's flags. Under not both must
// differ: 201 with "Created" passes, while 200 with another reason passes the first check and
// fails the second.
NativeResult check_status_pair(const Assertion &x, const postman::PmResponseData &r) {
  const Dynamic ok_text = Dynamic::from_text("OK");
  const Dynamic reason = Dynamic::from_text(r.reason);
  if (auto e = check(x, r.reason == "OK",
                     "expected response to have status reason #{exp} but got #{act}",
                     "expected response to not have status reason #{act}", &ok_text, &reason))
    return std::unexpected(std::move(e));
  const Dynamic want = Dynamic::from_int(200);
  // A missing code is shown as undefined and counts as a mismatch.
  const Dynamic code = r.code ? Dynamic::from_int(*r.code) : Dynamic();
  return finish(x, r.code && *r.code == 200,
                "expected response to have status code #{exp} but got #{act}",
                "expected response to not have status code #{act}", &want, &code);
}

NativeResult f_ok(const CallContext &, CallArgs a) {
  const Assertion &x = receiver(a);
  // A response is judged by its status and not by truthiness, since as an object it would be
  // truthy whatever its code.
  if (const auto *r = postman::pm_response_data(x.subject))
    return check_status_pair(x, *r);
  return finish(x, truthy(x.subject), "expected #{this} to be truthy",
                "expected #{this} to be falsy");
}

NativeResult f_true(const CallContext &, CallArgs a) {
  const Assertion &x = receiver(a);
  const Dynamic &v = read_through(x.subject);
  // Only the boolean itself will do: 1 and "true" are truthy and still fail.
  return finish(x, v.is_bool() && v.as_bool(), "expected #{this} to be true",
                "expected #{this} to be false");
}

NativeResult f_false(const CallContext &, CallArgs a) {
  const Assertion &x = receiver(a);
  const Dynamic &v = read_through(x.subject);
  return finish(x, v.is_bool() && !v.as_bool(), "expected #{this} to be false",
                "expected #{this} to be true");
}

NativeResult f_null(const CallContext &, CallArgs a) {
  const Assertion &x = receiver(a);
  return finish(x, is_js_null(x.subject), "expected #{this} to be null",
                "expected #{this} not to be null");
}

NativeResult f_undefined(const CallContext &, CallArgs a) {
  const Assertion &x = receiver(a);
  return finish(x, read_through(x.subject).is_unit(), "expected #{this} to be undefined",
                "expected #{this} not to be undefined");
}

NativeResult f_nan(const CallContext &, CallArgs a) {
  const Assertion &x = receiver(a);
  return finish(x, is_nan_value(x.subject), "expected #{this} to be NaN",
                "expected #{this} not to be NaN");
}

NativeResult f_exist(const CallContext &, CallArgs a) {
  const Assertion &x = receiver(a);
  // undefined and null alone fail: 0, false and "" exist.
  return finish(x, !is_js_nullish(x.subject), "expected #{this} to exist",
                "expected #{this} to not exist");
}

NativeResult f_finite(const CallContext &, CallArgs a) {
  const Assertion &x = receiver(a);
  // A Date is an object, though it is kept as a marked number.
  const bool ok = is_numeric_value(x.subject) && !is_js_date(x.subject) &&
                  std::isfinite(numeric_value(x.subject));
  return finish(x, ok, "expected #{this} to be a finite number",
                "expected #{this} to not be a finite number");
}

// Object.isExtensible, isSealed and isFrozen of the subject, as the object model keeps them.
template <const char *Level> NativeResult f_integrity(const CallContext &ctx, CallArgs a) {
  // Level serves as the question put to js_object_is and as the word in both texts. An error from
  // that call ends the assertion as it is.
  const Assertion &x = receiver(a);
  std::vector<Dynamic> args;
  args.push_back(x.subject.clone());
  args.push_back(Dynamic::from_text(Level));
  auto r = SELVOR_TRY(postman::call_native(ctx, "js_object_is", std::move(args)));
  return finish(x, truthy(r), "expected #{this} to be " + std::string(Level),
                "expected #{this} to not be " + std::string(Level));
}
// Named arrays, because a string literal cannot be a template argument while the address of a
// static array can.
constexpr char extensible_level[] = "extensible";
constexpr char sealed_level[] = "sealed";
constexpr char frozen_level[] = "frozen";

// The type name chai's type-detect gives: typeof for primitives and functions, the class
// name ("Array", "Object", "Set", "Date") for objects.
std::string chai_detected_type_name(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  // null is "null", as chai says it; the name of the host type that holds it is ours alone.
  if (is_js_null(v))
    return "null";
  // Dates are kept as numbers, and Sets and Maps as arrays, so they are named before the kinds are
  // asked.
  if (is_js_date(v))
    return "Date";
  if (is_js_collection(v))
    return is_js_map(v) ? "Map" : "Set";
  if (v.is(Kind::array))
    return "Array";
  // A Buffer is a Uint8Array, as chai names it in newman's messages, not a plain Array.
  if (v.is(Kind::blob) || postman::buffer_bytes_of(v))
    return "Uint8Array";
  if (const ScriptMap *m = map_of(v)) {
    if (m->find("__js_proto"))
      return "function";
    // A tag is given as it is written, so a RegExp's map reads "RegExp"; a map without one is an
    // "Object".
    if (const Dynamic *t = m->find("__js_type"); t && string_of(*t))
      return string_of(*t)->str();
    return "Object";
  }
  if (v.is(Kind::host) && v.as_host().host_type_name().ends_with("JsPromise"))
    return "Promise";
  const std::string_view t = js_typeof(v);
  return t == "object" ? "Object" : std::string(t);
}

// No value here is an arguments object.
NativeResult f_arguments(const CallContext &, CallArgs a) {
  // The outcome is fixed as false, so the plain assertion fails and the negated one passes.
  const Assertion &x = receiver(a);
  return finish(x, false,
                "expected #{this} to be arguments but got " + chai_detected_type_name(x.subject),
                "expected #{this} to not be arguments");
}

NativeResult f_empty(const CallContext &, CallArgs a) {
  const Assertion &x = receiver(a);
  const Dynamic &v = read_through(x.subject);
  // Counts what the subject holds: UTF-16 units of a text, elements of an array, entries of a Set
  // or Map, own keys of an object. The branches run in order, with RegExp before the general map
  // case.
  std::int64_t n = 0;
  if (is_text(v))
    n = text_units(v);
  else if (v.is(Kind::array))
    n = static_cast<std::int64_t>(v.as_array().size());
  // A RegExp's source and flags, and a Date's time, are no own enumerable keys.
  else if (is_regexp(v) || is_js_date(v))
    n = 0;
  else if (v.is(Kind::map) && !v.as_map().find("__js_proto"))
    n = static_cast<std::int64_t>(js_ordered_keys(v.as_map()).size());
  // chai raises these as assertion errors, whether or not `not` is set.
  else if (v.is(Kind::fn_ptr) || v.is(Kind::map)) {
    // A function gives its own name and a class the one kept under __js_name; without a name the
    // message ends after "a function".
    const std::string name = v.is(Kind::fn_ptr) ? std::string(js_function_name(v.as_fn_ptr()))
                             : v.as_map().find("__js_name")
                                 ? js_string_of(*v.as_map().find("__js_name"))
                                 : std::string();
    return std::unexpected(assertion_error(prefix(x) + ".empty was passed a function" +
                                           (name.empty() ? "" : " " + name)));
  } else if (auto pm = postman::as_pm_object(v))
    // A Postman object is measured by its own keys, as Object.keys finds them, not taken as
    // empty: a Buffer of three bytes is one, and it is not empty.
    n = static_cast<std::int64_t>(pm->own_keys().size());
  else
    return std::unexpected(
        assertion_error(prefix(x) + ".empty was passed non-string primitive " + chai_inspect(v)));
  return finish(x, n == 0, "expected #{this} to be empty", "expected #{this} not to be empty");
}

// ----- equality

NativeResult f_assert_equal(const CallContext &, CallArgs a) {
  // The message stands after the one expected value. With deep set before it, this is the same
  // comparison as eql.
  Assertion x = with_message(a, 2);
  const Dynamic &want = read_through(*a[1]);
  if (x.has(Assertion::deep))
    return finish(x, chai_deep_equal(x.subject, want), "expected #{this} to deeply equal #{exp}",
                  "expected #{this} to not deeply equal #{exp}", &want);
  // An array or object fails here even against one with the same content: [1] equal [1] needs deep
  // or eql.
  const bool same = strict_equal(x.subject, want);
  return finish(x, same, "expected #{this} to equal #{exp}", "expected #{this} to not equal #{exp}",
                &want);
}

NativeResult f_eql(const CallContext &, CallArgs a) {
  Assertion x = with_message(a, 2);
  const Dynamic &want = read_through(*a[1]);
  // The deep flag is not asked for, since the comparison is deep either way.
  return finish(x, chai_deep_equal(x.subject, want), "expected #{this} to deeply equal #{exp}",
                "expected #{this} to not deeply equal #{exp}", &want);
}

// The translation of assert.equal and assert.notEqual: the negation comes from the argument
// alone, a `not` read earlier has no say, and the chain goes on from the receiver as it came.
NativeResult f_equal_loose(const CallContext &, CallArgs a) {
  const Assertion &x = receiver(a);
  Assertion judged = x.copy();
  // With the flag cleared, check passes exactly when the outcome below is true, and its second
  // text is never used.
  judged.flags &= static_cast<std::uint16_t>(~Assertion::negate);
  // Only a boolean true asks for inequality; any other value means equal.
  const bool negate = read_through(*a[2]).is_bool() && read_through(*a[2]).as_bool();
  const Dynamic &want = read_through(*a[1]);
  // For notEqual(1, "1") negate is true and the loose comparison holds, so the outcome is false
  // and the text "to not equal" is raised.
  if (auto e = check(judged, negate != js_is_loosely_equal(x.subject, want),
                     negate ? "expected #{this} to not equal #{exp}"
                            : "expected #{this} to equal #{exp}",
                     "", &want, &x.subject))
    return std::unexpected(std::move(e));
  return give(x.copy());
}

// ----- types

NativeResult f_a(const CallContext &, CallArgs a) {
  Assertion x = with_message(a, 2);
  // Lower case on both sides, so a("Array") and a("array") ask the same.
  const std::string want = ascii_lower(js_string_of(*a[1]));
  // The emptiness test comes first because want[0] is read right after it.
  const bool vowel = !want.empty() && std::string_view("aeiou").find(want[0]) != std::string::npos;
  const std::string article = vowel ? "an " : "a ";
  return finish(x, type_word(x.subject) == want, "expected #{this} to be " + article + want,
                "expected #{this} not to be " + article + want);
}

// ----- comparisons

enum class Cmp { above, least, below, most };

// chai's type of a value, which tells Dates, Sets and Maps from the numbers and lists they
// are kept as.
std::string chai_type(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (is_js_date(v))
    return "date";
  if (is_js_set(v))
    return "set";
  if (is_js_map(v))
    return "map";
  return type_word(v);
}

// What length mode measures: a Set's or Map's size, anything else's length property. chai
// first asks for that property on an assertion without the chain's flags, so a subject with
// none fails with that error even under not.
struct Measure {
  // NaN when the subject's length is no number. NaN compares as false with everything, so such a
  // length meets no bound.
  Dynamic count;
  // "size" or "length", which the callers put into their texts.
  std::string descriptor;
};

std::expected<Measure, scrivel::EvalErrorPtr> measure(const CallContext &ctx, const Assertion &x) {
  const Dynamic &v = read_through(x.subject);
  if (is_js_collection(v))
    return Measure{Dynamic::from_int(static_cast<std::int64_t>(v.as_array().size())), "size"};
  if (is_js_nullish(v))
    return std::unexpected(assertion_error(prefix(x) + "Target cannot be null or undefined."));
  // Inherited or own, so texts give UTF-16 units, functions their parameter count, and an object
  // its own length key.
  auto len = property_of(ctx, v, "length");
  if (!len) {
    Assertion plain = x.copy();
    plain.flags = 0;
    // With no flags and a false outcome check returns an error in every case, so the pointer
    // handed on is not null.
    return std::unexpected(check(
        plain, false,
        "expected #{this} to have property " + chai_inspect(Dynamic::from_text("length")), ""));
  }
  // Only a number is a length: {length: "3"} has none, though chai would coerce it.
  if (!is_numeric_value(read_through(*len)))
    return Measure{Dynamic::from_float(NAN), "length"};
  return Measure{std::move(*len), "length"};
}

// chai's "number or date" subject text: a string stands between single quotes.
scrivel::EvalErrorPtr not_a_number_subject(const Assertion &x) {
  // The message is built by hand because an array here shows its elements and a text gets single
  // quotes.
  const Dynamic &v = read_through(x.subject);
  const std::string shown = is_text(v) ? "'" + js_string_of(v) + "'" : chai_string_of(v);
  return assertion_error(prefix(x) + "expected " + shown + " to be a number or a date");
}

// One body serves above, least, below and most, with the comparison chosen at compile time. Types
// are checked before anything is compared, and those errors are returned directly, so not has no
// effect on them.
template <Cmp C> NativeResult f_compare(const CallContext &ctx, CallArgs a) {
  Assertion x = with_message(a, 2);
  const Dynamic &n = read_through(*a[1]);
  constexpr std::string_view word = C == Cmp::above   ? "above"
                                    : C == Cmp::least ? "least"
                                    : C == Cmp::below ? "below"
                                                      : "most";
  const bool length = x.has(Assertion::length);
  const Dynamic &v = read_through(x.subject);
  // Set in length mode alone; the rest of the function uses it as the sign of that mode.
  std::optional<Measure> m;
  if (length)
    m = SELVOR_TRY(measure(ctx, x));
  const std::string v_type = chai_type(v), n_type = chai_type(n);
  // The first rule that is broken names the error. 5 above "3" complains about the argument, "5"
  // above 3 about the subject, and a Date against a number asks for a date.
  if (!length && v_type == "date" && n_type != "date")
    return std::unexpected(
        assertion_error(prefix(x) + "the argument to " + std::string(word) + " must be a date"));
  if (n_type != "number" && (length || v_type == "number"))
    return std::unexpected(
        assertion_error(prefix(x) + "the argument to " + std::string(word) + " must be a number"));
  if (!length && v_type != "number" && v_type != "date")
    return std::unexpected(not_a_number_subject(x));
  // An own copy of the count, because finish takes a pointer to it as the actual value.
  const Dynamic count = m ? m->count.clone() : Dynamic();
  // In length mode the count stands in for the subject. Two Dates reach this line as numbers and
  // compare by their time.
  const double measured =
      m ? (is_numeric_value(count) ? numeric_value(count) : NAN) : numeric_value(v);
  const double bound = numeric_value(n);
  bool ok = false;
  // With NaN on either side each comparison is false, so the plain form fails and not passes.
  switch (C) {
  case Cmp::above:
    ok = measured > bound;
    break;
  case Cmp::least:
    ok = measured >= bound;
    break;
  case Cmp::below:
    ok = measured < bound;
    break;
  case Cmp::most:
    ok = measured <= bound;
    break;
  }
  constexpr std::string_view phrase = C == Cmp::above   ? "above"
                                      : C == Cmp::least ? "at least"
                                      : C == Cmp::below ? "below"
                                                        : "at most";
  // Negated texts name the opposite: not.above(5) reads "to be at most 5".
  constexpr std::string_view opposite = C == Cmp::above   ? "at most"
                                        : C == Cmp::least ? "below"
                                        : C == Cmp::below ? "at least"
                                                          : "above";
  if (m) {
    const std::string have = "expected #{this} to have a " + m->descriptor + " ";
    // In length mode least and most turn to the opposite phrase, "to have a length below 5" for
    // not.least(5), while above and below keep theirs with a not: "to not have a length above 5".
    const std::string neg = C == Cmp::least || C == Cmp::most
                                ? have + std::string(opposite) + " #{exp}"
                                : "expected #{this} to not have a " + m->descriptor + " " +
                                      std::string(phrase) + " #{exp}";
    // The actual value is the count here; without length mode none is given and the subject itself
    // is shown.
    return finish(x, ok, have + std::string(phrase) + " #{exp} but got #{act}", neg, &n, &count);
  }
  return finish(x, ok, "expected #{this} to be " + std::string(phrase) + " #{exp}",
                "expected #{this} to be " + std::string(opposite) + " #{exp}", &n);
}

// ----- throw, satisfy, change (chai 4.4.1's messages)

// What a function under test threw, as chai sees it: an error has a name and a message; any
// other value (a thrown text, number or object) is no error, only itself.
struct ChaiCaught {
  // chai counts a throw only when the value is truthy: `throw null` throws nothing to it.
  bool thrown = false;
  // True when the thrown value counts as an Error; a class given to throw can match no other
  // value.
  bool error = false;
  // The class name, such as "TypeError", which throw compares with the class it was given.
  std::string name;
  // What chai compares a message matcher with: an error's message, a thrown text itself;
  // none for other values, whose message is undefined.
  std::optional<std::string> compared;
  // What messages show as thrown: an error as Error.prototype.toString writes it, any other
  // value itself.
  Dynamic shown;
};

// Two signs make an error: the tag "Error", or a class list that contains "Error" anywhere, so
// instances of subclasses and the AssertionError built in check count too.
bool chai_is_error_map(const ScriptMap &m) {
  if (const Dynamic *t = m.find("__js_type");
      t && string_of(*t) && string_of(*t)->view() == "Error")
    return true;
  const Dynamic *chain = m.find("__js_class");
  if (!chain || !read_through(*chain).is(Kind::array))
    return false;
  const Array &names = read_through(*chain).as_array();
  return std::any_of(names.begin(), names.end(), [](const Dynamic &n) {
    return string_of(n) && string_of(n)->view() == "Error";
  });
}

ChaiCaught chai_caught_error(std::string name, std::string message) {
  ChaiCaught c;
  c.thrown = c.error = true;
  // Built before name and message are moved away in the next lines. An empty message leaves the
  // name alone, with no colon after it.
  c.shown = Dynamic::from_text(message.empty() ? name : name + ": " + message);
  c.name = std::move(name);
  c.compared = std::move(message);
  return c;
}

ChaiCaught chai_caught_value(const scrivel::EvalError &e, ScriptSyntax syntax) {
  // A runtime error carries a value the script threw; the other kinds come from the engine.
  if (e.kind != scrivel::ErrorKind::ErrorRuntime) {
    // The engine's own failures read as the JavaScript errors they stand for.
    const std::string text = js_error_message(e, syntax);
    // The split is at the first ": ", so "TypeError: a: b" has the name TypeError and the message
    // "a: b".
    const std::size_t sep = text.find(": ");
    if (sep != std::string::npos && is_error_class_name(std::string_view(text).substr(0, sep)))
      return chai_caught_error(text.substr(0, sep), text.substr(sep + 2));
    // With no known class in front, the whole text is the message of a plain Error.
    return chai_caught_error("Error", text);
  }
  const Dynamic &v = read_through(e.value);
  // An error made with `new TypeError("bad")` is the text "TypeError: bad".
  if (const auto *t = string_of(v)) {
    const std::string text = t->str();
    const std::size_t sep = text.find(": ");
    // A text such as "oops: bad" does not start with an error class, so it passes by and is
    // treated below as a thrown string.
    if (sep != std::string::npos && is_error_class_name(std::string_view(text).substr(0, sep)))
      return chai_caught_error(text.substr(0, sep), text.substr(sep + 2));
    if (is_error_class_name(text))
      return chai_caught_error(text, "");
  }
  if (const ScriptMap *m = map_of(v); m && !is_js_null(v) && chai_is_error_map(*m)) {
    const Dynamic *name = m->find("name");
    const Dynamic *message = m->find("message");
    // A name that is missing or undefined reads as "Error", and such a message as an empty text.
    return chai_caught_error(name && !read_through(*name).is_unit() ? js_string_of(*name) : "Error",
                             message && !read_through(*message).is_unit() ? js_string_of(*message)
                                                                          : "");
  }
  ChaiCaught c;
  // A script that throws 0 or "" has thrown nothing as far as throw is concerned.
  c.thrown = truthy(v);
  c.shown = v.clone();
  // A thrown text is compared as a whole; an object that is no error still offers its message when
  // that is a text.
  if (is_text(v))
    c.compared = js_string_of(v);
  else if (const ScriptMap *m = map_of(v); m && !is_js_null(v))
    if (const Dynamic *message = m->find("message"); message && is_text(*message))
      c.compared = js_string_of(*message);
  return c;
}

NativeResult not_a_function_subject(const Assertion &x) {
  // Returned without check, so not does not let a subject that is no function pass.
  return std::unexpected(
      assertion_error(prefix(x) + "expected " + chai_obj_display(x.subject) + " to be a function"));
}

std::string constructor_name(const Dynamic &value);

// expect(fn).to.throw([errorLike], [message]): a string that names an error class (what the
// translation makes of TypeError and its kin) stands for the class.
NativeResult f_throw(const CallContext &ctx, CallArgs a) {
  // The message comes third here, after the error class and the text to match.
  Assertion x = with_message(a, 3);
  const Dynamic &fn = read_through(x.subject);
  if (!fn.is(Kind::fn_ptr))
    return not_a_function_subject(x);
  Dynamic error_like = a.size() > 1 ? read_through(*a[1]).clone() : Dynamic();
  Dynamic matcher = a.size() > 2 ? read_through(*a[2]).clone() : Dynamic();
  // A first argument that is a text but no error class, or a RegExp, is really the matcher:
  // throw_("bad") asks for a message with "bad" in it. It takes the place of a second argument.
  if (string_of(error_like) && !is_error_class_name(string_of(error_like)->view())) {
    matcher = error_like.clone();
    error_like = Dynamic();
  } else if (is_regexp(error_like)) {
    matcher = error_like.clone();
    error_like = Dynamic();
  }
  // The function runs exactly once, with no arguments; everything below works on what came out of
  // it.
  auto outcome = call_with_this(ctx, fn.as_fn_ptr(), nullptr, {});
  const ScriptSyntax syntax = run_handles(ctx).setup->syntax;
  ChaiCaught caught;
  Dynamic caught_value;
  if (!outcome) {
    // The cause is dug out of any errors wrapped around it. One that a script could not catch
    // leaves this method unjudged, except a variable that was not found, which counts as thrown
    // like JavaScript's ReferenceError.
    const scrivel::EvalError &e = scrivel::innermost_eval_error(*outcome.error());
    if (!scrivel::error_is_catchable(e) && e.kind != scrivel::ErrorKind::ErrorVariableNotFound)
      return std::unexpected(std::move(outcome.error()));
    caught = chai_caught_value(e, syntax);
    // The raw value is kept for instanceof. An engine failure has none, so it can match by its
    // name alone.
    if (e.kind == scrivel::ErrorKind::ErrorRuntime)
      caught_value = read_through(e.value).clone();
  }
  const bool negate = x.has(Assertion::negate);
  // Without class and matcher, the question is simply whether anything was thrown.
  const bool no_args = error_like.is_unit() && matcher.is_unit();
  // A class (or a function) as errorLike is named by its constructor name and matched as
  // instanceof matches; a text names a built-in error class.
  const bool by_class = !string_of(error_like) && !error_like.is_unit() && !is_js_null(error_like);
  const std::string class_name = string_of(error_like) ? string_of(error_like)->str()
                                 : by_class            ? constructor_name(error_like)
                                                       : "";
  // An error is shown as "TypeError: bad"; when nothing was thrown this is undefined.
  const Dynamic &act = caught.shown;
  // Skipped for not with arguments: a function that throws nothing satisfies not.throw(TypeError),
  // and the checks below then have nothing to compare.
  if (no_args || !negate) {
    const std::string what = class_name.empty() ? "an error" : class_name;
    if (auto e =
            check(x, caught.thrown, "expected #{this} to throw " + what,
                  "expected #{this} to not throw an error but #{act} was thrown", nullptr, &act))
      return std::unexpected(std::move(e));
  }
  const bool has_matcher = !matcher.is_unit() && !is_js_null(matcher);
  // Negated with both a class and a message, chai fails only when the error matches both.
  const bool negate_both = negate && !class_name.empty() && has_matcher;
  // Kept past the block below, because with negate_both the verdict needs the class and the
  // message together.
  bool class_matched = false;
  if (caught.thrown && !class_name.empty()) {
    const Dynamic exp = Dynamic::from_text(class_name);
    // Error stands for every error class, as a TypeError is an instance of Error; a value
    // that is no error is an instance of none.
    // JSON.parse's JSONError is JavaScript's SyntaxError.
    bool compatible = caught.error && (caught.name == class_name ||
                                       (class_name == "Error" && caught.name.ends_with("Error")) ||
                                       (class_name == "SyntaxError" && caught.name == "JSONError"));
    // An instance of a subclass keeps the name "Error": instanceof decides for a class.
    if (by_class && caught.error && !compatible && map_of(caught_value)) {
      // instanceof is asked with the thrown value itself and the class. A call that fails counts
      // as no match and raises nothing.
      std::vector<Dynamic> args;
      args.push_back(caught_value.clone());
      args.push_back(error_like.clone());
      auto r = postman::call_native(ctx, "js_instanceof", std::move(args));
      compatible = r && truthy(*r);
    }
    class_matched = compatible;
    // With negate_both no verdict may fall yet, since a matching class alone is not a failure.
    if (!negate_both)
      if (auto e = check(x, compatible, "expected #{this} to throw #{exp} but #{act} was thrown",
                         "expected #{this} to not throw #{exp} but #{act} was thrown", &exp, &act))
        return std::unexpected(std::move(e));
  }
  if (caught.thrown && has_matcher) {
    bool ok = false;
    std::string placeholder = "including";
    if (is_regexp(matcher)) {
      // The word goes into the failure text: "matching" for a RegExp, "including" for a text.
      placeholder = "matching";
      const ScriptMap *m = map_of(matcher);
      // A value with no message is tested as RegExp.test tests undefined: as its text.
      auto r = SELVOR_TRY(postman::call_native(ctx, "js_string_match", [&] {
        std::vector<Dynamic> args;
        args.push_back(Dynamic::from_text(caught.compared.value_or("undefined")));
        args.push_back(Dynamic::from_text(js_string_of(*m->find("source"))));
        args.push_back(Dynamic::from_text(m->find("flags") ? js_string_of(*m->find("flags")) : ""));
        return args;
      }()));
      ok = !read_through(r).is_unit() && !is_js_null(r);
    } else if (!caught.compared) {
      // chai reads the message's indexOf, which undefined has not.
      return std::unexpected(js_error(syntax == ScriptSyntax::postman
                                          ? "TypeError: Cannot read properties of undefined "
                                            "(reading 'indexOf')"
                                          : "TypeError: cannot read property 'indexOf' of "
                                            "undefined"));
    } else {
      // A part of the message is enough: "bad" is found in "very bad".
      ok = caught.compared->find(js_string_of(matcher)) != std::string::npos;
    }
    const Dynamic got = Dynamic::from_text(caught.compared.value_or(""));
    // not.throw(TypeError, "x") on a TypeError with the message "y" has the class matched and the
    // text not, so the joint outcome is false and the negated assertion passes.
    if (negate_both) {
      const Dynamic exp = Dynamic::from_text(class_name);
      if (auto e = check(x, class_matched && ok,
                         "expected #{this} to throw #{exp} but #{act} was thrown",
                         "expected #{this} to not throw #{exp} but #{act} was thrown", &exp, &act))
        return std::unexpected(std::move(e));
    } else if (auto e = check(x, ok,
                              "expected #{this} to throw error " + placeholder +
                                  " #{exp} but got #{act}",
                              "expected #{this} to throw error not " + placeholder + " #{exp}",
                              &matcher, &got))
      return std::unexpected(std::move(e));
  }
  // The chain goes on with what was thrown: the text of an error, any other value itself, or
  // undefined when nothing was thrown.
  Assertion next = x.copy();
  next.subject = caught.shown.clone();
  return give(std::move(next));
}

NativeResult f_satisfy(const CallContext &ctx, CallArgs a) {
  Assertion x = with_message(a, 2);
  const Dynamic &matcher = read_through(*a[1]);
  if (!matcher.is(Kind::fn_ptr))
    return std::unexpected(js_error("TypeError: matcher is not a function"));
  std::vector<Dynamic> args;
  args.push_back(read_through(x.subject).clone());
  // The matcher gets the subject as its one argument. An error it throws is passed on, not taken
  // as a refusal.
  auto r = SELVOR_TRY(call_with_this(ctx, matcher.as_fn_ptr(), nullptr, std::move(args)));
  const std::string shown = chai_obj_display(matcher);
  // The failure names true as expected, or false under not, and the matcher's own result as the
  // actual value.
  const Dynamic want = Dynamic::from_bool(!x.has(Assertion::negate));
  // chai's negated text has no space before the matcher.
  return finish(x, truthy(r), "expected #{this} to satisfy " + shown,
                "expected #{this} to not satisfy" + shown, &want, &r);
}

NativeResult check_property(const CallContext &ctx, Assertion x, const Dynamic &name,
                            const Dynamic *value);

// expect(fn).to.change(getter, prop): the translation hands the object over as a function
// that reads it, so the value is read again after fn has run.
template <const char *Kind> NativeResult f_change(const CallContext &ctx, CallArgs a) {
  // The template parameter has the same name as scrivel's Kind. Before "::" C++ looks for types
  // and namespaces alone, so Kind::fn_ptr still means the engine's kind.
  const std::string_view kind = Kind;
  Assertion x = with_message(a, 3);
  const Dynamic &fn = read_through(x.subject);
  if (!fn.is(Kind::fn_ptr))
    return not_a_function_subject(x);
  const Dynamic &target = read_through(*a[1]);
  // A property given as undefined or null counts as not given.
  const bool with_prop = a.size() > 2 && !is_js_nullish(read_through(*a[2]));
  const std::string prop = with_prop ? js_string_of(*a[2]) : "";
  // The watched value must be there before anything runs, whatever not says: the base must
  // have the property, or the target without one must be a function.
  Assertion fresh;
  // Carries the message and not the flags, which is what keeps not out of these first checks.
  fresh.message = x.message;
  if (with_prop) {
    fresh.subject = target.clone();
    if (target.is(Kind::fn_ptr))
      fresh.subject = SELVOR_TRY(call_with_this(ctx, target.as_fn_ptr(), nullptr, {}));
    // Only existence is asked for, so no value is passed. A getter is called here and once for
    // each of the two reads below, three times in all.
    SELVOR_TRY(check_property(ctx, std::move(fresh), read_through(*a[2]), nullptr));
  } else if (type_word(target) != "function") {
    fresh.subject = target.clone();
    if (auto e = check(fresh, false, "expected #{this} to be a function", ""))
      return std::unexpected(std::move(e));
  }
  // Called once before and once after the function under test, so both readings take the same
  // path.
  auto read = [&]() -> NativeResult {
    // Without a property only a function gives a watched value; anything else reads undefined.
    if (!with_prop && !target.is(Kind::fn_ptr))
      return Dynamic();
    Dynamic v = target.clone();
    if (v.is(Kind::fn_ptr)) {
      auto r = SELVOR_TRY(call_with_this(ctx, v.as_fn_ptr(), nullptr, {}));
      v = std::move(r);
    }
    if (!with_prop)
      return v;
    return js_get_property(ctx, v, prop);
  };
  // Must stay ahead of the call of fn, or both readings would show the state after it.
  auto initial = SELVOR_TRY(read());
  // change accepts any value; increase and decrease need a number to start from, and not does not
  // lift that.
  if (kind != "change" && !is_numeric_value(read_through(initial))) {
    Assertion plain;
    plain.subject = initial.clone();
    plain.message = x.message;
    if (auto e = check(plain, false, "expected #{this} to be a number", ""))
      return std::unexpected(std::move(e));
  }
  // An error thrown by the function under test ends the assertion and is passed on.
  SELVOR_TRY(call_with_this(ctx, fn.as_fn_ptr(), nullptr, {}));
  auto final_value = SELVOR_TRY(read());
  // With a property the texts say ".name"; without one they show the value as it was before the
  // call.
  const std::string what = with_prop ? "." + prop : js_string_of(initial);
  bool outcome;
  if (kind == "change") {
    // Compared as chai 4.5 compares them (===): another object that holds the same is a
    // change; an object the host built as a plain value is the same while it holds the same.
    outcome = !js_strict_equal(initial, final_value);
  } else {
    const double i = numeric_value(initial), f = numeric_value(final_value);
    // From 1 to 3 is an increase and no decrease; an unchanged value is neither.
    outcome = kind == "increase" ? f > i : f < i;
  }
  // Recorded whatever the outcome, so by can follow; finish copies the record into the assertion
  // it returns.
  x.change = Assertion::ChangeRecord{what, initial.clone(), final_value.clone(), std::string(kind)};
  return finish(x, outcome, "expected " + what + " to " + std::string(kind),
                "expected " + what + " to not " + std::string(kind));
}
constexpr char change_kind[] = "change";
constexpr char increase_kind[] = "increase";
constexpr char decrease_kind[] = "decrease";

NativeResult f_by(const CallContext &, CallArgs a) {
  const Assertion &x = receiver(a);
  // Without a change before it there is nothing to measure, and by passes without asserting
  // anything.
  if (!x.change)
    return give(x.copy());
  const Dynamic &delta = read_through(*a[1]);
  // The sign is dropped, so by(-2) asks the same as by(2). A delta that is no number becomes NaN,
  // which equals no difference.
  const double d = std::fabs(is_numeric_value(delta) ? numeric_value(delta) : NAN);
  const auto number = [](const Dynamic &v) {
    return is_numeric_value(read_through(v)) ? numeric_value(v) : NAN;
  };
  const double i = number(x.change->initial), f = number(x.change->final_value);
  const std::string &kind = x.change->kind;
  // From 5 to 3 with by(2): change compares 2 with 2 and holds, decrease has 5 - 3 and holds,
  // increase has 3 - 5 = -2 and fails.
  const bool outcome = kind == "change"     ? std::fabs(f - i) == d
                       : kind == "increase" ? f - i == d
                                            : i - f == d;
  const std::string tail = kind + " by " + js_string_of(delta);
  return finish(x, outcome, "expected " + x.change->description + " to " + tail,
                "expected " + x.change->description + " to not " + tail);
}

bool chai_is_function_value(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  // A class is a map with __js_proto here and can be called in JavaScript, so it counts as a
  // function.
  return v.is(Kind::fn_ptr) || (v.is(Kind::map) && v.as_map().find("__js_proto")) ||
         js_typeof(v) == "function";
}

// chai's respondTo: obj[name] is a function, the prototype chain of the built-in classes
// included; of a function, its prototype's members unless `itself` is set.
bool chai_responds_to(const CallContext &ctx, const Dynamic &value, std::string_view name,
                      bool itself) {
  const Dynamic &v = read_through(value);
  // Maps and Postman objects are left for later, since a member of their own may stand under one
  // of these names.
  if (chai_method_listed(chai_object_methods, name) && !v.is(Kind::map) &&
      !postman::as_pm_object(v))
    return true;
  if (is_text(v))
    return chai_method_listed(chai_string_methods, name);
  // Dates before numbers and collections before arrays, as the first of each pair is kept in the
  // form of the second.
  if (is_js_date(v))
    return chai_method_listed(chai_date_methods, name);
  if (is_numeric_value(v))
    return chai_method_listed(chai_number_methods, name);
  if (is_js_collection(v))
    return chai_method_listed(is_js_map(v) ? chai_map_methods : chai_set_methods, name);
  if (v.is(Kind::array))
    return chai_method_listed(chai_array_methods, name);
  if (v.is(Kind::blob))
    return chai_method_listed(chai_buffer_methods, name);
  // Without itself the question is about instances, which have no apply, bind or call of their
  // own.
  if (v.is(Kind::fn_ptr))
    return itself && chai_method_listed(chai_function_methods, name);
  if (const ScriptMap *m = map_of(v)) {
    // A class: its prototype holds the methods of its instances, itself the static ones.
    if (const Dynamic *proto = m->find("__js_proto"); proto && !itself) {
      // A member of the prototype decides by its own type, so a toString there that is no function
      // gives false. A name the prototype lacks may still be an object method.
      const ScriptMap *pm = map_of(*proto);
      const Dynamic *member = pm ? pm->find(name) : nullptr;
      return member ? chai_is_function_value(*member)
                    : chai_method_listed(chai_object_methods, name);
    }
    // The same for the map's own members: the first one found settles the question, and marker
    // keys are not seen.
    if (!is_marker_key(name))
      if (const Dynamic *member = m->find(name))
        return chai_is_function_value(*member);
    // Reached for a class with itself set and no static member of that name: a class is a function
    // and so has apply, bind and call.
    if (m->find("__js_proto") && chai_method_listed(chai_function_methods, name))
      return true;
    return chai_method_listed(chai_object_methods, name) ||
           (is_regexp(v) && chai_method_listed(chai_regexp_methods, name));
  }
  if (v.is(Kind::host) && v.as_host().host_type_name().ends_with("JsPromise"))
    return chai_method_listed(chai_promise_methods, name);
  if (postman::as_pm_object(v)) {
    // property_of asks for own and inherited members alike, so a method the object itself offers
    // is found before the object list is tried.
    auto member = property_of(ctx, v, name);
    return (member && chai_is_function_value(*member)) ||
           chai_method_listed(chai_object_methods, name);
  }
  return false;
}

NativeResult f_respond_to(const CallContext &ctx, CallArgs a) {
  Assertion x = with_message(a, 2);
  const Dynamic &method = read_through(*a[1]);
  // Any value may name the method; its text is the key that is looked up.
  const std::string key = js_string_of(method);
  const Dynamic &v = read_through(x.subject);
  // chai reads obj[name], which JavaScript refuses on undefined and null.
  if (is_js_nullish(v)) {
    // This is a TypeError and not an assertion error, so it looks at neither not nor the chain's
    // message. The wording depends on the script syntax.
    const std::string shown = v.is_unit() ? "undefined" : "null";
    const bool pm = run_handles(ctx).setup->syntax == ScriptSyntax::postman;
    return std::unexpected(
        js_error(pm ? "TypeError: Cannot read properties of " + shown + " (reading '" + key + "')"
                    : "TypeError: cannot read property of " + shown));
  }
  const std::string shown = chai_inspect(method);
  return finish(x, chai_responds_to(ctx, v, key, x.has(Assertion::itself)),
                "expected #{this} to respond to " + shown,
                "expected #{this} to not respond to " + shown);
}

std::string constructor_name(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  // A text is taken as the name itself, which is how a built-in class arrives here.
  if (v.is_string())
    return v.as_string().str();
  if (const ScriptMap *m = map_of(v)) {
    // __js_name is asked first, so a static member called name does not hide the class's own name.
    for (std::string_view key : {"__js_name", "name"})
      if (const Dynamic *n = m->find(key); n && read_through(*n).is_string())
        return read_through(*n).as_string().str();
    return "an unnamed constructor";
  }
  if (v.is(Kind::fn_ptr))
    return v.as_fn_ptr().fn_name.str();
  return "an unnamed constructor";
}

NativeResult f_instance_of(const CallContext &ctx, CallArgs a) {
  Assertion x = with_message(a, 2);
  const std::string name = constructor_name(*a[1]);
  std::vector<Dynamic> args;
  args.push_back(x.subject.clone());
  args.push_back(read_through(*a[1]).clone());
  // Unlike in throw, an error from instanceof is passed on here and does not count as a mismatch.
  auto r = SELVOR_TRY(postman::call_native(ctx, "js_instanceof", std::move(args)));
  return finish(x, truthy(r), "expected #{this} to be an instance of " + name,
                "expected #{this} to not be an instance of " + name);
}

NativeResult f_within(const CallContext &ctx, CallArgs a) {
  Assertion x = with_message(a, 3);
  const Dynamic &v = read_through(x.subject);
  // The types are worked out up front because the rules below weigh all three against each other.
  const std::string v_type = chai_type(v), lo_type = chai_type(*a[1]), hi_type = chai_type(*a[2]);
  const bool dates = lo_type == "date" && hi_type == "date";
  // Dates are shown as chai_inspect writes them, other bounds as plain text, so within(1, 3) reads
  // "1..3".
  const std::string range = dates ? chai_inspect(*a[1]) + ".." + chai_inspect(*a[2])
                                  : chai_string_of(*a[1]) + ".." + chai_string_of(*a[2]);
  const bool length = x.has(Assertion::length);
  std::optional<Measure> m;
  if (length)
    m = SELVOR_TRY(measure(ctx, x));
  const bool numbers = lo_type == "number" && hi_type == "number";
  // The first broken rule names the error, and not does not matter. Bounds of mixed types are
  // neither dates nor numbers, so a Date or a number as subject refuses them.
  if (!length && v_type == "date" && !dates)
    return std::unexpected(assertion_error(prefix(x) + "the arguments to within must be dates"));
  if (!numbers && (length || v_type == "number"))
    return std::unexpected(assertion_error(prefix(x) + "the arguments to within must be numbers"));
  if (!length && v_type != "number" && v_type != "date")
    return std::unexpected(not_a_number_subject(x));
  const double lo = numeric_value(*a[1]);
  const double hi = numeric_value(*a[2]);
  if (m) {
    const double n = is_numeric_value(m->count) ? numeric_value(m->count) : NAN;
    // Both ends belong to the range: a length of 3 is within 1..3. A count of NaN is in no range.
    return finish(x, n >= lo && n <= hi,
                  "expected #{this} to have a " + m->descriptor + " within " + range,
                  "expected #{this} to not have a " + m->descriptor + " within " + range);
  }
  const double n = numeric_value(v);
  // With the bounds the wrong way round, as in within(5, 1), no number can satisfy both
  // comparisons.
  return finish(x, n >= lo && n <= hi, "expected #{this} to be within " + range,
                "expected #{this} to not be within " + range);
}

// The subject must be a number before anything else, whatever not says.
NativeResult f_close_to(const CallContext &, CallArgs a) {
  Assertion x = with_message(a, 3);
  if (chai_type(x.subject) != "number") {
    // A fresh assertion carries the message and no flags, so the false outcome is an error even
    // under not.
    Assertion plain;
    plain.subject = x.subject.clone();
    plain.message = x.message;
    return finish(plain, false, "expected #{this} to be a number", "");
  }
  // A delta passed as undefined counts as missing and adds the last words of the error.
  const bool has_delta = a.size() >= 3 && !read_through(*a[2]).is_unit();
  if (!has_delta || chai_type(*a[1]) != "number" || chai_type(*a[2]) != "number")
    return std::unexpected(
        assertion_error(prefix(x) + "the arguments to closeTo or approximately must be numbers" +
                        (has_delta ? "" : ", and a delta is required")));
  const double d = numeric_value(*a[2]);
  const std::string text = js_string_of(*a[1]) + " +/- " + js_string_of(*a[2]);
  // The edge is included: 1.5 is close to 1 with a delta of 0.5.
  const bool ok = std::abs(numeric_value(x.subject) - numeric_value(*a[1])) <= d;
  return finish(x, ok, "expected #{this} to be close to " + text,
                "expected #{this} not to be close to " + text);
}

NativeResult f_length_of(const CallContext &ctx, CallArgs a) {
  Assertion x = with_message(a, 2);
  const Dynamic &n = read_through(*a[1]);
  // Calls measure directly, so the length flag need not be set.
  const Measure m = SELVOR_TRY(measure(ctx, x));
  // Strict, with no conversion: lengthOf("3") fails on an array of three.
  return finish(x, js_strict_equal(m.count, n),
                "expected #{this} to have a " + m.descriptor + " of #{exp} but got #{act}",
                "expected #{this} to not have a " + m.descriptor + " of #{act}", &n, &m.count);
}

// ----- inclusion

bool list_has(const Array &items, const Dynamic &v, bool deep) {
  // Without deep the comparison is strict_equal, under which arrays, objects and Dates in the list
  // match nothing.
  return std::any_of(items.begin(), items.end(), [&](const Dynamic &e) {
    return deep ? chai_deep_equal(e, v) : strict_equal(e, v);
  });
}

NativeResult check_property(const CallContext &ctx, Assertion x, const Dynamic &name,
                            const Dynamic *value);

// The own enumerable keys Object.keys gives for an object argument of include.
std::vector<std::string> include_keys(const Dynamic &want) {
  std::vector<std::string> keys;
  const std::string type = chai_type(want);
  // An array's keys are its indexes as text: [7, 8] gives "0" and "1".
  if (type == "array" || type == "uint8array") {
    const std::size_t n = want.is(Kind::blob) ? want.as_blob().size() : want.as_array().size();
    for (std::size_t i = 0; i < n; ++i)
      keys.push_back(std::to_string(i));
  } else if (type == "object" || type == "function") {
    if (const ScriptMap *m = map_of(want))
      keys = js_ordered_keys(*m);
  }
  return keys;
}

// What `value !== Object(value)` tells apart: the primitives.
bool is_primitive(const Dynamic &value) {
  // A Date is kept as a number but is an object to JavaScript, hence the last test.
  const Dynamic &v = read_through(value);
  if (is_js_nullish(v) || v.is_bool() || is_text(v))
    return true;
  return is_numeric_value(v) && !is_js_date(v);
}

NativeResult f_assert_include(const CallContext &ctx, CallArgs a) {
  Assertion x = with_message(a, 2);
  const Dynamic &want = read_through(*a[1]);
  const Dynamic &v = read_through(x.subject);
  const bool deep = x.has(Assertion::deep);
  const std::string descriptor = deep ? "deep " : "";
  // The expected value is written into both texts here, so no expected value is passed to finish.
  const std::string shown = chai_inspect(want);
  const std::string pos = "expected #{this} to " + descriptor + "include " + shown;
  const std::string neg = "expected #{this} to not " + descriptor + "include " + shown;
  // Not deep, members compare as SameValueZero, except in an array (indexOf, so NaN is
  // never found).
  auto same = [&](const Dynamic &e) {
    // The extra clause lets NaN find NaN in a Set or a Map, which strict equality would refuse.
    return deep ? chai_deep_equal(e, want)
                : strict_equal(e, want) || (is_nan_value(e) && is_nan_value(want));
  };
  const std::string type = chai_type(v);
  // The argument is made a text first, so "123" includes the number 2.
  if (type == "string")
    return finish(x, js_string_of(v).find(js_string_of(want)) != std::string::npos, pos, neg);
  if (type == "map") {
    const Array &entries = v.as_array();
    // A Map is searched by its values, not its keys.
    const bool ok = std::any_of(entries.begin(), entries.end(),
                                [&](const Dynamic &e) { return same(js_map_value(e)); });
    return finish(x, ok, pos, neg);
  }
  if (type == "set")
    return finish(x, std::any_of(v.as_array().begin(), v.as_array().end(), same), pos, neg);
  if (type == "array")
    return finish(x, list_has(v.as_array(), want, deep), pos, neg);
  // Any other subject includes an object's properties, each checked as property(key, value)
  // with the chain's flags.
  if (is_primitive(want))
    return std::unexpected(assertion_error(
        prefix(x) + "the given combination of arguments (" + type + " and " + chai_type(want) +
        ") is invalid for this assertion. You can use an array, a map, an "
        "object, a set, a string, or a weakset instead of a " +
        chai_type(want)));
  const auto keys = include_keys(want);
  // Under not the rule for several keys is different, so the flag is read once before the loop.
  const bool negate = x.has(Assertion::negate);
  // Starts as a success because the type needs a value; the first failure takes its place.
  NativeResult first_error = give(x.copy());
  std::size_t failures = 0;
  for (const std::string &k : keys) {
    auto member = property_of(ctx, want, k);
    const Dynamic expected = member ? std::move(*member) : Dynamic();
    // Each key is judged on a fresh copy, since check_property moves its subject to the value it
    // found. The copy brings nested, own, deep and negate with it.
    NativeResult r = check_property(ctx, x.copy(), Dynamic::from_text(k), &expected);
    // Without not, or with one key, the first failure is the answer.
    if (!negate || keys.size() == 1) {
      if (!r)
        return r;
      continue;
    }
    // Under not a failure means that this property did match, so what is counted are matches.
    if (!r && failures++ == 0)
      first_error = std::move(r);
  }
  // {a: 1, b: 2} does not include {a: 1, b: 3}: a matches and b does not, so one failure out of
  // two lets the negated assertion pass. It fails only when every property matched.
  if (negate && keys.size() > 1 && failures == keys.size())
    return first_error;
  // The chain goes on with the whole subject, not with the last property looked at.
  return give(x.copy());
}

NativeResult f_one_of(const CallContext &, CallArgs a) {
  Assertion x = with_message(a, 2);
  const Dynamic &list = read_through(*a[1]);
  // The list must be an array first, whatever not says.
  if (!list.is(Kind::array) || is_js_collection(list)) {
    // Here the list is the subject of the failure text, because the complaint is about the
    // argument.
    Assertion plain;
    plain.subject = list.clone();
    plain.message = x.message;
    return finish(plain, false, "expected #{this} to be an array", "");
  }
  const Array &items = list.as_array();
  const Dynamic &v = read_through(x.subject);
  if (x.has(Assertion::contains)) {
    // The subject holds one of the list: an element of an array, a part of a text.
    const bool ok = std::any_of(items.begin(), items.end(), [&](const Dynamic &e) {
      // An array holds one of the list when any element strictly equals any candidate; any other
      // subject is searched as text, so "cat" contains one of ["x", "at"].
      if (v.is(Kind::array) && !is_js_collection(v))
        return std::any_of(v.as_array().begin(), v.as_array().end(),
                           [&](const Dynamic &s) { return js_strict_equal(s, e); });
      return js_string_of(v).find(js_string_of(e)) != std::string::npos;
    });
    return finish(x, ok, "expected #{this} to contain one of #{exp}",
                  "expected #{this} to not contain one of #{exp}", &list);
  }
  // chai 4 words the negated deep form as the positive one.
  if (x.has(Assertion::deep))
    return finish(x, list_has(items, v, true), "expected #{this} to deeply equal one of #{exp}",
                  "expected #{this} to deeply equal one of #{exp}", &list);
  // indexOf finds a Date only as the same object, which no Date here is.
  const bool found = !is_js_date(v) && list_has(items, v, false);
  return finish(x, found, "expected #{this} to be one of #{exp}",
                "expected #{this} to not be one of #{exp}", &list);
}

NativeResult f_string(const CallContext &, CallArgs a) {
  Assertion x = with_message(a, 2);
  // The subject must be a string first, whatever not says.
  if (!is_text(x.subject)) {
    // A fresh assertion has no flags, so the false outcome below is an error even after not.
    Assertion plain;
    plain.subject = x.subject.clone();
    plain.message = x.message;
    return finish(plain, false, "expected #{this} to be a string", "");
  }
  // The argument is made a text: string(12) looks for "12".
  const std::string want = js_string_of(*a[1]);
  const bool ok = js_string_of(x.subject).find(want) != std::string::npos;
  const std::string shown = chai_inspect(Dynamic::from_text(want));
  return finish(x, ok, "expected #{this} to contain " + shown,
                "expected #{this} to not contain " + shown);
}

NativeResult f_match(const CallContext &ctx, CallArgs a) {
  Assertion x = with_message(a, 2);
  const Dynamic &re = read_through(*a[1]);
  // A text is the pattern itself; any other value that is no RegExp is the empty pattern,
  // which every text matches.
  std::string source, flags;
  // The source is read without a test, so a RegExp's map must hold one; flags may be missing.
  if (const ScriptMap *m = is_regexp(re) ? map_of(re) : nullptr) {
    source = js_string_of(*m->find("source"));
    flags = m->find("flags") ? js_string_of(*m->find("flags")) : "";
  } else if (is_text(re)) {
    source = js_string_of(re);
  }
  auto r = postman::call_native(ctx, "js_string_match", [&] {
    std::vector<Dynamic> args;
    // The subject is matched as text, so the number 404 matches /^4/.
    args.push_back(Dynamic::from_text(js_string_of(x.subject)));
    args.push_back(Dynamic::from_text(source));
    args.push_back(Dynamic::from_text(flags));
    return args;
  }());
  // A pattern that does not compile matches nothing; it raises no error of its own.
  const bool found = r && !read_through(*r).is_unit() && !is_js_null(*r);
  const std::string shown = "/" + source + "/" + flags;
  return finish(x, found, "expected #{this} to match " + shown,
                "expected #{this} not to match " + shown);
}

} // namespace

// subset is the list the assertion expects and superset the one it has; with contains unset the
// two must match in full.
bool chai_members_match(const Array &subset, const Array &superset, bool contains, bool ordered,
                        bool deep) {
  auto eq = [&](const Dynamic &p, const Dynamic &q) {
    return deep ? chai_deep_equal(p, q) : strict_equal(p, q);
  };
  // Equal lengths are also what lets the unordered search below stop at the expected side: once
  // each expected element has its own partner, none is left over.
  if (!contains && subset.size() != superset.size())
    return false;
  const Dynamic none;
  // With include, expected members past the end of the actual list are compared with
  // undefined, as chai's isSubsetOf does: [1] include.ordered.members [1, undefined] passes.
  if (ordered) {
    // The comparison starts at the first element, so [1, 2, 3] includes [1, 2] in order and not
    // [2, 3].
    for (std::size_t i = 0; i < subset.size(); ++i)
      if (!eq(subset[i], i < superset.size() ? superset[i] : none))
        return false;
    return true;
  }
  // With include the subset's duplicates all match one member; without it each member of
  // the actual list is used once.
  std::vector<bool> used(superset.size(), false);
  // For [1, 1, 2] expected and [1, 2, 2] given, the first 1 takes the only 1, the second finds
  // none left, and the lists do not match. With contains the same 1 would serve twice.
  for (const Dynamic &e : subset) {
    bool found = false;
    for (std::size_t i = 0; i < superset.size(); ++i)
      if ((contains || !used[i]) && eq(e, superset[i])) {
        used[i] = found = true;
        break;
      }
    if (!found)
      return false;
  }
  return true;
}

namespace {

NativeResult f_assert_members(const CallContext &, CallArgs a) {
  Assertion x = with_message(a, 2);
  const Dynamic &want = read_through(*a[1]);
  const Dynamic &v = read_through(x.subject);
  // The subject is tested first and then the argument. Sets and Maps are refused although they are
  // kept as arrays, and not does not change that.
  for (const Dynamic *list : {&v, &want})
    if (!list->is(Kind::array) || is_js_collection(*list))
      return std::unexpected(
          assertion_error(prefix(x) + "expected " + chai_obj_display(*list) + " to be an array"));
  const bool contains = x.has(Assertion::contains);
  const bool ordered = x.has(Assertion::ordered);
  std::string pos, neg;
  // The include word before members turns the question from the same members to a superset, in the
  // texts as in the comparison.
  if (contains) {
    const std::string subject = ordered ? "an ordered superset" : "a superset";
    pos = "expected #{this} to be " + subject + " of #{exp}";
    neg = "expected #{this} to not be " + subject + " of #{exp}";
  } else {
    const std::string subject = ordered ? "ordered members" : "members";
    pos = "expected #{this} to have the same " + subject + " as #{exp}";
    neg = "expected #{this} to not have the same " + subject + " as #{exp}";
  }
  const bool ok =
      chai_members_match(want.as_array(), v.as_array(), contains, ordered, x.has(Assertion::deep));
  return finish(x, ok, pos, neg, &want, &v);
}

// ----- properties

NativeResult check_property(const CallContext &ctx, Assertion x, const Dynamic &name,
                            const Dynamic *value) {
  // The one check behind property, ownProperty, include with an object, and change. The assertion
  // comes by value because its subject is replaced at the end; a null value pointer asks for
  // existence alone.
  const bool nested = x.has(Assertion::nested);
  const bool own = x.has(Assertion::own);
  const bool deep = x.has(Assertion::deep);
  const bool negate = x.has(Assertion::negate);
  const Dynamic &v = read_through(x.subject);
  const std::string_view name_type = js_typeof(name);
  // These four refusals come before any lookup and are returned directly, so not has no influence.
  // Nested syntax needs a path as text, so a number is refused there and accepted otherwise.
  if (nested && name_type != "string")
    return std::unexpected(assertion_error(
        prefix(x) + "the argument to property must be a string when using nested syntax"));
  if (nested && own)
    return std::unexpected(
        assertion_error(prefix(x) + "The \"nested\" and \"own\" flags cannot be combined."));
  if (!nested && name_type != "string" && name_type != "number")
    return std::unexpected(assertion_error(
        prefix(x) + "the argument to property must be a string, number, or symbol"));
  if (is_js_nullish(v))
    return std::unexpected(assertion_error(prefix(x) + "Target cannot be null or undefined."));
  const std::string key = js_string_of(name);
  // Empty means the property is missing; a property that holds undefined fills it with that value.
  std::optional<Dynamic> found;
  if (nested) {
    PathInfo info = path_info(ctx, v, key);
    if (info.exists)
      found = std::move(info.value);
  } else {
    // Without own the lookup also sees inherited members, so [1] has the property "push" and does
    // not have it as its own.
    found = own ? own_property_of(ctx, v, key) : property_of(ctx, v, key);
  }
  // Put together in this order, so deep and nested give "deep nested property" in the texts.
  std::string descriptor;
  if (deep)
    descriptor += "deep ";
  if (own)
    descriptor += "own ";
  if (nested)
    descriptor += "nested ";
  descriptor += "property ";
  const std::string shown = descriptor + chai_inspect(name);
  // not with a value skips the existence check: {} passes not.property("a", 1), as the value check
  // below covers a missing property.
  if (!negate || !value)
    if (auto e = check(x, found.has_value(), "expected #{this} to have " + shown,
                       "expected #{this} to not have " + shown))
      return std::unexpected(std::move(e));
  Dynamic got = found ? std::move(*found) : Dynamic();
  if (value) {
    const Dynamic &want = read_through(*value);
    // A missing property equals nothing, so property("a", undefined) fails on {} and holds on {a:
    // undefined}.
    const bool equal =
        found.has_value() && (deep ? chai_deep_equal(want, got) : js_strict_equal(want, got));
    if (auto e = check(x, equal, "expected #{this} to have " + shown + " of #{exp}, but got #{act}",
                       "expected #{this} to not have " + shown + " of #{act}", &want, &got))
      return std::unexpected(std::move(e));
  }
  // The chain moves on to the property's value, which is what makes property("a").that.equals(1)
  // work. After a passed not it is undefined for a missing property.
  x.subject = std::move(got);
  return give(std::move(x));
}

template <bool Own> NativeResult f_property(const CallContext &ctx, CallArgs a) {
  Assertion x = with_message(a, 3);
  if (Own)
    x.flags |= Assertion::own;
  // The number of arguments decides whether a value is compared, not the value: property("a",
  // undefined) compares with undefined, property("a") compares nothing.
  return check_property(ctx, std::move(x), read_through(*a[1]), a.size() > 2 ? a[2] : nullptr);
}

NativeResult f_assert_keys(const CallContext &ctx, CallArgs a) {
  Assertion x = receiver(a).copy();
  const Dynamic &v = read_through(x.subject);
  // A Set's keys are its members and a Map's its keys, compared as values; any other
  // subject's keys are the texts of its own enumerable properties (Object.keys), which
  // undefined and null have none of.
  const bool collection = is_js_collection(v);
  if (!collection && is_js_nullish(v))
    return std::unexpected(js_error(run_handles(ctx).setup->syntax == ScriptSyntax::postman
                                        ? "TypeError: Cannot convert undefined or null to object"
                                        : "TypeError: cannot convert to object"));
  std::vector<Dynamic> actual;
  // Arrays, byte strings and texts have their indexes as keys, written as text like an object's
  // keys.
  auto index_keys = [&](std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      actual.push_back(Dynamic::from_text(std::to_string(i)));
  };
  if (collection)
    for (const Dynamic &e : v.as_array())
      actual.push_back((is_js_map(v) ? js_map_key(e) : e).clone());
  else if (v.is(Kind::map))
    for (const std::string &k : js_ordered_keys(v.as_map()))
      actual.push_back(Dynamic::from_text(k));
  else if (v.is(Kind::array))
    index_keys(v.as_array().size());
  else if (v.is(Kind::blob))
    index_keys(v.as_blob().size());
  else if (is_text(v))
    index_keys(static_cast<std::size_t>(text_units(v)));
  std::vector<Dynamic> expected;
  const Dynamic &first = read_through(*a[1]);
  // For a Set or a Map the argument stays a value, so 1 and "1" are different keys; for other
  // subjects it becomes text, so keys(0) finds the "0" of an array.
  auto key = [&](const Dynamic &k) {
    return collection ? read_through(k).clone() : Dynamic::from_text(js_string_of(k));
  };
  const std::string first_type = chai_type(first);
  // As chai: only the first argument's type refuses a mix; keys("a", ["b"]) takes "b" as a key
  // text, so a script that passes under Postman passes here.
  if (!collection && a.size() > 2 && (first_type == "array" || first_type == "object"))
    return std::unexpected(assertion_error(
        prefix(x) + "when testing keys against an object or an array you must give a single "
                    "Array|Object|String argument or multiple String arguments"));
  // A single array stands for its elements and a single object for its keys, though not against a
  // Set or a Map, where an object is itself the key. In all other cases each argument is one key.
  if (a.size() == 2 && first_type == "array")
    for (const Dynamic &k : first.as_array())
      expected.push_back(key(k));
  else if (a.size() == 2 && first_type == "object" && !collection && map_of(first))
    for (const std::string &k : js_ordered_keys(*map_of(first)))
      expected.push_back(Dynamic::from_text(k));
  else
    for (std::size_t i = 1; i < a.size(); ++i)
      expected.push_back(key(*a[i]));
  // An empty list, as from keys([]), is refused whatever not says, or it would pass by asking
  // nothing.
  if (expected.empty())
    return std::unexpected(assertion_error(prefix(x) + "keys required"));
  const bool any = x.has(Assertion::any);
  const bool contains = x.has(Assertion::contains);
  const bool deep = x.has(Assertion::deep);
  // Without deep an object in a Set or as a Map key is compared by js_strict_equal and not by
  // content.
  auto has = [&](const Dynamic &k) {
    return std::any_of(actual.begin(), actual.end(), [&](const Dynamic &e) {
      return deep ? chai_deep_equal(e, k) : js_strict_equal(e, k);
    });
  };
  bool ok;
  // With any one key found is enough, and neither further keys nor include play a part.
  if (any)
    ok = std::any_of(expected.begin(), expected.end(), has);
  else {
    ok = std::all_of(expected.begin(), expected.end(), has);
    // Without include the counts must agree too, so {a: 1, b: 2} fails keys("a"), and keys("a",
    // "a") fails on {a: 1} with two against one.
    if (!contains)
      ok = ok && expected.size() == actual.size();
  }
  // The list is written before the keys are moved into arrays further down. Three keys read as
  // one, two, and three, with "or" in place of "and" after any.
  std::string list;
  if (expected.size() > 1) {
    for (std::size_t i = 0; i + 1 < expected.size(); ++i)
      list += (i ? ", " : "") + chai_inspect(expected[i]);
    list += (any ? ", or " : ", and ") + chai_inspect(expected.back());
  } else {
    list = chai_inspect(expected[0]);
  }
  const std::string words = std::string(expected.size() > 1 ? "keys " : "key ") + list;
  const std::string verb =
      std::string(collection && deep ? "deeply " : "") + (contains ? "contain " : "have ");
  // Both lists go into the error as expected and actual, so a diff can show them.
  Array exp_arr, act_arr;
  for (auto &k : expected)
    exp_arr.push_back(std::move(k));
  for (auto &k : actual)
    act_arr.push_back(std::move(k));
  const Dynamic e = Dynamic::from_array(std::move(exp_arr));
  const Dynamic act = Dynamic::from_array(std::move(act_arr));
  return finish(x, ok, "expected #{this} to " + verb + words,
                "expected #{this} to not " + verb + words, &e, &act);
}

} // namespace

namespace chai_words {

void WordTable::word(std::string_view w, scrivel::NativeFn f) {
  // Getter names live as long as the table: keep them in static storage.
  static std::deque<std::string> names;
  // The row keeps a view of the name and not a copy. A deque leaves its elements in place as it
  // grows, so earlier views stay valid, where a vector would move the strings.
  names.push_back("get$" + std::string(w));
  // A getter has one parameter, the chain itself.
  rows_.push_back({names.back(), f, 0, 1, {as_t}});
}

void WordTable::method(std::string_view name, scrivel::NativeFn f, std::uint8_t min_args,
                       std::uint8_t max_args) {
  // Recorded so that f_invalid can tell a method that was read and not called from an unknown
  // name.
  method_names().emplace(name);
  // One row for each number of arguments: a method with 1 to 2 gets rows with two and three
  // parameters, the chain counted. The row holds a view of name, so the text must outlive the
  // table.
  for (std::uint8_t n = min_args; n <= max_args; ++n) {
    scrivel::NativeFnDesc d{name, f, V, static_cast<std::uint8_t>(n + 1), {as_t}};
    // Parameter 0 is already the assertion's type; the rest take anything, since the methods check
    // types themselves with chai's own messages.
    for (std::uint8_t i = 1; i <= n; ++i)
      d.params[i] = T::any;
    rows_.push_back(d);
  }
}

} // namespace chai_words

namespace {

using D = scrivel::NativeFnDesc;

std::vector<D> build_table() {
  std::vector<D> t;
  // WordTable appends to t itself, so its rows and those pushed directly end up in one list.
  chai_words::WordTable words(t);
  auto word = [&](std::string_view w, scrivel::NativeFn f) { words.word(w, f); };
  auto method = [&](std::string_view name, scrivel::NativeFn f, std::uint8_t min_args,
                    std::uint8_t max_args) { words.method(name, f, min_args, max_args); };
  // Catches reads of a property that has no getter row of its own and passes the name on to
  // f_invalid.
  t.push_back({"index$get$", f_invalid, 0, 2, {as_t, T::string}});
  t.push_back({"chai_expect", f_expect, 0, 1, {T::any}});
  t.push_back({"chai_expect", f_expect, 0, 2, {T::any, T::any}});
  t.push_back({"chai_fail", f_fail, V, 0, {}});
  t.push_back({"chai_fail", f_fail, V, 1, {T::any}});
  t.push_back({"chai_fail", f_fail, V, 2, {T::any, T::any}});
  t.push_back({"chai_fail", f_fail, V, 3, {T::any, T::any, T::any}});
  t.push_back({"chai_fail", f_fail, V, 4, {T::any, T::any, T::any, T::any}});
  for (std::string_view w : {"to", "be", "been", "is_", "and", "has", "have", "with_", "that",
                             "which", "at", "of", "same", "but", "does", "still", "also"})
    word(w, f_chain);
  // Flag words have to stand before the method they affect, because a method reads the flags its
  // receiver carries.
  word("not", f_flag<Assertion::negate>);
  word("deep", f_flag<Assertion::deep>);
  word("nested", f_flag<Assertion::nested>);
  word("own", f_flag<Assertion::own>);
  word("ordered", f_flag<Assertion::ordered>);
  word("any", f_flag<Assertion::any, Assertion::all>);
  word("all", f_flag<Assertion::all, Assertion::any>);
  word("itself", f_flag<Assertion::itself>);
  // As a getter this is a filler word; the method of the same name, added below, checks the type.
  for (std::string_view w : {"a", "an"})
    word(w, f_chain);
  // Read as a word this sets the flag that keys, members and oneOf look at; called as a method it
  // searches the subject itself.
  for (std::string_view w : {"include", "includes", "contain", "contains"})
    word(w, f_flag<Assertion::contains>);
  // The word switches above, within and their kin to measuring length; the method below compares
  // the length with a number.
  for (std::string_view w : {"length", "lengthOf"})
    word(w, f_flag<Assertion::length>);
  word("ok", f_ok);
  // Called inside this build, so the method names of the response words are recorded for f_invalid
  // as well.
  chai_words::add_response_words(words);
  // The value words and methods.
  word("true_", f_true);
  word("false_", f_false);
  word("null_", f_null);
  word("undefined", f_undefined);
  word("NaN", f_nan);
  word("exist", f_exist);
  word("exists", f_exist);
  word("empty", f_empty);
  word("finite", f_finite);
  word("extensible", f_integrity<extensible_level>);
  word("sealed", f_integrity<sealed_level>);
  word("frozen", f_integrity<frozen_level>);
  word("arguments", f_arguments);
  word("Arguments", f_arguments);
  for (std::string_view n : {"a", "an"})
    method(n, f_a, 1, 2);
  for (std::string_view n : {"include", "includes", "contain", "contains"})
    method(n, f_assert_include, 1, 2);
  for (std::string_view n : {"equal", "equals", "eq"})
    method(n, f_assert_equal, 1, 2);
  for (std::string_view n : {"eql", "eqls"})
    method(n, f_eql, 1, 2);
  for (std::string_view n : {"above", "gt", "greaterThan"})
    method(n, f_compare<Cmp::above>, 1, 2);
  for (std::string_view n : {"least", "gte", "greaterThanOrEqual"})
    method(n, f_compare<Cmp::least>, 1, 2);
  for (std::string_view n : {"below", "lt", "lessThan"})
    method(n, f_compare<Cmp::below>, 1, 2);
  for (std::string_view n : {"most", "lte", "lessThanOrEqual"})
    method(n, f_compare<Cmp::most>, 1, 2);
  for (std::string_view n : {"length", "lengthOf"})
    method(n, f_length_of, 1, 2);
  for (std::string_view n : {"match_", "matches"})
    method(n, f_match, 1, 2);
  method("string", f_string, 1, 2);
  method("members", f_assert_members, 1, 2);
  method("oneOf", f_one_of, 1, 2);
  method("within", f_within, 2, 3);
  // One argument is accepted so that f_close_to can answer a missing delta with chai's own error.
  for (std::string_view n : {"closeTo", "approximately"})
    method(n, f_close_to, 1, 3);
  method("property", f_property<false>, 1, 3);
  for (std::string_view n : {"ownProperty", "haveOwnProperty"})
    method(n, f_property<true>, 1, 3);
  // At most four keys can be passed one by one; a longer list goes in as one array.
  for (std::string_view n : {"keys", "key"})
    method(n, f_assert_keys, 1, 4);
  method("assert_equal_loose", f_equal_loose, 2, 2);
  for (std::string_view n : {"throw_", "throws", "Throw"})
    method(n, f_throw, 0, 3);
  method("satisfy", f_satisfy, 1, 2);
  method("satisfies", f_satisfy, 1, 2);
  for (std::string_view n : {"change", "changes"})
    method(n, f_change<change_kind>, 1, 3);
  for (std::string_view n : {"increase", "increases"})
    method(n, f_change<increase_kind>, 1, 3);
  for (std::string_view n : {"decrease", "decreases"})
    method(n, f_change<decrease_kind>, 1, 3);
  method("by", f_by, 1, 1);
  for (std::string_view n : {"respondTo", "respondsTo"})
    method(n, f_respond_to, 1, 2);
  for (std::string_view n : {"instanceof", "instanceOf"})
    method(n, f_instance_of, 1, 2);
  return t;
}

} // namespace

bool chai_deep_equal(const Dynamic &ax, const Dynamic &bx) {
  const Dynamic &a = read_through(ax);
  const Dynamic &b = read_through(bx);
  if (js_strict_equal(a, b)) {
    // Strict equality holds between 0 and -0, and chai's deep equality does not, so the signs are
    // compared for zeros.
    if (is_numeric_value(a) && numeric_value(a) == 0)
      return std::signbit(numeric_value(a)) == std::signbit(numeric_value(b));
    return true;
  }
  // Two Date objects are deeply equal by their time.
  if (is_js_date(a) || is_js_date(b))
    return is_js_date(a) && is_js_date(b) &&
           (numeric_value(a) == numeric_value(b) ||
            (std::isnan(numeric_value(a)) && std::isnan(numeric_value(b))));
  // Numbers that are not strictly equal can still be deeply equal in one case, when both are NaN.
  if (is_numeric_value(a) && is_numeric_value(b))
    return std::isnan(numeric_value(a)) && std::isnan(numeric_value(b));
  // Two undefined or two nulls have already matched above, so here one nullish side means unequal.
  if (is_js_nullish(a) || is_js_nullish(b))
    return false;
  // Stops an array from being compared with a Set or an object with a function, which may be held
  // in the same form.
  if (type_word(a) != type_word(b))
    return false;
  if (a.is(Kind::array) && b.is(Kind::array)) {
    const Array &p = a.as_array();
    const Array &q = b.as_array();
    // Lengths first, so the loop can index both sides safely; elements are compared pair by pair
    // with the same rules.
    if (p.size() != q.size())
      return false;
    for (std::size_t i = 0; i < p.size(); ++i)
      if (!chai_deep_equal(p[i], q[i]))
        return false;
    return true;
  }
  if (a.is(Kind::blob) && b.is(Kind::blob))
    return a.as_blob() == b.as_blob();
  if (is_regexp(a) && is_regexp(b))
    return js_string_of(a) == js_string_of(b);
  const ScriptMap *p = map_of(a);
  const ScriptMap *q = map_of(b);
  // These own the plain maps made from Postman objects, and p and q point into them, so they must
  // live as long as the comparison below.
  Dynamic pa, qb;
  if (!p)
    if (auto pm = postman::as_pm_object(a)) {
      pa = pm->plain_map();
      p = map_of(pa);
    }
  if (!q)
    if (auto pm = postman::as_pm_object(b)) {
      qb = pm->plain_map();
      q = map_of(qb);
    }
  // Values that offer no keys to compare, such as two different functions, are unequal once strict
  // equality has failed.
  if (!p || !q)
    return false;
  auto pk = js_ordered_keys(*p);
  auto qk = js_ordered_keys(*q);
  // Sorted, so the order in which keys were added does not count: {a: 1, b: 2} equals {b: 2, a:
  // 1}.
  std::stable_sort(pk.begin(), pk.end());
  std::stable_sort(qk.begin(), qk.end());
  // The key lists must be the same, so {a: undefined} differs from {}. It also ensures that both
  // lookups below find their key.
  if (pk != qk)
    return false;
  for (const std::string &k : pk)
    if (!chai_deep_equal(*p->find(k), *q->find(k)))
      return false;
  return true;
}

std::span<const scrivel::NativeFnDesc> chai_functions() {
  // Built on the first call and not changed afterwards, so the span and the names in its rows stay
  // valid for the rest of the program. The language makes the first initialisation run once even
  // with several threads.
  static const std::vector<scrivel::NativeFnDesc> table = build_table();
  return table;
}

} // namespace selvor::script
