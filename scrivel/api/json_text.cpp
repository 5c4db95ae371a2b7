#include "scrivel/api/json_text.h"

#include "scrivel/types/display.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"
#include "scrivel/types/value_walk.h"

#include <cmath>
#include <cstdio>

namespace scrivel {

namespace {

void json_string(std::string &out, std::string_view s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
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
    case '\b':
      out += "\\b";
      break;
    case '\f':
      out += "\\f";
      break;
    default:
      if (c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out += buf;
      } else {
        out += static_cast<char>(c);
      }
    }
  }
  out += '"';
}

// Always valid JSON, since scripts send this text as request bodies: a NaN or an infinity is
// null, a char is a string, a control char takes JSON's four-digit escape.
bool json_leaf(ValueWalk &walk, const Dynamic &v) {
  std::string &out = walk.out;
  switch (v.kind()) {
  case Kind::unit:
    out += "null";
    return true;
  case Kind::boolean:
    out += v.as_bool() ? "true" : "false";
    return true;
  case Kind::integer:
    out += std::to_string(v.as_int());
    return true;
  case Kind::floating: {
    double f = v.as_float();
    out += std::isfinite(f) ? float_debug_text(f) : "null";
    return true;
  }
  case Kind::string:
    json_string(out, v.as_string().view());
    return true;
  case Kind::character: {
    std::string s;
    append_utf8(s, v.as_char());
    json_string(out, s);
    return true;
  }
  case Kind::blob: {
    out += '[';
    bool first = true;
    for (std::uint8_t b : v.as_blob()) {
      if (!first)
        out += ',';
      first = false;
      out += std::to_string(b);
    }
    out += ']';
    return true;
  }
  case Kind::array:
  case Kind::map:
  case Kind::fn_ptr:
  case Kind::shared:
    return false;
  default:
    json_string(out, debug_text(v));
    return true;
  }
}

void json_fn_ptr(ValueWalk &walk, const FnPtr &f) {
  if (f.curried.empty()) {
    json_string(walk.out, f.fn_name.view());
    return;
  }
  walk.out += '[';
  json_string(walk.out, f.fn_name.view());
  for (const Dynamic &c : f.curried) {
    walk.out += ',';
    walk.value(c);
  }
  walk.out += ']';
}

// Deeper values than any real document, and cells that hold themselves, are written as null.
// A cell reached twice without a cycle is written both times: JSON has no references.
const ValueTextStyle json_style{",", "{",   ":",         "null",    "null",
                                "",  false, json_string, json_leaf, json_fn_ptr};

} // namespace

void value_to_json_text(std::string &out, const Dynamic &v) { ValueWalk(out, json_style).value(v); }

void map_to_json_text(std::string &out, const ScriptMap &m) { ValueWalk(out, json_style).map(m); }

} // namespace scrivel
