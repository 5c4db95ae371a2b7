#include "scrivel/api/json_text.h"

#include "scrivel/types/display.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace scrivel {

namespace {

using Seen = std::unordered_set<const void *>;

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

void write(std::string &out, const Dynamic &v, Seen &seen);

void write_map(std::string &out, const ScriptMap &m, Seen &seen) {
  out += '{';
  bool first = true;
  for (const auto &e : m.entries()) {
    if (!first)
      out += ',';
    first = false;
    json_string(out, e.key.view());
    out += ':';
    write(out, e.value, seen);
  }
  out += '}';
}

thread_local int depth = 0;

void write(std::string &out, const Dynamic &v, Seen &seen) {
  // Deeper values than any real document are written as null rather than exhausting the stack.
  struct Nest {
    Nest() { ++depth; }
    ~Nest() { --depth; }
  } nest;
  if (depth > 256) {
    out += "null";
    return;
  }
  switch (v.kind()) {
  case Kind::unit:
    out += "null";
    return;
  case Kind::boolean:
    out += v.as_bool() ? "true" : "false";
    return;
  case Kind::integer:
    out += std::to_string(v.as_int());
    return;
  case Kind::floating: {
    double f = v.as_float();
    if (!std::isfinite(f))
      out += "null";
    else
      out += float_debug_text(f);
    return;
  }
  case Kind::string:
    json_string(out, v.as_string().view());
    return;
  case Kind::character: {
    std::string s;
    append_utf8(s, v.as_char());
    json_string(out, s);
    return;
  }
  case Kind::array: {
    out += '[';
    bool first = true;
    for (const Dynamic &e : v.as_array()) {
      if (!first)
        out += ',';
      first = false;
      write(out, e, seen);
    }
    out += ']';
    return;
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
    return;
  }
  case Kind::map:
    write_map(out, v.as_map(), seen);
    return;
  case Kind::fn_ptr: {
    const FnPtr &f = v.as_fn_ptr();
    if (f.curried.empty()) {
      json_string(out, f.fn_name.view());
      return;
    }
    out += '[';
    json_string(out, f.fn_name.view());
    for (const Dynamic &c : f.curried) {
      out += ',';
      write(out, c, seen);
    }
    out += ']';
    return;
  }
  case Kind::shared: {
    SharedCell &cell = v.as_shared();
    if (cell.writing() || !seen.insert(&cell).second) {
      out += "null";
      return;
    }
    ++cell.borrow;
    write(out, cell.value, seen);
    --cell.borrow;
    seen.erase(&cell);
    return;
  }
  default:
    json_string(out, debug_text(v));
    return;
  }
}

} // namespace

void value_to_json_text(std::string &out, const Dynamic &v) {
  Seen seen;
  write(out, v, seen);
}

void map_to_json_text(std::string &out, const ScriptMap &m) {
  Seen seen;
  write_map(out, m, seen);
}

} // namespace scrivel
