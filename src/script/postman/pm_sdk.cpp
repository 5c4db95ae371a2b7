/*
 * Gives scripts the classes of Postman's collection SDK as native objects. sdk_module_object hands
 * out the module; reading a class name on it makes an SdkConstructor, whose construct builds the
 * object for new and whose call_method answers that class's static functions. Variable scopes,
 * Variables, VariableLists and Collections are implemented here, while URLs, requests, responses,
 * bodies and property lists are built through the included helpers. VariableList and Property fill
 * tokens by one path: substitute_text scans the text and find_substitution asks each source in
 * turn. new_uuid supplies ids from a pool of random bytes kept per thread.
 */
#include "script/postman/pm_sdk.h"

#include "domain/dynamic/captured_time.h"
#include "domain/dynamic/dynamic_variables.h"
#include "domain/dynamic/random_source.h"
#include "domain/response/reason_phrase.h"
#include "domain/text/ascii.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/postman/pm_buffer.h"
#include "script/postman/pm_classes.h"
#include "script/postman/pm_list.h"
#include "script/postman/pm_request_body.h"
#include "script/postman/pm_small_objects.h"
#include "script/postman/pm_url.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <array>

namespace selvor::script::postman {

namespace {

using scrivel::Array;
using scrivel::Kind;
using scrivel::ScriptMap;
using Args = std::vector<Dynamic>;

// The one list behind both SdkModule's property lookup and its own_keys. A name added here becomes
// readable on the module, but it needs its own branch in SdkConstructor::construct to be built and
// rows in statics for its static functions. The array size must match: too many names do not
// compile, too few leave empty names at the end.
constexpr std::array<std::string_view, 16> class_names = {
    "VariableScope", "Request",    "Response",    "Url",         "CookieList", "HeaderList",
    "PropertyList",  "Collection", "RequestBody", "Header",      "Cookie",     "QueryParam",
    "Item",          "Property",   "Variable",    "VariableList"};

// Looks up an option and folds every kind of absence into a null pointer: no map, a JavaScript
// null, a missing key, or a value of undefined. A key holding JavaScript null is still found. The
// pointer refers into the given map, so it is good only while that map lives unchanged.
const Dynamic *entry(const Dynamic &map, std::string_view key) {
  const ScriptMap *m = map_of(map);
  const Dynamic *v = m && !is_js_null(map) ? m->find(key) : nullptr;
  return v && !read_through(*v).is_unit() ? &read_through(*v) : nullptr;
}

// An empty view for a value that is no pm object, which matches none of the class names it is
// later compared with.
std::string_view class_of(const Dynamic &v) {
  PmHandle h = as_pm_object(v);
  return h ? h->class_name() : std::string_view();
}

Dynamic texts(const std::vector<std::string> &parts) {
  Array out;
  for (const auto &p : parts)
    out.push_back(Dynamic::from_text(p));
  return Dynamic::from_array(std::move(out));
}

// QueryParam.parse: a piece without "=" has the value null.
Dynamic query_param_parse(const Dynamic &value) {
  return Dynamic::from_array(parse_query_text(js_string_of(value)));
}

// Url.parse: the raw argument and the parts the Url's own reading finds, placeholders kept
// whole; a part that is not there is undefined, and the query pieces stay "name=value".
Dynamic url_parse_map(const Dynamic &value) {
  const ParsedUrlText parts = parse_url_text(js_string_of(value));
  // Absent and empty stay distinct: a part that was not found becomes undefined, while a part
  // found with nothing in it becomes an empty text.
  auto text = [](const std::optional<std::string> &t) {
    return t ? Dynamic::from_text(*t) : Dynamic();
  };
  auto list = [](const std::optional<std::vector<std::string>> &l) {
    return l ? texts(*l) : Dynamic();
  };
  ScriptMap m;
  // raw keeps the argument as given, not its text: for the number 7 the parts are read from the
  // text form, but raw stays the number.
  m.set("raw", read_through(value).clone());
  m.set("protocol", text(parts.protocol));
  m.set("port", text(parts.port));
  m.set("hash", text(parts.hash));
  m.set("host", list(parts.host));
  m.set("path", list(parts.path));
  m.set("query", list(parts.query));
  return Dynamic::from_map(std::move(m));
}

// The items as a query text, as a query list writes itself: disabled items left out, a
// value that is no text without "=", "&" and "#" escaped.
Dynamic query_param_unparse(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  // Anything but an array, undefined included, has no items and gives the empty text.
  if (!v.is(Kind::array))
    return Dynamic::from_text("");
  Array items;
  for (const Dynamic &item : v.as_array())
    items.push_back(read_through(item).clone());
  return Dynamic::from_text(query_text(items));
}

// The header list's reading of a value (lines of text, an array of items, a map of names),
// as rows of key and value texts.
HeaderRows rows_from(const Dynamic &value) {
  // A temporary list does the reading, so every form of headers a HeaderList accepts is accepted
  // here by the same rules. An item without a key or a value gives an empty text in that place;
  // the row itself is kept.
  PmList list(PmListKind::header);
  list.populate(value);
  HeaderRows rows;
  for (const Dynamic &item : list.items()) {
    const Dynamic *k = item_field(item, "key");
    const Dynamic *v = item_field(item, "value");
    rows.emplace_back(k ? js_string_of(*k) : "", v ? script_value_to_text(*v) : "");
  }
  return rows;
}

// Builds the array of {key, value} maps that response_from_options stores under headerRows.
Dynamic rows_value(const HeaderRows &rows) {
  Array out;
  for (const auto &[k, v] : rows) {
    ScriptMap m;
    m.set("key", Dynamic::from_text(k));
    m.set("value", Dynamic::from_text(v));
    out.push_back(Dynamic::from_map(std::move(m)));
  }
  return Dynamic::from_array(std::move(out));
}

// The bytes of a Response's stream option: a Buffer, a blob, the {data: [bytes]} of a Buffer's
// JSON form (only its integers, each its lowest 8 bits) or a text's UTF-8; none for another value.
std::optional<std::string> stream_bytes_of(const Dynamic &value) {
  // The order decides for values that fit more than one form: a Buffer is read directly, before
  // its entries are looked at for a data array.
  if (auto bytes = buffer_bytes_of(value))
    return bytes;
  if (value.is(Kind::blob))
    return std::string(value.as_blob().begin(), value.as_blob().end());
  if (const Dynamic *data = entry(value, "data"); data && data->is(Kind::array)) {
    // For data [72, 300, "x"] the result is two bytes, 72 and 44: 300 & 0xff is 44, and the text
    // is skipped without leaving a gap. A data array with no integers gives an empty stream, which
    // is not the same as no stream.
    std::string bytes;
    for (const Dynamic &item : data->as_array())
      if (read_through(item).is_int())
        bytes.push_back(static_cast<char>(read_through(item).as_int() & 0xff));
    return bytes;
  }
  if (value.is(Kind::string))
    return script_value_to_text(value);
  return std::nullopt;
}

// A Response from {code, reason or status, header, body, stream, responseTime}.
Dynamic response_from_options(const Dynamic &options) {
  ScriptMap res;
  // The names cross over here: the option code becomes status in the result map, and the option
  // status, a text, can become statusText.
  const Dynamic *code = entry(options, "code");
  if (code)
    res.set("status", code->clone());
  // The first of these that is present wins: reason, status, the standard phrase of the code, then
  // "Unknown". The range test has to come before the cast to 16 bits, or a code of 65736 would
  // wrap to 200 and take that code's phrase.
  std::string status = "Unknown";
  if (const Dynamic *reason = entry(options, "reason"))
    status = script_value_to_text(*reason);
  else if (const Dynamic *given = entry(options, "status"))
    status = script_value_to_text(*given);
  else if (code && code->is_int() && code->as_int() >= 0 && code->as_int() <= 65535 &&
           !reason_phrase(static_cast<std::uint16_t>(code->as_int())).empty())
    status = std::string(reason_phrase(static_cast<std::uint16_t>(code->as_int())));
  res.set("statusText", Dynamic::from_text(status));
  if (const Dynamic *body = entry(options, "body"))
    res.set("text", Dynamic::from_text(script_value_to_text(*body)));
  if (const Dynamic *time = entry(options, "responseTime"))
    res.set("responseTime", time->clone());
  // Headers pass through a header list first, so the option may be text, an array or a map and
  // still arrives as uniform rows.
  if (const Dynamic *header = entry(options, "header"))
    res.set("headerRows", rows_value(rows_from(*header)));
  const Dynamic *cookies = entry(options, "cookie");
  const Dynamic *stream = entry(options, "stream");
  // Whether a body was given is passed as its own flag, which keeps a missing body apart from an
  // empty one. A missing cookie option goes on as undefined, a missing or unreadable stream as no
  // value.
  return pm_value(new_pm_response_from_options(
      Dynamic::from_map(std::move(res)), entry(options, "body") != nullptr,
      cookies ? cookies->clone() : Dynamic(), stream ? stream_bytes_of(*stream) : std::nullopt));
}

// new Header(value, key), new Header("Name: value") or new Header({key, value}): the item a
// header list makes of the arguments, marked as the SDK's.
Dynamic header_item(const Args &a) {
  const PmList headers(PmListKind::header);
  // The null pointer tells to_item that there was no second argument. An explicit undefined in
  // second place still counts as one, since only the argument count is tested.
  Dynamic item = headers.to_item(arg_or_undefined(a, 0), a.size() > 1 ? &a[1] : nullptr);
  // The mark goes on the item's own map through a prototype entry that carries the name, so key
  // and value are left as they were. An item that is no map gets no mark.
  if (ScriptMap *m = item.is(Kind::map) ? &item.as_map() : nullptr) {
    ScriptMap proto;
    proto.set("__js_name", Dynamic::from_text("PostmanHeader"));
    m->set("__js_proto", Dynamic::from_map(std::move(proto)));
  }
  return item;
}

// A variable scope of its own: the SDK's new VariableScope touches no tier of the run.
class LocalScope final : public PmClass {
public:
  std::string_view class_name() const override { return "VariableScope"; }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    // Method names are tried first, then the listing names, the mutation tracker and the listing
    // properties. A variable's value is not readable as a property of the scope; it takes get.
    for (std::string_view m : {"get", "set", "has", "unset", "clear", "toObject", "replaceIn"})
      if (name == m)
        return bound_pm_method(self, name);
    for (std::string_view m : scope_listing_names)
      if (name == m)
        return bound_pm_method(self, name);
    if (name == "mutations")
      return pm_value(new_mutation_tracker(mutations_));
    if (auto r = scope_property(listings(), name))
      return std::move(*r);
    return Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &self,
                                          std::string_view name, Args &a) override {
    // The shared listing methods get the first chance at the call. Only when they return nothing
    // is the name taken as one of this scope's own methods.
    if (auto r = scope_listing_method(ctx, self, name, a, listings()))
      return r;
    const std::string key = js_string_of(arg_or_undefined(a, 0));
    if (name == "get") {
      const Dynamic *v = values_.find(key);
      return NativeResult(v ? v->clone() : Dynamic());
    }
    if (name == "set") {
      values_.set(scrivel::ImmutableString(key), scope_set_value(a));
      ++*mutations_;
      return NativeResult(Dynamic());
    }
    // Only a text can hold tokens; any other argument comes back as a copy of itself.
    if (name == "replaceIn") {
      const Dynamic &text = read_through(arg_or_undefined(a, 0));
      if (!text.is_string())
        return NativeResult(text.clone());
      return NativeResult(Dynamic::from_text(replace_own_tokens(text.as_string().view())));
    }
    if (name == "has")
      return NativeResult(Dynamic::from_bool(values_.find(key) != nullptr));
    if (name == "unset") {
      values_.remove(key);
      ++*mutations_;
      return NativeResult(Dynamic());
    }
    if (name == "clear") {
      values_.clear();
      return NativeResult(Dynamic());
    }
    if (name == "toObject")
      return NativeResult(Dynamic::from_map(values_.clone()));
    return std::nullopt;
  }
  Dynamic plain_map() const override { return Dynamic::from_map(values_.clone()); }
  // Public so that variable_scope_from can fill it directly: the values a scope starts with do not
  // pass through set and so do not raise the mutation count.
  ScriptMap values_;

private:
  // {{name}} of one of this scope's variables becomes its value's text; other tokens stay, as
  // the SDK's scope leaves what it does not hold for another to fill.
  std::string replace_own_tokens(std::string_view text) const {
    // done marks the end of the text already copied. With x = 1 and y not held, "a {{x}} {{y}}"
    // has open 2 and close 5, so "a " and "1" are written and done becomes 7; {{y}} is then copied
    // with the rest, giving "a 1 {{y}}". The search runs over the original text, so tokens inside
    // an inserted value are not filled.
    std::string out;
    std::size_t done = 0;
    for (std::size_t open = text.find("{{"); open != std::string_view::npos;
         open = text.find("{{", open + 1)) {
      const std::size_t close = text.find_first_of("{}", open + 2);
      if (close == std::string_view::npos)
        break;
      // A name holds no brace. In "{{{x}}" the first try meets a third "{" and is dropped; the
      // next starts one character on and finds {{x}}. A single "}" does not close a token either.
      if (text[close] == '{' || !text.substr(close).starts_with("}}"))
        continue;
      const Dynamic *v = values_.find(text.substr(open + 2, close - open - 2));
      if (!v)
        continue;
      out.append(text.substr(done, open - done));
      out += js_string_of(*v);
      done = close + 2;
      // open stops on the token's last brace because the loop's own step adds one, so the search
      // goes on directly after the token.
      open = close + 1;
    }
    out.append(text.substr(done));
    return out;
  }
  // Both listings are the same here, a copy of all values, since this scope has no tiers to tell
  // apart. The result points at id_ and captures this, so it must not outlive the scope.
  ScopeListings listings() const {
    auto all = [this] { return NativeResult(Dynamic::from_map(values_.clone())); };
    return {&id_, all, all};
  }
  LazyUuid id_;
  // Held by shared pointer so that the tracker made for the mutations property is given this very
  // counter and not a copy of its number at that moment.
  std::shared_ptr<std::uint64_t> mutations_ = std::make_shared<std::uint64_t>(0);
};

// From [{key, value}], {values: [...]} or a plain object; a repeated key keeps its first place.
Dynamic variable_scope_from(const Dynamic &argument) {
  auto scope = std::make_shared<LocalScope>();
  const Dynamic *source = &argument;
  // A values entry takes over the whole reading: the other names of the object are ignored, and if
  // values is not an array the scope stays empty. Only an object without that entry is read as
  // names and values, so a variable called "values" cannot be given in the plain form.
  if (const ScriptMap *m = map_of(argument); m && !is_js_null(argument)) {
    if (const Dynamic *values = m->find("values")) {
      source = &read_through(*values);
    } else {
      for (const auto &e : m->entries())
        scope->values_.set(e.key, read_through(e.value).clone());
      return pm_value(scope);
    }
  }
  // An item without a key is skipped; one with a key but no value is still held, as undefined, so
  // has finds it.
  if (source->is(Kind::array))
    for (const Dynamic &item : source->as_array())
      if (const Dynamic *key = entry(read_through(item), "key")) {
        const Dynamic *v = entry(read_through(item), "value");
        scope->values_.set(scrivel::ImmutableString(script_value_to_text(*key)),
                           v ? v->clone() : Dynamic());
      }
  return pm_value(scope);
}

// The SDK's Variable: a key, a value kept through its type, and the flag that hides it from
// substitutions.
class SdkVariable final : public PmClass {
public:
  std::string_view class_name() const override { return "Variable"; }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    if (name == "key")
      return key.clone();
    // The property gives the value as stored, while get and valueOf give it converted. The two
    // differ after a direct assignment, which set_property does not convert.
    if (name == "value")
      return value.clone();
    if (name == "type")
      return Dynamic::from_text(type);
    if (name == "disabled")
      return disabled ? Dynamic::from_bool(true) : Dynamic();
    for (std::string_view m : {"get", "set", "valueOf", "toString", "cast", "toJSON"})
      if (name == m)
        return bound_pm_method(self, name);
    return Dynamic();
  }
  NativeResult set_property(const CallContext &, const PmHandle &, std::string_view name,
                            Dynamic v) override {
    // Stored without conversion: assigning "5" to value on a Variable of type number leaves the
    // text "5" in the property, and get returns the number 5.
    if (name == "value")
      value = std::move(v);
    else if (name == "key")
      key = std::move(v);
    return Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &, const PmHandle &,
                                          std::string_view name, Args &a) override {
    if (name == "get")
      return NativeResult(cast(value));
    if (name == "cast")
      return NativeResult(cast(arg_or_undefined(a, 0)));
    // set and valueOf with an argument both store the converted value. set ends here with
    // undefined, whereas valueOf goes on to the next test and returns what it has just stored.
    if (name == "set" || (name == "valueOf" && !a.empty())) {
      value = cast(arg_or_undefined(a, 0));
      if (name == "set")
        return NativeResult(Dynamic());
    }
    if (name == "valueOf")
      return NativeResult(cast(value));
    if (name == "toString")
      return NativeResult(Dynamic::from_text(text_form()));
    if (name == "toJSON")
      return NativeResult(plain_map());
    return std::nullopt;
  }
  std::vector<std::string> own_keys() const override { return {"type", "value", "key"}; }
  Dynamic plain_map() const override {
    ScriptMap m;
    m.set("type", Dynamic::from_text(type));
    m.set("value", value.clone());
    m.set("key", key.clone());
    if (disabled)
      m.set("disabled", Dynamic::from_bool(true));
    return Dynamic::from_map(std::move(m));
  }
  // null reads "null"; undefined reads "".
  std::string text_form() const override {
    // Works on the converted value, so a substituted Variable reads by its type and not by the raw
    // value a script may have assigned.
    const Dynamic v = cast(value);
    if (is_js_null(v))
      return "null";
    return v.is_unit() ? std::string() : js_string_of(v);
  }
  // The type's own conversion: string, boolean and number convert, any keeps the value (the
  // SDK's array and object types, which go through JSON, are kept as given here).
  Dynamic cast(const Dynamic &given) const {
    // Called both when a value is stored and when it is read, so it has to give the same result
    // when applied to its own output.
    const Dynamic &v = read_through(given);
    if (type == "string")
      return Dynamic::from_text(js_string_of(v));
    if (type == "boolean")
      return Dynamic::from_bool(js_truthy_value(v));
    if (type == "number")
      return js_number_value(js_number_of(v));
    return v.clone();
  }
  // From {key, value, type, disabled}; a type the SDK does not know leaves "any".
  void update(const Dynamic &definition) {
    // Reads only the entries that are present and leaves the other fields as they are; a
    // definition that is no object changes nothing.
    const ScriptMap *m = map_of(definition);
    if (!m || is_js_null(definition))
      return;
    if (const Dynamic *k = m->find("key"))
      key = read_through(*k).clone();
    // The type must be settled before the value, because cast goes by it: {type: "number", value:
    // "5"} stores the number 5, but read the other way round it would store the text under "any".
    // Case does not matter, so "String" is taken as "string".
    if (const Dynamic *t = m->find("type")) {
      const std::string name = ascii_lower(js_string_of(read_through(*t)));
      for (std::string_view known : {"string", "boolean", "number", "any", "array", "object"})
        if (name == known)
          type = name;
    }
    if (const Dynamic *v = m->find("value"))
      value = cast(*v);
    if (const Dynamic *d = m->find("disabled"))
      disabled = js_truthy_value(read_through(*d));
  }
  // Public because SdkVariableList reads the key, value and disabled flag of its members directly.
  Dynamic key, value;
  std::string type = "any";
  bool disabled = false;
};

// Null for anything that is not a Variable, whether another pm object or a plain value.
std::shared_ptr<SdkVariable> as_sdk_variable(const Dynamic &v) {
  return std::dynamic_pointer_cast<SdkVariable>(as_pm_object(read_through(v)));
}

std::shared_ptr<SdkVariable> sdk_variable_from(const Dynamic &definition) {
  // A Variable that already exists is returned itself, not copied. A list that adds it therefore
  // shares it with the script, and a later change through either shows in both.
  if (auto given = as_sdk_variable(definition))
    return given;
  auto v = std::make_shared<SdkVariable>();
  v->update(read_through(definition));
  return v;
}

class SdkVariableList;
std::shared_ptr<SdkVariableList> as_sdk_variable_list(const Dynamic &v);

// Where a substitution looks a name up: VariableLists, plain objects, and the dynamic values
// last, in the order given.
std::optional<Dynamic> find_substitution(const Array &sources, std::string_view key);

// {{name}} tokens filled from the sources, again and again while a pass fills one (a value may
// hold tokens of its own), as the SDK's substitutor does, at most 19 passes.
std::string substitute_text(std::string_view text, const Array &sources) {
  std::string value(text);
  // The limit ends values that refer to themselves: with a = "x{{a}}" each pass adds one x and
  // leaves a token, so "{{a}}" ends as 19 x's followed by {{a}}. A text whose tokens run out stops
  // sooner.
  for (int pass = 0; pass < 19; ++pass) {
    std::string out;
    std::size_t done = 0;
    bool replaced = false;
    for (std::size_t open = value.find("{{"); open != std::string::npos;) {
      const std::size_t close = value.find_first_of("{}", open + 2);
      if (close == std::string::npos)
        break;
      if (value[close] == '{') {
        open = value.find("{{", close);
        continue;
      }
      // At the very end of the text the compare has just one character to look at and so does not
      // match, which keeps a lone final "}" from closing a token.
      if (value.compare(close, 2, "}}") != 0) {
        open = value.find("{{", close + 1);
        continue;
      }
      // A token that no source fills is not written here. done stays before it, so it is copied
      // unchanged with the next stretch of text.
      if (auto found = find_substitution(
              sources, std::string_view(value).substr(open + 2, close - open - 2))) {
        out.append(value, done, open - done);
        out += js_string_of(*found);
        done = close + 2;
        replaced = true;
      }
      open = value.find("{{", close + 2);
    }
    // Without a replacement nothing has been written to out, so the loop must end before value
    // would be exchanged for it.
    if (!replaced)
      break;
    out.append(value, done, std::string::npos);
    value = std::move(out);
  }
  return value;
}

// Property.replaceSubstitutionsIn: a deep copy of the object with its texts filled.
Dynamic substitute_in(const Dynamic &given, const Array &sources) {
  const Dynamic &v = read_through(given);
  if (v.is_string())
    return Dynamic::from_text(substitute_text(v.as_string().view(), sources));
  if (v.is(Kind::array)) {
    Array out;
    for (const Dynamic &item : v.as_array())
      out.push_back(substitute_in(item, sources));
    return Dynamic::from_array(std::move(out));
  }
  if (v.is(Kind::map) && !is_js_null(v)) {
    // The values are replaced in a copy, so the script's object is untouched. Keys are kept as
    // they are, even when they look like tokens.
    ScriptMap out = v.as_map().clone();
    for (auto &e : out.entries())
      e.value = substitute_in(e.value, sources);
    return Dynamic::from_map(std::move(out));
  }
  return v.clone();
}

// The SDK's VariableList: Variables by key, a key added again replacing the one held.
class SdkVariableList final : public PmClass {
public:
  std::string_view class_name() const override { return "VariableList"; }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    for (std::string_view m : {"get", "has", "one", "all", "count", "toObject", "replace",
                               "substitute", "add", "append", "clear", "toJSON"})
      if (name == m)
        return bound_pm_method(self, name);
    return Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &, const PmHandle &self,
                                          std::string_view name, Args &a) override {
    const std::string key = js_string_of(arg_or_undefined(a, 0));
    if (name == "get") {
      // The disabled flag plays no part in get, has, one, all or toObject; it is looked at only
      // when tokens are filled.
      auto v = one(key);
      return NativeResult(v ? v->cast(v->value) : Dynamic());
    }
    if (name == "has")
      return NativeResult(Dynamic::from_bool(one(key) != nullptr));
    if (name == "one") {
      auto v = one(key);
      return NativeResult(v ? pm_value(v) : Dynamic());
    }
    if (name == "all") {
      Array out;
      for (const auto &v : members)
        out.push_back(pm_value(v));
      return NativeResult(Dynamic::from_array(std::move(out)));
    }
    if (name == "count")
      return NativeResult(Dynamic::from_int(static_cast<std::int64_t>(members.size())));
    if (name == "toObject") {
      ScriptMap m;
      for (const auto &v : members)
        m.set(scrivel::ImmutableString(js_string_of(v->key)), v->cast(v->value));
      return NativeResult(Dynamic::from_map(std::move(m)));
    }
    if (name == "toJSON") {
      Array out;
      for (const auto &v : members)
        out.push_back(v->plain_map());
      return NativeResult(Dynamic::from_array(std::move(out)));
    }
    if (name == "add" || name == "append") {
      add(arg_or_undefined(a, 0));
      return NativeResult(Dynamic());
    }
    if (name == "clear") {
      members.clear();
      return NativeResult(Dynamic());
    }
    if (name == "replace" || name == "substitute") {
      // The list itself is the first source, so its own enabled variables win over the sources
      // given in the second argument. That argument may be one source or an array of them.
      Array sources;
      sources.push_back(pm_value(self));
      if (a.size() > 1 && !read_through(a[1]).is_unit()) {
        const Dynamic &more = read_through(a[1]);
        if (more.is(Kind::array))
          for (const Dynamic &s : more.as_array())
            sources.push_back(read_through(s).clone());
        else
          sources.push_back(more.clone());
      }
      // The two methods divide the targets: replace fills a text, substitute fills an object.
      // Given the other kind, each returns a copy with its tokens still in place.
      const Dynamic &target = read_through(arg_or_undefined(a, 0));
      if (name == "replace")
        return NativeResult(
            target.is_string() && !target.as_string().empty()
                ? Dynamic::from_text(substitute_text(target.as_string().view(), sources))
                : target.clone());
      return NativeResult(map_of(target) && !is_js_null(target) ? substitute_in(target, sources)
                                                                : target.clone());
    }
    return std::nullopt;
  }
  Dynamic plain_map() const override {
    Array out;
    for (const auto &v : members)
      out.push_back(v->plain_map());
    return Dynamic::from_array(std::move(out));
  }
  // A key already held is replaced in its place.
  void add(const Dynamic &definition) {
    // The key is compared by its text, so a Variable with the key 1 replaces one with the key "1".
    // Replacing in place keeps the order that all and toJSON show.
    auto v = sdk_variable_from(definition);
    const std::string key = js_string_of(v->key);
    for (auto &m : members)
      if (js_string_of(m->key) == key) {
        m = v;
        return;
      }
    members.push_back(std::move(v));
  }
  // add keeps one member per key.
  std::shared_ptr<SdkVariable> one(std::string_view key) const {
    // The key is read from each member at every lookup because a script can assign a new key to a
    // Variable it got from one or all; a stored index would go stale. If two members come to share
    // a key that way, the first is found.
    for (const auto &m : members)
      if (js_string_of(m->key) == key)
        return m;
    return nullptr;
  }
  std::vector<std::shared_ptr<SdkVariable>> members;
};

std::shared_ptr<SdkVariableList> as_sdk_variable_list(const Dynamic &v) {
  return std::dynamic_pointer_cast<SdkVariableList>(as_pm_object(read_through(v)));
}

std::optional<Dynamic> find_substitution(const Array &sources, std::string_view key) {
  for (const Dynamic &given : sources) {
    const Dynamic &source = read_through(given);
    if (auto list = as_sdk_variable_list(source)) {
      // A disabled variable counts as not there, and the search goes on with the next source: with
      // h disabled in the list and {h: "b"} after it, {{h}} becomes b.
      if (auto v = list->one(key); v && !v->disabled)
        return Dynamic::from_text(v->text_form());
      continue;
    }
    // Pm objects other than a VariableList are passed over, so their properties never serve as
    // values.
    if (as_pm_object(source))
      continue;
    const ScriptMap *m = map_of(source);
    if (!m || is_js_null(source))
      continue;
    if (const Dynamic *v = m->find(key)) {
      // undefined and null leave the token; any other value reads as its text.
      const Dynamic &value = read_through(*v);
      // This ends the whole search, not just this source: with {h: null} before {h: "b"}, {{h}}
      // stays as it is.
      if (value.is_unit() || is_js_null(value))
        return std::nullopt;
      return value.clone();
    }
  }
  // Reached only when no source holds the name, so a script can override a dynamic name with its
  // own value. The lookup happens once per token, so a name used twice in a text is generated
  // twice.
  if (key.starts_with('$'))
    if (auto generated = dynamic_variable_value(key, CapturedTime::now(), system_random_fill))
      return Dynamic::from_text(*generated);
  return std::nullopt;
}

// Property.replaceSubstitutions(text, sources...) and replaceSubstitutionsIn(object, sources):
// an array argument is the list of sources itself.
NativeResult property_static(std::string_view method, const Args &a) {
  Array sources;
  const Dynamic &first = read_through(arg_or_undefined(a, 1));
  // With the sources in an array, later arguments are ignored. Otherwise replaceSubstitutions
  // takes every argument after the first as a source, while replaceSubstitutionsIn takes just the
  // second; left out, it adds an undefined source that the lookup skips.
  if (first.is(Kind::array)) {
    for (const Dynamic &s : first.as_array())
      sources.push_back(read_through(s).clone());
  } else if (method == "replaceSubstitutions") {
    for (std::size_t i = 1; i < a.size(); ++i)
      sources.push_back(read_through(a[i]).clone());
  } else {
    sources.push_back(first.clone());
  }
  const Dynamic &target = read_through(arg_or_undefined(a, 0));
  if (method == "replaceSubstitutions")
    return target.is_string() && !target.as_string().empty()
               ? Dynamic::from_text(substitute_text(target.as_string().view(), sources))
               : target.clone();
  return map_of(target) && !is_js_null(target) ? substitute_in(target, sources) : target.clone();
}
} // namespace

Dynamic own_variable_scope(const Dynamic &values) { return variable_scope_from(values); }

// Cuts the next 16 bytes from the pool and writes them as a version 4 UUID. The result is empty
// when the system gives no random bytes, so a caller must not count on 36 characters.
std::string new_uuid() {
  // Every pm object has an id and a script run builds several: the system's random bytes are
  // drawn for many ids at once, not with a call per id.
  thread_local std::array<std::uint8_t, 16 * 32> pool{};
  // Starting at the end makes the first call on each thread fill the pool. The test for an empty
  // pool is an equality, so the pool size has to stay a multiple of 16; at 512 bytes one fill
  // serves 32 ids.
  thread_local std::size_t used = pool.size();
  if (used == pool.size()) {
    // On failure used is left at the end, so the next call tries to fill the pool again and does
    // not hand out old bytes.
    if (!system_random_fill(pool))
      return {};
    used = 0;
  }
  std::array<std::uint8_t, 16> b{};
  std::copy_n(pool.begin() + static_cast<std::ptrdiff_t>(used), b.size(), b.begin());
  used += b.size();
  // Sets the version digit to 4 and keeps the low four bits: 0xab becomes 0x4b. The line for byte
  // 8 sets its top two bits to 10, the UUID variant, so 0xff becomes 0xbf.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
  std::string out;
  for (std::size_t i = 0; i < b.size(); ++i) {
    // A hyphen before bytes 4, 6, 8 and 10 gives the usual groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10)
      out += '-';
    append_hex_byte(out, b[i]);
  }
  return out;
}

namespace {

// A plain holder of an id and a list that collection_from fills once. Scripts can read the two
// properties; the work on the items is done by the PmList in items.
class Collection final : public PmClass {
public:
  std::string_view class_name() const override { return "Collection"; }
  NativeResult get_property(const CallContext &, const PmHandle &, std::string_view name) override {
    if (name == "id")
      return Dynamic::from_text(id);
    if (name == "items")
      return items.clone();
    return Dynamic();
  }
  std::string id;
  Dynamic items;
};

// {item: [...], id}: each item a copy of its map, with its request made a Request object.
Dynamic collection_from(const CallContext &ctx, const Dynamic &spec) {
  auto c = std::make_shared<Collection>();
  Array sources;
  // A single item that is not in an array is taken as a list of one; without an item entry the
  // collection is empty.
  if (const Dynamic *item = entry(spec, "item")) {
    if (item->is(Kind::array))
      for (const Dynamic &e : item->as_array())
        sources.push_back(read_through(e).clone());
    else
      sources.push_back(item->clone());
  }
  Array items;
  for (Dynamic &s : sources) {
    // An item that is no object still takes its place, as an empty map, so the count matches what
    // was given.
    ScriptMap m = map_of(s) && !is_js_null(s) ? map_of(s)->clone() : ScriptMap();
    // The request is exchanged inside the copied map, so the spec the script passed keeps its
    // plain request. An item without a request is left without one.
    if (Dynamic *request = m.find("request"))
      *request = pm_value(new_pm_request_from_spec(ctx, *request));
    items.push_back(Dynamic::from_map(std::move(m)));
  }
  // A list, as the SDK's PropertyList: scripts call count, each and get on it.
  c->items = pm_value(std::make_shared<PmList>(PmListKind::plain, std::move(items)));
  const Dynamic *id = entry(spec, "id");
  c->id = id ? js_string_of(*id) : new_uuid();
  return pm_value(c);
}

struct Static {
  std::string_view owner, method;
};
// Which static function belongs to which class. has_static tests both columns, so Url.parse and
// QueryParam.parse exist while parse on any other constructor reads as undefined.
constexpr Static statics[] = {
    {"Url", "isUrl"},
    {"Url", "parse"},
    {"Request", "isRequest"},
    {"Response", "isResponse"},
    {"RequestBody", "isRequestBody"},
    {"VariableScope", "isVariableScope"},
    {"Collection", "isCollection"},
    {"PropertyList", "isPropertyList"},
    {"CookieList", "isCookieList"},
    {"HeaderList", "isHeaderList"},
    {"Header", "isHeader"},
    {"Cookie", "isCookie"},
    {"QueryParam", "parse"},
    {"QueryParam", "unparse"},
    {"Property", "replaceSubstitutions"},
    {"Property", "replaceSubstitutionsIn"},
    {"Variable", "isVariable"},
    {"VariableList", "isVariableList"},
};

// One class serves every SDK constructor and tells them apart by name_ alone. It keeps no other
// state, so it does not matter which of several objects for the same name a script uses.
class SdkConstructor final : public PmClass {
public:
  // Keeps a view, not a copy, so the name must outlive the object. SdkModule passes entries of
  // class_names, which are string literals and last for the whole run.
  explicit SdkConstructor(std::string_view name) : name_(name) {}
  std::string_view class_name() const override { return name_; }
  // A constructor is a function to scripts (typeof gives "function"), though calling it
  // without new fails.
  bool is_callable() const override { return true; }
  std::string text_form() const override {
    return "function " + std::string(name_) + "() { [native code] }";
  }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    if (name == "name")
      return Dynamic::from_text(name_);
    if (has_static(name))
      return bound_pm_method(self, name);
    return Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &, const PmHandle &,
                                          std::string_view method, Args &a) override {
    // This gate lets the tests below go by little: once it has passed, parse can only belong to
    // Url or QueryParam, and unparse only to QueryParam.
    if (!has_static(method))
      return std::nullopt;
    const Dynamic &v = arg_or_undefined(a, 0);
    const std::string_view of = class_of(v);
    if (method == "parse")
      return NativeResult(name_ == "Url" ? url_parse_map(v) : query_param_parse(v));
    if (method == "unparse")
      return NativeResult(query_param_unparse(v));
    if (name_ == "Property")
      return property_static(method, a);
    return NativeResult(Dynamic::from_bool(is_instance(v, of)));
  }
  std::optional<NativeResult> construct(const CallContext &ctx, const PmHandle &,
                                        Args &a) override {
    if (name_ == "Url") {
      // Starts from an empty Url and lets fill read the argument, so a text and an object of parts
      // go through the same method.
      auto url = new_url_from_text("");
      url->fill(&ctx, arg_or_undefined(a, 0));
      return NativeResult(pm_value(url));
    }
    if (name_ == "Header")
      return NativeResult(header_item(a));
    if (name_ == "Request")
      return NativeResult(pm_value(new_pm_request_from_spec(ctx, arg_or_undefined(a, 0))));
    if (name_ == "Response")
      return NativeResult(response_from_options(arg_or_undefined(a, 0)));
    if (name_ == "HeaderList") {
      auto list = std::make_shared<PmList>(PmListKind::header);
      // The items come as the second argument, as in the SDK, where the first is the list's
      // parent; the first is not read here. The same holds for CookieList and VariableList.
      list->populate(arg_or_undefined(a, 1));
      return NativeResult(pm_value(list));
    }
    if (name_ == "CookieList") {
      auto list = std::make_shared<PmList>(PmListKind::cookie);
      if (arg_or_undefined(a, 1).is(Kind::array))
        for (const Dynamic &e : arg_or_undefined(a, 1).as_array())
          list->add(e);
      return NativeResult(pm_value(list));
    }
    if (name_ == "RequestBody")
      return NativeResult(pm_value(new_request_body(&ctx, arg_or_undefined(a, 0))));
    if (name_ == "Collection")
      return NativeResult(collection_from(ctx, arg_or_undefined(a, 0)));
    if (name_ == "VariableScope")
      return NativeResult(variable_scope_from(arg_or_undefined(a, 0)));
    // Given an existing Variable, new returns that same object, as sdk_variable_from does not copy
    // it.
    if (name_ == "Variable")
      return NativeResult(pm_value(sdk_variable_from(arg_or_undefined(a, 0))));
    if (name_ == "VariableList") {
      auto list = std::make_shared<SdkVariableList>();
      // An array adds its items one by one, and any other value except undefined and null is added
      // as a single definition. A repeated key replaces the earlier Variable: [{key: "a", value:
      // 1}, {key: "a", value: 2}] gives one member with the value 2.
      const Dynamic &items = read_through(arg_or_undefined(a, 1));
      if (items.is(Kind::array))
        for (const Dynamic &item : items.as_array())
          list->add(item);
      else if (!items.is_unit() && !is_js_null(items))
        list->add(items);
      return NativeResult(pm_value(list));
    }
    return std::nullopt;
  }

private:
  // By the class behind the object, never by its properties.
  bool is_instance(const Dynamic &v, std::string_view of) const {
    auto list = as_pm_list(v);
    const bool cookie_wrapper = of == "CookieList" && !list;
    // A PmList of any kind passes, so isPropertyList is also true of a header list; the tests for
    // cookie and header lists look at the kind as well.
    if (name_ == "PropertyList")
      return list || cookie_wrapper;
    if (name_ == "CookieList")
      return cookie_wrapper || (list && list->kind() == PmListKind::cookie);
    if (name_ == "HeaderList")
      return list && list->kind() == PmListKind::header;
    if (name_ == "RequestBody")
      return as_request_body(v) != nullptr;
    if (name_ == "Variable")
      return as_sdk_variable(v) != nullptr;
    if (name_ == "VariableList")
      return as_sdk_variable_list(v) != nullptr;
    if (name_ == "Header" || name_ == "Cookie")
      return false;
    // A constructor object bears its class's name without being one of its objects.
    return of == name_ && !list &&
           !std::dynamic_pointer_cast<SdkConstructor>(as_pm_object(read_through(v)));
  }
  bool has_static(std::string_view method) const {
    return std::ranges::any_of(
        statics, [&](const Static &s) { return s.owner == name_ && s.method == method; });
  }
  std::string_view name_;
};

// The object a script reads the SDK's classes from. An unknown name gives undefined, not an error.
class SdkModule final : public PmClass {
public:
  std::string_view class_name() const override { return "Object"; }
  NativeResult get_property(const CallContext &, const PmHandle &, std::string_view name) override {
    // The constructor is made on each read and gets the entry n, not the caller's name: both have
    // the same text, but only n is sure to live as long as the constructor.
    for (std::string_view n : class_names)
      if (n == name)
        return pm_value(std::make_shared<SdkConstructor>(n));
    return Dynamic();
  }
  std::vector<std::string> own_keys() const override {
    return {class_names.begin(), class_names.end()};
  }
};

// The method names handed to pm_method_functions. Besides static functions of the constructors
// they include methods called on Variable and VariableList objects, such as cast and substitute.
constexpr std::string_view static_names[] = {"replaceSubstitutions",
                                             "replaceSubstitutionsIn",
                                             "isVariable",
                                             "isVariableList",
                                             "valueOf",
                                             "cast",
                                             "replace",
                                             "substitute",
                                             "isUrl",
                                             "parse",
                                             "unparse",
                                             "isRequest",
                                             "isResponse",
                                             "isVariableScope",
                                             "isCollection",
                                             "isPropertyList",
                                             "isCookieList",
                                             "isHeaderList",
                                             "isHeader",
                                             "isCookie"};

} // namespace

Dynamic sdk_module_object() { return pm_value(std::make_shared<SdkModule>()); }

// The table is built on the first call and kept in a static, because the returned span only points
// at it and the entries must stay in place after the call ends.
std::span<const scrivel::NativeFnDesc> pm_sdk_functions() {
  static const std::vector<scrivel::NativeFnDesc> table = pm_method_functions(static_names);
  return table;
}

} // namespace selvor::script::postman
