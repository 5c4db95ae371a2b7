#include "script/run/error_text.h"

#include "script/js/js_date_tag.h"
#include "script/js/js_map.h"
#include "script/js/js_null.h"
#include "script/run/run_handles.h"
#include "script/run/script_cache.h"
#include "script/run/value_text.h"
#include "script/translate/lowering/method_names.h"
#include "scrivel/types/script_map.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <span>

namespace selvor::script {

using scrivel::ErrorKind;
using scrivel::EvalError;

namespace {

struct PropertyMiss {
  std::string property;
  std::string type;
};

// "Unknown property 'P' - a getter is not registered for type 'T'", anywhere in the text.
std::optional<PropertyMiss> property_miss(std::string_view text) {
  constexpr std::string_view head = "Unknown property '";
  constexpr std::string_view mid = "' - a getter is not registered for type '";
  for (std::size_t at = text.find(head); at != std::string_view::npos;
       at = text.find(head, at + 1)) {
    std::size_t p0 = at + head.size();
    std::size_t p1 = text.find('\'', p0);
    if (p1 == std::string_view::npos || text.substr(p1, mid.size()) != mid)
      continue;
    std::size_t t0 = p1 + mid.size();
    std::size_t t1 = text.find('\'', t0);
    if (t1 == std::string_view::npos)
      continue;
    return PropertyMiss{std::string(text.substr(p0, p1 - p0)),
                        std::string(text.substr(t0, t1 - t0))};
  }
  return std::nullopt;
}

std::string function_name(std::string_view signature) {
  std::size_t cut = signature.find_first_of(" (");
  return std::string(trim_name(signature.substr(0, cut)));
}

// Methods of JavaScript's strings, arrays and numbers that the scripts do not carry: a call
// of one names it as unsupported rather than as a function the value lacks.
constexpr std::string_view uncarried_string_methods[] = {
    "localeCompare", "matchAll", "toLocaleUpperCase", "toLocaleLowerCase",
    // The HTML wrappers (anchor, bold, ...), long out of use.
    "anchor", "big", "blink", "bold", "fixed", "fontcolor", "fontsize", "italics", "link", "small",
    "strike", "sub", "sup"};
constexpr std::string_view uncarried_array_methods[] = {"toLocaleString"};
constexpr std::string_view uncarried_number_methods[] = {"toLocaleString"};
// Methods every object inherits that the scripts do not carry, whatever the receiver.
constexpr std::string_view uncarried_object_methods[] = {"isPrototypeOf",    "propertyIsEnumerable",
                                                         "__defineGetter__", "__defineSetter__",
                                                         "__lookupGetter__", "__lookupSetter__"};
// Methods of one built-in alone: the name tells the owner.
constexpr std::pair<std::string_view, std::string_view> uncarried_owned_methods[] = {
    {"getYear", "Date"}, {"setYear", "Date"}, {"compile", "RegExp"}};

// "Array.prototype.flat" for a call "flat (array)" the scripts do not carry.
std::optional<std::string> uncarried_method(std::string_view name, std::string_view args) {
  auto listed = [&](std::span<const std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  if (listed(uncarried_object_methods))
    return fmt::format("Object.prototype.{}", name);
  for (const auto &[method, owner] : uncarried_owned_methods)
    if (method == name)
      return fmt::format("{}.prototype.{}", owner, name);
  const std::string_view receiver = args.substr(0, args.find_first_of(",)"));
  // An object's own valueOf and toLocaleString are called as its members; these are the ones
  // it inherits.
  if (receiver == "map" && (name == "valueOf" || name == "toLocaleString"))
    return fmt::format("Object.prototype.{}", name);
  const bool text = receiver.find("str") != std::string_view::npos;
  const char *owner = receiver == "array"                      ? "Array"
                      : text                                   ? "String"
                      : receiver == "i64" || receiver == "f64" ? "Number"
                                                               : nullptr;
  if (!owner)
    return std::nullopt;
  const std::string_view o(owner);
  if ((o == "Array" && listed(uncarried_array_methods)) ||
      (o == "String" && listed(uncarried_string_methods)) ||
      (o == "Number" && listed(uncarried_number_methods)))
    return fmt::format("{}.prototype.{}", o, name);
  return std::nullopt;
}

} // namespace

std::optional<std::string> uncarried_member(const scrivel::Dynamic &receiver,
                                            std::string_view name) {
  const scrivel::Dynamic &v = read_through(receiver);
  std::string_view args;
  if (v.is_string())
    args = "str)";
  else if (v.is(scrivel::Kind::array) && !is_js_collection(v))
    args = "array)";
  else if ((v.is_int() || v.is_float()) && !is_js_date(v))
    args = "f64)";
  else
    return std::nullopt;
  return uncarried_method(name, args);
}

// A capital first letter too, as every built-in error and chai's own readers have it: in
// "myError: boom" the whole text is the message.
bool is_error_class_name(std::string_view s) noexcept {
  if (s.size() < 5 || !(s[0] >= 'A' && s[0] <= 'Z') || !s.ends_with("Error"))
    return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
      return false;
  return true;
}

std::string js_error_message(const EvalError &error, ScriptSyntax syntax) {
  const EvalError &e = scrivel::innermost_eval_error(error);
  // A run stopped by its deadline, a cancel or a data limit says which, in every syntax:
  // "Script terminated" alone would not tell the user what to change.
  if (e.kind == ErrorKind::ErrorTerminated && string_of(e.value) &&
      string_of(e.value)->view() != "pm.execution.skipRequest")
    return "Script terminated: " + string_of(e.value)->str();
  if (syntax == ScriptSyntax::scrivel)
    return scrivel::fmt_eval_error(error);
  bool pm = syntax == ScriptSyntax::postman;
  switch (e.kind) {
  case ErrorKind::ErrorVariableNotFound:
    return pm ? "ReferenceError: " + e.text + " is not defined"
              : "ReferenceError: '" + e.text + "' is not defined";
  case ErrorKind::ErrorPropertyNotFound:
  case ErrorKind::ErrorDotExpr: {
    std::string text =
        e.kind == ErrorKind::ErrorDotExpr && e.text.empty() ? "Malformed dot expression" : e.text;
    if (auto miss = property_miss(text); miss && (miss->type == "()" || miss->type == "null")) {
      std::string receiver = miss->type == "()" ? "undefined" : "null";
      return pm ? "TypeError: Cannot read properties of " + receiver + " (reading '" +
                      miss->property + "')"
                : "TypeError: cannot read property '" + miss->property + "' of " + receiver;
    }
    return "TypeError: " + text;
  }
  case ErrorKind::ErrorFunctionNotFound: {
    // A method called on undefined or null: "find ((), Fn)", named as the script wrote it.
    const std::string name(bruno_script::javascript_method_name(function_name(e.text)));
    const std::size_t open = e.text.find(" (");
    const std::string_view args =
        open == std::string::npos ? std::string_view() : std::string_view(e.text).substr(open + 2);
    for (std::string_view receiver : {"()", "null"})
      if (args.starts_with(receiver) &&
          (args.size() == receiver.size() || args[receiver.size()] == ',' ||
           args[receiver.size()] == ')')) {
        const std::string shown = receiver == "()" ? "undefined" : "null";
        return pm ? fmt::format("TypeError: Cannot read properties of {} (reading '{}')", shown,
                                name)
                  : fmt::format("TypeError: cannot read property '{}' of {}", name, shown);
      }
    if (auto method = uncarried_method(name, args))
      return "TypeError: " + *method + " is not supported in Selvor's scripts";
    // Bruno's runtime names no function in this message; only Postman's does.
    return pm ? "TypeError: " + name + " is not a function" : "TypeError: not a function";
  }
  case ErrorKind::ErrorIndexingType:
    // Indexing undefined or null ("() [i64]"); the index itself is not known here.
    for (std::string_view receiver : {"()", "null"})
      if (std::string_view(e.text).starts_with(std::string(receiver) + " [")) {
        const std::string shown = receiver == "()" ? "undefined" : "null";
        return pm ? "TypeError: Cannot read properties of " + shown
                  : "TypeError: cannot read property of " + shown;
      }
    return scrivel::fmt_eval_error(error);
  case ErrorKind::ErrorAssignmentToConstant:
    return pm ? "TypeError: Assignment to constant variable."
              : "TypeError: '" + e.text + "' is read-only";
  case ErrorKind::ErrorRuntime: {
    const scrivel::Dynamic &v = read_through(e.value);
    if (v.is(scrivel::Kind::map)) {
      const auto *name = v.as_map().find("name");
      const auto *message = v.as_map().find("message");
      return (name ? script_value_to_text(*name) : std::string("Error")) + ": " +
             (message ? script_value_to_text(*message) : std::string());
    }
    std::string text = script_value_to_text(v);
    std::size_t sep = text.find(": ");
    if (sep != std::string::npos && is_error_class_name(std::string_view(text).substr(0, sep)))
      return text;
    return pm ? "undefined: undefined" : "QuickJSUnwrapError: " + text;
  }
  default:
    return scrivel::fmt_eval_error(error);
  }
}

std::string with_callee_named(std::string message, const PreparedScript *script, std::size_t line) {
  constexpr std::string_view head = "TypeError: ";
  constexpr std::string_view tail = " is not a function";
  if (!script || script->call_texts.empty() || !message.starts_with(head) ||
      !message.ends_with(tail) || message.size() <= head.size() + tail.size())
    return message;
  const std::string_view method =
      std::string_view(message).substr(head.size(), message.size() - head.size() - tail.size());
  if (method.find_first_of(". []()") != std::string_view::npos)
    return message;
  // The source range of the statement the line comes from: to the next statement after it
  // (the lines of a function's body come from the statements inside it).
  std::uint32_t from = 0, to = UINT32_MAX;
  bool placed = false;
  for (const auto &[first_line, origin] : script->line_origins) {
    if (line == 0)
      break;
    if (first_line + 1 <= line) {
      from = origin;
      placed = true;
    } else if (origin > from) {
      to = origin;
      break;
    }
  }
  auto agreed = [&](bool in_statement) -> const std::string * {
    const std::string *found = nullptr;
    for (const auto &c : script->call_texts) {
      if (c.method != method || (in_statement && (c.offset < from || c.offset >= to)))
        continue;
      if (found && *found != c.callee)
        return nullptr;
      found = &c.callee;
    }
    return found;
  };
  const std::string *callee = placed ? agreed(true) : nullptr;
  if (!callee)
    callee = agreed(false);
  return callee ? std::string(head) + *callee + std::string(tail) : message;
}

std::size_t error_line(const EvalError &error) {
  const scrivel::Position inner = scrivel::error_position(scrivel::innermost_eval_error(error));
  return inner.is_none() ? scrivel::error_position(error).line : inner.line;
}

std::string strip_error_name_prefix(std::string_view text) {
  std::size_t sep = text.find(": ");
  if (sep != std::string_view::npos && is_error_class_name(text.substr(0, sep)))
    return std::string(text.substr(sep + 2));
  return std::string(text);
}

bool is_skip_request_signal(const EvalError &error) {
  const EvalError &e = scrivel::innermost_eval_error(error);
  const auto *s = string_of(e.value);
  return e.kind == ErrorKind::ErrorTerminated && s && s->view() == "pm.execution.skipRequest";
}

std::string test_error_message(const EvalError &error, ScriptSyntax syntax) {
  // A Bruno row loses its error's name when the run ends, with the rows that failed later.
  if (syntax == ScriptSyntax::bruno)
    return js_error_message(error, syntax);
  const EvalError &e = scrivel::innermost_eval_error(error);
  if (syntax != ScriptSyntax::scrivel) {
    // The row is the thrown value's name and message, or its message alone when it has no
    // name. A value that is no error (throw "boom", throw 5) has neither: "undefined:
    // undefined". A call of what is no function names the callee, as newman's rows do, rather
    // than a bare "not a function": the peer table compares those texts.
    if (e.kind == ErrorKind::ErrorRuntime) {
      const scrivel::Dynamic &v = read_through(e.value);
      if (v.is(scrivel::Kind::map) && !v.as_map().find("name")) {
        const auto *m = v.as_map().find("message");
        return m ? script_value_to_text(*m) : std::string("undefined: undefined");
      }
    }
    return js_error_message(error, syntax);
  }
  if (e.kind == ErrorKind::ErrorRuntime) {
    const scrivel::Dynamic &v = read_through(e.value);
    if (v.is(scrivel::Kind::map))
      if (const auto *m = v.as_map().find("message"))
        return script_value_to_text(*m);
    return script_value_to_text(v);
  }
  return scrivel::fmt_eval_error(e);
}

} // namespace selvor::script
