/*
 * Writes a script value as one line of text in chai's form, cut towards a width budget. js_inspect
 * starts the walk at inspect, which picks a form by kind and is called again for members through
 * the list and property writers. One Options object passes by reference through the whole walk:
 * writers subtract the width of brackets, keys and names before they render what goes inside, so
 * the order of those steps decides where text is cut. The same object holds the stack of open
 * containers that ends cycles.
 */
#include "script/js/js_display.h"

#include "script/js/js_date_tag.h"
#include "script/js/js_map.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_set.h"
#include "script/js/js_values.h"
#include "script/js/utf16_text.h"
#include "script/moment/date_text.h"
#include "script/postman/pm_classes.h"
#include "script/postman/pm_object.h"
#include "script/run/event_loop.h"
#include "script/run/value_text.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace selvor::script {

namespace {

using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::ScriptMap;

constexpr std::string_view ellipsis = "…";

// The walk shares one budget that every step lowers, as chai's inspector does; the texts it
// measures are counted in UTF-16 units.
struct Options {
  double truncate = assertion_display_width;
  std::vector<const void *> seen;
  int depth = 0;
};

double units(std::string_view s) { return static_cast<double>(utf16_of(s).size()); }

// For a length of 1 or more the result fits it, ellipsis included: "abcdef" cut to 4 gives "abc…".
// Text of one unit or none comes back whole even when the budget is zero or negative, and an
// infinite length never cuts.
std::string cut(std::string_view s, double length) {
  const std::u16string u = utf16_of(s);
  const double n = static_cast<double>(u.size());
  if (1 > length && n > 1)
    return std::string(ellipsis);
  if (n > length && n > 1) {
    const auto keep = static_cast<std::size_t>(std::max(0.0, length - 1));
    return utf8_of(u.substr(0, keep)) + std::string(ellipsis);
  }
  return std::string(s);
}

bool needs_escape(char16_t c) {
  return c == u'\'' || c <= 0x1f || (c >= 0x7f && c <= 0x9f) || c == 0xad ||
         (c >= 0x600 && c <= 0x604) || c == 0x70f || c == 0x17b4 || c == 0x17b5 ||
         (c >= 0x200c && c <= 0x200f) || (c >= 0x2028 && c <= 0x202f) ||
         (c >= 0x2060 && c <= 0x206f) || c == 0xfeff || c >= 0xfff0;
}

std::string escape_text(std::string_view s) {
  const std::u16string u = utf16_of(s);
  if (std::none_of(u.begin(), u.end(), needs_escape))
    return std::string(s);
  std::u16string out;
  for (char16_t c : u) {
    if (!needs_escape(c)) {
      out += c;
      continue;
    }
    const char *named = nullptr;
    switch (c) {
    case u'\b':
      named = "\\b";
      break;
    case u'\t':
      named = "\\t";
      break;
    case u'\n':
      named = "\\n";
      break;
    case u'\f':
      named = "\\f";
      break;
    case u'\r':
      named = "\\r";
      break;
    case u'\'':
      named = "\\'";
      break;
    default:
      break;
    }
    char buf[8];
    if (!named) {
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
      named = buf;
    }
    for (const char *p = named; *p; ++p)
      out += static_cast<char16_t>(*p);
  }
  return utf8_of(out);
}

std::string inspect(const Dynamic &v, Options &o);

// Escapes before it cuts, so the budget counts what is shown: a newline costs two units. The 2
// pays for the quotes, which stay however short the text gets.
std::string inspect_string(std::string_view s, Options &o) {
  return "'" + cut(escape_text(s), o.truncate - 2) + "'";
}

std::string inspect_number(double x, Options &o) {
  // Zero keeps its sign, as chai writes it in the messages newman shows for the same test.
  if (x == 0)
    return std::signbit(x) ? "-0" : "+0";
  return cut(js_number_to_string(x), o.truncate);
}

// Leaves a key bare if it has only letters, digits and underscores and no leading digit; an empty
// key is quoted. The cast matters because isalnum is undefined for negative char values, which
// UTF-8 bytes can be.
std::string quote_key(std::string_view key) {
  bool plain = !key.empty() && !(key[0] >= '0' && key[0] <= '9');
  for (char c : key)
    plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
  if (plain)
    return std::string(key);
  // JSON supplies the escapes for control characters. The loop skips its outer double quotes, then
  // escapes ' and unescapes \" to suit single quotes: the key it's "x" becomes 'it\'s "x"'.
  std::string json = script_value_to_json_text(Dynamic::from_text(key));
  std::string out = "'";
  for (std::size_t i = 1; i + 1 < json.size(); ++i) {
    if (json[i] == '\'')
      out += "\\'";
    else if (json[i] == '\\' && json[i + 1] == '"') {
      out += '"';
      ++i;
    } else
      out += json[i];
  }
  return out + "'";
}

using Item = std::pair<std::string, const Dynamic *>;

// The key is never cut. Its width and the 2 for ": " come off first, so a long key can leave its
// value a negative budget, which cut accepts.
std::string inspect_property(const Item &item, Options &o) {
  o.truncate -= 2;
  const std::string key = quote_key(item.first);
  o.truncate -= units(key);
  return key + ": " + inspect(*item.second, o);
}

// Joins rendered items while they fit, then ends with a count of those left out. For [1, 2, 3, 4,
// 5, 6] and a budget of 14, the brackets leave 10: "1, 2, " takes 6, and "3, " would make 9 with
// no room for the 4 units of "…(4)", so the array reads [ 1, 2, …(4) ].
template <class T, class F>
std::string inspect_list(const std::vector<T> &list, Options &o, F &&item) {
  const std::size_t size = list.size();
  if (size == 0)
    return "";
  const double original = o.truncate;
  std::string output;
  std::string peek;
  std::string truncated;
  constexpr std::string_view sep = ", ";
  for (std::size_t i = 0; i < size; ++i) {
    const bool last = i + 1 == size;
    const bool second_to_last = i + 2 == size;
    truncated = std::string(ellipsis) + "(" + std::to_string(size - i) + ")";
    // Starts again from original, because rendering an item may lower o.truncate. The text made as
    // peek in the previous round is then reused, so it was cut to that round's budget.
    o.truncate = original - units(output) - (last ? 0 : 2);
    const std::string string = !peek.empty() ? peek : item(list[i], o) + (last ? "" : sep.data());
    const double next_length = units(output) + units(string);
    const double truncated_length = next_length + units(truncated);
    // The last item gives way to "…(1)" only if that marker fits; otherwise it is written even
    // though it runs over.
    if (last && next_length > original && units(output) + units(truncated) <= original)
      break;
    if (!last && !second_to_last && truncated_length > original)
      break;
    peek = last ? "" : item(list[i + 1], o) + (second_to_last ? "" : sep.data());
    // With two items left, the marker replaces them only when this item plus the marker is too
    // wide and both items together are too wide as well.
    if (!last && second_to_last && truncated_length > original &&
        next_length + units(peek) > original)
      break;
    output += string;
    // This item is already in output, so the marker must count one fewer than the one made at the
    // top of the round.
    if (!last && !second_to_last && next_length + units(peek) >= original) {
      truncated = std::string(ellipsis) + "(" + std::to_string(size - i - 1) + ")";
      break;
    }
    truncated.clear();
  }
  return output + truncated;
}

std::string inspect_entries(const std::vector<Item> &items, Options &o) {
  if (items.empty())
    return "{}";
  o.truncate -= 4;
  const std::string body = inspect_list(
      items, o, [](const Item &it, Options &opt) { return inspect_property(it, opt); });
  return "{ " + body + " }";
}

// The name is cut as chai's inspector cuts it, so messages read as Postman's and Bruno's do.
std::string function_text(std::string_view name, Options &o) {
  if (name.empty())
    return "[Function]";
  return "[Function " + cut(name, o.truncate - 11) + "]";
}

std::string_view fn_name_of(const Dynamic &v) { return js_function_name(v.as_fn_ptr()); }

// A missing key and a non-string value both give an empty string, so inspect_map asks find itself
// before it falls back to "Error" as a name.
std::string text_of_key(const ScriptMap &m, std::string_view key) {
  const Dynamic *v = m.find(key);
  const scrivel::ImmutableString *s = v ? string_of(*v) : nullptr;
  return s ? s->str() : std::string();
}

// Circular values show as chai shows them; a depth bound keeps a walk finite whatever holds
// what.
struct SeenGuard {
  Options &o;
  bool circular = false;
  // seen holds only the containers open on the current path, so an object that appears twice side
  // by side is written twice, and only one inside itself is circular. The depth bound gives the
  // same answer: with 201 containers open, the next one reads as circular.
  SeenGuard(Options &opt, const void *p) : o(opt) {
    circular = std::find(o.seen.begin(), o.seen.end(), p) != o.seen.end() || o.depth > 200;
    if (!circular) {
      o.seen.push_back(p);
      ++o.depth;
    }
  }
  ~SeenGuard() {
    // A circular guard pushed nothing, so popping here would remove the entry of an enclosing
    // container.
    if (!circular) {
      o.seen.pop_back();
      --o.depth;
    }
  }
};

bool is_error_detail(std::string_view key) {
  static constexpr std::string_view keys[] = {"stack",   "line",       "column",     "name",
                                              "message", "fileName",   "lineNumber", "columnNumber",
                                              "number",  "description"};
  return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

std::string inspect_map(const ScriptMap &m, Options &o) {
  // chai's inspector cuts the source only, keeping the flags whole.
  if (text_of_key(m, "__js_type") == "RegExp") {
    const std::string flags = text_of_key(m, "flags");
    return "/" + cut(text_of_key(m, "source"), o.truncate - (2 + units(flags))) + "/" + flags;
  }
  // A map with a prototype is a class, a function to chai; instances carry `__js_class`.
  if (m.find("__js_proto"))
    return function_text(text_of_key(m, "__js_name"), o);
  const scrivel::Array *chain = nullptr;
  if (const Dynamic *c = m.find("__js_class"); c && read_through(*c).is(Kind::array))
    chain = &read_through(*c).as_array();
  // Error anywhere in the class chain is enough, so an instance of a subclass takes the error form
  // below and not the form for named instances.
  const bool error = text_of_key(m, "__js_type") == "Error" ||
                     (chain && std::any_of(chain->begin(), chain->end(), [](const Dynamic &n) {
                        const scrivel::ImmutableString *s = string_of(n);
                        return s && s->view() == "Error";
                      }));
  std::vector<Item> items;
  for (const std::string &key : js_ordered_keys(m)) {
    const Dynamic *value = m.find(key);
    // An instance holds its class's methods; chai shows only its own data.
    if (chain && read_through(*value).is(Kind::fn_ptr))
      continue;
    if (error && is_error_detail(key))
      continue;
    items.emplace_back(key, value);
  }
  SeenGuard guard(o, &m);
  if (guard.circular)
    return "[Circular]";
  if (error) {
    // "Name: message", then any other members: chai's form of an error ("Name" alone when
    // the message is empty, as chai writes it).
    const std::string name = m.find("name") ? text_of_key(m, "name") : "Error";
    o.truncate -= units(name);
    const std::string message = text_of_key(m, "message");
    const std::string shown = message.empty() ? "" : ": " + cut(message, o.truncate);
    o.truncate -= units(shown) + 5;
    if (items.empty())
      return name + shown;
    return name + shown + " { " +
           inspect_list(items, o,
                        [](const Item &it, Options &opt) { return inspect_property(it, opt); }) +
           " }";
  }
  // An instance of a script class shows its class name first, as chai does.
  if (chain && !chain->empty())
    if (const scrivel::ImmutableString *name = string_of((*chain)[0]); name && !name->empty()) {
      // The first entry of the chain names the class, and it is not cut: an instance of Foo whose
      // a is 1 reads Foo{ a: 1 }.
      o.truncate -= units(name->str());
      return name->str() + inspect_entries(items, o);
    }
  return inspect_entries(items, o);
}

std::string inspect(const Dynamic &value, Options &o) {
  const Dynamic &v = read_through(value);
  if (is_js_null(v))
    return "null";
  switch (v.kind()) {
  case Kind::unit:
    return "undefined";
  case Kind::boolean:
    return v.as_bool() ? "true" : "false";
  case Kind::integer:
  case Kind::floating:
    // A Date is a number by kind, so this test must come before inspect_number. A moment carries
    // another tag and is written as its number.
    if (is_js_date(v)) {
      // A Date as its ISO text; the time part is cut, never the date.
      const double x = numeric_value(v);
      // The finite test guards the cast, as converting NaN or infinity to an integer is undefined.
      const auto iso =
          std::isfinite(x) ? dates::iso_text(static_cast<std::int64_t>(x)) : std::nullopt;
      if (!iso)
        return "Invalid Date";
      // For 1970-01-01T00:00:00.000Z and a budget of 15, the date and the T take 11 and the time
      // is cut to 4, giving 1970-01-01T00:…
      const std::size_t t = iso->find('T');
      return iso->substr(0, t + 1) +
             cut(std::string_view(*iso).substr(t + 1), o.truncate - static_cast<double>(t) - 1);
    }
    return inspect_number(numeric_value(v), o);
  case Kind::string:
  case Kind::character:
    return inspect_string(js_string_of(v), o);
  case Kind::fn_ptr:
    return function_text(fn_name_of(v), o);
  case Kind::array: {
    const scrivel::Array &a = v.as_array();
    // Sets and Maps are arrays marked by a tag, so they must be handled before the plain array
    // form.
    if (v.tag() == js_set_tag || v.tag() == js_map_tag) {
      // chai's inspector writes a Map of one entry as Map{} too, as it counts one entry less.
      const bool map = v.tag() == js_map_tag;
      if (a.size() <= (map ? 1u : 0u))
        return map ? "Map{}" : "Set{}";
      SeenGuard guard(o, &a);
      if (guard.circular)
        return "[Circular]";
      o.truncate -= 7;
      std::vector<const Dynamic *> items;
      for (const Dynamic &e : a)
        items.push_back(&e);
      const std::string body =
          map ? inspect_list(items, o,
                             [](const Dynamic *e, Options &opt) {
                               opt.truncate -= 4;
                               const std::string key = inspect(js_map_key(*e), opt);
                               opt.truncate -= units(key);
                               return key + " => " + inspect(js_map_value(*e), opt);
                             })
              : inspect_list(items, o,
                             [](const Dynamic *e, Options &opt) { return inspect(*e, opt); });
      return (map ? "Map{ " : "Set{ ") + body + " }";
    }
    if (a.empty())
      return "[]";
    SeenGuard guard(o, &a);
    if (guard.circular)
      return "[Circular]";
    o.truncate -= 4;
    std::vector<const Dynamic *> items;
    for (const Dynamic &e : a)
      items.push_back(&e);
    return "[ " +
           inspect_list(items, o, [](const Dynamic *e, Options &opt) { return inspect(*e, opt); }) +
           " ]";
  }
  case Kind::map:
    return inspect_map(v.as_map(), o);
  case Kind::host: {
    if (auto form = postman::pm_response_display_form(v))
      return inspect(*form, o);
    if (auto pm = postman::as_pm_object(v)) {
      Dynamic plain = pm->plain_map();
      return inspect(plain, o);
    }
    if (v.as_host().host_type_id() == JsPromise::type_id)
      return "Promise{…}";
    return "{}";
  }
  default:
    return script_value_to_text(v);
  }
}

} // namespace

// Writes the remaining budget back to options, so a caller that passes the same object for a
// second value goes on with what this walk left.
std::string js_inspect(const Dynamic &v, InspectOptions &options) {
  Options o;
  o.truncate = options.truncate;
  std::string out = inspect(v, o);
  options.truncate = o.truncate;
  return out;
}

std::string js_inspect(const Dynamic &v, double truncate) {
  InspectOptions o{truncate};
  return js_inspect(v, o);
}

} // namespace selvor::script
