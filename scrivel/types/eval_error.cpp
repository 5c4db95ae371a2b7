/*
 * Builds, classifies and prints the errors that evaluation passes along as owned pointers. The
 * err_ functions fill a few general fields (text, text2, value, index, length, inner) whose
 * meaning depends on the kind, so message, fmt_debug_eval_error and error_catch_value must read
 * them the same way the builders wrote them. Calls and modules wrap an error by taking it as their
 * inner one, and printing recurses through that chain. The catch value is either the thrown value
 * itself or a map describing the error; building the map takes the position out of the error
 * first.
 */
#include "scrivel/types/eval_error.h"

#include "scrivel/types/display.h"
#include "scrivel/types/script_map.h"

namespace scrivel {

namespace {

// One bit per kind, so that a set of kinds is a single word and membership is one AND. This holds
// while the enum's values stay below 64.
constexpr std::uint64_t bit(ErrorKind k) { return std::uint64_t{1} << static_cast<unsigned>(k); }

// Built from a range of enum values, both ends included, plus ErrorRuntime, which is added on its
// own. Where a new kind is placed in the enum therefore decides whether scripts can catch it:
// anything put between ErrorVariableExists and ErrorArithmetic joins the set without a change
// here.
constexpr std::uint64_t catchable_set = [] {
  std::uint64_t s = 0;
  for (unsigned k = static_cast<unsigned>(ErrorKind::ErrorVariableExists);
       k <= static_cast<unsigned>(ErrorKind::ErrorArithmetic); ++k)
    s |= std::uint64_t{1} << k;
  return s | bit(ErrorKind::ErrorRuntime);
}();

constexpr std::uint64_t system_set =
    bit(ErrorKind::ErrorSystem) | bit(ErrorKind::ErrorParsing) |
    bit(ErrorKind::ErrorTooManyOperations) | bit(ErrorKind::ErrorTooManyVariables) |
    bit(ErrorKind::ErrorTooManyModules) | bit(ErrorKind::ErrorStackOverflow) |
    bit(ErrorKind::ErrorDataTooLarge) | bit(ErrorKind::ErrorTerminated) |
    bit(ErrorKind::ErrorCustomSyntax);

// Kinds that travel the error path to unwind the evaluator rather than to report a failure;
// message says so for Return and Exit.
constexpr std::uint64_t control_set =
    bit(ErrorKind::LoopBreak) | bit(ErrorKind::Return) | bit(ErrorKind::Exit);

// True for unit and for an empty string, also when seen through shared cells. peek_shared gives
// null while a cell is being written; the value then counts as not empty, since nothing is known
// about it.
bool runtime_value_is_empty(const Dynamic &v) {
  const Dynamic *x = &v;
  if (x->is_shared()) {
    x = x->peek_shared();
    if (!x)
      return false;
  }
  return x->is_unit() || (x->is_string() && x->as_string().empty());
}

// The text of the error without its own source and position, which fmt_eval_error adds. The
// wrapper kinds call back into fmt_eval_error, so an inner error does bring its position along.
// The switch has no default: a kind without a case ends in the empty string at the bottom.
std::string message(const EvalError &e) {
  using K = ErrorKind;
  switch (e.kind) {
  case K::ErrorSystem:
    // The two texts are joined only when both are there: "a" and "b" give "a: b", while either one
    // alone is used without a colon.
    return e.text2.empty() ? e.text : e.text.empty() ? e.text2 : e.text + ": " + e.text2;
  case K::ErrorParsing:
    return "Syntax error: " + e.text;
  case K::ErrorVariableExists:
    return "Variable already defined: " + e.text;
  case K::ErrorForbiddenVariable:
    return "Forbidden variable name: " + e.text;
  case K::ErrorVariableNotFound:
    return "Variable not found: " + e.text;
  case K::ErrorPropertyNotFound:
    return "Property not found: " + e.text;
  case K::ErrorIndexNotFound:
    return "Invalid index: " + display_text(e.value);
  case K::ErrorFunctionNotFound:
    return "Function not found: " + e.text;
  case K::ErrorModuleNotFound:
    return "Module not found: " + e.text;
  case K::ErrorInFunctionCall: {
    // The inner error is printed first, with this call's source after it, then one line for the
    // call. Nested calls thus read from the innermost failure outwards: "Variable not found: x @
    // 'lib'" plus its position, then "in call to function 'f' (from 'lib')".
    std::string s = e.inner ? fmt_eval_error(*e.inner, e.text2) : std::string();
    // A function name with this prefix is reported as a closure and the name itself is left out of
    // the message.
    if (e.text.size() >= 5 && e.text.starts_with("anon$"))
      s += "\nin closure call";
    else
      s += "\nin call to function '" + e.text + "'";
    if (!e.text2.empty())
      s += " (from '" + e.text2 + "')";
    return s;
  }
  case K::ErrorInModule: {
    std::string inner = e.inner ? fmt_eval_error(*e.inner) : std::string();
    return e.text.empty() ? inner + "\nin module" : inner + "\nin module '" + e.text + "'";
  }
  case K::ErrorUnboundThis:
    return "'this' not bound";
  case K::ErrorMismatchDataType:
  case K::ErrorMismatchOutputType: {
    const char *word = e.kind == K::ErrorMismatchDataType ? "Data" : "Output";
    // text holds the actual type and text2 the expected one, as err_mismatch stores them. "string"
    // and "i64" give "Data type incorrect: string (expecting i64)"; an empty side drops its part
    // of the sentence.
    const std::string &actual = e.text;
    const std::string &expected = e.text2;
    if (actual.empty())
      return std::string(word) + " type incorrect, expecting " + expected;
    if (expected.empty())
      return std::string(word) + " type incorrect: " + actual;
    return std::string(word) + " type incorrect: " + actual + " (expecting " + expected + ")";
  }
  case K::ErrorIndexingType:
    return "Indexer unavailable: " + e.text;
  case K::ErrorArrayBounds:
    // Lengths 0 and 1 get wording of their own; from 2 on the plural fits, so index 5 with length
    // 3 gives "Array index 5 out of bounds: only 3 elements in array".
    if (e.length == 0)
      return "Array index " + std::to_string(e.index) + " out of bounds: array is empty";
    if (e.length == 1)
      return "Array index " + std::to_string(e.index) + " out of bounds: only 1 element in array";
    return "Array index " + std::to_string(e.index) + " out of bounds: only " +
           std::to_string(e.length) + " elements in array";
  case K::ErrorStringBounds:
    if (e.length == 0)
      return "String index " + std::to_string(e.index) + " out of bounds: string is empty";
    if (e.length == 1)
      return "String index " + std::to_string(e.index) +
             " out of bounds: only 1 character in string";
    return "String index " + std::to_string(e.index) + " out of bounds: only " +
           std::to_string(e.length) + " characters in string";
  case K::ErrorBitFieldBounds:
    return "Bit-field index " + std::to_string(e.index) + " out of bounds: only " +
           std::to_string(e.length) + " bits in bit-field";
  case K::ErrorFor:
    return "For loop expects iterable type";
  case K::ErrorDataRace:
    return e.text.empty() ? "Data race detected"
                          : "Data race detected on variable '" + e.text + "'";
  case K::ErrorNonPureMethodCallOnConstant: {
    // The function name tells what was attempted. The prefixes are four characters long, so
    // "get$size" is reported as property size. The indexer names start with "index", so they miss
    // both prefix tests and are compared whole.
    std::string_view n = e.text;
    if (n.starts_with("get$"))
      return "Non-pure property " + std::string(n.substr(4)) + " cannot be accessed on constant";
    if (n.starts_with("set$"))
      return "Cannot modify property '" + std::string(n.substr(4)) + "' of constant";
    if (n == "index$get$")
      return "Non-pure indexer cannot be accessed on constant";
    if (n == "index$set$")
      return "Cannot assign to indexer of constant";
    return "Non-pure method '" + e.text + "' cannot be called on constant";
  }
  case K::ErrorAssignmentToConstant:
    return "Cannot modify constant " + e.text;
  case K::ErrorDotExpr:
    return e.text.empty() ? "Malformed dot expression" : e.text;
  case K::ErrorArithmetic:
    return e.text.empty() ? "Arithmetic error" : e.text;
  case K::ErrorTooManyOperations:
    return "Too many operations";
  case K::ErrorTooManyVariables:
    return "Too many variables defined";
  case K::ErrorTooManyModules:
    return "Too many modules imported";
  case K::ErrorStackOverflow:
    return "Stack overflow";
  case K::ErrorDataTooLarge:
    return e.text + " too large";
  case K::ErrorTerminated:
    return "Script terminated";
  case K::ErrorCustomSyntax: {
    std::string s = e.text + ": ";
    for (std::size_t i = 0; i < e.tokens.size(); ++i) {
      if (i)
        s += ' ';
      s += e.tokens[i];
    }
    return s;
  }
  case K::ErrorRuntime:
    // The thrown value is shown after the colon only when it has something to show; unit or ""
    // leaves the bare words.
    return runtime_value_is_empty(e.value) ? "Runtime error"
                                           : "Runtime error: " + display_text(e.value);
  case K::LoopBreak:
    return e.is_break ? "'break' must be within a loop" : "'continue' must be within a loop";
  case K::Return:
    return "NOT AN ERROR - function returns value";
  case K::Exit:
    return "NOT AN ERROR - exit value";
  }
  return {};
}

std::string quoted(std::string_view s) {
  std::string out;
  fmt_debug_text(out, s);
  return out;
}

} // namespace

std::string_view error_kind_name(ErrorKind kind) noexcept {
  // Indexed directly by the enum's value with no range check, so the entries must stay in enum
  // order and a new kind needs its name at the matching place. Scripts see these names under
  // "error" in the catch map, so changing one changes what they can compare against.
  static constexpr std::string_view names[] = {
      "ErrorSystem",
      "ErrorParsing",
      "ErrorVariableExists",
      "ErrorForbiddenVariable",
      "ErrorVariableNotFound",
      "ErrorPropertyNotFound",
      "ErrorIndexNotFound",
      "ErrorFunctionNotFound",
      "ErrorModuleNotFound",
      "ErrorInFunctionCall",
      "ErrorInModule",
      "ErrorUnboundThis",
      "ErrorMismatchDataType",
      "ErrorMismatchOutputType",
      "ErrorIndexingType",
      "ErrorArrayBounds",
      "ErrorStringBounds",
      "ErrorBitFieldBounds",
      "ErrorFor",
      "ErrorDataRace",
      "ErrorNonPureMethodCallOnConstant",
      "ErrorAssignmentToConstant",
      "ErrorDotExpr",
      "ErrorArithmetic",
      "ErrorTooManyOperations",
      "ErrorTooManyVariables",
      "ErrorTooManyModules",
      "ErrorStackOverflow",
      "ErrorDataTooLarge",
      "ErrorTerminated",
      "ErrorCustomSyntax",
      "ErrorRuntime",
      "LoopBreak",
      "Return",
      "Exit",
  };
  return names[static_cast<unsigned>(kind)];
}

// Sets only kind and position; the other fields keep their defaults until the caller fills those
// its kind uses.
EvalErrorPtr EvalError::make(ErrorKind kind, Position pos) {
  auto e = std::make_unique<EvalError>();
  e->kind = kind;
  e->pos = pos;
  return e;
}

EvalErrorPtr EvalError::with_text(ErrorKind kind, std::string text, Position pos) {
  auto e = make(kind, pos);
  e->text = std::move(text);
  return e;
}

// These three tests look at the kind of e itself, not at what it wraps; innermost_eval_error gives
// the wrapped error.
bool error_is_catchable(const EvalError &e) noexcept { return (catchable_set & bit(e.kind)) != 0; }
bool is_system_error(const EvalError &e) noexcept { return (system_set & bit(e.kind)) != 0; }
bool is_control_flow_error(const EvalError &e) noexcept { return (control_set & bit(e.kind)) != 0; }

// Follows inner through call and module wrappers: a call around a module around a runtime error
// yields the runtime error. A wrapper without an inner error is returned itself. The result points
// into e and lives no longer than it does.
const EvalError &innermost_eval_error(const EvalError &e) noexcept {
  const EvalError *x = &e;
  while ((x->kind == ErrorKind::ErrorInFunctionCall || x->kind == ErrorKind::ErrorInModule) &&
         x->inner)
    x = x->inner.get();
  return *x;
}

// ErrorSystem counts as having no position: it reads as none here, and the setters below leave it
// alone.
Position error_position(const EvalError &e) noexcept {
  return e.kind == ErrorKind::ErrorSystem ? Position{} : e.pos;
}
void set_error_position(EvalError &e, Position pos) noexcept {
  if (e.kind != ErrorKind::ErrorSystem)
    e.pos = pos;
}
// Fills a position only where none is set, so as an error passes outwards the first place
// recorded, the one nearest the failure, is kept. A null pointer passes through, which lets
// callers hand on a result without testing it.
EvalErrorPtr fill_error_position(EvalErrorPtr e, Position pos) noexcept {
  if (e && e->kind != ErrorKind::ErrorSystem && e->pos.is_none())
    e->pos = pos;
  return e;
}
// The position is read before it is cleared. Afterwards e prints without its own position, though
// errors inside it keep theirs.
Position take_error_position(EvalError &e) noexcept {
  Position p = error_position(e);
  e.pos = {};
  return p;
}

// The text goes into value as a script string, not into text, because ErrorRuntime is printed from
// value and a catch hands that value to the script.
EvalErrorPtr make_runtime_error(std::string_view text) {
  auto e = EvalError::make(ErrorKind::ErrorRuntime);
  e->value = Dynamic::from_text(text);
  return e;
}
EvalErrorPtr arithmetic_error(std::string text) {
  return EvalError::with_text(ErrorKind::ErrorArithmetic, std::move(text));
}

namespace {
// Puts both operands into the message: "+" with 9223372036854775807 and 1 gives "Addition
// overflow: 9223372036854775807 + 1".
EvalErrorPtr arith2(const char *op, const char *what, std::int64_t a, std::int64_t b) {
  return arithmetic_error(std::string(what) + ": " + std::to_string(a) + " " + op + " " +
                          std::to_string(b));
}
} // namespace

EvalErrorPtr err_addition_overflow(std::int64_t a, std::int64_t b) {
  return arith2("+", "Addition overflow", a, b);
}
EvalErrorPtr err_subtraction_overflow(std::int64_t a, std::int64_t b) {
  return arith2("-", "Subtraction overflow", a, b);
}
EvalErrorPtr err_multiplication_overflow(std::int64_t a, std::int64_t b) {
  return arith2("*", "Multiplication overflow", a, b);
}
EvalErrorPtr err_division_by_zero(std::int64_t a, std::int64_t b) {
  return arith2("/", "Division by zero", a, b);
}
EvalErrorPtr err_division_overflow(std::int64_t a, std::int64_t b) {
  return arith2("/", "Division overflow", a, b);
}
// One wording covers both causes; the operands show which it was, as in "Modulo division by zero
// or overflow: 7 % 0".
EvalErrorPtr err_modulo_overflow(std::int64_t a, std::int64_t b) {
  return arith2("%", "Modulo division by zero or overflow", a, b);
}
EvalErrorPtr err_power_overflow(std::int64_t a, std::int64_t b) {
  return arith2("**", "Exponential overflow", a, b);
}
EvalErrorPtr err_negative_power(std::int64_t a, std::int64_t b) {
  return arith2("**", "Integer raised to a negative power", a, b);
}
EvalErrorPtr err_negation_overflow(std::int64_t a) {
  // "-" and then the operand, whose own sign makes two: "Negation overflow: --9223372036854775808".
  return arithmetic_error("Negation overflow: -" + std::to_string(a));
}

// Takes the expected type first but stores it second: actual goes to text, expected to text2. Both
// are strings, so swapped arguments would compile and only the message would be wrong.
EvalErrorPtr err_mismatch(std::string expected, std::string actual, Position pos) {
  auto e = EvalError::make(ErrorKind::ErrorMismatchDataType, pos);
  e->text = std::move(actual);
  e->text2 = std::move(expected);
  return e;
}
// Reuses err_mismatch and then changes the kind, so that both mismatch kinds share one field
// layout and one case in each printer.
EvalErrorPtr err_output_type(std::string expected, std::string actual, Position pos) {
  auto e = err_mismatch(std::move(expected), std::move(actual), pos);
  e->kind = ErrorKind::ErrorMismatchOutputType;
  return e;
}
// For the array, string and bit-field bounds kinds, whose cases read length and index. The index
// is signed, so a negative one appears as the script gave it.
EvalErrorPtr err_bounds(ErrorKind kind, std::uint64_t length, std::int64_t index, Position pos) {
  auto e = EvalError::make(kind, pos);
  e->length = length;
  e->index = index;
  return e;
}
EvalErrorPtr err_data_too_large(std::string_view what) {
  return EvalError::with_text(ErrorKind::ErrorDataTooLarge, std::string(what));
}
// Takes ownership of the failure and wraps it. The source kept in text2 is printed twice by
// message: after the inner error and again on the call's line.
EvalErrorPtr err_in_function_call(std::string fn_name, std::string source, EvalErrorPtr inner,
                                  Position pos) {
  auto e = EvalError::make(ErrorKind::ErrorInFunctionCall, pos);
  e->text = std::move(fn_name);
  e->text2 = std::move(source);
  e->inner = std::move(inner);
  return e;
}
EvalErrorPtr err_in_module(std::string module, EvalErrorPtr inner, Position pos) {
  auto e = EvalError::make(ErrorKind::ErrorInModule, pos);
  e->text = std::move(module);
  e->inner = std::move(inner);
  return e;
}
// Keeps two forms of the same parse error: display for message, debug for fmt_debug_eval_error,
// which falls back to display when debug is empty.
EvalErrorPtr err_parsing(std::string display, std::string debug, Position pos) {
  auto e = EvalError::make(ErrorKind::ErrorParsing, pos);
  e->text = std::move(display);
  e->text2 = std::move(debug);
  return e;
}

// Appends in fixed order: message, source, position. A system error can show a source but no
// position, since error_position reports none for it.
std::string fmt_eval_error(const EvalError &e, std::string_view source) {
  std::string s = message(e);
  if (!source.empty())
    s += " @ '" + std::string(source) + "'";
  Position p = error_position(e);
  if (!p.is_none())
    s += " (" + fmt_position(p) + ")";
  return s;
}

// Prints the kind's name and then its fields in parentheses with the position last, so a bounds
// error with length 3 and index 5 starts "ErrorArrayBounds(3, 5, ". Nested errors are printed in
// the same form inside the list.
std::string fmt_debug_eval_error(const EvalError &e) {
  using K = ErrorKind;
  std::string s(error_kind_name(e.kind));
  std::vector<std::string> fields;
  switch (e.kind) {
  case K::ErrorSystem:
    // Returns early because a system error has no position to put at the end.
    s += "(" + quoted(e.text) + ", " + quoted(e.text2) + ")";
    return s;
  case K::ErrorParsing:
    // Goes in without quoting, unlike the plain texts below.
    fields.push_back(e.text2.empty() ? e.text : e.text2);
    break;
  case K::ErrorVariableExists:
  case K::ErrorForbiddenVariable:
  case K::ErrorVariableNotFound:
  case K::ErrorPropertyNotFound:
  case K::ErrorFunctionNotFound:
  case K::ErrorModuleNotFound:
  case K::ErrorIndexingType:
  case K::ErrorDataRace:
  case K::ErrorNonPureMethodCallOnConstant:
  case K::ErrorAssignmentToConstant:
  case K::ErrorDotExpr:
  case K::ErrorArithmetic:
  case K::ErrorDataTooLarge:
    fields.push_back(quoted(e.text));
    break;
  case K::ErrorIndexNotFound:
  case K::ErrorTerminated:
  case K::ErrorRuntime:
  case K::Return:
  case K::Exit:
    fields.push_back(debug_text(e.value));
    break;
  case K::ErrorInFunctionCall:
    fields.push_back(quoted(e.text));
    fields.push_back(quoted(e.text2));
    fields.push_back(e.inner ? fmt_debug_eval_error(*e.inner) : "()");
    break;
  case K::ErrorInModule:
    fields.push_back(quoted(e.text));
    fields.push_back(e.inner ? fmt_debug_eval_error(*e.inner) : "()");
    break;
  case K::ErrorMismatchDataType:
  case K::ErrorMismatchOutputType:
    // Expected before actual, the reverse of the order in which the fields are stored.
    fields.push_back(quoted(e.text2));
    fields.push_back(quoted(e.text));
    break;
  case K::ErrorArrayBounds:
  case K::ErrorStringBounds:
  case K::ErrorBitFieldBounds:
    fields.push_back(std::to_string(e.length));
    fields.push_back(std::to_string(e.index));
    break;
  case K::ErrorCustomSyntax: {
    fields.push_back(quoted(e.text));
    std::string list = "[";
    for (std::size_t i = 0; i < e.tokens.size(); ++i)
      list += (i ? ", " : "") + quoted(e.tokens[i]);
    fields.push_back(list + "]");
    break;
  }
  case K::LoopBreak:
    fields.push_back(e.is_break ? "true" : "false");
    fields.push_back(debug_text(e.value));
    break;
  // Kinds without data of their own, such as ErrorFor or ErrorStackOverflow, show only the
  // position.
  default:
    break;
  }
  fields.push_back(fmt_debug_position(e.pos));
  s += '(';
  for (std::size_t i = 0; i < fields.size(); ++i)
    s += (i ? ", " : "") + fields[i];
  s += ')';
  return s;
}

// What a script's catch variable receives. If the innermost error is a runtime error, the script
// gets a copy of the value it threw, however many calls it passed through, and e stays unchanged.
// Otherwise it gets a map with common keys and a few that depend on the kind of e, the outermost
// error.
Dynamic error_catch_value(EvalError &e, const ImmutableString *source) {
  const EvalError &innermost = innermost_eval_error(e);
  if (innermost.kind == ErrorKind::ErrorRuntime)
    return innermost.value.clone();
  // Must come before the message is built: the position goes into keys of its own, and would
  // otherwise also be printed at the end of "message".
  Position pos = take_error_position(e);
  ScriptMap m;
  m.set("message", Dynamic::from_string(fmt_eval_error(e)));
  // The source and position keys are left out when unknown rather than set to empty values.
  if (source && !source->empty())
    m.set("source", Dynamic::from_string(*source));
  if (!pos.is_none()) {
    m.set("line", Dynamic::from_int(pos.line));
    m.set("position", Dynamic::from_int(pos.column));
  }
  m.set("error", Dynamic::from_text(error_kind_name(e.kind)));
  using K = ErrorKind;
  switch (e.kind) {
  case K::ErrorVariableExists:
  case K::ErrorForbiddenVariable:
  case K::ErrorVariableNotFound:
  case K::ErrorPropertyNotFound:
  case K::ErrorDataRace:
  case K::ErrorAssignmentToConstant:
    m.set("variable", Dynamic::from_string(e.text));
    break;
  case K::ErrorIndexNotFound:
    // Cloned because a Dynamic cannot be copied implicitly and e keeps its own value.
    m.set("index", e.value.clone());
    break;
  case K::ErrorFunctionNotFound:
  case K::ErrorNonPureMethodCallOnConstant:
    m.set("function", Dynamic::from_string(e.text));
    break;
  case K::ErrorModuleNotFound:
  case K::ErrorInModule:
    m.set("module", Dynamic::from_string(e.text));
    break;
  case K::ErrorInFunctionCall:
    m.set("function", Dynamic::from_string(e.text));
    m.set("source", Dynamic::from_string(e.text2));
    break;
  case K::ErrorMismatchDataType:
  case K::ErrorMismatchOutputType:
    m.set("requested", Dynamic::from_string(e.text2));
    m.set("actual", Dynamic::from_string(e.text));
    break;
  case K::ErrorIndexingType:
  case K::ErrorDataTooLarge:
    m.set("type", Dynamic::from_string(e.text));
    break;
  case K::ErrorArrayBounds:
  case K::ErrorStringBounds:
  case K::ErrorBitFieldBounds:
    m.set("length", Dynamic::from_int(static_cast<std::int64_t>(e.length)));
    m.set("index", Dynamic::from_int(e.index));
    break;
  case K::ErrorDotExpr:
    m.set("property", Dynamic::from_string(e.text));
    break;
  case K::ErrorTerminated:
    m.set("token", e.value.clone());
    break;
  case K::ErrorCustomSyntax: {
    // Filled one by one because Dynamic has no copy constructor, then moved into the map; its
    // slots count toward the thread's value meter meanwhile.
    Array tokens;
    for (const auto &t : e.tokens)
      tokens.push_back(Dynamic::from_string(t));
    m.set("tokens", Dynamic::from_array(std::move(tokens)));
    break;
  }
  // The rest, such as ErrorArithmetic or ErrorFor, have only the common keys; their details are in
  // "message".
  default:
    break;
  }
  return Dynamic::from_map(std::move(m));
}

} // namespace scrivel
