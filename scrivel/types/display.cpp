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

#include <unicode/uchar.h>

namespace scrivel {

namespace {

// Control, format, surrogate, private-use and unassigned chars, the line and paragraph
// separators, spaces other than U+0020 and marks that extend a grapheme are escaped.
bool is_printable(char32_t c) {
  if (c < 0x80)
    return c >= 0x20 && c != 0x7f;
  UChar32 u = static_cast<UChar32>(c);
  switch (u_charType(u)) {
  case U_CONTROL_CHAR:
  case U_FORMAT_CHAR:
  case U_SURROGATE:
  case U_PRIVATE_USE_CHAR:
  case U_UNASSIGNED:
  case U_LINE_SEPARATOR:
  case U_PARAGRAPH_SEPARATOR:
  case U_SPACE_SEPARATOR:
    return false;
  default:
    break;
  }
  return c < 0x300 || !u_hasBinaryProperty(u, UCHAR_GRAPHEME_EXTEND);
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
  // The environment mark is left out inside a shared cell, as a captured value shows it.
  if (f.environment && !walk.inside_cell())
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
