// Node's util.inspect, the subset script values can reach: the same line breaking
// (reduceToSingleString), column grouping of long arrays (groupArrayElements), depth and
// circular markers, so that a script's console lines read as they do under newman and bru.
#include "script/js/js_console_text.h"

#include "script/js/js_date_tag.h"
#include "script/js/js_json.h"
#include "script/js/js_map.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_set.h"
#include "script/js/js_values.h"
#include "script/js/utf16_text.h"
#include "script/moment/date_text.h"
#include "script/postman/pm_object.h"
#include "script/run/run_handles.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

namespace selvor::script {

namespace {

using scrivel::Array;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::ScriptMap;

// All four limits count UTF-16 units, nesting levels or items, not bytes. compact serves twice: it
// caps how many levels may share one line, and times four it caps the columns of a grouped array.
constexpr std::size_t break_length = 80;
constexpr std::int64_t max_depth = 2;
constexpr std::size_t max_array_length = 100;
constexpr std::size_t compact = 3;

// Measures as a script's length property does, since the wrapping sums depend on it: "é" is two
// bytes but counts 1, and a character outside the basic plane counts 2.
std::size_t width(std::string_view s) { return utf16_of(s).size(); }

// Decides whether a key is printed bare. Only ASCII-style names pass, so a_1 stays bare while a-b,
// $x and the empty key come out quoted. The casts matter because isalpha and isalnum are undefined
// for negative char values.
bool is_identifier(std::string_view key) {
  if (key.empty() || !(std::isalpha(static_cast<unsigned char>(key[0])) || key[0] == '_'))
    return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

// strEscape: single quotes unless the text holds one; then double quotes, else backticks,
// else single quotes with the quote escaped.
std::string node_quoted(std::string_view s) {
  char quote = '\'';
  if (s.find('\'') != std::string_view::npos) {
    if (s.find('"') == std::string_view::npos)
      quote = '"';
    else if (s.find('`') == std::string_view::npos && s.find("${") == std::string_view::npos)
      quote = '`';
  }
  // Indexed by c - 8, so the order must follow codes 8 to 13: a line feed, 10, picks entry 2.
  static constexpr const char *named[] = {"\\b", "\\t", "\\n", "\\x0B", "\\f", "\\r"};
  std::string out(1, quote);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    char hex[8];
    if (c >= 8 && c <= 13) {
      out += named[c - 8];
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      // U+0080 to U+009F are encoded as 0xC2 and a second byte equal to the code point, so that
      // byte alone gives the hex digits. The ++i consumes it; without that it would be written
      // again as a stray byte.
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(s[++i]));
      out += hex;
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\'' && quote == '\'') {
      out += "\\'";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + quote;
}

std::string number_text(const Dynamic &v) {
  if (v.is_int())
    return js_number_to_string(static_cast<double>(v.as_int()));
  const double x = v.as_float();
  // Negative zero compares equal to 0, so only the sign bit can tell the two apart.
  return x == 0 && std::signbit(x) ? "-0" : js_number_to_string(x);
}

// The class name of a script class's instance (empty for a plain object); whether that class
// is an Error class.
std::string instance_class(const ScriptMap &m, bool &error) {
  // Set before the early return so the caller never reads a stale flag. The chain starts with the
  // instance's own class: ["MyErr", "Error"] returns "MyErr" and sets error.
  error = false;
  const Dynamic *c = m.find("__js_class");
  if (!c || !read_through(*c).is(Kind::array) || read_through(*c).as_array().empty())
    return {};
  const Array &chain = read_through(*c).as_array();
  for (const Dynamic &n : chain)
    if (const auto *s = string_of(n); s && s->view() == "Error")
      error = true;
  const auto *s = string_of(chain[0]);
  return s ? s->str() : std::string();
}

struct Inspector {
  // May be null. Getters are then named in the output rather than run.
  const scrivel::CallContext *ctx = nullptr;
  // newman's sandbox hands the console a copy of each value: a function becomes its text
  // ("[Function: f]", "[Function]" when it has no name) inside an object, an error the object
  // { type, name, message }, an instance a plain object, and -0 is 0.
  bool newman = false;
  // Columns already taken by the enclosing containers. Each += 2 needs its matching -= 2 before
  // the container's own lines are laid out.
  std::size_t indentation = 0;
  // Depth of the container entered last. It is left alone on the way out, so once the children are
  // done, current_depth - depth tells a parent how many levels the last nested entry went down.
  std::int64_t current_depth = 0;
  std::int64_t most_depth = max_depth;
  // The containers open at this moment, outermost first. An entry is popped when its container is
  // finished, so an object reached twice without a cycle is printed in full both times.
  std::vector<const void *> seen;
  // Reference numbers by container, given out in the order cycles are met. Entries stay, because
  // the container looks up its own number after its children are done.
  std::map<const void *, int> circular;

  // Formats one value and recurses through container. The null, date and moment tests must come
  // before the switch: a moment, for one, is read with as_int and would otherwise print as a
  // number. A string is quoted even at depth 0.
  std::string value(const Dynamic &raw, std::int64_t depth) {
    const Dynamic &v = read_through(raw);
    if (is_js_null(v))
      return "null";
    if (is_js_date(v)) {
      const double x = numeric_value(v);
      // The finite test also guards the cast, as converting NaN or infinity to an integer is
      // undefined.
      return std::isfinite(x)
                 ? dates::iso_text(static_cast<std::int64_t>(x)).value_or("Invalid Date")
                 : "Invalid Date";
    }
    // newman's sandbox hands the console a moment as its JSON text.
    if (newman && is_js_moment(v)) {
      const auto iso = dates::iso_text(v.as_int());
      return iso ? (depth > 0 ? node_quoted(*iso) : *iso) : std::string("null");
    }
    switch (v.kind()) {
    case Kind::unit:
      return "undefined";
    case Kind::boolean:
      return v.as_bool() ? "true" : "false";
    case Kind::integer:
    case Kind::floating:
      return newman && v.is_float() && v.as_float() == 0 ? "0" : number_text(v);
    case Kind::string:
    case Kind::character:
      return string_text(js_string_of(v));
    case Kind::fn_ptr: {
      const std::string_view name = js_function_name(v.as_fn_ptr());
      if (newman) {
        const std::string text =
            name.empty() ? "[Function]" : "[Function: " + std::string(name) + "]";
        return depth > 0 ? node_quoted(text) : text;
      }
      return name.empty() ? "[Function (anonymous)]" : "[Function: " + std::string(name) + "]";
    }
    case Kind::array:
      return container(&v.as_array(), v, depth);
    case Kind::map:
      return map_text(v, depth);
    case Kind::host:
      if (auto pm = postman::as_pm_object(v)) {
        // Kept in a local because container stores the address of its map in seen while it runs.
        // Passing the same depth means the conversion does not use up a nesting level.
        const Dynamic plain = pm->plain_map();
        return value(plain, depth);
      }
      [[fallthrough]];
    default: {
      std::string json;
      return json_stringify_value(v, "", "", json) == JsonWrite::written ? json
                                                                         : script_value_to_text(v);
    }
    }
  }

  // A long text with line feeds is written one line per piece, joined by " +".
  std::string string_text(const std::string &s) const {
    // The text stays one literal if it is short, fits the line, or has no line feed before its
    // last character. With no indentation, 76 units give 76 + 4 = 80 and stay whole, while 77 with
    // an inner line feed are split.
    const std::size_t units = width(s);
    if (units <= 16 || units + indentation + 4 <= break_length ||
        s.find('\n') == std::string::npos || s.find('\n') + 1 == s.size())
      return node_quoted(s);
    std::string out;
    std::size_t start = 0;
    while (start < s.size()) {
      const std::size_t nl = s.find('\n', start);
      // Each piece keeps its line feed, so the pieces joined by + equal the original text. Quotes
      // are chosen per piece.
      const std::size_t end = nl == std::string::npos ? s.size() : nl + 1;
      if (!out.empty())
        out += " +\n" + std::string(indentation + 2, ' ');
      out += node_quoted(std::string_view(s).substr(start, end - start));
      start = end;
    }
    return out;
  }

  std::string map_text(const Dynamic &v, std::int64_t depth) {
    const ScriptMap &m = v.as_map();
    // Marker keys are tested before the ordinary layout, which would otherwise list the entries of
    // classes, patterns, iterators and generators as plain objects.
    if (m.find("__js_proto")) {
      const Dynamic *name = m.find("__js_name");
      return "[class " + (name ? script_value_to_text(*name) : std::string()) + "]";
    }
    if (const Dynamic *type = m.find("__js_type"); type && js_string_of(*type) == "RegExp") {
      const Dynamic *source = m.find("source");
      const Dynamic *flags = m.find("flags");
      return "/" + (source ? js_string_of(*source) : "") + "/" +
             (flags ? js_string_of(*flags) : "");
    }
    if (const std::string_view kind = js_iterator_kind(m); !kind.empty())
      return iterator_text(m, kind, depth);
    if (m.find("__js_generator"))
      return "Object [Generator] {}";
    bool error = false;
    const std::string class_name = instance_class(m, error);
    // An error shows as "Name: message", the first line of what Node prints.
    if (error && newman) {
      const Dynamic *name = m.find("name");
      const Dynamic *message = m.find("message");
      ScriptMap copy;
      copy.set(scrivel::ImmutableString("type"), Dynamic::from_text("Error"));
      copy.set(scrivel::ImmutableString("name"),
               Dynamic::from_text(name ? js_string_of(*name) : class_name));
      copy.set(scrivel::ImmutableString("message"),
               Dynamic::from_text(message ? js_string_of(*message) : std::string()));
      const Dynamic plain = Dynamic::from_map(std::move(copy));
      return container(&plain.as_map(), plain, depth);
    }
    if (error)
      return js_string_of(v);
    // The sandbox's copy of an instance is a plain object.
    return container(&m, v, depth, newman ? std::string() : class_name);
  }

  // What is left to visit; an array's iterator shows nothing.
  std::string iterator_text(const ScriptMap &m, std::string_view kind, std::int64_t depth) {
    const std::string open = "[" + std::string(kind) + "] {";
    if (kind == "Array Iterator")
      return "Object " + open + "}";
    // Peeks at a clone, so that logging an iterator does not advance the one the script holds.
    const auto rest = js_generator_peek(Dynamic::from_map(m.clone()));
    if (!rest || rest->empty())
      return open + "  }";
    // No depth limit is tested here; nested containers apply it to themselves. The empty Dynamic
    // passed below is never read, as array is false and grouping is skipped.
    ++depth;
    current_depth = depth;
    std::vector<std::string> output;
    indentation += 2;
    for (const Dynamic &item : *rest)
      output.push_back(value(item, depth));
    indentation -= 2;
    return single_or_broken(std::move(output), {}, open, "}", false, Dynamic(), depth);
  }

  std::string container(const void *identity, const Dynamic &v, std::int64_t depth,
                        const std::string &class_name = {}) {
    if (std::find(seen.begin(), seen.end(), identity) != seen.end()) {
      // try_emplace keeps the number of a container already listed, so several links back to it
      // share one number. The first cycle gets 0 + 1 = 1.
      auto [it, added] = circular.try_emplace(identity, static_cast<int>(circular.size()) + 1);
      return "[Circular *" + std::to_string(it->second) + "]";
    }
    // Sets and maps are also of array kind, so these flags must be worked out before the brackets,
    // prefix and item format are chosen.
    const bool set = is_js_set(v);
    const bool map = is_js_map(v);
    const bool array = v.is(Kind::array) && !set && !map;
    std::vector<std::string> keys;
    if (v.is(Kind::map))
      for (std::string &key : js_enumerable_entries(v.as_map()))
        keys.push_back(std::move(key));
    const std::size_t size = v.is(Kind::array) ? v.as_array().size() : keys.size();
    const std::string prefix = set                  ? "Set(" + std::to_string(size) + ") "
                               : map                ? "Map(" + std::to_string(size) + ") "
                               : class_name.empty() ? std::string()
                                                    : class_name + " ";
    const std::string open = array ? "[" : prefix + "{";
    const std::string close = array ? "]" : "}";
    // Comes before the depth test, so an empty container beyond the limit still prints as {} or []
    // and not as [Object] or [Array].
    if (size == 0)
      return open + close;
    // With the limit at 2, { a: { b: { c: { d: 1 } } } } opens the outer object at 0, a at 1 and b
    // at 2; c arrives with 3 and becomes [Object].
    if (depth > most_depth)
      return "[" +
             (array                ? std::string("Array")
              : set                ? std::string("Set")
              : map                ? std::string("Map")
              : class_name.empty() ? std::string("Object")
                                   : class_name) +
             "]";
    ++depth;
    seen.push_back(identity);
    // Must be set before the children are formatted, since they overwrite it with their own depth.
    current_depth = depth;
    std::vector<std::string> output;
    if (v.is(Kind::array)) {
      const Array &items = v.as_array();
      const std::size_t shown = std::min(size, max_array_length);
      indentation += 2;
      for (std::size_t i = 0; i < shown; ++i)
        output.push_back(map ? value(js_map_key(items[i]), depth) + " => " +
                                   value(js_map_value(items[i]), depth)
                             : value(items[i], depth));
      indentation -= 2;
      // 103 items show 100 and "... 3 more items"; 101 end in "... 1 more item". This note is an
      // extra entry in output, which grouped has to allow for.
      if (shown < size)
        output.push_back("... " + std::to_string(size - shown) + " more item" +
                         (size - shown > 1 ? "s" : ""));
    } else {
      const ScriptMap &m = v.as_map();
      for (const std::string &key : keys) {
        indentation += 2;
        const Dynamic *found = m.find(key);
        // Accessors are stored under prefixed names, so a key without an entry of its own is
        // looked up there.
        const bool getter = !found && m.find("__js_get_" + key);
        const bool setter = !found && m.find("__js_set_" + key);
        // Holds the getter's result alive while value walks it by address. If the read fails, got
        // stays empty and the bracketed label is used.
        std::optional<Dynamic> got;
        if (getter && ctx)
          if (auto r = js_get_property(*ctx, v, key))
            got = std::move(*r);
        std::string text = found    ? value(*found, depth)
                           : got    ? value(*got, depth)
                           : getter ? (setter ? "[Getter/Setter]" : "[Getter]")
                           : ctx    ? std::string("undefined")
                                    : std::string("[Setter]");
        indentation -= 2;
        output.push_back((is_identifier(key) ? key : node_quoted(key)) + ": " + text);
      }
    }
    seen.pop_back();
    std::string base;
    // Only known once the children have run. An object whose self key points to itself prints as
    // <ref *1> { self: [Circular *1] }.
    if (auto it = circular.find(identity); it != circular.end())
      base = "<ref *" + std::to_string(it->second) + ">";
    return single_or_broken(output, base, open, close, array, v, depth);
  }

  // reduceToSingleString.
  std::string single_or_broken(std::vector<std::string> output, const std::string &base,
                               const std::string &open, const std::string &close, bool array,
                               const Dynamic &v, std::int64_t depth) {
    const std::size_t entries = output.size();
    // A changed entry count means grouping made rows, and rows must stay on separate lines. That
    // is why the one-line branch below compares entries with output.size().
    if (array && entries > 6)
      output = grouped(std::move(output), v);
    const std::string lead = base.empty() ? std::string() : base + " ";
    // With a larger depth limit, { a: { b: { c: { d: 1 } } } } has the outer object at 1 and c at
    // 4. The difference of 3 breaks the outer one, while a, with 4 - 2 = 2, may stay on one line.
    if (static_cast<std::size_t>(current_depth - depth) < compact && entries == output.size()) {
      // The entry count enters here and again in below_break_length. One entry in a plain
      // top-level object gives 1 + 0 + 1 + 0 + 10 = 12, then 13, so an entry of 67 units fits and
      // one of 68 breaks.
      const std::size_t start = output.size() + indentation + width(open) + width(base) + 10;
      if (below_break_length(output, start)) {
        std::string joined;
        for (std::size_t i = 0; i < output.size(); ++i)
          joined += (i ? ", " : "") + output[i];
        // An entry that is itself broken over lines forces its parent to break too.
        if (joined.find('\n') == std::string::npos)
          return lead + open + " " + joined + " " + close;
      }
    }
    // Nested entries were built with the raised indentation, so their inner lines already align
    // and only the first line of each needs indenting here.
    const std::string indent = "\n" + std::string(indentation, ' ');
    std::string out = lead + open + indent + "  ";
    for (std::size_t i = 0; i < output.size(); ++i)
      out += (i ? "," + indent + "  " : "") + output[i];
    return out + indent + close;
  }

  static bool below_break_length(const std::vector<std::string> &output, std::size_t start) {
    std::size_t total = output.size() + start;
    if (total + output.size() > break_length)
      return false;
    for (const std::string &o : output) {
      total += width(o);
      if (total > break_length)
        return false;
    }
    return true;
  }

  // groupArrayElements: short items set out in columns.
  std::vector<std::string> grouped(std::vector<std::string> output, const Dynamic &v) const {
    constexpr std::size_t separator_space = 2;
    std::size_t total_length = 0;
    std::size_t max_length = 0;
    std::size_t output_length = output.size();
    // More than 100 entries means the last is the "more items" note. It is left out of the columns
    // and added as its own row at the end.
    if (max_array_length < output.size())
      --output_length;
    std::vector<std::size_t> data_len(output_length);
    for (std::size_t i = 0; i < output_length; ++i) {
      const std::size_t len = width(output[i]);
      data_len[i] = len;
      total_length += len + separator_space;
      max_length = std::max(max_length, len);
    }
    const std::size_t actual_max = max_length + separator_space;
    // Grouping needs room for three of the widest cells, and entries either fairly even in width
    // or at most 6 wide. Otherwise the list goes back unchanged and may still fit on one line.
    if (!(actual_max * 3 + indentation < break_length &&
          (static_cast<double>(total_length) / static_cast<double>(actual_max) > 5 ||
           max_length <= 6)))
      return output;
    // The root is never of a negative number, since the average cell cannot exceed the widest. The
    // floor of 1 on biased_max keeps the division below valid.
    const double average_bias =
        std::sqrt(static_cast<double>(actual_max) -
                  static_cast<double>(total_length) / static_cast<double>(output.size()));
    const double biased_max = std::max(static_cast<double>(actual_max) - 3 - average_bias, 1.0);
    const double columns_wanted =
        std::round(std::sqrt(2.5 * biased_max * static_cast<double>(output_length)) / biased_max);
    // For the numbers 1 to 7, actual_max is 3, the bias 0 and biased_max 1. The root of 17.5
    // rounds to 4 columns, giving rows of four and three.
    const std::size_t columns = static_cast<std::size_t>(
        std::min({columns_wanted,
                  std::floor(static_cast<double>(break_length - indentation) /
                             static_cast<double>(actual_max)),
                  static_cast<double>(compact * 4), 15.0}));
    if (columns <= 1)
      return output;
    std::vector<std::size_t> max_line_length;
    for (std::size_t i = 0; i < columns; ++i) {
      std::size_t line_length = 0;
      for (std::size_t j = i; j < output_length; j += columns)
        line_length = std::max(line_length, data_len[j]);
      max_line_length.push_back(line_length + separator_space);
    }
    // Numbers line up on the right, everything else on the left.
    const Array &items = v.as_array();
    // One item that is not a number switches the whole array to left alignment. Dates are excluded
    // by name because they can also pass as numeric.
    bool numbers = true;
    for (std::size_t i = 0; i < output.size() && i < items.size(); ++i)
      if (!is_numeric_value(items[i]) || is_js_date(items[i]))
        numbers = false;
    // The present width is passed in because text.size() counts bytes and would underfill cells
    // with non-ASCII text.
    auto pad = [numbers](const std::string &text, std::size_t to, std::size_t have) {
      const std::string fill(to > have ? to - have : 0, ' ');
      return numbers ? fill + text : text + fill;
    };
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < output_length; i += columns) {
      const std::size_t max = std::min(i + columns, output_length);
      std::string row;
      std::size_t j = i;
      for (; j + 1 < max; ++j)
        row += pad(output[j] + ", ", max_line_length[j - i], data_len[j] + separator_space);
      // The last cell gets no comma, as single_or_broken adds one between rows. Left-aligned text
      // is not padded here either, which avoids trailing spaces.
      row += numbers ? pad(output[j], max_line_length[j - i] - separator_space, data_len[j])
                     : output[j];
      rows.push_back(std::move(row));
    }
    if (max_array_length < output.size())
      rows.push_back(output[output_length]);
    return rows;
  }
};

} // namespace

// Each call starts a fresh Inspector, so reference numbers begin at 1 again. The depth argument
// replaces the default limit, and without a context the newman rules stay off.
std::string js_console_text(const Dynamic &v, const scrivel::CallContext *ctx, std::int64_t depth) {
  Inspector inspector;
  inspector.ctx = ctx;
  inspector.most_depth = depth;
  inspector.newman = ctx && run_handles(*ctx).setup->syntax == ScriptSyntax::postman;
  return inspector.value(v, 0);
}

} // namespace selvor::script
