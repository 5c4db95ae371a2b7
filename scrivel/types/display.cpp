#include "scrivel/types/display.h"

#include "scrivel/tokenizer/string_literal.h"

#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/host_types.h"
#include "scrivel/types/script_map.h"
#include "scrivel/types/sized_number.h"
#include "scrivel/types/utf8.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_set>

namespace scrivel {

namespace {

using Seen = std::unordered_set<const void *>;

// Values nested deeper than this are written as "..." so that a hostile script cannot exhaust
// the stack through a text of its data.
constexpr int max_depth = 256;
thread_local int depth = 0;

struct Nest {
  bool too_deep;
  Nest() : too_deep(++depth > max_depth) {}
  ~Nest() { --depth; }
};

std::string shortest(double x, std::chars_format f) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, x, f);
  return std::string(buf, r.ptr);
}

// "1.5e+20" -> "1.5e20", "1e-05" -> "1e-5".
std::string tidy_exponent(std::string s) {
  auto e = s.find('e');
  if (e == std::string::npos)
    return s;
  std::string mantissa = s.substr(0, e);
  std::string exp = s.substr(e + 1);
  bool neg = false;
  if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
    neg = exp[0] == '-';
    exp.erase(0, 1);
  }
  while (exp.size() > 1 && exp[0] == '0')
    exp.erase(0, 1);
  return mantissa + "e" + (neg ? "-" : "") + exp;
}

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

void debug_seen(std::string &out, const Dynamic &v, Seen &seen);
void display_seen(std::string &out, const Dynamic &v, Seen &seen);

void debug_plain(std::string &out, const Dynamic &v) {
  Nest nest;
  if (nest.too_deep) {
    out += "...";
    return;
  }
  switch (v.kind()) {
  case Kind::unit:
    out += "()";
    return;
  case Kind::boolean:
    out += v.as_bool() ? "true" : "false";
    return;
  case Kind::string:
    fmt_debug_text(out, v.as_string().view());
    return;
  case Kind::character:
    fmt_debug_char(out, v.as_char());
    return;
  case Kind::integer:
    out += std::to_string(v.as_int());
    return;
  case Kind::floating:
    out += float_debug_text(v.as_float());
    return;
  case Kind::array: {
    out += '[';
    bool first = true;
    for (const Dynamic &e : v.as_array()) {
      if (!first)
        out += ", ";
      first = false;
      fmt_debug_dynamic(out, e);
    }
    out += ']';
    return;
  }
  case Kind::blob: {
    static const char hex[] = "0123456789abcdef";
    out += '[';
    const Blob &b = v.as_blob();
    for (std::size_t i = 0; i < b.size(); ++i) {
      if (i != 0 && i % 8 == 0)
        out += ' ';
      out += hex[b[i] >> 4];
      out += hex[b[i] & 15];
    }
    out += ']';
    return;
  }
  case Kind::map: {
    out += "#{";
    bool first = true;
    for (const auto &e : v.as_map().entries()) {
      if (!first)
        out += ", ";
      first = false;
      fmt_debug_text(out, e.key.view());
      out += ": ";
      fmt_debug_dynamic(out, e.value);
    }
    out += '}';
    return;
  }
  case Kind::fn_ptr: {
    const FnPtr &f = v.as_fn_ptr();
    out += "Fn";
    if (f.script_body)
      out += '*';
    if (f.environment)
      out += '+';
    out += '(';
    fmt_debug_text(out, f.fn_name.view());
    for (const Dynamic &c : f.curried) {
      out += ", ";
      fmt_debug_dynamic(out, c);
    }
    out += ')';
    return;
  }
  case Kind::timestamp:
    out += "<timestamp>";
    return;
  case Kind::host:
    host_text(out, v.as_host(), true);
    return;
  case Kind::shared: {
    Seen seen;
    debug_seen(out, v, seen);
    return;
  }
  }
}

void debug_seen(std::string &out, const Dynamic &v, Seen &seen) {
  Nest nest;
  if (nest.too_deep) {
    out += "...";
    return;
  }
  switch (v.kind()) {
  case Kind::array: {
    seen.insert(&v.as_array());
    out += '[';
    bool first = true;
    for (const Dynamic &e : v.as_array()) {
      if (!first)
        out += ", ";
      first = false;
      debug_seen(out, e, seen);
    }
    out += ']';
    return;
  }
  case Kind::map: {
    seen.insert(&v.as_map());
    out += "#{";
    bool first = true;
    for (const auto &e : v.as_map().entries()) {
      if (!first)
        out += ", ";
      first = false;
      fmt_debug_text(out, e.key.view());
      out += ": ";
      debug_seen(out, e.value, seen);
    }
    out += '}';
    return;
  }
  case Kind::fn_ptr: {
    const FnPtr &f = v.as_fn_ptr();
    seen.insert(&f);
    out += f.script_body ? "Fn*(" : "Fn(";
    fmt_debug_text(out, f.fn_name.view());
    for (const Dynamic &c : f.curried) {
      out += ", ";
      debug_seen(out, c, seen);
    }
    out += ')';
    return;
  }
  case Kind::shared: {
    SharedCell &cell = v.as_shared();
    if (cell.writing() || !seen.insert(&cell).second) {
      out += "<shared>";
      return;
    }
    ++cell.borrow;
    debug_seen(out, cell.value, seen);
    --cell.borrow;
    out += " (shared)";
    return;
  }
  default:
    debug_plain(out, v);
    return;
  }
}

void display_seen(std::string &out, const Dynamic &v, Seen &seen) {
  Nest nest;
  if (nest.too_deep) {
    out += "...";
    return;
  }
  switch (v.kind()) {
  case Kind::array: {
    seen.insert(&v.as_array());
    out += '[';
    bool first = true;
    for (const Dynamic &e : v.as_array()) {
      if (!first)
        out += ", ";
      first = false;
      display_seen(out, e, seen);
    }
    out += ']';
    return;
  }
  case Kind::map: {
    seen.insert(&v.as_map());
    out += "#{";
    bool first = true;
    for (const auto &e : v.as_map().entries()) {
      if (!first)
        out += ", ";
      first = false;
      out += e.key.view();
      out += ": ";
      display_seen(out, e.value, seen);
    }
    out += '}';
    return;
  }
  case Kind::shared: {
    SharedCell &cell = v.as_shared();
    if (cell.writing() || !seen.insert(&cell).second) {
      out += "<shared>";
      return;
    }
    ++cell.borrow;
    display_seen(out, cell.value, seen);
    --cell.borrow;
    out += " (shared)";
    return;
  }
  default:
    fmt_display_dynamic(out, v);
    return;
  }
}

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

std::string float_display_text(double x) {
  if (std::isnan(x))
    return "NaN";
  if (x == 0.0)
    return "0.0";
  if (std::isinf(x))
    return x < 0 ? "-inf" : "inf";
  double a = std::fabs(x);
  if (a > 9999999827968.0 || a < 9.99999982451670044181213370393379591405391693115234375e-14)
    return tidy_exponent(shortest(x, std::chars_format::scientific));
  std::string s = shortest(x, std::chars_format::fixed);
  if (s.find('.') == std::string::npos)
    s += ".0";
  return s;
}

std::string float_debug_text(double x) {
  if (std::isnan(x))
    return "NaN";
  if (std::isinf(x))
    return x < 0 ? "-inf" : "inf";
  double a = std::fabs(x);
  if (a >= 1e16 || (a != 0.0 && a < 1e-4))
    return tidy_exponent(shortest(x, std::chars_format::scientific));
  std::string s = shortest(x, std::chars_format::fixed);
  if (s.find('.') == std::string::npos)
    s += ".0";
  return s;
}

void fmt_display_dynamic(std::string &out, const Dynamic &v) {
  switch (v.kind()) {
  case Kind::unit:
    return;
  case Kind::boolean:
    out += v.as_bool() ? "true" : "false";
    return;
  case Kind::string:
    out += v.as_string().view();
    return;
  case Kind::character:
    append_utf8(out, v.as_char());
    return;
  case Kind::integer:
    out += std::to_string(v.as_int());
    return;
  case Kind::floating:
    out += float_display_text(v.as_float());
    return;
  case Kind::array:
  case Kind::blob:
  case Kind::map:
    debug_plain(out, v);
    return;
  case Kind::fn_ptr:
    out += "Fn(";
    out += v.as_fn_ptr().fn_name.view();
    out += ')';
    return;
  case Kind::timestamp:
    out += "<timestamp>";
    return;
  case Kind::host:
    host_text(out, v.as_host(), false);
    return;
  case Kind::shared: {
    Seen seen;
    display_seen(out, v, seen);
    return;
  }
  }
}

void fmt_debug_dynamic(std::string &out, const Dynamic &v) { debug_plain(out, v); }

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
