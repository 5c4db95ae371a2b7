#include "script/postman/pm_sandbox_api.h"

#include "domain/text/ascii.h"
#include "script/postman/pm_buffer.h"
#include "script/postman/pm_legacy.h"
#include "script/postman/pm_sdk.h"

#include "domain/text/base64.h"
#include "domain/url/percent_encoding.h"
#include "domain/uuid/uuid.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/utf16_text.h"
#include "script/native_flags.h"
#include "script/postman/pm_object.h"
#include "script/run/compile_js_text.h"
#include "script/run/run_handles.h"
#include "script/translate/lowering/compile_check.h"
#include "script/translate/lowering/emitters.h"
#include "script/translate/lowering/lowering_context.h"
#include "script/translate/lowering/prepare_script.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <array>
#include <cstdio>

namespace selvor::script::postman {

namespace {

using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::NativeResult;
namespace T = scrivel::type_ids;

template <class F> decltype(auto) with_globals(const CallContext &ctx, F &&f) {
  const RunHandles &h = run_handles(ctx);
  if (h.setup && h.setup->sandbox_globals)
    return h.setup->sandbox_globals->with([&](scrivel::ScriptMap &g) { return f(g); });
  return h.context->with([&](RunState &s) { return f(s.pm_globals); });
}

NativeResult f_global_declare(const CallContext &ctx, CallArgs a) {
  const std::string name(a[0]->as_string().view());
  with_globals(ctx, [&](scrivel::ScriptMap &g) {
    if (!g.find(name))
      g.set(scrivel::ImmutableString(name), Dynamic());
  });
  return Dynamic();
}

// A global's array or object is one cell that every read hands out, so that a function's
// `list.push(x)` or `obj.k = v` reaches the global, as in JavaScript.
NativeResult f_global_get(const CallContext &ctx, CallArgs a) {
  const std::string name(a[0]->as_string().view());
  return with_globals(ctx, [&](scrivel::ScriptMap &g) {
    const Dynamic *v = g.find(name);
    return v ? v->clone() : Dynamic();
  });
}

NativeResult f_global_set(const CallContext &ctx, CallArgs a) {
  const std::string name(a[0]->as_string().view());
  const Dynamic &given = *a[1];
  // A cell that is being written cannot be read out; it stays the cell.
  const bool written = given.is_shared() && !given.peek_shared();
  Dynamic value = written ? given.clone() : read_through(given).clone();
  Dynamic kept = !written && (value.is(Kind::array) || value.is(Kind::map))
                     ? Dynamic::make_reference(value.clone())
                     : value.clone();
  with_globals(
      ctx, [&](scrivel::ScriptMap &g) { g.set(scrivel::ImmutableString(name), std::move(kept)); });
  return value;
}

NativeResult f_call_global(const CallContext &ctx, CallArgs a) {
  const std::string name(a[0]->as_string().view());
  auto found = with_globals(ctx, [&](scrivel::ScriptMap &g) -> std::optional<Dynamic> {
    const Dynamic *v = g.find(name);
    if (!v)
      return std::nullopt;
    return read_through(*v).clone();
  });
  // Blob and File are in the run's scope rather than in the globals: called without new,
  // they refuse as JavaScript's classes do.
  if (!found && (name == "Blob" || name == "File"))
    found = blob_class_value(name == "File");
  // Buffer(3) called without new makes a Buffer, as the class does with new.
  if (!found && name == "Buffer")
    found = buffer_class_value();
  // No call by name of the engine's own functions: the translation sends here only names the
  // script does not declare, and the sandbox defines no now(), test() or set_var(), so the
  // script must fail as it does in Postman rather than reach Selvor's functions.
  if (!found)
    return std::unexpected(js_error("ReferenceError: " + name + " is not defined"));
  Dynamic args = read_through(*a[1]).clone();
  Dynamic *call[] = {&*found, &args};
  return ctx.call_by_name("js_call", call);
}

// The value eval was given when it is no text: the text js_eval_text hands the engine's eval
// reads it back at once.
thread_local Dynamic eval_kept_value;

// eval's text, translated as the calling script's syntax is, for the engine's eval to run in
// the caller's scope. A text that does not read is JavaScript's SyntaxError. Its functions are
// closures, which outlive the text.
std::optional<Dynamic> eval_variable(const CallContext &ctx, std::string_view id);

// The parser's "unexpected '...'" names the tokens it could not read; JavaScript names one:
// the first punctuator among them, or a lone name, number or text by its kind. A message
// that tells neither stays as it is.
// Where the "Syntax error at LINE:COLUMN" of a message lies in the text.
std::size_t error_offset(std::string_view message, std::string_view source) {
  std::size_t line = 0, column = 0;
  if (std::sscanf(std::string(message).c_str(), "Syntax error at %zu:%zu", &line, &column) != 2 ||
      line == 0 || column == 0)
    return std::string_view::npos;
  std::size_t at = 0;
  for (std::size_t l = 1; l < line; ++l) {
    at = source.find('\n', at);
    if (at == std::string_view::npos)
      return at;
    ++at;
  }
  return at + column - 1;
}

std::string javascript_syntax_error(std::string_view message, std::string_view source) {
  if (message.ends_with(": unexpected end of script"))
    return "Unexpected end of input";
  constexpr std::string_view mark = ": unexpected '";
  const std::size_t at = message.find(mark);
  if (at == std::string_view::npos || !message.ends_with('\''))
    return std::string(message);
  const std::string_view what =
      message.substr(at + mark.size(), message.size() - at - mark.size() - 1);
  static constexpr std::string_view punctuators[] = {
      ">>>=", "...", "===", "!==", "**=", "<<=", ">>=", ">>>", "&&=", "||=", "?\?=",
      "=>",   "==",  "!=",  "<=",  ">=",  "&&",  "||",  "??",  "?.",  "++",  "--",
      "+=",   "-=",  "*=",  "/=",  "%=",  "&=",  "|=",  "^=",  "**",  "<<",  ">>"};
  static constexpr std::string_view reserved[] = {
      "break",   "case",   "catch",    "class", "const",  "continue", "debugger",
      "default", "delete", "do",       "else",  "export", "extends",  "false",
      "finally", "for",    "function", "if",    "import", "in",       "instanceof",
      "new",     "null",   "return",   "super", "switch", "this",     "throw",
      "true",    "try",    "typeof",   "var",   "void",   "while",    "with"};
  const auto is_name = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || static_cast<unsigned char>(c) >= 0x80;
  };
  std::vector<std::pair<char, std::string_view>> tokens; // kind: n(ame), 0 (number), s, p
  for (std::size_t i = 0; i < what.size();) {
    const char c = what[i];
    std::size_t end = i + 1;
    char kind = 'p';
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '"' || c == '\'' || c == '`') {
      kind = 's';
      while (end < what.size() && what[end] != c)
        end += what[end] == '\\' ? 2 : 1;
      end = std::min(end + 1, what.size());
    } else if (c >= '0' && c <= '9') {
      kind = '0';
      while (end < what.size() && (is_name(what[end]) || what[end] == '.'))
        ++end;
    } else if (is_name(c)) {
      kind = 'n';
      while (end < what.size() && is_name(what[end]))
        ++end;
    } else {
      for (std::string_view p : punctuators)
        if (what.substr(i).starts_with(p)) {
          end = i + p.size();
          break;
        }
    }
    tokens.emplace_back(kind, what.substr(i, end - i));
    i = end;
  }
  // A bracket opened last, at the end of the text, waits for more.
  if (!tokens.empty() && tokens.back().first == 'p' &&
      (tokens.back().second == "(" || tokens.back().second == "[" || tokens.back().second == "{")) {
    const std::size_t start = error_offset(message, source);
    const auto last = static_cast<std::size_t>(tokens.back().second.data() - what.data());
    if (start != std::string_view::npos &&
        start + last + 1 == source.find_last_not_of(" \t\r\n") + 1)
      return "Unexpected end of input";
  }
  for (const auto &[kind, text] : tokens)
    if (kind == 'p')
      return "Unexpected token '" + std::string(text) + "'";
  // Of two names, numbers or texts the first reads; the second cannot follow it.
  if (tokens.empty() || tokens.size() > 2)
    return std::string(message);
  const auto &[kind, text] = tokens.back();
  if (kind == 's')
    return "Unexpected string";
  if (kind == '0')
    return "Unexpected number";
  if (std::find(std::begin(reserved), std::end(reserved), text) != std::end(reserved))
    return "Unexpected token '" + std::string(text) + "'";
  return "Unexpected identifier '" + std::string(text) + "'";
}

NativeResult f_eval_text(const CallContext &ctx, CallArgs a) {
  const Dynamic &v = read_through(*a[0]);
  if (!v.is_string()) {
    eval_kept_value = v.clone();
    return Dynamic::from_text("js_eval_kept()");
  }
  const bruno_script::EvalTextScope scope;
  auto prepared = bruno_script::prepare_script_text(
      a[1]->as_bool() ? ScriptSyntax::postman : ScriptSyntax::bruno, v.as_string().view());
  if (!prepared.parsed && !prepared.diagnostics.empty() &&
      prepared.diagnostics.front().message.starts_with("SyntaxError: "))
    return std::unexpected(js_error(prepared.diagnostics.front().message));
  if (!prepared.parsed)
    return std::unexpected(js_error(
        "SyntaxError: " + (prepared.diagnostics.empty()
                               ? std::string("Invalid or unexpected token")
                               : javascript_syntax_error(prepared.diagnostics.front().message,
                                                         v.as_string().view()))));
  for (const auto &d : prepared.diagnostics)
    if (d.message.starts_with(bruno_script::kTranslationFails))
      return std::unexpected(js_error("EvalError: eval cannot run this text: " +
                                      d.message.substr(bruno_script::kTranslationFails.size())));
  // A name the text writes through that nobody declares (the `module.exports = ...` of a
  // bundle's wrapper, in a branch that never runs) would fail when a closure naming it is
  // made; it stands for undefined in the caller's scope instead, as a script's own text
  // has it, so only running the write raises the ReferenceError.
  const bool postman_style = a[1]->as_bool();
  std::string head;
  for (const std::string &name :
       unbound_variable_names(ctx.engine(), prepared.text, [&](std::string_view n) {
         return eval_variable(ctx, n).has_value() ||
                with_globals(ctx, [&](scrivel::ScriptMap &g) { return g.find(n) != nullptr; });
       })) {
    const std::string quoted = bruno_script::quote_script_string(name);
    head.append("js_eval_declare(").append(quoted).append(");\n");
    head.append(name).append(" = js_undefined_name(").append(quoted);
    head.append(postman_style ? ", true" : ", false").append(");\n");
  }
  if (!head.empty())
    return Dynamic::from_text(head + prepared.text);
  return Dynamic::from_text(std::move(prepared.text));
}

NativeResult f_undefined_name(const CallContext &, CallArgs a) {
  return undefined_name_value(std::string(a[0]->as_string().view()), a[1]->as_bool());
}

NativeResult f_eval_kept(const CallContext &, CallArgs) { return std::move(eval_kept_value); }

// A var or function an evaluated text declares: a variable the calling function has already
// is the one the text assigns, as in JavaScript, not a new one beside it.
NativeResult f_eval_declare(const CallContext &ctx, CallArgs a) {
  ctx.declare_variable(a[0]->as_string().view());
  return Dynamic();
}

// A name that neither the script nor the text read it declares: an evaluated text may have
// made it by the time the read runs. It is looked up by name then, not captured when a closure
// is made, so a callback made before the text ran still finds it. The frames of the calls that
// led here stand in for the functions the read is written in, as the engine keeps no chain of
// those: the name is read from the nearest frame that has it.
// What follows an await runs when the function's frame is gone: the names it reads are kept
// for it when the await is reached (`js_eval_keep`), in the map its closure holds.
constexpr std::string_view kEvalKept = "__eval_kept";

std::optional<Dynamic> eval_variable(const CallContext &ctx, std::string_view id) {
  if (auto found = ctx.find_variable(id))
    return found;
  if (auto kept = ctx.find_variable(kEvalKept); kept && read_through(*kept).kind() == Kind::map)
    if (const Dynamic *v = read_through(*kept).as_map().find(id))
      return v->clone();
  return std::nullopt;
}

// The named variables found now, as copies: a value the rest of the function changes after
// the await is its own.
NativeResult f_eval_keep(const CallContext &ctx, CallArgs a) {
  scrivel::ScriptMap kept;
  for (const Dynamic &name : read_through(*a[0]).as_array())
    if (name.is_string())
      if (auto found = eval_variable(ctx, name.as_string().view()))
        kept.set(name.as_string(), std::move(*found));
  return Dynamic::from_map(std::move(kept));
}

NativeResult f_eval_has(const CallContext &ctx, CallArgs a) {
  return Dynamic::from_bool(eval_variable(ctx, a[0]->as_string().view()).has_value());
}

// The variable, else a global the text made of the sandbox (`shared = {...}`); a name no one
// made is JavaScript's ReferenceError, worded as each runner words it.
NativeResult f_eval_var(const CallContext &ctx, CallArgs a) {
  if (auto found = eval_variable(ctx, a[0]->as_string().view()))
    return std::move(*found);
  const std::string name(a[1]->as_string().view());
  auto found = with_globals(ctx, [&](scrivel::ScriptMap &g) -> std::optional<Dynamic> {
    const Dynamic *v = g.find(name);
    return v ? std::optional<Dynamic>(v->clone()) : std::nullopt;
  });
  if (!found)
    return std::unexpected(js_engine_error(ctx, "ReferenceError: " + name + " is not defined",
                                           "ReferenceError: '" + name + "' is not defined"));
  return std::move(*found);
}

// btoa: each UTF-16 unit is one byte; a unit above 0xFF cannot be.
NativeResult f_btoa(const CallContext &, CallArgs a) {
  std::string bytes;
  for (char16_t c : utf16_of(a[0]->as_string().view())) {
    if (c > 0xff)
      return std::unexpected(js_error("InvalidCharacterError: Invalid character"));
    bytes += static_cast<char>(c);
  }
  return Dynamic::from_text(base64_standard(bytes));
}

// The script API's own base64: the text's UTF-8 bytes; decoding takes only canonical padded
// base64 (white space around it aside) and gives "" for anything else.
NativeResult f_base64_encode(const CallContext &, CallArgs a) {
  return Dynamic::from_text(base64_standard(a[0]->as_string().view()));
}

NativeResult f_base64_decode(const CallContext &, CallArgs a) {
  std::string_view text = a[0]->as_string().view();
  constexpr std::string_view space = " \t\n\r\f\v";
  const std::size_t from = text.find_first_not_of(space);
  text = from == std::string_view::npos
             ? std::string_view()
             : text.substr(from, text.find_last_not_of(space) - from + 1);
  auto decoded = base64_decode_strict(text);
  return Dynamic::from_text(decoded ? url::utf8_lossy(*decoded) : std::string());
}

// atob and btoa are JavaScript's own (bytes as Latin-1 units, InvalidCharacterError for text
// that is none), not the script API's base64_decode/base64_encode over UTF-8: a script's
// binary strings (btoa(user + ":" + pass), atob of a signature) keep their bytes.
// atob: white space is left out, the padding may be missing, each byte becomes one unit.
NativeResult f_atob(const CallContext &, CallArgs a) {
  std::string text;
  for (char c : a[0]->as_string().view())
    if (c != ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r')
      text += c;
  if (text.size() % 4 == 0 && text.ends_with("=="))
    text.resize(text.size() - 2);
  else if (text.size() % 4 == 0 && text.ends_with("="))
    text.resize(text.size() - 1);
  if (text.size() % 4 == 1)
    return std::unexpected(
        js_error("InvalidCharacterError: The string to be decoded is not correctly encoded."));
  while (text.size() % 4 != 0)
    text += '=';
  auto decoded = base64_decode_strict(text);
  if (!decoded) {
    // Stray bits after the last whole byte are allowed; clear them and try once more.
    auto cleared = text;
    const std::size_t pad = cleared.size() - cleared.find_last_not_of('=') - 1;
    if (pad > 0 && cleared.size() > pad) {
      static constexpr std::string_view alphabet =
          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
      char &last = cleared[cleared.size() - pad - 1];
      const auto at = alphabet.find(last);
      if (at != std::string_view::npos)
        last = alphabet[at & (pad == 1 ? 0x3c : 0x30)];
      decoded = base64_decode_strict(cleared);
    }
  }
  if (!decoded)
    return std::unexpected(
        js_error("InvalidCharacterError: The string to be decoded is not correctly encoded."));
  std::u16string out;
  for (char c : *decoded)
    out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return Dynamic::from_text(utf8_of(out));
}

NativeResult f_uuid(const CallContext &, CallArgs) { return Dynamic::from_text(uuid_v4()); }

NativeResult f_dynamic_import(const CallContext &, CallArgs) {
  return std::unexpected(js_error("TypeError: A dynamic import callback was not specified."));
}

// require of a name the translation does not reach by its calls.
NativeResult f_require_module(const CallContext &ctx, CallArgs a) {
  const std::string name(a[0]->as_string().view());
  if (name == "atob" || name == "btoa")
    return function_value(name);
  if (name == "chai") {
    scrivel::ScriptMap m;
    m.set(scrivel::ImmutableString("expect"), function_value("chai_expect"));
    return Dynamic::from_map(std::move(m));
  }
  if (name == "postman-collection")
    return sdk_module_object();
  if (name == "buffer") {
    auto global = [&](std::string_view key) {
      return with_globals(ctx, [&](scrivel::ScriptMap &g) {
        const Dynamic *v = g.find(key);
        return v ? read_through(*v).clone() : Dynamic();
      });
    };
    scrivel::ScriptMap m;
    // Buffer is the sandbox's own class unless the script declared one; atob and btoa stay
    // callable whether or not the script declared them.
    Dynamic buffer = global("Buffer");
    m.set(scrivel::ImmutableString("Buffer"),
          buffer.is_unit() ? buffer_class_value() : std::move(buffer));
    // Not the sandbox's own Blob and File: the peer's module gives undefined for both, and
    // scripts written against it test for that.
    m.set(scrivel::ImmutableString("File"), global("File"));
    m.set(scrivel::ImmutableString("Blob"), global("Blob"));
    m.set(scrivel::ImmutableString("SlowBuffer"), slow_buffer_class_value());
    m.set(scrivel::ImmutableString("atob"), function_value("atob"));
    m.set(scrivel::ImmutableString("btoa"), function_value("btoa"));
    m.set(scrivel::ImmutableString("kMaxLength"), Dynamic::from_float(9007199254740991.0));
    m.set(scrivel::ImmutableString("kStringMaxLength"), Dynamic::from_float(536870888.0));
    m.set(scrivel::ImmutableString("INSPECT_MAX_BYTES"), Dynamic::from_int(50));
    scrivel::ScriptMap constants;
    constants.set(scrivel::ImmutableString("MAX_LENGTH"), Dynamic::from_float(9007199254740991.0));
    constants.set(scrivel::ImmutableString("MAX_STRING_LENGTH"), Dynamic::from_float(536870888.0));
    m.set(scrivel::ImmutableString("constants"), Dynamic::from_map(std::move(constants)));
    return Dynamic::from_map(std::move(m));
  }
  const std::string_view trimmed = trim_ascii(name);
  // Modules of the sandbox that scripts load for what they declare, not for calls. cheerio
  // stays the inert emulation, not an empty map, so that its load() answers instead of failing.
  if (trimmed == "cheerio")
    return legacy_cheerio(false);
  // A listed module written with white space around it loads as an empty object.
  static constexpr std::array<std::string_view, 16> empty_modules = {
      "path",     "util",        "sugar",          "events",
      "stream",   "timers",      "lodash3",        "backbone",
      "punycode", "liquid-json", "string_decoder", "atob",
      "btoa",     "chai",        "buffer",         "postman-collection"};
  for (std::string_view m : empty_modules)
    if (trimmed == m)
      return Dynamic::from_map({});
  // The libraries a script reaches through its calls by name: required by a name computed
  // while the script runs, there are no calls to translate.
  static constexpr std::string_view by_calls[] = {
      "lodash", "moment", "crypto-js", "ajv",    "uuid",        "tv4",
      "url",    "axios",  "assert",    "xml2js", "querystring", "csv-parse/lib/sync"};
  for (std::string_view m : by_calls)
    if (trimmed == m)
      return std::unexpected(js_error("TypeError: require('" + std::string(m) +
                                      "') with a computed name is not supported in Selvor's "
                                      "scripts"));
  return std::unexpected(js_error("Error: Cannot find module '" + name + "'"));
}

using native_flags::P;
using native_flags::V;

const scrivel::NativeFnDesc pm_sandbox_api_table[] = {
    {"pm_global_declare", f_global_declare, V, 1, {T::string}},
    {"pm_global_get", f_global_get, V, 1, {T::string}},
    {"pm_global_set", f_global_set, V, 2, {T::string, T::any}},
    {"js_call_global", f_call_global, V, 2, {T::string, T::array}},
    {"js_eval_text", f_eval_text, V, 2, {T::any, T::boolean}},
    {"js_eval_kept", f_eval_kept, V, 0, {}},
    {"js_eval_declare", f_eval_declare, V, 1, {T::string}},
    {"js_undefined_name", f_undefined_name, V, 2, {T::string, T::boolean}},
    {"js_eval_has", f_eval_has, V, 1, {T::string}},
    {"js_eval_var", f_eval_var, V, 2, {T::string, T::string}},
    {"js_eval_keep", f_eval_keep, V, 1, {T::array}},
    {"pm_require_module", f_require_module, V, 1, {T::string}},
    {"btoa", f_btoa, P, 1, {T::string}, T::string},
    {"atob", f_atob, P, 1, {T::string}, T::string},
    {"base64_encode", f_base64_encode, P, 1, {T::string}, T::string},
    {"base64_decode", f_base64_decode, P, 1, {T::string}, T::string},
    {"uuid", f_uuid, V, 0, {}, T::string},
    {"js_dynamic_import", f_dynamic_import, V, 0, {}},
};

} // namespace

std::span<const scrivel::NativeFnDesc> pm_sandbox_functions() { return pm_sandbox_api_table; }

} // namespace selvor::script::postman
