// res('path'): Bruno's response queries over script values.
#include "script/bruno/bruno_query.h"

#include "base/try.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/native_flags.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <charconv>

namespace selvor::script::bruno {

using scrivel::Array;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::ScriptMap;

namespace {

// Runs path queries over script values. parse_path turns the query text into an ordered list of
// steps, and run_bruno_query feeds the result of one step into the next, starting from a copy of
// the data. Name steps go through get_property, `[?]` steps through filter_step, and index steps
// are resolved in the loop itself. Lists between steps pass through normalize, so they are flat
// and an empty one becomes undefined. Path and property errors travel as plain text and turn into
// script errors only in run_bruno_query.
struct Step {
  enum class Kind : std::uint8_t { name, index, filter };
  Kind kind;
  bool deep = false;
  std::string name;
  std::uint64_t index = 0;
};

using Failure = std::string;

// The set JavaScript's \s matches, including the no-break space and the byte order mark.
bool is_space(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0d) || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f ||
         c == 0x3000 || c == 0xfeff;
}

// Drops white space anywhere in the path, inside names too: "a b . c" becomes "ab.c". The text is
// decoded as UTF-8 because several of the spaces take more than one byte.
std::string strip_spaces(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
    // A sequence cut off at the end of the text must not be read past it.
    n = std::min(n, s.size() - i);
    char32_t c = b;
    if (n > 1) {
      // The mask keeps the payload bits of the lead byte. For C2 A0, n is 2 and the mask 0x1f: 2
      // shifted by six, plus 0x20, gives 0xa0, a space to drop.
      c = b & (0xff >> (n + 1));
      for (std::size_t k = 1; k < n; ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    }
    if (!is_space(c))
      out.append(s.substr(i, n));
    i += n;
  }
  return out;
}

// "a..b[0]" gives the name a, the deep name b and the index 0. An empty path gives no steps, so
// the query returns the data itself.
std::expected<std::vector<Step>, Failure> parse_path(std::string_view given) {
  const std::string p = strip_spaces(given);
  std::vector<Step> steps;
  bool deep = false;
  const Failure malformed = "malformed Bruno query path: " + std::string(given);
  for (std::size_t i = 0; i < p.size();) {
    if (p[i] == '.') {
      if (i + 1 < p.size() && p[i + 1] == '.') {
        // The mark stays set until the next step is pushed, which takes it over and clears it.
        deep = true;
        i += 2;
      } else {
        ++i;
      }
      continue;
    }
    if (p[i] == '[') {
      const std::size_t close = p.find(']', i + 1);
      if (close == std::string::npos)
        return std::unexpected(malformed);
      std::string_view content = std::string_view(p).substr(i + 1, close - i - 1);
      i = close + 1;
      if (content == "?") {
        steps.push_back({Step::Kind::filter, deep, "", 0});
        deep = false;
        continue;
      }
      // from_chars takes no plus sign, so it is cut off first. A minus sign, trailing characters
      // as in "1a", and a number beyond 64 bits all end in the error below.
      std::string_view digits = content.starts_with('+') ? content.substr(1) : content;
      std::uint64_t n = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
      if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        return std::unexpected("unsupported Bruno query index: [" + std::string(content) + "]");
      steps.push_back({Step::Kind::index, deep, "", n});
      deep = false;
      continue;
    }
    if (p[i] == ']')
      return std::unexpected(malformed);
    // The name stops before the next dot or bracket, which the loop then reads as its own token.
    const std::size_t end = p.find_first_of(".[", i);
    std::string name = p.substr(i, end == std::string::npos ? std::string::npos : end - i);
    if (name.find(']') != std::string::npos)
      return std::unexpected(malformed);
    i = end == std::string::npos ? p.size() : end;
    if (name.empty())
      continue;
    steps.push_back({Step::Kind::name, deep, std::move(name), 0});
    deep = false;
  }
  return steps;
}

// Opens nested lists at any depth and drops undefined, but keeps null: [1, [2, [undefined, 3]]]
// gives 1, 2, 3.
void flatten_into(const Dynamic &value, Array &out) {
  const Dynamic &v = read_through(value);
  if (v.is_unit())
    return;
  if (!v.is(Kind::array)) {
    out.push_back(v.clone());
    return;
  }
  for (const Dynamic &e : v.as_array())
    flatten_into(e, out);
}

// Gives a value that is not a list back untouched. A list with nothing left after flattening
// becomes undefined, so callers never see an empty one.
Dynamic normalize(Dynamic value) {
  if (!read_through(value).is(Kind::array))
    return value;
  Array out;
  flatten_into(value, out);
  return out.empty() ? Dynamic() : Dynamic::from_array(std::move(out));
}

// On a list the name is read from each element, and elements without it vanish in normalize. A
// deep search of a map gives a list even for a single hit: `..id` on {"id": 1, "a": {"id": 2}}
// gives [1, 2].
std::expected<Dynamic, Failure> get_property(const Dynamic &value, const std::string &name,
                                             bool deep) {
  const Dynamic &v = read_through(value);
  if (v.is(Kind::array)) {
    Array results;
    for (const Dynamic &e : v.as_array()) {
      auto r = SELVOR_TRY(get_property(e, name, deep));
      results.push_back(std::move(r));
    }
    return normalize(Dynamic::from_array(std::move(results)));
  }
  // Scalars and null have no properties here and give undefined, not an error.
  if (!v.is(Kind::map) || is_js_null(v))
    return Dynamic();
  const ScriptMap &m = v.as_map();
  const Dynamic *own = m.find(name);
  Dynamic first = own ? read_through(*own).clone() : Dynamic();
  if (!deep)
    return normalize(std::move(first));
  Array results;
  results.push_back(std::move(first));
  for (const auto &e : m.entries()) {
    // The map's own match is already the first result. Its value is not searched further, so
    // {"id": {"id": 1}} yields only the outer one.
    if (e.key.str() == name)
      continue;
    const Dynamic &inner = read_through(e.value);
    // A null under another key ends the whole deep search with the TypeError JavaScript would
    // raise, while a null list element merely gives undefined.
    if (is_js_null(inner))
      return std::unexpected("TypeError: Cannot read properties of null (reading '" + name + "')");
    if (inner.is(Kind::array) || inner.is(Kind::map)) {
      auto r = SELVOR_TRY(get_property(inner, name, true));
      results.push_back(std::move(r));
    }
  }
  return normalize(Dynamic::from_array(std::move(results)));
}

// Null counts as plain, although it has to be told apart from ordinary maps.
bool plain_value(const Dynamic &v) {
  const Dynamic &r = read_through(v);
  return !r.is(Kind::array) && !(r.is(Kind::map) && !is_js_null(r));
}

// A single value is handled as a list of one and unwrapped again at the end. One function serves
// as filter or mapper, depending on what it returns for each item.
std::expected<Dynamic, scrivel::EvalErrorPtr>
filter_step(const scrivel::CallContext &ctx, const Dynamic &current, const Dynamic &filter) {
  const Dynamic &cur = read_through(current);
  const bool many = cur.is(Kind::array);
  Array items;
  if (many)
    for (const Dynamic &e : cur.as_array())
      items.push_back(read_through(e).clone());
  else
    items.push_back(cur.clone());
  const Dynamic &f = read_through(filter);
  Array kept;
  for (Dynamic &item : items) {
    // Undefined items never reach the filter, so a query that has already found nothing stays
    // undefined.
    if (item.is_unit())
      continue;
    if (f.is(Kind::fn_ptr)) {
      std::vector<Dynamic> args;
      args.push_back(item.clone());
      auto r = SELVOR_TRY(call_with_this(ctx, f.as_fn_ptr(), nullptr, std::move(args)));
      const Dynamic &res = read_through(r);
      // Only true keeps the item; false and undefined drop it. Any other result, even 0 or an
      // empty string, takes the item's place, so truthiness plays no part.
      if (res.is_bool() && res.as_bool())
        kept.push_back(std::move(item));
      else if (!(res.is_bool() || res.is_unit()))
        kept.push_back(res.clone());
    } else if (f.is(Kind::map) && !is_js_null(f)) {
      const ScriptMap *m = map_of(item);
      // An item that is no map leaves m null; keep is then false and the loop stops before m is
      // used.
      bool keep = m != nullptr && !is_js_null(item);
      for (const auto &e : f.as_map().entries()) {
        if (!keep)
          break;
        const Dynamic *mine = m->find(e.key.str());
        // Wanted values match only as scalars or null. A list or map on either side rejects the
        // item, and an empty filter map accepts any ordinary map.
        keep = mine && plain_value(*mine) && plain_value(e.value) &&
               script_values_deep_equal(read_through(*mine), read_through(e.value));
      }
      if (keep)
        kept.push_back(std::move(item));
    } else {
      return std::unexpected(js_error("query filter must be a function or object"));
    }
  }
  if (many)
    return normalize(Dynamic::from_array(std::move(kept)));
  return kept.empty() ? Dynamic() : normalize(std::move(kept.front()));
}

} // namespace

// The filter is looked at only when the path reaches `[?]`; without that step it is ignored.
std::expected<Dynamic, scrivel::EvalErrorPtr> run_bruno_query(const scrivel::CallContext &ctx,
                                                              const Dynamic &data,
                                                              std::string_view path,
                                                              const Dynamic *filter) {
  auto steps = parse_path(path);
  if (!steps)
    return std::unexpected(js_error(steps.error()));
  Dynamic current = read_through(data).clone();
  bool filtered = false;
  for (const Step &s : *steps) {
    if (s.kind == Step::Kind::name) {
      auto r = get_property(current, s.name, s.deep);
      if (!r)
        return std::unexpected(js_error(r.error()));
      current = std::move(*r);
    } else if (s.kind == Step::Kind::index) {
      const Dynamic &v = read_through(current);
      Dynamic next;
      if (v.is(Kind::array)) {
        // An index past the end gives undefined.
        if (s.index < v.as_array().size())
          next = read_through(v.as_array()[s.index]).clone();
      } else if (const ScriptMap *m = map_of(v); m && !is_js_null(v)) {
        // On a map the index is looked up as a decimal key, so [0] reads the member "0".
        if (const Dynamic *e = m->find(std::to_string(s.index)))
          next = read_through(*e).clone();
      }
      current = normalize(std::move(next));
    } else {
      // There is one filter argument, so a second `[?]` would have nothing of its own to apply.
      if (filtered)
        return std::unexpected(js_error("bruno query supports one filter or mapper"));
      filtered = true;
      if (!filter)
        return std::unexpected(js_error("missing function for query filter"));
      auto r = SELVOR_TRY(filter_step(ctx, current, *filter));
      current = std::move(r);
    }
  }
  return current;
}

namespace {

// Without a filter, a path containing `[?]` fails when that step is reached.
scrivel::NativeResult bruno_query2(const scrivel::CallContext &ctx, scrivel::CallArgs a) {
  return run_bruno_query(ctx, *a[0], script_value_to_text(read_through(*a[1])), nullptr);
}
scrivel::NativeResult bruno_query3(const scrivel::CallContext &ctx, scrivel::CallArgs a) {
  return run_bruno_query(ctx, *a[0], script_value_to_text(read_through(*a[1])), a[2]);
}

namespace T = scrivel::type_ids;
using native_flags::V;
const scrivel::NativeFnDesc bruno_query_table[] = {
    {"bruno_query", bruno_query2, V, 2, {T::any, T::any}},
    {"bruno_query", bruno_query3, V, 3, {T::any, T::any, T::any}},
};

} // namespace

std::span<const scrivel::NativeFnDesc> bruno_query_functions() { return bruno_query_table; }

} // namespace selvor::script::bruno
