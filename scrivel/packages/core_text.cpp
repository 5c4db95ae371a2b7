/*
 * Turns values into text for print, debug, to_string and to_debug. The table maps these names to a
 * function by argument type, with rows for any value beside those for specific types. Containers
 * build their text by calling back through ctx.value_to_text for each element, so nested values
 * are formatted by the same set of functions.
 */
#include "scrivel/api/engine.h"
#include "scrivel/packages/standard.h"
#include "scrivel/types/display.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

namespace scrivel {

namespace {

using namespace type_ids;
constexpr std::uint8_t P = fn_flags::pure;
constexpr std::uint8_t M = fn_flags::method;

NativeResult text_any(const CallContext &ctx, CallArgs args) {
  // One body serves four names and tells them apart by ctx.fn_name. Under print or debug the value
  // goes to the script-visible to_string or to_debug; under those two names it is formatted
  // directly, which keeps them from calling themselves.
  bool debug = ctx.fn_name == "debug" || ctx.fn_name == "to_debug";
  if (ctx.fn_name == "print" || ctx.fn_name == "debug")
    return Dynamic::from_string(ctx.value_to_text(debug ? "to_debug" : "to_string", *args[0]));
  std::string full = debug ? debug_text(*args[0]) : display_text(*args[0]);
  return Dynamic::from_text(full);
}

// Serves calls without arguments and also print and to_string of unit; debug of unit shows "()"
// instead.
NativeResult text_none(const CallContext &, CallArgs) { return Dynamic::from_text(""); }

// Moves the string out of its argument slot, so the slot must not be read for its text afterwards.
NativeResult string_itself(const CallContext &, CallArgs args) { return std::move(*args[0]); }

NativeResult string_debug(const CallContext &, CallArgs args) {
  return Dynamic::from_text(debug_text(*args[0]));
}

// A character has one form under all four names, its bare UTF-8 bytes without quotes.
NativeResult char_text(const CallContext &, CallArgs args) {
  std::string s;
  append_utf8(s, args[0]->as_char());
  return Dynamic::from_text(s);
}

// Only the name appears: a pointer to foo gives "Fn(foo)", and curried arguments leave no trace.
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
  const Dynamic &v = *args[0];
  std::string out;
  // The else branch takes a map for granted, which holds as long as the table routes only arrays
  // and maps here. An array of 1 and 2 gives "[1, 2]"; empty ones give "[]" and "#{}".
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
      // Keys are text, not Dynamic values, so they are formatted here instead of going through
      // to_debug.
      fmt_debug_text(out, e.key.view());
      out += ": ";
      out += ctx.value_to_text("to_debug", e.value).view();
    }
    out += '}';
  }
  return Dynamic::from_text(out);
}

constexpr NativeFnDesc table[] = {
    {"print", text_any, M | P, 1, {any}},
    {"to_string", text_any, M | P, 1, {any}},
    {"debug", text_any, M | P, 1, {any}},
    {"to_debug", text_any, M | P, 1, {any}},
    {"print", text_none, P, 0, {}},
    {"debug", text_none, P, 0, {}},
    {"print", string_itself, P, 1, {string}},
    {"to_string", string_itself, P, 1, {string}},
    {"debug", string_debug, P, 1, {string}},
    {"to_debug", string_debug, P, 1, {string}},
    {"print", char_text, P, 1, {character}},
    {"to_string", char_text, P, 1, {character}},
    {"debug", char_text, P, 1, {character}},
    {"to_debug", char_text, P, 1, {character}},
    {"debug", fn_text, M | P, 1, {fn_ptr}},
    {"to_debug", fn_text, M | P, 1, {fn_ptr}},
    {"print", bool_text, P, 1, {boolean}},
    {"to_string", bool_text, P, 1, {boolean}},
    {"debug", bool_text, P, 1, {boolean}},
    {"to_debug", bool_text, P, 1, {boolean}},
    {"print", text_none, P, 1, {unit}},
    {"to_string", text_none, P, 1, {unit}},
    {"debug", unit_debug, P, 1, {unit}},
    {"to_debug", unit_debug, P, 1, {unit}},
    {"print", float_display, P, 1, {floating}},
    {"to_string", float_display, P, 1, {floating}},
    {"debug", float_debug, P, 1, {floating}},
    {"to_debug", float_debug, P, 1, {floating}},
    {"print", container_text, M | P, 1, {array}},
    {"to_string", container_text, M | P, 1, {array}},
    {"debug", container_text, M | P, 1, {array}},
    {"to_debug", container_text, M | P, 1, {array}},
    {"print", container_text, M | P, 1, {map}},
    {"to_string", container_text, M | P, 1, {map}},
    {"debug", container_text, M | P, 1, {map}},
    {"to_debug", container_text, M | P, 1, {map}},
};

} // namespace

void register_core_text(ScriptModule &m) { m.register_natives(table); }

} // namespace scrivel
