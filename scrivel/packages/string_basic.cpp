/*
 * Gives scripts the text form of their values: a display form, a debug form, and the hexadecimal,
 * octal or binary digits of integers. Small bodies read the argument from its slot and return the
 * text as a script value; a table ties them to script names and argument types. Arrays and maps
 * ask the call context for the text of what they hold, so nested values are formatted through the
 * script-visible names again. Registration hands over the table, then sets the iterators of
 * strings and character streams.
 */
#include "scrivel/api/engine.h"
#include "scrivel/packages/iter_types.h"
#include "scrivel/packages/iterators.h"
#include "scrivel/packages/package_support.h"
#include "scrivel/packages/standard.h"
#include "scrivel/types/display.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/host_types.h"
#include "scrivel/types/script_map.h"
#include "scrivel/types/sized_number.h"

namespace scrivel {

namespace {

using namespace type_ids;
using pkg::M;
using pkg::P;

// A value a closure captured arrives in its shared cell: its text is the value's own.
const Dynamic &opened(const Dynamic &v) {
  // The result refers into the shared cell or to v itself, so it must not outlive the argument. A
  // null from peek_shared falls back to v.
  const Dynamic *inner = v.is_shared() ? v.peek_shared() : nullptr;
  return inner ? *inner : v;
}

// One body behind four script names, told apart by ctx.fn_name. print and debug ask the context
// for the text of to_string or to_debug; those two format the value here, which gives the chain
// its end.
NativeResult text_any(const CallContext &ctx, CallArgs args) {
  bool debug = ctx.fn_name == "debug" || ctx.fn_name == "to_debug";
  const Dynamic &v = opened(*args[0]);
  if (ctx.fn_name == "print" || ctx.fn_name == "debug")
    return Dynamic::from_string(ctx.value_to_text(debug ? "to_debug" : "to_string", v));
  std::string full = debug ? debug_text(v) : display_text(v);
  return Dynamic::from_text(ctx.engine().type_display_name(full));
}

// Serves calls without an argument and the display of unit: print of unit gives an empty text,
// debug gives "()".
NativeResult text_none(const CallContext &, CallArgs) { return Dynamic::from_text(""); }

// A string is its own display text, so the value is moved out of the argument slot instead of
// being built anew.
NativeResult string_itself(const CallContext &, CallArgs args) { return std::move(*args[0]); }

NativeResult string_debug(const CallContext &, CallArgs args) {
  return Dynamic::from_text(debug_text(*args[0]));
}

NativeResult char_text(const CallContext &, CallArgs args) {
  std::string s;
  append_utf8(s, args[0]->as_char());
  return Dynamic::from_text(s);
}

// Shows the name alone: a pointer to foo gives Fn(foo).
NativeResult fn_text(const CallContext &, CallArgs args) {
  return Dynamic::from_text("Fn(" + args[0]->as_fn_ptr().fn_name.str() + ")");
}

NativeResult bool_text(const CallContext &, CallArgs args) {
  return Dynamic::from_text(args[0]->as_bool() ? "true" : "false");
}

NativeResult unit_debug(const CallContext &, CallArgs) { return Dynamic::from_text("()"); }

NativeResult float_display(const CallContext &, CallArgs args) {
  return Dynamic::from_text(float_display_text(args[0]->as_float()));
}

NativeResult float_debug(const CallContext &, CallArgs args) {
  return Dynamic::from_text(float_debug_text(args[0]->as_float()));
}

// Elements and values by their debug texts, through the script-visible "to_debug".
NativeResult container_text(const CallContext &ctx, CallArgs args) {
  // The called name plays no part here, so print and debug of a container give the same text. What
  // is not an array is read as a map, so the table may list this body for these two types only.
  // Element texts a and b give [a, b]; an empty map gives #{}.
  const Dynamic &v = *args[0];
  std::string out;
  if (v.is(Kind::array)) {
    out += '[';
    bool first = true;
    for (const Dynamic &e : v.as_array()) {
      if (!first)
        out += ", ";
      first = false;
      out += ctx.value_to_text("to_debug", e).view();
    }
    out += ']';
  } else {
    out += "#{";
    bool first = true;
    for (const auto &e : v.as_map().entries()) {
      if (!first)
        out += ", ";
      first = false;
      fmt_debug_text(out, e.key.view());
      out += ": ";
      out += ctx.value_to_text("to_debug", e.value).view();
    }
    out += '}';
  }
  return Dynamic::from_text(out);
}

// Two's complement at the width of the type, no prefix, no leading zeros.
std::string digits(std::uint64_t v, unsigned bits_per_digit) {
  // The loop below writes nothing for zero, so zero needs its own answer.
  if (v == 0)
    return "0";
  // One bit per digit of a 64-bit value needs at most 64 places. The lowest digit comes first, so
  // the buffer fills from its end. For 10 at 3 bits per digit the mask is 7: 10 & 7 gives 2, 10 >>
  // 3 leaves 1, and the text is "12".
  char buf[64];
  char *p = buf + sizeof buf;
  std::uint64_t mask = (std::uint64_t{1} << bits_per_digit) - 1;
  while (v) {
    *--p = "0123456789abcdef"[v & mask];
    v >>= bits_per_digit;
  }
  return std::string(p, buf + sizeof buf);
}

// Bits is the width of one digit: 4 for hexadecimal, 3 for octal, 1 for binary. The cast keeps the
// bit pattern, so -1 gives sixteen f digits in hexadecimal.
template <unsigned Bits> NativeResult int_digits(const CallContext &, CallArgs args) {
  return Dynamic::from_text(digits(static_cast<std::uint64_t>(args[0]->as_int()), Bits));
}
// The digit loop again for 128-bit values, which digits would cut to their low 64 bits.
std::string digits128(UInt128 v, unsigned bits_per_digit) {
  if (v == 0)
    return "0";
  char buf[130];
  char *p = buf + sizeof buf;
  unsigned mask = (1u << bits_per_digit) - 1;
  while (v) {
    *--p = "0123456789abcdef"[static_cast<unsigned>(v) & mask];
    v >>= bits_per_digit;
  }
  return std::string(p, buf + sizeof buf);
}

// A negative value in two's complement at the width of its own type.
template <class T, unsigned Bits> NativeResult sized_digits(const CallContext &, CallArgs args) {
  T v = sized_value<T>(*args[0]);
  // The cast to the unsigned type of the same size must come before the widening to 64 bits, or
  // the sign would fill the upper bits. An i8 of -1 becomes 255 and gives ff, 377 or 11111111.
  if constexpr (sizeof(T) == 16)
    return Dynamic::from_text(digits128(static_cast<UInt128>(v), Bits));
  else if constexpr (sizeof(T) == 8)
    return Dynamic::from_text(digits(static_cast<std::uint64_t>(v), Bits));
  else if constexpr (sizeof(T) == 4)
    return Dynamic::from_text(digits(static_cast<std::uint32_t>(v), Bits));
  else if constexpr (sizeof(T) == 2)
    return Dynamic::from_text(digits(static_cast<std::uint16_t>(v), Bits));
  else
    return Dynamic::from_text(digits(static_cast<std::uint8_t>(v), Bits));
}

// Formats the 32-bit value itself: widened to 64 bits first, 0.1 would become about 0.10000000149.
NativeResult f32_display(const CallContext &, CallArgs args) {
  return Dynamic::from_text(f32_display_text(sized_value<float>(*args[0])));
}
NativeResult f32_debug(const CallContext &, CallArgs args) {
  return Dynamic::from_text(f32_debug_text(sized_value<float>(*args[0])));
}

NativeResult char_code(const CallContext &, CallArgs args) {
  return Dynamic::from_int(static_cast<std::int64_t>(args[0]->as_char()));
}

using pkg::str;

// A row holds the script name, the body, the flags, the argument count, the argument types and the
// result type; the count has to match the types listed. text_any can share four names because it
// reads the called name, bool_text because both forms of a boolean read the same.
constexpr NativeFnDesc string_basic_natives[] = {
    {"print", text_any, M | P, 1, {any}, str},
    {"to_string", text_any, M | P, 1, {any}, str},
    {"debug", text_any, M | P, 1, {any}, str},
    {"to_debug", text_any, M | P, 1, {any}, str},
    {"print", text_none, P, 0, {}, str},
    {"debug", text_none, P, 0, {}, str},
    {"print", string_itself, P, 1, {string}, str},
    {"to_string", string_itself, P, 1, {string}, str},
    {"debug", string_debug, P, 1, {string}, str},
    {"to_debug", string_debug, P, 1, {string}, str},
    {"print", char_text, P, 1, {character}, str},
    {"to_string", char_text, P, 1, {character}, str},
    {"debug", char_text, P, 1, {character}, str},
    {"to_debug", char_text, P, 1, {character}, str},
    {"debug", fn_text, M | P, 1, {fn_ptr}, str},
    {"to_debug", fn_text, M | P, 1, {fn_ptr}, str},
    {"print", bool_text, P, 1, {boolean}, str},
    {"to_string", bool_text, P, 1, {boolean}, str},
    {"debug", bool_text, P, 1, {boolean}, str},
    {"to_debug", bool_text, P, 1, {boolean}, str},
    {"print", text_none, P, 1, {unit}, str},
    {"to_string", text_none, P, 1, {unit}, str},
    {"debug", unit_debug, P, 1, {unit}, str},
    {"to_debug", unit_debug, P, 1, {unit}, str},
    {"print", float_display, P, 1, {floating}, str},
    {"to_string", float_display, P, 1, {floating}, str},
    {"print", f32_display, P, 1, {f32}, str},
    {"to_string", f32_display, P, 1, {f32}, str},
    {"debug", float_debug, P, 1, {floating}, str},
    {"to_debug", float_debug, P, 1, {floating}, str},
    {"debug", f32_debug, P, 1, {f32}, str},
    {"to_debug", f32_debug, P, 1, {f32}, str},
    {"print", container_text, M | P, 1, {array}, str},
    {"to_string", container_text, M | P, 1, {array}, str},
    {"debug", container_text, M | P, 1, {array}, str},
    {"to_debug", container_text, M | P, 1, {array}, str},
    {"print", container_text, M | P, 1, {map}, str},
    {"to_string", container_text, M | P, 1, {map}, str},
    {"debug", container_text, M | P, 1, {map}, str},
    {"to_debug", container_text, M | P, 1, {map}, str},
    {"to_hex", int_digits<4>, P, 1, {integer}, str},
    {"to_octal", int_digits<3>, P, 1, {integer}, str},
    {"to_binary", int_digits<1>, P, 1, {integer}, str},
    {"to_hex", sized_digits<std::uint8_t, 4>, P, 1, {u8}, str},
    {"to_hex", sized_digits<std::uint16_t, 4>, P, 1, {u16}, str},
    {"to_hex", sized_digits<std::uint32_t, 4>, P, 1, {u32}, str},
    {"to_hex", sized_digits<std::uint64_t, 4>, P, 1, {u64}, str},
    {"to_hex", sized_digits<std::int8_t, 4>, P, 1, {i8}, str},
    {"to_hex", sized_digits<std::int16_t, 4>, P, 1, {i16}, str},
    {"to_hex", sized_digits<std::int32_t, 4>, P, 1, {i32}, str},
    {"to_hex", int_digits<4>, P, 1, {integer}, str},
    {"to_octal", sized_digits<std::uint8_t, 3>, P, 1, {u8}, str},
    {"to_octal", sized_digits<std::uint16_t, 3>, P, 1, {u16}, str},
    {"to_octal", sized_digits<std::uint32_t, 3>, P, 1, {u32}, str},
    {"to_octal", sized_digits<std::uint64_t, 3>, P, 1, {u64}, str},
    {"to_octal", sized_digits<std::int8_t, 3>, P, 1, {i8}, str},
    {"to_octal", sized_digits<std::int16_t, 3>, P, 1, {i16}, str},
    {"to_octal", sized_digits<std::int32_t, 3>, P, 1, {i32}, str},
    {"to_octal", int_digits<3>, P, 1, {integer}, str},
    {"to_binary", sized_digits<std::uint8_t, 1>, P, 1, {u8}, str},
    {"to_binary", sized_digits<std::uint16_t, 1>, P, 1, {u16}, str},
    {"to_binary", sized_digits<std::uint32_t, 1>, P, 1, {u32}, str},
    {"to_binary", sized_digits<std::uint64_t, 1>, P, 1, {u64}, str},
    {"to_binary", sized_digits<std::int8_t, 1>, P, 1, {i8}, str},
    {"to_binary", sized_digits<std::int16_t, 1>, P, 1, {i16}, str},
    {"to_binary", sized_digits<std::int32_t, 1>, P, 1, {i32}, str},
    {"to_binary", int_digits<1>, P, 1, {integer}, str},
    {"to_hex", sized_digits<UInt128, 4>, P, 1, {type_ids::u128}, str},
    {"to_hex", sized_digits<Int128, 4>, P, 1, {type_ids::i128}, str},
    {"to_octal", sized_digits<UInt128, 3>, P, 1, {type_ids::u128}, str},
    {"to_octal", sized_digits<Int128, 3>, P, 1, {type_ids::i128}, str},
    {"to_binary", sized_digits<UInt128, 1>, P, 1, {type_ids::u128}, str},
    {"to_binary", sized_digits<Int128, 1>, P, 1, {type_ids::i128}, str},
    {"to_int", char_code, P, 1, {character}, integer},
};

} // namespace

void register_string_basic(ScriptModule &m) {
  m.register_natives(string_basic_natives);
  // Iteration is tied to a type id, not to a name, so it is set apart from the table.
  m.set_type_iterator(type_ids::string, iterate_string);
  m.set_type_iterator(type_ids::chars_stream, iterate_chars);
}

} // namespace scrivel
