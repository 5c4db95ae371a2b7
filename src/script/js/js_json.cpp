/*
 * Serializes a script value to JSON text as JSON.stringify does. json_stringify_value reads the
 * replacer, sets up one Writer for the call and starts it at member or value. From there the
 * methods recurse: value opens shared cells and applies toJSON, plain picks the form by kind, list
 * and object write the brackets, and array items and object properties go through member back to
 * value. A result of nothing is settled by the enclosing list or object, while circular, too_deep
 * and failed end every level above, and the text appended so far is cut off again.
 */
#include "script/js/js_json.h"

#include "domain/text/ascii.h"
#include "script/js/js_date_tag.h"
#include "script/js/js_map.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_set.h"
#include "script/js/js_values.h"
#include "script/moment/date_text.h"
#include "script/postman/pm_object.h"
#include "script/run/event_loop.h"
#include "script/run/value_text.h"
#include "scrivel/types/display.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace selvor::script {

using scrivel::Dynamic;
using scrivel::Kind;

namespace {

// Counts nested arrays and objects, not cells: 1000 levels are written and the 1001st gives
// too_deep, which bounds the recursion.
constexpr std::size_t max_depth = 1000;

struct Writer {
  std::string_view unit;
  const scrivel::CallContext *ctx = nullptr;
  // Set just before JsonWrite::failed is returned, and moved out to the caller at the end.
  scrivel::EvalErrorPtr error;
  // The shared cells being written, to find a value that holds itself.
  std::vector<const void *> open_cells;
  // Raised on entering a non-empty list or an object and lowered only on success; an error ends
  // the whole write, so the count no longer matters then.
  std::size_t depth = 0;
  // JSON.stringify's replacer: a function called for every property, or the keys an object
  // is written with.
  const scrivel::FnPtr *replacer = nullptr;
  // No value means each object's own key order; an empty vector means no key is allowed, so every
  // plain object becomes {}.
  std::optional<std::vector<std::string>> keys;

  // One property as JSON.stringify serializes it: the value's toJSON first, then the replacer
  // with the holder as `this`, the key and that value; what it returns is written.
  JsonWrite member(const Dynamic &raw, Dynamic &holder, const std::string &key,
                   const std::string &current, std::string &out) {
    // Without a function to call, value applies toJSON itself.
    if (!replacer || !ctx)
      return value(raw, current, out);
    const Dynamic &v = read_through(raw);
    Dynamic given;
    if (const Dynamic *to_json = v.is(Kind::map) ? v.as_map().find("toJSON") : nullptr;
        to_json && to_json->is(Kind::fn_ptr)) {
      Dynamic self = raw.clone();
      auto r = ctx->call_fn_ptr(to_json->as_fn_ptr(), &self, {});
      if (!r) {
        error = std::move(r.error());
        return JsonWrite::failed;
      }
      given = std::move(*r);
    } else if (is_js_date(v) || is_js_moment(v)) {
      // The replacer receives a date as its ISO text, or null when invalid, not as a number.
      // isfinite comes first because casting NaN or an infinity to an integer is undefined.
      const double x = numeric_value(v);
      const auto iso =
          std::isfinite(x) ? dates::iso_text(static_cast<std::int64_t>(x)) : std::nullopt;
      given = iso ? Dynamic::from_text(*iso) : js_null();
    } else {
      given = raw.clone();
    }
    std::vector<Dynamic> args;
    args.push_back(Dynamic::from_text(key));
    args.push_back(std::move(given));
    auto r = call_with_this(*ctx, *replacer, &holder, std::move(args));
    if (!r) {
      error = std::move(r.error());
      return JsonWrite::failed;
    }
    const Dynamic replaced = std::move(*r);
    return value(replaced, current, out);
  }

  // Follows the chain of cells down to the value, keeping each cell open while its content is
  // written. An object whose property leads back to its own cell is circular; in [x, x] the first
  // x has closed its cells before the second is reached, so that is written twice.
  JsonWrite value(const Dynamic &raw, const std::string &current, std::string &out) {
    const Dynamic *v = &raw;
    std::size_t cells = 0;
    while (v->is_shared()) {
      const void *cell = &v->as_shared();
      for (const void *open : open_cells)
        if (open == cell) {
          // Drops only the cells this call pushed; the callers still hold theirs.
          open_cells.resize(open_cells.size() - cells);
          return JsonWrite::circular;
        }
      open_cells.push_back(cell);
      ++cells;
      // An unreadable cell ends the walk with v still shared, and plain then gives nothing for it.
      const Dynamic *inner = v->peek_shared();
      if (!inner)
        break;
      v = inner;
    }
    JsonWrite result = JsonWrite::written;
    if (const Dynamic *to_json = ctx && v->is(Kind::map) ? v->as_map().find("toJSON") : nullptr;
        to_json && to_json->is(Kind::fn_ptr)) {
      // What the object's toJSON gives is written in its place.
      Dynamic self = raw.clone();
      auto r = ctx->call_fn_ptr(to_json->as_fn_ptr(), &self, {});
      if (!r) {
        error = std::move(r.error());
        result = JsonWrite::failed;
      } else {
        // The object's cells are still open here, so a toJSON result that leads back to one of
        // them is circular instead of recursing forever.
        const Dynamic given = std::move(*r);
        result = value(given, current, out);
      }
    } else {
      result = plain(*v, current, out);
    }
    open_cells.resize(open_cells.size() - cells);
    return result;
  }

  // Expects a value whose cells value has already opened. What it gives nothing for leaves no text
  // in out.
  JsonWrite plain(const Dynamic &v, const std::string &current, std::string &out) {
    if (v.is_unit() || v.is(Kind::fn_ptr) || v.is_shared())
      return JsonWrite::nothing;
    // Null is itself a host value, so it must be caught before the switch reaches Kind::host.
    if (is_js_null(v)) {
      out += "null";
      return JsonWrite::written;
    }
    switch (v.kind()) {
    case Kind::boolean:
      out += v.as_bool() ? "true" : "false";
      return JsonWrite::written;
    case Kind::integer:
    case Kind::floating: {
      const double x = numeric_value(v);
      // Dates are marked numbers: tested later, they would be written as bare numbers.
      if (is_js_date(v) || is_js_moment(v)) {
        // Date.prototype.toJSON (and moment's): the ISO text, null for an invalid date.
        const auto iso =
            std::isfinite(x) ? dates::iso_text(static_cast<std::int64_t>(x)) : std::nullopt;
        out += iso ? json_quote_string(*iso) : "null";
        return JsonWrite::written;
      }
      // An integer keeps every digit: a double would round ids past 2^53.
      if (v.is_int())
        out += std::to_string(v.as_int());
      else
        out += std::isfinite(x) ? js_number_to_string(x) : "null";
      return JsonWrite::written;
    }
    case Kind::string:
      out += json_quote_string(v.as_string().view());
      return JsonWrite::written;
    case Kind::character: {
      std::string text;
      append_utf8(text, v.as_char());
      out += json_quote_string(text);
      return JsonWrite::written;
    }
    case Kind::array:
      // A Set or a Map has no own enumerable properties.
      if (v.tag() == js_set_tag || v.tag() == js_map_tag) {
        out += "{}";
        return JsonWrite::written;
      }
      {
        // One holder serves as `this` for all items and is cloned only when a replacer needs it.
        // The items are still read from v, so what the replacer does to the holder does not change
        // the walk.
        Dynamic holder = replacer ? v.clone() : Dynamic();
        return list(
            v.as_array().size(),
            [&](std::size_t i, const std::string &inner, std::string &o) {
              return member(v.as_array()[i], holder, std::to_string(i), inner, o);
            },
            current, out);
      }
    case Kind::blob:
      // Bytes are written as numbers, 1 and 255 as [1,255], and do not pass through the replacer.
      return list(
          v.as_blob().size(),
          [&](std::size_t i, const std::string &, std::string &o) {
            o += std::to_string(v.as_blob()[i]);
            return JsonWrite::written;
          },
          current, out);
    // The type marker is looked up only in maps of at most four entries, which spares larger
    // objects the search.
    case Kind::map:
      // A RegExp has no own enumerable properties.
      if (v.as_map().size() <= 4)
        if (const Dynamic *type = v.as_map().find("__js_type");
            type && type->is_string() && type->as_string().view() == "RegExp") {
          out += "{}";
          return JsonWrite::written;
        }
      return object(v, current, out);
    case Kind::host:
      if (auto pm = postman::as_pm_object(v)) {
        // Kept in a local because value reads it by reference during the whole nested write.
        const Dynamic plain_form = pm->plain_map();
        return value(plain_form, current, out);
      }
      // A promise has no own enumerable properties.
      if (v.as_host().host_type_id() == JsPromise::type_id) {
        out += "{}";
        return JsonWrite::written;
      }
      out += json_quote_string(script_value_to_text(v));
      return JsonWrite::written;
    default:
      out += json_quote_string(script_value_to_text(v));
      return JsonWrite::written;
    }
  }

  template <typename Item>
  JsonWrite list(std::size_t size, const Item &item, const std::string &current, std::string &out) {
    // Returns before any line break, so an empty list is [] with an indent unit too.
    if (size == 0) {
      out += "[]";
      return JsonWrite::written;
    }
    if (++depth > max_depth)
      return JsonWrite::too_deep;
    const std::string inner = current + std::string(unit);
    out += '[';
    for (std::size_t i = 0; i < size; ++i) {
      out += i == 0 ? open(inner) : separator(inner);
      // An item without a JSON form must still hold its place, so its text is cut back to here and
      // null put in: [1, undefined, 3] gives [1,null,3].
      const std::size_t before = out.size();
      const JsonWrite r = item(i, inner, out);
      if (r == JsonWrite::circular || r == JsonWrite::too_deep || r == JsonWrite::failed)
        return r;
      if (r == JsonWrite::nothing) {
        out.resize(before);
        out += "null";
      }
    }
    out += close(current);
    out += ']';
    --depth;
    return JsonWrite::written;
  }

  JsonWrite object(const Dynamic &v, const std::string &current, std::string &out) {
    if (++depth > max_depth)
      return JsonWrite::too_deep;
    const scrivel::ScriptMap &map = v.as_map();
    Dynamic holder = replacer ? v.clone() : Dynamic();
    const std::string inner = current + std::string(unit);
    out += '{';
    bool any = false;
    // Each member is written here first, because one that gives nothing must leave neither key nor
    // separator in out.
    std::string written;
    const bool plain = js_plain_object(map);
    const std::string_view error_class = plain ? std::string_view() : js_builtin_error_of(map);
    // A key list also sets the order, and its keys skip the inherited-only test, so it can name an
    // inherited property. An error's hidden keys stay out either way.
    for (const std::string &key : keys ? *keys : js_ordered_keys(map, plain)) {
      if ((!error_class.empty() && js_hidden_error_key(map, error_class, key)) ||
          (!keys && js_inherited_only(map, key)))
        continue;
      // A key list may name a marker key; it is treated as absent.
      const Dynamic *found = is_marker_key(key) ? nullptr : map.find(key);
      // A plain object's getter is written with the value it gives.
      Dynamic got;
      // The getter runs only when no stored value was found and a context is there to call it. Its
      // result lives in got, outside this block, because found points to it until member returns.
      if (!found && plain && ctx && !is_marker_key(key) && map.find("__js_get_" + key)) {
        auto r = js_get_property(*ctx, v, key);
        if (!r) {
          error = std::move(r.error());
          return JsonWrite::failed;
        }
        got = std::move(*r);
        found = &got;
      }
      if (!found)
        continue;
      written.clear();
      const JsonWrite r = member(*found, holder, key, inner, written);
      if (r == JsonWrite::circular || r == JsonWrite::too_deep || r == JsonWrite::failed)
        return r;
      if (r == JsonWrite::nothing)
        continue;
      // Chosen by any rather than by position, since leading keys may have been skipped.
      out += any ? separator(inner) : open(inner);
      out += json_quote_string(key);
      out += unit.empty() ? ":" : ": ";
      out += written;
      any = true;
    }
    // With no member written there was no opening line break, so the result is {}.
    if (any)
      out += close(current);
    out += '}';
    --depth;
    return JsonWrite::written;
  }

  // With a two-space unit, open, separator and close turn [1,2] into "[\n  1,\n  2\n]"; with an
  // empty unit they give only the comma.
  std::string open(const std::string &inner) const {
    return unit.empty() ? std::string() : "\n" + inner;
  }
  std::string separator(const std::string &inner) const {
    return unit.empty() ? std::string(",") : ",\n" + inner;
  }
  std::string close(const std::string &current) const {
    return unit.empty() ? std::string() : "\n" + current;
  }
};

} // namespace

// Escapes quotes, backslashes and control characters; all other bytes, UTF-8 sequences included,
// pass through unchanged.
std::string json_quote_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
      // escaped as control characters.
      if (static_cast<unsigned char>(c) < 0x20) {
        out += "\\u00";
        append_hex_byte(out, static_cast<unsigned char>(c));
      } else {
        out += c;
      }
    }
  }
  out += '"';
  return out;
}

JsonWrite json_stringify_value(const Dynamic &value, std::string_view unit,
                               std::string_view current, std::string &out,
                               const scrivel::CallContext *ctx, scrivel::EvalErrorPtr *error,
                               const Dynamic *replacer) {
  // Positional, so these values must follow the order of Writer's fields.
  Writer w{unit, ctx, {}, {}, 0, nullptr, std::nullopt};
  const Dynamic *r_value = replacer ? &read_through(*replacer) : nullptr;
  if (r_value && r_value->is(Kind::fn_ptr)) {
    w.replacer = &r_value->as_fn_ptr();
  } else if (r_value && r_value->is(Kind::array) && !is_js_collection(*r_value)) {
    // An array replacer lists the keys of every object: texts and numbers, each once.
    std::vector<std::string> names;
    for (const Dynamic &e : r_value->as_array()) {
      const Dynamic &k = read_through(e);
      if (!k.is_string() && !k.is(Kind::character) && !k.is_int() && !k.is_float())
        continue;
      std::string name = js_string_of(k);
      // Keeps the first appearance, so the order of the array is the order of the keys.
      if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(std::move(name));
    }
    w.keys = std::move(names);
  }
  // Whatever ends the write other than written, nothing included, leaves out as the caller passed
  // it.
  const std::size_t before = out.size();
  JsonWrite r;
  if (w.replacer && ctx) {
    scrivel::ScriptMap root;
    // JSON.stringify's first replacer call has the key "" and a holder object with the value under
    // that key.
    root.set("", value.clone());
    Dynamic holder = Dynamic::from_map(std::move(root));
    r = w.member(value, holder, "", std::string(current), out);
  } else {
    r = w.value(value, std::string(current), out);
  }
  if (r != JsonWrite::written)
    out.resize(before);
  if (error && w.error)
    *error = std::move(w.error);
  return r;
}

// Tells only circular apart; any other result gets the RangeError text, so a failed write should
// be reported from its own error.
std::string json_write_error_text(JsonWrite result) {
  if (result == JsonWrite::circular)
    return "TypeError: Converting circular structure to JSON";
  return "RangeError: Maximum call stack size exceeded";
}

} // namespace selvor::script
