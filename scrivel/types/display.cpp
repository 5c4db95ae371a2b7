#include "scrivel/types/display.h"

#include "scrivel/tokenizer/string_literal.h"

#include "scrivel/types/float_text.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/host_types.h"
#include "scrivel/types/script_map.h"
#include "scrivel/types/sized_number.h"
#include "scrivel/types/utf8.h"
#include "scrivel/types/value_walk.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace scrivel {

namespace {

bool is_printable(char32_t c) {
  if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
    return false;
  // Combining marks and a few invisible format characters are escaped.
  if ((c >= 0x300 && c <= 0x36f) || (c >= 0x1ab0 && c <= 0x1aff) || (c >= 0x1dc0 && c <= 0x1dff) ||
      (c >= 0x20d0 && c <= 0x20ff) || (c >= 0xfe20 && c <= 0xfe2f))
    return false;
  if ((c >= 0x200b && c <= 0x200f) || (c >= 0x2028 && c <= 0x202e) ||
      (c >= 0x2060 && c <= 0x2064) || c == 0xfeff || c == 0xad)
    return false;
  return true;
}

void escape_char(std::string &out, char32_t c, bool in_text) {
  switch (c) {
  case '\\':
    out += "\\\\";
    return;
  case 0:
    out += "\\0";
    return;
  case '\t':
    out += "\\t";
    return;
  case '\r':
    out += "\\r";
    return;
  case '\n':
    out += "\\n";
    return;
  case '"':
    out += in_text ? "\\\"" : "\"";
    return;
  case '\'':
    out += in_text ? "'" : "\\'";
    return;
  default:
    break;
  }
  if (!is_printable(c)) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
    out += buf;
    return;
  }
  append_utf8(out, c);
}

void host_text(std::string &out, const HostValue &h, bool debug) {
  TypeId id = h.host_type_id();
  if (id == type_ids::exclusive_range) {
    const auto &r = static_cast<const ExclusiveRangeHost &>(h).value;
    out += std::to_string(r.start) + "..";
    if (r.end != std::numeric_limits<std::int64_t>::max())
      out += std::to_string(r.end);
  } else if (id == type_ids::inclusive_range) {
    const auto &r = static_cast<const InclusiveRangeHost &>(h).value;
    out += std::to_string(r.start) + "..=";
    if (r.end != std::numeric_limits<std::int64_t>::max())
      out += std::to_string(r.end);
  } else if (sized_number_text(out, h, debug)) {
  } else {
    (void)debug;
    out += h.host_type_name();
  }
}

void blob_text(std::string &out, const Blob &b) {
  static const char hex[] = "0123456789abcdef";
  out += '[';
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (i != 0 && i % 8 == 0)
      out += ' ';
    out += hex[b[i] >> 4];
    out += hex[b[i] & 15];
  }
  out += ']';
}

bool debug_leaf(ValueWalk &walk, const Dynamic &v) {
  std::string &out = walk.out;
  switch (v.kind()) {
  case Kind::unit:
    out += "()";
    return true;
  case Kind::boolean:
    out += v.as_bool() ? "true" : "false";
    return true;
  case Kind::string:
    fmt_debug_text(out, v.as_string().view());
    return true;
  case Kind::character:
    fmt_debug_char(out, v.as_char());
    return true;
  case Kind::integer:
    out += std::to_string(v.as_int());
    return true;
  case Kind::floating:
    out += float_debug_text(v.as_float());
    return true;
  case Kind::blob:
    blob_text(out, v.as_blob());
    return true;
  case Kind::timestamp:
    out += "<timestamp>";
    return true;
  case Kind::host:
    host_text(out, v.as_host(), true);
    return true;
  default:
    return false;
  }
}

bool display_leaf(ValueWalk &walk, const Dynamic &v) {
  std::string &out = walk.out;
  switch (v.kind()) {
  case Kind::unit:
    return true;
  case Kind::string:
    out += v.as_string().view();
    return true;
  case Kind::character:
    append_utf8(out, v.as_char());
    return true;
  case Kind::floating:
    out += float_display_text(v.as_float());
    return true;
  case Kind::fn_ptr:
    out += "Fn(";
    out += v.as_fn_ptr().fn_name.view();
    out += ')';
    return true;
  case Kind::host:
    host_text(out, v.as_host(), false);
    return true;
  default:
    return debug_leaf(walk, v);
  }
}

void debug_fn_ptr(ValueWalk &walk, const FnPtr &f) {
  walk.out += "Fn";
  if (f.script_body)
    walk.out += '*';
  if (f.environment)
    walk.out += '+';
  walk.out += '(';
  fmt_debug_text(walk.out, f.fn_name.view());
  for (const Dynamic &c : f.curried) {
    walk.out += ", ";
    walk.value(c);
  }
  walk.out += ')';
}

void raw_key(std::string &out, std::string_view key) { out += key; }

const ValueTextStyle debug_style{", ",        "#{", ": ",           "...",      "<shared>",
                                 " (shared)", true, fmt_debug_text, debug_leaf, debug_fn_ptr};
// print shows a container's items quoted, and a shared cell's items as they print.
const ValueTextStyle display_style{", ",         "#{",         ": ",        "...",
                                   "<shared>",   " (shared)",  true,        raw_key,
                                   display_leaf, debug_fn_ptr, &debug_style};

} // namespace

void fmt_debug_text(std::string &out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();)
    escape_char(out, utf8_next(text, i), true);
  out += '"';
}

void fmt_debug_char(std::string &out, char32_t c) {
  out += '\'';
  escape_char(out, c, false);
  out += '\'';
}

std::string float_display_text(double x) { return float_text(x, FloatTextForm::display); }

std::string float_debug_text(double x) { return float_text(x, FloatTextForm::debug); }

void fmt_display_dynamic(std::string &out, const Dynamic &v) {
  ValueWalk(out, display_style).value(v);
}

void fmt_debug_dynamic(std::string &out, const Dynamic &v) { ValueWalk(out, debug_style).value(v); }

std::string display_text(const Dynamic &v) {
  std::string s;
  fmt_display_dynamic(s, v);
  return s;
}

std::string debug_text(const Dynamic &v) {
  std::string s;
  fmt_debug_dynamic(s, v);
  return s;
}

} // namespace scrivel
