/*
 * Turns script values into list items, keeps them in order, and answers the property reads and
 * method calls a script makes on a list. A value given to add goes through to_item, which gives it
 * the shape of the list's kind, and populate splits texts, arrays and header maps into such values
 * first. Lookups by key go through find_key, which get, one, upsert and indexOf share. Items leave
 * as copies, and methods that take a callback walk a copy of the list, so the callback may call
 * back into it. Free functions beside the class parse and write query texts and read item fields,
 * and the list relies on them for the same rules.
 */
#include "script/postman/pm_list.h"

#include "domain/text/ascii.h"
#include "domain/text/unicode_case.h"
#include "domain/url/percent_encoding.h"
#include "script/chai/chai_runtime.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/postman/header_text_line.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace selvor::script::postman {

namespace {

using scrivel::Array;
using scrivel::Kind;
using scrivel::ScriptMap;
using Args = std::vector<Dynamic>;

// Names that get_property hands out as bound methods. The table only makes a name readable;
// call_method compares names itself, so a new method needs an entry here and a branch there.
// contentSize is listed for all kinds, yet call_method answers it for header lists alone.
constexpr std::array<std::string_view, 28> list_methods = {
    "add",        "append",      "assimilate", "all",      "clear",    "count",   "each",
    "eachParent", "filter",      "find",       "get",      "has",      "idx",     "indexOf",
    "insert",     "insertAfter", "map",        "one",      "populate", "prepend", "reduce",
    "remove",     "repopulate",  "toJSON",     "toObject", "toString", "upsert",  "contentSize"};

bool is_text(const Dynamic &v) { return string_of(v) != nullptr; }

std::string trimmed(std::string_view s) { return std::string(trim_ascii(s)); }

// A field the source lacks stays absent instead of becoming an entry that holds undefined, so the
// item has only the optional fields it was given.
void copy_field(ScriptMap &out, const Dynamic &from, std::string_view name) {
  if (const ScriptMap *m = map_of(from); m && !is_js_null(from))
    if (const Dynamic *v = m->find(name))
      out.set(scrivel::ImmutableString(name), read_through(*v).clone());
}

// "k=v; Path=/; HttpOnly": the name and value first and last, the known attributes between.
Dynamic cookie_item_from_text(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t semi = text.find(';', start);
    // On the last piece semi is npos and the count is larger than what is left, which substr cuts
    // to the end of the text. At least one piece is pushed even for an empty text, so pieces[0]
    // below exists.
    pieces.push_back(text.substr(start, semi - start));
    if (semi == std::string_view::npos)
      break;
    start = semi + 1;
  }
  auto split = [](std::string_view piece) {
    const std::string t = trimmed(piece);
    // Only the first "=" separates, so "a=b=c" gives the name a and the value b=c. A piece without
    // one is a name with an empty value, as HttpOnly is.
    const std::size_t eq = t.find('=');
    if (eq == std::string::npos)
      return std::pair<std::string, std::string>(t, "");
    return std::pair<std::string, std::string>(trimmed(std::string_view(t).substr(0, eq)),
                                               trimmed(std::string_view(t).substr(eq + 1)));
  };
  ScriptMap m;
  auto [name, value] = split(pieces[0]);
  m.set("name", Dynamic::from_text(name));
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    auto [attribute, v] = split(pieces[i]);
    // Attribute names match in any ASCII case but are stored in the fixed spelling the items use.
    // An attribute not tested here is dropped.
    const std::string a = ascii_lower(attribute);
    if (a == "path" || a == "domain" || a == "expires")
      m.set(scrivel::ImmutableString(a), Dynamic::from_text(v));
    else if (a == "secure")
      m.set("secure", Dynamic::from_bool(true));
    else if (a == "httponly")
      m.set("httpOnly", Dynamic::from_bool(true));
  }
  m.set("value", Dynamic::from_text(value));
  return Dynamic::from_map(std::move(m));
}

// An undefined name counts as absent, so the key is used in its place; a null name is present and
// wins over the key.
Dynamic cookie_item_from_object(const Dynamic &x) {
  ScriptMap m;
  if (const Dynamic *name = item_field(x, "name"))
    m.set("name", name->clone());
  else if (const Dynamic *key = item_field(x, "key"))
    m.set("name", key->clone());
  for (std::string_view f :
       {"expires", "maxAge", "domain", "path", "secure", "httpOnly", "hostOnly", "session"})
    if (const Dynamic *v = item_field(x, f))
      m.set(scrivel::ImmutableString(f), v->clone());
  // These two are kept only when truthy: {name: "a", value: 0} becomes an item with no value at
  // all. cookie_value_text then gives "undefined" for it, while text_form writes "a=".
  for (std::string_view f : {"value", "extensions"})
    if (const Dynamic *v = item_field(x, f); v && js_truthy_value(*v))
      m.set(scrivel::ImmutableString(f), v->clone());
  return Dynamic::from_map(std::move(m));
}

// a%3Db gives a=b; a malformed escape or bytes that are no UTF-8 keep the text as it is.
std::string cookie_value_text(const Dynamic &item) {
  const Dynamic *v = item_field(item, "value");
  if (!v)
    return "undefined";
  std::string text = js_string_of(*v);
  // Every "%" is checked before anything is decoded, so one bad escape keeps the whole text: in
  // "%41 100%" the last "%" has no two digits after it and "%41" stays too. The cast to unsigned
  // char is needed because isxdigit is undefined for negative values.
  for (std::size_t i = text.find('%'); i != std::string::npos; i = text.find('%', i + 1))
    if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
      return text;
  std::string decoded = url::percent_decode(text);
  return url::is_valid_utf8(decoded) ? decoded : text;
}

bool has_brace(std::string_view s) {
  return s.find('{') != std::string_view::npos || s.find('}') != std::string_view::npos;
}

// "=" is escaped in keys only, since a query piece is split at its first "=" and later ones belong
// to the value. "%" is left alone, so a text that already holds "%26" is not escaped twice.
std::string escape_piece(std::string_view s, bool key) {
  std::string out;
  for (char c : s) {
    if (c == '&')
      out += "%26";
    else if (c == '#')
      out += "%23";
    else if (key && c == '=')
      out += "%3D";
    else
      out += c;
  }
  return out;
}

// {{placeholders}} are left as written.
std::string encode_component(std::string_view text, bool key) {
  if (text.find_first_of(key ? "&#=" : "&#") == std::string_view::npos)
    return std::string(text);
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t open = text.find("{{", at);
    const std::size_t close = open == std::string_view::npos ? open : text.find("}}", open);
    // Without a closing "}}", or with a brace inside the placeholder, the rest of the text is
    // escaped as ordinary text, later placeholders included. This is the one way out of the loop:
    // after a final placeholder, at equals the text's size and substr gives an empty tail. As a
    // value, "a&{{x&y}}&b" becomes "a%26{{x&y}}%26b".
    if (close == std::string_view::npos || has_brace(text.substr(open + 2, close - open - 2))) {
      out += escape_piece(text.substr(at), key);
      return out;
    }
    out += escape_piece(text.substr(at, open - at), key);
    out += text.substr(open, close + 2 - open);
    at = close + 2;
  }
}

// Nothing is percent-decoded here. "a=b=c" gives the value b=c, "b" gives null and "b=" gives an
// empty text; query_text relies on that difference to write "b" and "b=" back as they were.
Dynamic parse_query_param(std::string_view piece) {
  ScriptMap m;
  const std::size_t eq = piece.find('=');
  m.set("key", Dynamic::from_text(piece.substr(0, eq)));
  m.set("value",
        eq == std::string_view::npos ? js_null() : Dynamic::from_text(piece.substr(eq + 1)));
  return Dynamic::from_map(std::move(m));
}

// "Name: value" lines; continued lines join the one before.
std::vector<std::pair<std::string, std::string>> header_lines(std::string text) {
  // Folds are joined before the text is cut into lines, or a continued line would be read as a
  // header of its own. The three characters shrink to the space or tab that ended them, so "A:
  // b\r\n c" becomes "A: b c". A bare "\n" before a space is not a fold.
  for (std::string_view fold : {"\r\n ", "\r\n\t"})
    for (std::size_t i = text.find(fold); i != std::string::npos; i = text.find(fold, i))
      text.replace(i, 3, fold.substr(2));
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t start = 0;
  // The bound includes text.size(), so an empty text or one ending in a newline yields one empty
  // last line. The loop ends because that line sets start to one past the size.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    if (auto pair =
            selvor::postman::header_text_line(std::string_view(text).substr(start, end - start)))
      out.push_back(std::move(*pair));
    start = end + 1;
  }
  return out;
}

bool is_false(const Dynamic &v) { return v.is_bool() && !v.as_bool(); }

Dynamic array_copy(const Array &items) {
  Array out;
  for (const Dynamic &e : items)
    out.push_back(e.clone());
  return Dynamic::from_array(std::move(out));
}

// (item, index, all items), the arguments of every list callback; reduce puts its
// accumulator first.
Args callback_args(const Array &snapshot, std::size_t i, Dynamic *acc = nullptr) {
  // The array of all items is built anew for each call, so what a callback pushes to it is not
  // seen by the next call. A walk over n items therefore clones about n times n of them. The
  // accumulator is moved out, and the caller must assign it again before reading it.
  Args out;
  if (acc)
    out.push_back(std::move(*acc));
  out.push_back(snapshot[i].clone());
  out.push_back(Dynamic::from_int(static_cast<std::int64_t>(i)));
  out.push_back(array_copy(snapshot));
  return out;
}

} // namespace

// A null entry counts as present and returns a pointer; only an absent or undefined one returns
// none. The pointer refers to data the item holds, so it must not be used after the item or its
// list has changed.
const Dynamic *item_field(const Dynamic &item, std::string_view name) {
  const Dynamic &i = read_through(item);
  const ScriptMap *m = is_js_null(i) ? nullptr : map_of(i);
  const Dynamic *v = m ? m->find(name) : nullptr;
  return v && !read_through(*v).is_unit() ? &read_through(*v) : nullptr;
}

bool item_disabled(const Dynamic &item) {
  const Dynamic *d = item_field(item, "disabled");
  return d && d->is_bool() && d->as_bool();
}

Dynamic make_key_value_item(std::string_view key, std::string_view value, bool disabled) {
  ScriptMap m;
  m.reserve(disabled ? 3 : 2);
  m.set("key", Dynamic::from_text(key));
  m.set("value", Dynamic::from_text(value));
  if (disabled)
    m.set("disabled", Dynamic::from_bool(true));
  return Dynamic::from_map(std::move(m));
}

Array parse_query_text(std::string_view text) {
  Array out;
  std::size_t start = 0;
  while (true) {
    const std::size_t amp = text.find('&', start);
    const std::string_view piece = text.substr(start, amp - start);
    const bool last = amp == std::string_view::npos;
    // "a&&b" gives a, an item of two nulls, and b, which query_text writes back as "a&&b". An
    // empty last piece goes to parse_query_param instead, so an empty text gives one item with an
    // empty key and a null value, not an empty array.
    if (piece.empty() && !last) {
      ScriptMap m;
      m.set("key", js_null());
      m.set("value", js_null());
      out.push_back(Dynamic::from_map(std::move(m)));
    } else {
      out.push_back(parse_query_param(piece));
    }
    if (last)
      return out;
    start = amp + 1;
  }
}

std::string query_text(const Array &items) {
  std::string out;
  // A flag is needed because an enabled item can write nothing: for "&b" the output is still empty
  // when b is reached, and a test for empty output would lose the "&".
  bool first = true;
  for (const Dynamic &item : items) {
    if (item_disabled(item))
      continue;
    out += first ? "" : "&";
    first = false;
    const Dynamic *key = item_field(item, "key");
    if (key && is_text(*key))
      out += encode_component(script_value_to_text(*key), true);
    // A value that is not text, null included, writes neither "=" nor a value, so the key stands
    // alone.
    const Dynamic *value = item_field(item, "value");
    if (value && is_text(*value))
      out += "=" + encode_component(script_value_to_text(*value), false);
  }
  return out;
}

bool list_callable(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (v.is(Kind::fn_ptr))
    return true;
  PmHandle h = as_pm_object(v);
  return h && h->is_callable();
}

NativeResult call_list_callback(const CallContext &ctx, const Dynamic &callback, Args args,
                                std::string_view owner) {
  const Dynamic &f = read_through(callback);
  if (f.is(Kind::fn_ptr)) {
    auto r = call_with_this(ctx, f.as_fn_ptr(), nullptr, std::move(args));
    // A callback that reaches the variable whose method called it: the engine holds that
    // variable for the call.
    if (!r && !owner.empty() &&
        scrivel::innermost_eval_error(*r.error()).kind == scrivel::ErrorKind::ErrorDataRace)
      return std::unexpected(js_error("TypeError: the " + std::string(owner) +
                                      " is in use by the method that called this callback"));
    return r;
  }
  // An object whose invoke returns no result falls through to the same TypeError as a value that
  // cannot be called.
  if (PmHandle h = as_pm_object(f); h && h->is_callable())
    if (auto r = h->invoke(ctx, h, args))
      return std::move(*r);
  return std::unexpected(js_error("TypeError: callback is not a function"));
}

std::string_view PmList::class_name() const {
  switch (kind_) {
  case PmListKind::header:
    return "HeaderList";
  case PmListKind::cookie:
    return "CookieList";
  default:
    return "PropertyList";
  }
}

std::string PmList::key_field() const {
  if (kind_ == PmListKind::cookie)
    return "name";
  return kind_ == PmListKind::plain ? "id" : "key";
}

Array PmList::copies() const {
  Array out;
  for (const Dynamic &item : items_)
    out.push_back(read_through(item).clone());
  return out;
}

// Despite the name this is an array of item copies. A script that pushes to members, or to what
// all or toJSON returned, does not change the list.
Dynamic PmList::plain_map() const { return Dynamic::from_array(copies()); }

// The result is lower-cased for headers and cookies, so a caller must fold the text it compares
// with, as has does.
std::optional<std::string> PmList::item_key(const Dynamic &item) const {
  const Dynamic *key = item_field(item, key_field());
  if (!key || !js_truthy_value(*key))
    return std::nullopt;
  const std::string text = js_string_of(*key);
  return folds_case() ? unicode_lower(text) : text;
}

// The kind decides what a script sees: cookies give the decoded text, headers and plain items
// their value of whatever type, or undefined. For the two parameter kinds anything but text
// becomes an empty text, so the null value of "b" in "a=1&b" reads as empty.
Dynamic PmList::item_value(const Dynamic &item) const {
  if (kind_ == PmListKind::cookie)
    return Dynamic::from_text(cookie_value_text(item));
  const Dynamic *v = item_field(item, "value");
  if (kind_ == PmListKind::header || kind_ == PmListKind::plain)
    return v ? v->clone() : Dynamic();
  return v && is_text(*v) ? v->clone() : Dynamic::from_text("");
}

Dynamic PmList::to_item(const Dynamic &value, const Dynamic *second) const {
  const Dynamic &x = read_through(value);
  switch (kind_) {
  case PmListKind::plain:
    return x.clone();
  case PmListKind::cookie:
    return is_text(x) ? cookie_item_from_text(script_value_to_text(x)) : cookie_item_from_object(x);
  case PmListKind::header: {
    if (is_text(x)) {
      const std::string text = script_value_to_text(x);
      // With two texts the first is the value and the second the name. populate uses this order
      // for header maps, where {Accept: "x"} arrives as the value x with the name Accept.
      if (second && is_text(read_through(*second)))
        return make_key_value_item(script_value_to_text(read_through(*second)), text);
      // Only the first colon separates, so "Host: a:80" keeps a:80 as its value. Without a colon
      // the whole text is the name; the test below matters because npos + 1 wraps to 0 and would
      // repeat the whole text as the value.
      const std::size_t colon = text.find(':');
      return make_key_value_item(
          trimmed(std::string_view(text).substr(0, colon)),
          colon == std::string::npos ? "" : trimmed(std::string_view(text).substr(colon + 1)));
    }
    ScriptMap m;
    const Dynamic *key = item_field(x, "key");
    // Header keys always become text, a missing or falsy one an empty text, while the value keeps
    // its type.
    m.set("key", Dynamic::from_text(key && js_truthy_value(*key) ? js_string_of(*key) : ""));
    const Dynamic *v = item_field(x, "value");
    m.set("value", v ? v->clone() : Dynamic::from_text(""));
    copy_field(m, x, "system");
    copy_field(m, x, "disabled");
    return Dynamic::from_map(std::move(m));
  }
  case PmListKind::param:
  case PmListKind::form_param: {
    // One text is one parameter: "a=1&b=2" given to add becomes the key a with the value 1&b=2.
    // Splitting at "&" happens only in populate.
    if (is_text(x))
      return parse_query_param(script_value_to_text(x));
    ScriptMap m;
    const Dynamic *key = item_field(x, "key");
    const Dynamic *v = item_field(x, "value");
    // Key and value are written even when undefined, so both entries exist in each item made from
    // an object. Fields not copied below are dropped.
    m.set("key", key ? key->clone() : Dynamic());
    m.set("value", v ? v->clone() : Dynamic());
    copy_field(m, x, "disabled");
    if (kind_ == PmListKind::form_param) {
      copy_field(m, x, "type");
      copy_field(m, x, "src");
    }
    return Dynamic::from_map(std::move(m));
  }
  }
  return x.clone();
}

void PmList::add(const Dynamic &value, const Dynamic *second) {
  const Dynamic &x = read_through(value);
  if (x.is_unit() || is_js_null(x) || (x.is_float() && std::isnan(x.as_float())))
    return;
  Dynamic item = to_item(x, second);
  items_.push_back(std::move(item));
}

// Searches from the end, so the last of several items with one key is found. An undefined key is
// looked up as the text "undefined", and items with a missing or falsy key never match. The index
// holds only until items_ next changes.
std::optional<std::size_t> PmList::find_key(const Dynamic &key) const {
  const Dynamic &k = read_through(key);
  const std::string text = k.is_unit() ? "undefined" : js_string_of(k);
  const std::string field = key_field();
  // Names are looked up on every get: two ASCII names fold alike in every locale and are
  // compared in place; any other pair is folded as a whole.
  auto ascii = [](std::string_view t) {
    return std::ranges::all_of(t, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  const bool text_ascii = ascii(text);
  std::optional<std::string> folded;
  // Tests before it decrements, so an unsigned index can reach 0: three items are visited as 2, 1,
  // 0, and an empty list is not entered.
  for (std::size_t i = items_.size(); i-- > 0;) {
    const Dynamic *f = item_field(items_[i], field);
    if (!f || !js_truthy_value(*f))
      continue;
    const std::string name = js_string_of(*f);
    if (!folds_case()) {
      if (name == text)
        return i;
      continue;
    }
    if (text_ascii && ascii(name)) {
      if (iequals_ascii(name, text))
        return i;
      continue;
    }
    // The searched text is folded at most once, and only when a pair that is not all ASCII turns
    // up.
    if (!folded)
      folded = unicode_lower(text);
    if (unicode_lower(name) == *folded)
      return i;
  }
  return std::nullopt;
}

Dynamic PmList::get(const Dynamic &key) const {
  auto i = find_key(key);
  if (!i || read_through(items_[*i]).is_unit())
    return Dynamic();
  return item_value(items_[*i]);
}

Dynamic PmList::upsert(const Dynamic &value) {
  const Dynamic &x = read_through(value);
  if (x.is_unit() || is_js_null(x))
    return js_null();
  const Dynamic *key = item_field(x, key_field());
  const Dynamic none;
  // A value without the key field is searched as undefined, so it matches only an item whose key
  // reads "undefined" and is otherwise appended. A match is replaced in place: it keeps its
  // position, and earlier items with the same key stay.
  if (auto i = find_key(key ? *key : none)) {
    items_[*i] = to_item(x, nullptr);
    return Dynamic::from_bool(false);
  }
  add(x);
  return Dynamic::from_bool(true);
}

// Adds to what the list holds; repopulate clears it first. A text for a cookie or plain list is
// added whole as one item.
void PmList::populate(const Dynamic &value) {
  const Dynamic &x = read_through(value);
  if (is_text(x)) {
    const std::string text = script_value_to_text(x);
    if (kind_ == PmListKind::header) {
      for (auto &[k, v] : header_lines(text))
        items_.push_back(make_key_value_item(k, v));
      return;
    }
    if (kind_ == PmListKind::param || kind_ == PmListKind::form_param) {
      for (const Dynamic &item : parse_query_text(text))
        add(item);
      return;
    }
    add(x);
    return;
  }
  if (x.is(Kind::array)) {
    for (const Dynamic &e : x.as_array())
      add(e);
    return;
  }
  // Each entry becomes a header, so {key: "A", value: "b"} gives two headers named key and value;
  // add is the call that reads such an object as one header. A null is kept out of this branch and
  // ends in add, which ignores it.
  if (const ScriptMap *m = map_of(x); m && !is_js_null(x) && kind_ == PmListKind::header) {
    for (const auto &e : m->entries()) {
      const Dynamic name = Dynamic::from_string(e.key);
      add(e.value, &name);
    }
    return;
  }
  add(x);
}

// The arguments are read by position: the first leaves out disabled items, the second keeps the
// case of names, the fourth skips falsy keys, and the third is not read. Kinds that do not fold
// case keep names as written whatever the second says. By default a header Content-Type comes out
// as content-type.
Dynamic PmList::to_object(const Args &a) const {
  const bool exclude_disabled = js_truthy_value(arg_or_undefined(a, 0));
  const bool case_sensitive =
      !folds_case() || (a.size() >= 2 && js_truthy_value(arg_or_undefined(a, 1)));
  const bool sanitise = a.size() >= 4 && js_truthy_value(arg_or_undefined(a, 3));
  ScriptMap out;
  for (const Dynamic &item : items_) {
    const Dynamic *key = item_field(item, key_field());
    if (!key || (exclude_disabled && item_disabled(item)) || (sanitise && !js_truthy_value(*key)))
      continue;
    std::string name = js_string_of(*key);
    if (!case_sensitive)
      name = unicode_lower(name);
    Dynamic value = item_value(item);
    // Repeated names collect into an array: a=1, a=2, a=3 gives 1, then [1, 2], then [1, 2, 3]. A
    // first value that is itself an array is extended in the same way, not nested.
    Dynamic *old = out.find(name);
    if (!old) {
      out.set(scrivel::ImmutableString(name), std::move(value));
    } else if (read_through(*old).is(Kind::array)) {
      Array grown;
      for (const Dynamic &e : read_through(*old).as_array())
        grown.push_back(e.clone());
      grown.push_back(std::move(value));
      *old = Dynamic::from_array(std::move(grown));
    } else {
      Array pair;
      pair.push_back(read_through(*old).clone());
      pair.push_back(std::move(value));
      *old = Dynamic::from_array(std::move(pair));
    }
  }
  return Dynamic::from_map(std::move(out));
}

// Each header ends in CRLF, the last included, and contentSize counts these bytes: "A: b" alone is
// 6. A missing value is written as "undefined" for a header but as nothing for a cookie, whose
// value is written as stored, not decoded as get does.
std::string PmList::text_form() const {
  switch (kind_) {
  case PmListKind::header: {
    std::string out;
    for (const Dynamic &item : items_) {
      if (item_disabled(item))
        continue;
      const Dynamic *key = item_field(item, "key");
      const Dynamic *value = item_field(item, "value");
      out += (key ? js_string_of(*key) : "") + ": " + (value ? js_string_of(*value) : "undefined") +
             "\r\n";
    }
    return out;
  }
  case PmListKind::cookie: {
    std::string out;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const Dynamic *value = item_field(items_[i], "value");
      const std::string value_text = !value || is_js_null(*value) ? "" : js_string_of(*value);
      const Dynamic *name = item_field(items_[i], "name");
      out += i ? "; " : "";
      out += name && js_truthy_value(*name) ? js_string_of(*name) + "=" + value_text : value_text;
    }
    return out;
  }
  case PmListKind::plain:
    return "[object Object]";
  default:
    return query_text(items_);
  }
}

NativeResult PmList::get_property(const CallContext &, const PmHandle &self,
                                  std::string_view name) {
  if (name == "members")
    return plain_map();
  for (std::string_view m : list_methods)
    if (name == m)
      return bound_pm_method(self, name);
  return Dynamic();
}

// An empty optional means the list does not handle the name; a method without a result returns
// undefined instead. The two must stay distinct for the caller.
std::optional<NativeResult> PmList::call_method(const CallContext &ctx, const PmHandle &,
                                                std::string_view name, Args &a) {
  const Dynamic &a0 = arg_or_undefined(a, 0);
  const auto copy_at = [&](std::size_t i) { return read_through(items_[i]).clone(); };
  if (name == "add" || name == "append") {
    add(a0, a.size() > 1 ? &arg_or_undefined(a, 1) : nullptr);
    return NativeResult(Dynamic());
  }
  if (name == "all" || name == "toJSON")
    return NativeResult(plain_map());
  if (name == "clear") {
    items_.clear();
    return NativeResult(Dynamic());
  }
  if (name == "count")
    return NativeResult(Dynamic::from_int(static_cast<std::int64_t>(items_.size())));
  if (name == "get")
    return NativeResult(get(a0));
  if (name == "one") {
    auto i = find_key(a0);
    return NativeResult(i ? copy_at(*i) : Dynamic());
  }
  if (name == "has") {
    if (!is_text(a0))
      return NativeResult(Dynamic::from_bool(false));
    std::string key = script_value_to_text(a0);
    if (folds_case())
      key = unicode_lower(key);
    // All items are tried, not just the last: with a=1 and a=2, has("a", "1") is true although
    // get("a") gives 2. An item without a usable key has no key text and never equals the searched
    // one.
    for (const Dynamic &item : items_)
      if (item_key(item) == key &&
          (a.size() < 2 || js_strict_equal(item_value(item), arg_or_undefined(a, 1))))
        return NativeResult(Dynamic::from_bool(true));
    return NativeResult(Dynamic::from_bool(false));
  }
  if (name == "idx") {
    std::optional<std::int64_t> at;
    if (a0.is_int())
      at = a0.as_int();
    else if (a0.is_float() && std::isfinite(a0.as_float()))
      at = static_cast<std::int64_t>(std::trunc(a0.as_float()));
    if (!at || *at < 0 || static_cast<std::size_t>(*at) >= items_.size())
      return NativeResult(Dynamic());
    return NativeResult(copy_at(static_cast<std::size_t>(*at)));
  }
  if (name == "indexOf") {
    // A text is taken as a key and gives the position of the last item with it; any other value is
    // compared with the items themselves, first match first.
    if (is_text(a0)) {
      auto i = find_key(a0);
      return NativeResult(Dynamic::from_int(i ? static_cast<std::int64_t>(*i) : -1));
    }
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (js_strict_equal(items_[i], a0))
        return NativeResult(Dynamic::from_int(static_cast<std::int64_t>(i)));
    return NativeResult(Dynamic::from_int(-1));
  }
  if (name == "insert" || name == "insertAfter" || name == "prepend") {
    if (a0.is_unit() || is_js_null(a0))
      return NativeResult(Dynamic());
    Dynamic item = to_item(a0, nullptr);
    std::size_t at = name == "prepend" ? 0 : items_.size();
    if (name != "prepend") {
      const Dynamic &reference = arg_or_undefined(a, 1);
      // Scripts get items as copies, so a reference is also accepted when it is deeply equal. It
      // is compared with the whole item, never as a key. In [a, b, c] with reference b, insert
      // places at 1 and insertAfter at 2; an unknown reference leaves the position at the end.
      for (std::size_t i = 0; i < items_.size(); ++i)
        if (js_strict_equal(items_[i], reference) || chai_deep_equal(items_[i], reference)) {
          at = name == "insert" ? i : i + 1;
          break;
        }
    }
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return NativeResult(Dynamic());
  }
  if (name == "upsert")
    return NativeResult(upsert(a0));
  if (name == "populate" || name == "repopulate") {
    if (name == "repopulate")
      items_.clear();
    populate(a0);
    return NativeResult(Dynamic());
  }
  if (name == "toObject")
    return NativeResult(to_object(a));
  if (name == "toString")
    return NativeResult(Dynamic::from_text(text_form()));
  if (name == "contentSize") {
    if (kind_ != PmListKind::header)
      return std::nullopt;
    return NativeResult(Dynamic::from_int(static_cast<std::int64_t>(text_form().size())));
  }
  if (name == "eachParent")
    return NativeResult(Dynamic());
  if (name == "remove") {
    if (is_text(a0)) {
      std::string key = script_value_to_text(a0);
      if (folds_case())
        key = unicode_lower(key);
      // Removes each item with the key, where upsert touches only the last. An item with no key
      // counts as having an empty one.
      std::erase_if(items_, [&](const Dynamic &item) {
        const Dynamic *k = item_field(item, key_field());
        const std::string text = k ? js_string_of(*k) : "";
        return (folds_case() ? unicode_lower(text) : text) == key;
      });
      return NativeResult(Dynamic());
    }
    if (!list_callable(a0))
      return NativeResult(Dynamic());
    // The callbacks see a snapshot; what they change in the list meanwhile is lost.
    const Array snapshot = copies();
    Array kept;
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
      auto r = call_list_callback(ctx, a0, callback_args(snapshot, i), class_name());
      if (!r)
        return NativeResult(std::move(r));
      if (!js_truthy_value(read_through(*r)))
        kept.push_back(snapshot[i].clone());
    }
    // The list is replaced only after the last callback has succeeded, so a failing callback
    // leaves it without any removal.
    items_ = std::move(kept);
    return NativeResult(Dynamic());
  }
  if (name == "assimilate") {
    // The source is copied before the first upsert, so a list can assimilate itself without being
    // walked while it changes.
    Array source;
    if (auto other = as_pm_list(a0))
      source = other->copies();
    else if (a0.is(Kind::array))
      for (const Dynamic &e : a0.as_array())
        source.push_back(read_through(e).clone());
    else
      return NativeResult(Dynamic());
    std::vector<std::string> seen;
    for (const Dynamic &item : source)
      if (const ScriptMap *m = map_of(item); m && m->find(key_field())) {
        seen.push_back(js_string_of(*m->find(key_field())));
        upsert(item);
      }
    // A truthy second argument also drops keys the source did not have: a and b assimilating b and
    // c leaves b and c. Items without the key field stay.
    if (js_truthy_value(arg_or_undefined(a, 1)))
      std::erase_if(items_, [&](const Dynamic &item) {
        const ScriptMap *m = map_of(item);
        const Dynamic *k = m ? m->find(key_field()) : nullptr;
        return k && std::find(seen.begin(), seen.end(), js_string_of(*k)) == seen.end();
      });
    return NativeResult(Dynamic());
  }
  if (name == "each" || name == "filter" || name == "find" || name == "map") {
    if (name == "each" && !list_callable(a0))
      return NativeResult(Dynamic());
    // The walk uses this copy, so a callback may add or remove items: the changes stay in the list
    // but do not alter which items are visited.
    const Array snapshot = copies();
    Array out;
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
      Dynamic result;
      if (list_callable(a0)) {
        auto r = call_list_callback(ctx, a0, callback_args(snapshot, i), class_name());
        if (!r)
          return NativeResult(std::move(r));
        result = read_through(*r).clone();
      } else if (is_text(a0)) {
        const Dynamic *f = item_field(snapshot[i], script_value_to_text(a0));
        // A text names a field: map collects its values, undefined where it is missing, while
        // filter and find test it for truth.
        result = name == "map" ? (f ? f->clone() : Dynamic())
                               : Dynamic::from_bool(f && js_truthy_value(*f));
      } else if (const ScriptMap *criterion = map_of(a0);
                 criterion && !is_js_null(a0) && name != "map") {
        // All entries of the criterion must deeply equal the item's own, so an empty object
        // matches every item.
        bool all = true;
        for (const auto &e : criterion->entries()) {
          const ScriptMap *m = map_of(snapshot[i]);
          const Dynamic *f = m ? m->find(e.key.view()) : nullptr;
          all = all && f && chai_deep_equal(*f, e.value);
        }
        result = Dynamic::from_bool(all);
      }
      if (name == "each") {
        // Only the boolean false stops each; a callback that returns nothing or 0 lets it go on.
        if (is_false(result))
          break;
      } else if (name == "map") {
        out.push_back(std::move(result));
      } else if (js_truthy_value(result)) {
        if (name == "find")
          return NativeResult(snapshot[i].clone());
        out.push_back(snapshot[i].clone());
      }
    }
    if (name == "each" || name == "find")
      return NativeResult(Dynamic());
    return NativeResult(Dynamic::from_array(std::move(out)));
  }
  if (name == "reduce") {
    const Array snapshot = copies();
    std::size_t i = 0;
    Dynamic acc;
    // The number of arguments decides, so an explicit undefined is a real start value. Without one
    // the first item starts the result and calls begin at index 1; an empty list then gives
    // undefined without any call.
    if (a.size() >= 2) {
      acc = arg_or_undefined(a, 1).clone();
    } else {
      if (snapshot.empty())
        return NativeResult(Dynamic());
      acc = snapshot[0].clone();
      i = 1;
    }
    for (; i < snapshot.size(); ++i) {
      auto r = call_list_callback(ctx, a0, callback_args(snapshot, i, &acc), class_name());
      if (!r)
        return NativeResult(std::move(r));
      // callback_args moved the accumulator away, so it must be set here before the next round or
      // the return reads it.
      acc = read_through(*r).clone();
    }
    return NativeResult(std::move(acc));
  }
  return std::nullopt;
}

// The result shares ownership of the list, so it stays valid while the caller holds it.
std::shared_ptr<PmList> as_pm_list(const Dynamic &value) {
  return std::dynamic_pointer_cast<PmList>(as_pm_object(value));
}

} // namespace selvor::script::postman
