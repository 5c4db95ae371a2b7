/*
 * Turns a script's member chain on a JavaScript library, such as _.map(a, f).length, into text
 * that calls runtime helpers in the library's place. lower_module_chain picks a lowering by the
 * tag in the first segment; that lowering writes the call, and several hand the remaining segments
 * to apply_chain_tail, while moment and crypto walk theirs themselves. Arguments arrive as lowered
 * text, so the work is string building and nothing is evaluated. A nullopt means the chain was not
 * taken, and one unfit segment can cause that for a whole chain; known library members without an
 * emulation go to unsupported_member instead.
 */
#include "script/translate/lowering/module_chains.h"

#include "domain/text/ascii.h"
#include "script/translate/lowering/emitters.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace selvor::bruno_script {
namespace {

using Segments = std::vector<ChainSegment>;

// Starts at from, so a caller can leave out leading arguments: _.assign(t, a, b) joins from 1 and
// gives "a, b". A from at or past the end gives an empty text.
std::string chain_join(const std::vector<std::string> &items, std::size_t from = 0) {
  std::string out;
  for (std::size_t i = from; i < items.size(); ++i)
    out += (i == from ? "" : ", ") + items[i];
  return out;
}

// Reads an optional argument. The default fallback, (), is the lowered form of undefined, so a
// helper gets its full argument count even where the script wrote fewer.
std::string arg(const ChainSegment &s, std::size_t i, std::string_view fallback = "()") {
  return i < s.args.size() ? s.args[i] : std::string(fallback);
}

// Adds the quotes but escapes nothing, so the text must hold no quote or backslash. It suits
// method names and fixed messages, not text taken from a script's strings.
std::string chain_quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The clamp makes a from past the end give an empty tail instead of an iterator beyond the chain.
Segments tail_from(const Segments &chain, std::size_t from) {
  return {chain.begin() + static_cast<std::ptrdiff_t>(std::min(from, chain.size())), chain.end()};
}

// Gives nullopt when the tail holds a call by name, even though the head was lowered: _.map(a,
// f).push(x) is refused as a whole, because apply_chain_tail does not lower methods of the result.
std::optional<std::string> with_tail(std::string text, const Segments &chain, std::size_t from) {
  return apply_chain_tail(std::move(text), tail_from(chain, from));
}

// The lodash functions the runtime runs by name.
constexpr std::array<std::string_view, 116> kLodashNames = {
    "get",           "has",          "set",       "unset",      "isFunction",   "isInteger",
    "fromPairs",     "toPairs",      "entries",   "invert",     "mapValues",    "mapKeys",
    "union",         "zip",          "take",      "takeRight",  "drop",         "dropRight",
    "tail",          "initial",      "nth",       "without",    "indexOf",      "lastIndexOf",
    "uniqBy",        "sortBy",       "orderBy",   "groupBy",    "keyBy",        "countBy",
    "partition",     "map",          "filter",    "find",       "findLast",     "findIndex",
    "findLastIndex", "some",         "every",     "reject",     "includes",     "sumBy",
    "maxBy",         "minBy",        "mean",      "meanBy",     "times",        "reduce",
    "flatMap",       "forEach",      "each",      "camelCase",  "kebabCase",    "snakeCase",
    "startCase",     "lowerCase",    "upperCase", "capitalize", "upperFirst",   "lowerFirst",
    "toUpper",       "toLower",      "trim",      "trimStart",  "trimEnd",      "pad",
    "padStart",      "padEnd",       "repeat",    "startsWith", "endsWith",     "split",
    "escape",        "unescape",     "words",     "truncate",   "inRange",      "pickBy",
    "omitBy",        "defaultsDeep", "xor",       "sortedUniq", "toString",     "toNumber",
    "toInteger",     "parseInt",     "castArray", "concat",     "random",       "sample",
    "shuffle",       "head",         "first",     "last",       "isMatch",      "isNaN",
    "isFinite",      "isDate",       "isRegExp",  "isError",    "isSymbol",     "isArrayLike",
    "isEmpty",       "reverse",      "fill",      "flip",       "negate",       "once",
    "sortedIndex",   "zipObject",    "unzip",     "difference", "intersection", "max",
    "min",           "sum"};

// Further lodash functions the runtime runs by name, beyond the table above.
constexpr std::array<std::string_view, 13> kLodashMoreNames = {
    "range", "clamp", "chunk", "compact", "flatten",   "flattenDeep", "uniq",
    "pick",  "omit",  "merge", "isEqual", "cloneDeep", "defaults"};

// The wrapper's methods that give their result unwrapped unless the chain is explicit
// (`_.chain`): lodash 4's own list, with the Array methods pop and shift.
// clang-format off
constexpr std::array<std::string_view, 154> kLodashUnwrappingNames = {
    "add", "attempt", "camelCase", "capitalize", "ceil", "clamp", "clone", "cloneDeep",
    "cloneDeepWith", "cloneWith", "conformsTo", "deburr", "defaultTo", "divide", "each",
    "eachRight", "endsWith", "eq", "escape", "escapeRegExp", "every", "find", "findIndex",
    "findKey", "findLast", "findLastIndex", "findLastKey", "first", "floor", "forEach",
    "forEachRight", "forIn", "forInRight", "forOwn", "forOwnRight", "get", "gt", "gte", "has",
    "hasIn", "head", "identity", "inRange", "includes", "indexOf", "invoke", "isArguments",
    "isArray", "isArrayBuffer", "isArrayLike", "isArrayLikeObject", "isBoolean", "isBuffer",
    "isDate", "isElement", "isEmpty", "isEqual", "isEqualWith", "isError", "isFinite",
    "isFunction", "isInteger", "isLength", "isMap", "isMatch", "isMatchWith", "isNaN", "isNative",
    "isNil", "isNull", "isNumber", "isObject", "isObjectLike", "isPlainObject", "isRegExp",
    "isSafeInteger", "isSet", "isString", "isSymbol", "isTypedArray", "isUndefined", "isWeakMap",
    "isWeakSet", "join", "kebabCase", "last", "lastIndexOf", "lowerCase", "lowerFirst", "lt",
    "lte", "max", "maxBy", "mean", "meanBy", "min", "minBy", "multiply", "noConflict", "noop",
    "now", "nth", "pad", "padEnd", "padStart", "parseInt", "pop", "random", "reduce",
    "reduceRight", "repeat", "replace", "result", "round", "runInContext", "sample", "shift",
    "size", "snakeCase", "some", "sortedIndex", "sortedIndexBy", "sortedIndexOf",
    "sortedLastIndex", "sortedLastIndexBy", "sortedLastIndexOf", "startCase", "startsWith",
    "stubArray", "stubFalse", "stubObject", "stubString", "stubTrue", "subtract", "sum", "sumBy",
    "template", "times", "toFinite", "toInteger", "toLength", "toLower", "toNumber",
    "toSafeInteger", "toString", "toUpper", "trim", "trimEnd", "trimStart", "truncate", "unescape",
    "uniqueId", "upperCase", "upperFirst"};
// clang-format on

std::optional<std::string> lodash(const Segments &chain);

// lodash's wrapper, `_(value)` or `_.chain(value)`: each method runs as lodash's function of
// the value the chain holds. value() ends the chain, as does a method lodash does not chain
// (sum, first, join...) unless the chain is explicit; what follows is read from the result. A
// chain left wrapped gives its value, which is what newman's console, String() and
// replaceIn show of the wrapper.
std::optional<std::string> lodash_wrapper_chain(const Segments &chain) {
  // Relies on lodash() having checked that chain[1] exists and is a call. The flag decides whether
  // a method such as sum ends the wrapping below.
  bool explicit_chain = chain[1].name == "chain";
  // Text of the value wrapped so far. Each method nests it in a new call, so _(a).map(f).filter(g)
  // ends as lodash_call("filter", [lodash_call("map", [a, f]), g]).
  std::string held = chain[1].args.empty() ? "()" : chain[1].args[0];
  std::size_t i = 2;
  while (i < chain.size()) {
    const ChainSegment &s = chain[i];
    // A member read without a call, or a call of the wrapper itself, has no lodash function to
    // stand for it. The chain is reported by name, as _(...).length for example.
    if (!s.call || s.name.empty())
      return unsupported_member("_(...)." + (s.name.empty() ? std::string("call") : s.name));
    // Moves on before the tests below, so after any break i already points at the first segment to
    // be read from the unwrapped result.
    ++i;
    if (s.name == "value" || s.name == "valueOf" || s.name == "toJSON")
      break;
    // A chain() in the middle makes the rest explicit: in _(a).chain().sum().value() the sum stays
    // wrapped, where _(a).sum() would already have ended the wrapper. The held text does not
    // change.
    if (s.name == "chain") {
      explicit_chain = true;
      continue;
    }
    // lodash's functions take the value first, so the held text goes in front of the method's own
    // arguments.
    std::vector<std::string> args{held};
    args.insert(args.end(), s.args.begin(), s.args.end());
    // The dereference holds because a two-segment chain with a named call gives text in lodash():
    // the tail is empty and unknown names end in lodash_call. The name cannot be empty or "chain"
    // here, since both were handled above; either one would lead back into this function.
    held = *lodash({chain[0], {true, s.name, std::move(args)}});
    // binary_search needs the list in byte order, where capitals come before small letters:
    // "inRange" stands before "includes". A name added out of order may not be found, and its
    // chain would then stay wrapped.
    if (!explicit_chain &&
        std::binary_search(kLodashUnwrappingNames.begin(), kLodashUnwrappingNames.end(), s.name))
      break;
  }
  // When the loop ran to the end, i equals the chain's size and the tail is empty, so a chain left
  // wrapped gives the held text as it is.
  return with_tail(held, chain, i);
}

// Lowers _.name(args). Names in the two tables become lodash_call by name; others may have a
// helper of their own; what is left goes to lodash_call too. A bare _ or a member read without a
// call gives nullopt.
std::optional<std::string> lodash(const Segments &chain) {
  if (chain.size() < 2 || !chain[1].call)
    return std::nullopt;
  if (chain[1].name.empty() || chain[1].name == "chain")
    return lodash_wrapper_chain(chain);
  const ChainSegment &c = chain[1];
  const std::string &m = c.name;
  const std::size_t n = c.args.size();
  if (std::find(kLodashNames.begin(), kLodashNames.end(), m) != kLodashNames.end() ||
      std::find(kLodashMoreNames.begin(), kLodashMoreNames.end(), m) != kLodashMoreNames.end())
    return with_tail("lodash_call(" + chain_quoted(m) + ", [" + chain_join(c.args) + "])", chain,
                     2);
  // The special forms index the arguments directly, so each one that does so first asks for enough
  // of them.
  auto need = [&](std::size_t count) { return n >= count; };
  // Stays empty when no form below fits, also for a known name with too few arguments: _.size()
  // fails its need(1) and becomes lodash_call("size", []).
  std::optional<std::string> text;
  // lodash's own keys: an array's indexes, a text's, integer keys first; not the map's keys.
  if (m == "keys" && need(1))
    text = "lodash_call(\"keys\", [" + c.args[0] + "])";
  else if (m == "join" && need(1))
    text = "js_join(" + c.args[0] + ", " + arg(c, 1, "\",\"") + ")";
  else if (m == "noop")
    text = "|| ()";
  else if (m == "size" && need(1))
    // lodash counts an object's keys, a Set's or Map's members, and gives 0 for nothing;
    // .length does none of these.
    text = "js_size_of(" + c.args[0] + ")";
  else if (m == "isNil" && need(1))
    text = "js_nullish(" + c.args[0] + ")";
  else if (m == "isNull" && need(1))
    text = "(js_nullish(" + c.args[0] + ") && js_type_of(" + c.args[0] + ") == \"object\")";
  else if ((m == "assign" || m == "extend") && need(2))
    text = "object_assign(" + c.args[0] + ", [" + chain_join(c.args, 1) + "])";
  else if (m == "isArray" && need(1))
    text = "js_type_is(" + c.args[0] + ", \"array\")";
  else if ((m == "isString" || m == "isBoolean") && need(1))
    text = "js_type_is(" + c.args[0] + ", " + chain_quoted(m == "isString" ? "string" : "boolean") +
           ")";
  // A Date is a number underneath, yet no number to lodash.
  else if (m == "isNumber" && need(1))
    text = "lodash_call(\"isNumber\", [" + c.args[0] + "])";
  else if (m == "isObject" && need(1))
    text = "js_type_is(" + c.args[0] + ", \"object\")";
  // Not the object test nor Array.from: a RegExp is no plain object, and an object's values
  // are its array.
  else if ((m == "isPlainObject" || m == "toArray") && need(1))
    text = "lodash_call(" + chain_quoted(m) + ", [" + c.args[0] + "])";
  else if (m == "identity" && need(1))
    text = c.args[0];
  else if (m == "constant" && n == 1)
    text = "|| " + c.args[0];
  else if (m == "isUndefined" && need(1))
    text = "(" + c.args[0] + " == ())";
  // Any other name fails at run time as calling a missing member does.
  if (!text)
    text = "lodash_call(" + chain_quoted(m) + ", [" + chain_join(c.args) + "])";
  return with_tail(*text, chain, 2);
}

// A plain linear search, so the lists passed to it need no order, unlike kLodashUnwrappingNames.
bool one_of_names(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// moment's own functions and members that the chain below does not take; any other name
// (a text's `length`, an array's `join`) is left to the lowering of what the chain gives.
bool moment_module_member(std::string_view n) {
  // These names are refused whether called or only read, because moment() tests them before it
  // asks for a call.
  return one_of_names(n, {"duration",
                          "max",
                          "min",
                          "isMoment",
                          "isDate",
                          "isDuration",
                          "invalid",
                          "parseZone",
                          "updateLocale",
                          "defineLocale",
                          "localeData",
                          "locales",
                          "normalizeUnits",
                          "relativeTimeThreshold",
                          "relativeTimeRounding",
                          "tz",
                          "now",
                          "fn",
                          "version",
                          "ISO_8601",
                          "RFC_2822"});
}

bool moment_instance_member(std::string_view n) {
  // Serves two refusals in moment(): a member of this list read without a call, and a call that no
  // branch there could lower. Names that are lowered belong here too, as moment().add read as a
  // value still has to be reported.
  return one_of_names(n, {"utc",
                          "local",
                          "clone",
                          "toDate",
                          "valueOf",
                          "startOfDay",
                          "day",
                          "days",
                          "weekday",
                          "isoWeek",
                          "isoWeeks",
                          "quarter",
                          "quarters",
                          "dayOfYear",
                          "isoWeekday",
                          "isLeapYear",
                          "daysInMonth",
                          "year",
                          "month",
                          "date",
                          "dates",
                          "hour",
                          "minute",
                          "second",
                          "millisecond",
                          "years",
                          "months",
                          "hours",
                          "minutes",
                          "seconds",
                          "milliseconds",
                          "add",
                          "subtract",
                          "diff",
                          "from",
                          "to",
                          "fromNow",
                          "toNow",
                          "isBefore",
                          "isAfter",
                          "isSame",
                          "isSameOrAfter",
                          "isSameOrBefore",
                          "isBetween",
                          "startOf",
                          "endOf",
                          "format",
                          "toISOString",
                          "toJSON",
                          "isValid",
                          "unix",
                          "calendar",
                          "get",
                          "set",
                          "week",
                          "weeks",
                          "weekYear",
                          "isoWeekYear",
                          "weeksInYear",
                          "weeksInWeekYear",
                          "isoWeeksInYear",
                          "isoWeeksInISOWeekYear",
                          "toArray",
                          "toObject",
                          "toString",
                          "utcOffset",
                          "zone",
                          "locale",
                          "localeData",
                          "lang",
                          "max",
                          "min",
                          "isDST",
                          "isUTC",
                          "isUtc",
                          "isLocal",
                          "isUtcOffset",
                          "parseZone",
                          "invalidAt",
                          "parsingFlags",
                          "creationData",
                          "inspect",
                          "zoneAbbr",
                          "zoneName",
                          "hasAlignedHourOffset",
                          "isDSTShifted"});
}

// Builds the text from the inside out: b holds the moment so far and most methods wrap it in
// another helper call. moment("2020-01-31").add(1, "month").format("YYYY") becomes
// moment_format(moment_add(moment_from("2020-01-31"), 1, "month", 1), "YYYY"). A segment that is
// not moment's own ends the attempt with nullopt; no tail is applied here.
std::optional<std::string> moment(const Segments &chain) {
  // Comes before the call test so that a plain read such as moment.version is reported by name
  // instead of ending as nullopt.
  if (chain.size() >= 2 && moment_module_member(chain[1].name))
    return unsupported_member("moment." + chain[1].name);
  if (chain.size() < 2 || !chain[1].call)
    return std::nullopt;
  const ChainSegment &c = chain[1];
  const std::string &n = c.name;
  std::string b;
  if (n.empty() || n == "utc" || n == "moment") {
    // No argument means the present moment, written moment_from(()). With a second argument the
    // text is read by that format, which is made a string first; arguments after the second are
    // not passed on.
    b = c.args.empty() ? std::string("moment_from(())")
        : c.args.size() == 1
            ? "moment_from(" + c.args[0] + ")"
            : "moment_from_format(" + c.args[0] + ", js_string(" + c.args[1] + "))";
  } else if (n == "unix" && c.args.size() == 1) {
    // The argument is in seconds and the chain works in milliseconds. The inner parentheses keep
    // an argument like a + b whole before the multiplication; the outer ones let a member call
    // appended later apply to the product.
    b = "((" + c.args[0] + ") * 1000)";
  } else if (n == "locale") {
    // The answer is "en" whatever the arguments, so asking for another locale changes nothing in
    // the lowered text.
    b = "\"en\"";
  } else if (n == "months" || n == "monthsShort" || n == "weekdays" || n == "weekdaysShort" ||
             n == "weekdaysMin") {
    b = "moment_names(" + chain_quoted(n) + ", " + arg(c, 0) + ")";
  } else {
    // Any other function of the module, or unix without exactly one argument, is not taken.
    return std::nullopt;
  }
  auto in = [](std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  // moment.utc() and .utc() write their default text with Z, a local moment with +00:00.
  bool utc_mode = n == "utc";
  for (std::size_t i = 2; i < chain.size(); ++i) {
    const ChainSegment &s = chain[i];
    const std::string &m = s.name;
    // A moment's member read without a call is a function the emulation has no value for.
    if (!s.call && moment_instance_member(m))
      return unsupported_member("moment()." + m + " as a value");
    // The bounds are the lengths of the shortest and longest names the branches lower, "to" and
    // "isSameOrBefore". A branch for a longer method would not be reached until the upper bound is
    // raised. An empty name, a call of the result itself, stops here as well.
    if (!s.call || m.size() < 2 || m.size() > 14)
      return std::nullopt;
    const std::size_t count = s.args.size();
    // The other side of a comparison or difference may be a text or a Date as well as a moment.
    // Passing it through moment_from gives both sides the same form.
    auto from = [](const std::string &a) { return "moment_from(" + a + ")"; };
    if (m == "valueOf" && count == 0) {
      // Not the moment itself: the invalid date's mark is no number, valueOf gives NaN for it.
      b = fmt::format("valueOf({})", b);
    } else if (in(m, {"utc", "local", "clone", "toDate", "startOfDay"})) {
      if (count != 0)
        return std::nullopt;
      // The text of the moment stays as it was; utc() and local() change only which default a
      // later format() gets. The last one before format() counts, so utc().local().format() uses
      // the local default.
      if (m == "utc" || m == "local")
        utc_mode = m == "utc";
    } else if (in(m, {"day", "weekday", "isoWeek", "quarter", "dayOfYear", "isoWeekday",
                      "isLeapYear", "daysInMonth"})) {
      // With an argument these would set the value, which moment_get has no place for, so such a
      // call is not taken.
      if (count != 0)
        return std::nullopt;
      b = fmt::format("moment_get({}, {})", b, chain_quoted(m));
    } else if (in(m, {"year", "month", "date", "hour", "minute", "second", "millisecond"})) {
      // Covers both uses of these methods: year() passes () as the last argument and reads,
      // year(2020) passes the value to set.
      b = fmt::format("moment_component({}, {}, {})", b, chain_quoted(m), arg(s, 0));
    } else if (in(m, {"years", "months", "hours", "minutes", "seconds", "milliseconds"})) {
      std::string unit = m;
      // Turns the plural into the unit name the singular branch uses, "hours" to "hour". The loop
      // would strip several letters, but none of the six names ends in a double s, so exactly one
      // goes.
      while (!unit.empty() && unit.back() == 's')
        unit.pop_back();
      b = fmt::format("moment_component({}, {}, {})", b, chain_quoted(unit), arg(s, 0));
    } else if ((m == "add" || m == "subtract") && count >= 1) {
      // One helper serves both directions through the sign: subtract(2, "days") becomes
      // moment_add(b, 2, "days", -1). A call with one argument, such as add({days: 2}), passes ()
      // for the unit.
      b = fmt::format("moment_add({}, {}, {}, {})", b, s.args[0], arg(s, 1),
                      m == "add" ? "1" : "-1");
    } else if (m == "diff" && count >= 1) {
      // The unit and the flag for an unrounded result go along by position, each as () when not
      // written.
      b = fmt::format("moment_diff({}, {}, {}, {})", b, from(s.args[0]), arg(s, 1), arg(s, 2));
    } else if ((m == "from" || m == "to") && count >= 1) {
      b = fmt::format("moment_relative({}, {}, {}, {})", b, from(s.args[0]), chain_quoted(m),
                      arg(s, 1));
    } else if (m == "fromNow" || m == "toNow") {
      // fromNow is from() with the present moment as the other side, and toNow is to() with the
      // same, so they share the helper and differ in the direction passed.
      b = fmt::format("moment_relative({}, moment_from(()), {})", b,
                      chain_quoted(m == "fromNow" ? "from" : "to"));
    } else if (m == "isBefore" || m == "isAfter") {
      // Not < or >: the invalid date's mark is the smallest number, yet it is before nothing.
      b = fmt::format("moment_compare({}, {}, {}, {})", b, chain_quoted(m),
                      count == 0 ? std::string("moment_from(())") : from(s.args[0]), arg(s, 1));
    } else if (in(m, {"isSame", "isSameOrAfter", "isSameOrBefore"}) && count >= 1) {
      b = fmt::format("moment_compare({}, {}, {}, {})", b, chain_quoted(m), from(s.args[0]),
                      arg(s, 1));
    } else if (m == "isBetween" && count >= 2) {
      // The unit (the third argument) goes along too: isBetween(a, b, "day", "[]") compares
      // days, which moment_between does when it is given one.
      b = fmt::format("moment_between({}, {}, {}, {}{})", b, from(s.args[0]), from(s.args[1]),
                      arg(s, 3), count >= 3 ? ", " + s.args[2] : std::string());
    } else if ((m == "startOf" || m == "endOf") && count >= 1) {
      b = fmt::format("{}{}, {})", m == "startOf" ? "moment_start_of(" : "moment_end_of(", b,
                      s.args[0]);
    } else if (m == "format") {
      // The default text a format() without a usable format gets, chosen by the mode that utc()
      // and local() left.
      const std::string fallback =
          utc_mode ? "\"YYYY-MM-DDTHH:mm:ss[Z]\"" : "\"YYYY-MM-DDTHH:mm:ssZ\"";
      // A written format that is not empty is never the default's.
      const bool literal =
          count > 0 && s.args[0].size() > 2 && s.args[0].front() == '"' && s.args[0].back() == '"';
      // Without an argument, local mode passes () and UTC mode its default. A quoted, non-empty
      // format is passed alone. Any other argument takes the default along, since its value may
      // turn out empty at run time; a written "" goes this way too, having just the two quotes and
      // so failing the size test.
      b = count == 0 ? fmt::format("moment_format({}, {})", b, utc_mode ? fallback : "()")
          : literal  ? fmt::format("moment_format({}, {})", b, s.args[0])
                     : fmt::format("moment_format({}, {}, {})", b, s.args[0], fallback);
    } else if (m == "toISOString" || m == "toJSON") {
      b = fmt::format("moment_iso({})", b);
    } else if (m == "isValid" && count == 0) {
      b = fmt::format("moment_is_valid({})", b);
    } else if (m == "unix") {
      // Whole seconds rounded down, as moment does before 1970 too; NaN for the invalid date.
      b = fmt::format("unix({})", b);
    } else if (m == "calendar") {
      // Appended as a member call where the other branches wrap the text, so b must already be an
      // expression that a member can follow.
      b += fmt::format(".calendar({})", arg(s, 0));
    } else if (moment_instance_member(m)) {
      // A real moment method that no branch took, because it has no lowering or its arguments did
      // not fit. isBetween(a) with one argument is reported as "moment().isBetween with these
      // arguments", and set() without any as "moment().set()".
      return unsupported_member(
          fmt::format("moment().{}{}", m, count ? " with these arguments" : "()"));
    } else {
      // Not a moment method, so it belongs to what the chain has given: in
      // moment().format().split("-") the split is a text's method and this function does not lower
      // it.
      return std::nullopt;
    }
  }
  return b;
}

// Works in two steps: the head of the chain becomes a helper call in text, with next set to the
// first segment it did not use, and the loop then adds what follows. A called first member is a
// digest or key derivation; an uncalled one is a namespace or cipher.
std::optional<std::string> crypto(const Segments &chain) {
  if (chain.size() < 2)
    return std::nullopt;
  const ChainSegment &first = chain[1];
  // The library's digests, derivation and ciphers that the emulation has no code for.
  if (one_of_names(first.name, {"SHA3", "Rabbit", "RabbitLegacy"}))
    return unsupported_member("CryptoJS." + first.name);
  std::string text;
  std::size_t next = 2;
  if (first.call && !first.args.empty()) {
    const std::string &n = first.name;
    // The digest's name is what follows the four letters of Hmac: HmacSHA256(m, k) becomes
    // crypto_hmac("SHA256", m, k). A key that was not written becomes an empty text.
    if (n.size() >= 4 && n.starts_with("Hmac"))
      text = "crypto_hmac(" + chain_quoted(n.substr(4)) + ", " + first.args[0] + ", " +
             arg(first, 1, "\"\"") + ")";
    else if (n == "PBKDF2" && first.args.size() >= 2)
      text = "crypto_pbkdf2(" + first.args[0] + ", " + first.args[1] + ", " + arg(first, 2) + ")";
    else if (n == "EvpKDF" && first.args.size() >= 2)
      text = "crypto_evp_kdf(" + first.args[0] + ", " + first.args[1] + ", " + arg(first, 2) + ")";
    else if (n == "MD5" || n == "SHA1" || n == "SHA224" || n == "SHA256" || n == "SHA384" ||
             n == "SHA512" || n == "RIPEMD160")
      text = "crypto_hash(" + chain_quoted(n) + ", " + first.args[0] + ")";
    else
      return std::nullopt;
  } else if (!first.call && chain.size() >= 3) {
    const std::string &p = first.name;
    const ChainSegment &second = chain[2];
    // The cipher's name becomes the first argument and the method part of the helper's name:
    // AES.encrypt(d, k) gives crypto_encrypt("AES", d, k, ()). The last argument is the options
    // object, if any.
    if ((p == "AES" || p == "DES" || p == "TripleDES" || p == "RC4" || p == "RC4Drop") &&
        second.call && (second.name == "encrypt" || second.name == "decrypt") &&
        second.args.size() >= 2) {
      text = "crypto_" + second.name + "(" + chain_quoted(p) + ", " + second.args[0] + ", " +
             second.args[1] + ", " + arg(second, 2) + ")";
      // Three segments are used up, the root, the cipher and the method, so the loop starts at the
      // one after them.
      next = 3;
    } else if (chain.size() == 3 && !second.call &&
               (p == "mode" || p == "algo" || p == "pad" || p == "enc" || p == "format")) {
      // A constant read as a value is passed on as its name: CryptoJS.mode.CBC becomes "CBC". The
      // test for exactly three segments leaves CryptoJS.enc.Hex.stringify(w) to the next branch.
      return chain_quoted(second.name);
    } else if (p == "enc" && !second.call && chain.size() >= 4 && chain[3].call &&
               (chain[3].name == "stringify" || chain[3].name == "parse") &&
               !chain[3].args.empty()) {
      // The encoding becomes an argument and the method part of the helper's name:
      // enc.Utf8.parse(s) gives crypto_parse("Utf8", s).
      text = "crypto_" + chain[3].name + "(" + chain_quoted(second.name) + ", " + chain[3].args[0] +
             ")";
      next = 4;
    } else if (p == "lib" && !second.call && second.name == "WordArray" && chain.size() >= 4 &&
               chain[3].call && chain[3].name == "random" && chain[3].args.size() == 1) {
      text = "crypto_random(" + chain[3].args[0] + ")";
      next = 4;
    } else if (p == "lib" && !second.call && second.name == "CipherParams" && chain.size() >= 4 &&
               chain[3].call && chain[3].name == "create" && chain[3].args.size() == 1) {
      // create() only wraps its parameters, so the lowered argument itself stands for the result.
      text = chain[3].args[0];
      next = 4;
    } else {
      return std::nullopt;
    }
  } else {
    // Reached by a digest called without arguments, as CryptoJS.MD5(), and by a namespace or
    // cipher read alone, as CryptoJS.AES.
    return std::nullopt;
  }
  // Says whether the last step gave a text. It starts false because a digest or cipher result is
  // an object until toString() is called; from then on, calls other than join and the slices are
  // left to the lowering of texts.
  bool is_text = false;
  // MD5(a).toString().substring(0, 8) becomes js_slice(crypto_hash("MD5", a).to_string(),
  // "substring", 0, 8). The slices are tested before is_text, so they are still lowered here on a
  // text, while toString().toUpperCase() gives nullopt.
  for (std::size_t i = next; i < chain.size(); ++i) {
    const ChainSegment &s = chain[i];
    // What follows a text or an array: JavaScript's own methods.
    if (s.call && s.name == "join")
      text = fmt::format("js_join({}, {})", text, arg(s, 0, "\",\""));
    else if (s.call && (s.name == "slice" || s.name == "substring" || s.name == "substr"))
      text =
          fmt::format("js_slice({}, {}, {}, {})", text, chain_quoted(s.name), arg(s, 0), arg(s, 1));
    else if (s.call && is_text)
      // A string method on the digest's text (toUpperCase, replace): the call is lowered as
      // one on any other text, with this chain as its receiver.
      return std::nullopt;
    else if (s.call)
      text += fmt::format(".{}({})", s.name == "toString" ? std::string("to_string") : s.name,
                          chain_join(s.args));
    else if (s.name == "length")
      // A digest's text has no .length member in Scrivel.
      text = fmt::format("js_length({})", text);
    else if (s.name.starts_with('['))
      text += s.name;
    else
      text += "." + s.name;
    // Set anew for each segment, so reading a member or length after a text clears it.
    is_text = s.call && (s.name == "toString" || s.name == "join" || s.name == "slice" ||
                         s.name == "substring" || s.name == "substr");
  }
  return text;
}

// An error class given as an argument: the bare name, or the text the lowering makes of a
// built-in one ("TypeError"). Any other quoted text is a string the script wrote, which Node
// reads as the message, however much it looks like a class name ("ValidationError").
std::optional<std::string> error_class_argument(const std::string &lowered) {
  // A view into the caller's string, cut down below without copying; the result is copied out at
  // the end so that it does not depend on the argument.
  std::string_view name = lowered;
  if (name.size() > 2 && name.front() == '"' && name.back() == '"') {
    name = name.substr(1, name.size() - 2);
    if (!is_builtin_class_name(name))
      return std::nullopt;
  }
  // Applies to both forms. Callers take nullopt to mean that the argument is something else, a
  // pattern or a message.
  if (!is_error_class_identifier(name))
    return std::nullopt;
  return std::string(name);
}

// Lowers Node's assert functions, mostly to assert_that(condition, message, fallback). The message
// is the script's own argument, or () when there is none, and the fallback is the text for that
// case. The branches are ordered by the arguments they need, with count checks between them, so a
// new branch must go below the check that covers its indexes.
std::optional<std::string> node_assert(const Segments &chain) {
  // 18 is the length of "notDeepStrictEqual", the longest name lowered below; a longer one would
  // need the bound raised.
  if (chain.size() < 2 || !chain[1].call || chain[1].name.size() > 18)
    return std::nullopt;
  const ChainSegment &c = chain[1];
  const std::string &n = c.name;
  const std::size_t count = c.args.size();
  auto that = [](const std::string &condition, const std::string &message,
                 const std::string &fallback) {
    return "assert_that(" + condition + ", " + message + ", " + fallback + ")";
  };
  // The message's place in the functions that compare two values. Those that test a single value
  // take it from the second argument instead.
  const std::string m2 = arg(c, 2);
  // The backslashes are part of the generated text, because this word is put inside a quoted
  // string there and its own quotes must not end that string.
  const std::string escaped_actual = "\\\"actual\\\"";
  if ((n.empty() || n == "ok") && count >= 1)
    return that("truthy(" + c.args[0] + ")", arg(c, 1),
                chain_quoted("The expression evaluated to a falsy value"));
  // Comes before the count check because fail() may be called without arguments.
  if (n == "fail")
    return that("false", arg(c, 0), chain_quoted("Failed"));
  if (count < 1)
    return std::nullopt;
  const std::string &a0 = c.args[0];
  if (n == "throws" || n == "rejects") {
    // x is the expected error class, y the expected pattern and message the script's text. At most
    // one of x and y is set; the other stays () and so asks for nothing.
    std::string x = "()", y = "()", message = "()";
    if (count >= 2) {
      const std::string &a1 = c.args[1];
      // The second argument may be a class, a pattern or the message itself. For a class or
      // pattern the message is the third argument; otherwise the second one is taken as the
      // message.
      if (auto name = error_class_argument(a1)) {
        x = chain_quoted(*name);
        message = m2;
      } else if (a1.starts_with("/*re*/")) {
        // A pattern arrives with a six-character mark in front, which substr(6) removes. The re
        // mark carries plain text to look for, so it becomes a substring test; the rx mark carries
        // a real regular expression.
        y = "#{substring: " + a1.substr(6) + "}";
        message = m2;
      } else if (a1.starts_with("/*rx*/")) {
        y = a1.substr(6);
        message = m2;
      } else {
        message = a1;
      }
    }
    return that("chai_throws(" + a0 + ", " + x + ", " + y + ")", message,
                chain_quoted("Missing expected exception."));
  }
  if (n == "doesNotThrow" || n == "doesNotReject") {
    // A class given as the second argument is not a message, so () is passed in its place. The
    // condition does not name the class either: any error fails the assertion.
    const std::string message =
        count >= 2 && !error_class_argument(c.args[1]) ? c.args[1] : std::string("()");
    return that("!chai_throws(" + a0 + ", (), ())", message,
                chain_quoted("Got unwanted exception."));
  }
  // Passes for null and undefined. The fallback here is an expression, not a fixed text, so the
  // failure shows the value that was given.
  if (n == "ifError")
    return that("js_nullish(" + a0 + ")", "()",
                chain_quoted("ifError got unwanted exception: ") + " + js_string(" + a0 + ")");
  // Everything below compares two values, so a0 and a1 can be used from here on without further
  // checks.
  if (count < 2)
    return std::nullopt;
  const std::string &a1 = c.args[1];
  // Node's assert.equal is JavaScript's == (null equals undefined, 0.1 + 0.2 is not 0.3),
  // with NaN equal to NaN.
  if (n == "equal" || n == "notEqual") {
    // The two let bindings run each argument once within the condition although it is used several
    // times. NaN is the one value not strictly equal to itself, so the second half is true only
    // when both sides are NaN.
    const std::string equal = "({ let __a = " + a0 + "; let __b = " + a1 +
                              "; js_loose_eq(__a, __b) || (!js_strict_eq(__a, __a) && "
                              "!js_strict_eq(__b, __b)) })";
    // The block is one expression, so a ! in front negates the whole comparison. The fallback
    // shows both values: for equal(1, 2) it reads 1 == 2.
    return that(std::string(n == "equal" ? "" : "!") + equal, m2,
                "to_json(" + a0 + ") + " + chain_quoted(n == "equal" ? " == " : " != ") +
                    " + to_json(" + a1 + ")");
  }
  if (n == "deepEqual")
    return that("chai_equal(" + a0 + ", " + a1 + ", true)", m2,
                chain_quoted("Expected values to be loosely deep-equal"));
  if (n == "deepStrictEqual")
    return that("chai_equal(" + a0 + ", " + a1 + ", true)", m2,
                chain_quoted("Expected values to be strictly deep-equal"));
  if (n == "notDeepEqual" || n == "notDeepStrictEqual")
    return that("!chai_equal(" + a0 + ", " + a1 + ", true)", m2,
                "\"Expected " + escaped_actual + " not to be deep-equal to: \" + to_json(" + a1 +
                    ")");
  if (n == "notStrictEqual")
    return that("!chai_equal(" + a0 + ", " + a1 + ", false)", m2,
                "\"Expected " + escaped_actual + " to be strictly unequal to: \" + to_json(" + a1 +
                    ")");
  if (n == "match" || n == "doesNotMatch") {
    // The mark again chooses between a plain text search and a regular expression test. The
    // parentheses around the search let the ! of doesNotMatch cover all of it. A pattern without a
    // mark, such as one held in a variable, is not taken.
    std::string r;
    if (a1.starts_with("/*re*/"))
      r = "(" + a1.substr(6) + " in js_string(" + a0 + "))";
    else if (a1.starts_with("/*rx*/"))
      r = "chai_regex_test(" + a0 + ", " + a1.substr(6) + ")";
    else
      return std::nullopt;
    return n == "match"
               ? that(r, m2, chain_quoted("The input did not match the regular expression"))
               : that("!" + r, m2,
                      chain_quoted("The input was expected to not match the regular expression"));
  }
  // Gets no fallback text: its helper receives both values and the message.
  if (n == "strictEqual")
    return "node_assert_strict_equal(" + a0 + ", " + a1 + ", " + m2 + ")";
  return std::nullopt;
}

// Takes chains of exactly two segments, so a call whose result is read further, as in
// querystring.parse(s).a, gives nullopt. parse and decode are one function under two names, as are
// stringify and encode; the separator and the equals sign go along as () when not written.
std::optional<std::string> querystring(const Segments &chain) {
  if (chain.size() != 2 || !chain[1].call || chain[1].args.empty())
    return std::nullopt;
  const ChainSegment &c = chain[1];
  if (c.name == "parse" || c.name == "decode")
    return "qs_parse(js_string(" + c.args[0] + "), " + arg(c, 1) + ", " + arg(c, 2) + ")";
  if (c.name == "stringify" || c.name == "encode")
    return "qs_stringify(" + c.args[0] + ", " + arg(c, 1) + ", " + arg(c, 2) + ")";
  if (c.name == "escape")
    return "qs_escape(" + c.args[0] + ")";
  if (c.name == "unescape")
    return "qs_unescape(js_string(" + c.args[0] + "))";
  return std::nullopt;
}

// Lowers parseString(text, options, callback), in which options and callback may each be left out.
// The number of arguments decides the helper, and the two-argument form has to work out which of
// them was left out.
std::optional<std::string> xml2js(const Segments &chain) {
  if (chain.size() != 2 || !chain[1].call || chain[1].name != "parseString" ||
      chain[1].args.empty())
    return std::nullopt;
  const ChainSegment &c = chain[1];
  if (c.args.size() == 1)
    return "xml_to_json(" + c.args[0] + ")";
  // With two arguments the second is taken as options only when its text starts with #{, an object
  // written in place. Anything else counts as the callback and gets an empty options object in
  // front of it.
  if (c.args.size() == 2)
    return c.args[1].starts_with("#{") ? "xml_to_json(" + c.args[0] + ", " + c.args[1] + ")"
                                       : "xml2js_parse(" + c.args[0] + ", #{}, " + c.args[1] + ")";
  return "xml2js_parse(" + c.args[0] + ", " + c.args[1] + ", " + c.args[2] + ")";
}

// Lowers Node's older url functions. parse() passes on whether the query is to be parsed into an
// object: false when the argument is not written, else its truth at run time, since it may be any
// value.
std::optional<std::string> url(const Segments &chain) {
  if (chain.size() < 2 || !chain[1].call)
    return std::nullopt;
  const ChainSegment &c = chain[1];
  std::string text;
  if (c.name == "resolve" && c.args.size() == 2)
    text = "url_legacy_resolve(js_string(" + c.args[0] + "), js_string(" + c.args[1] + "))";
  else if (c.name == "format" && !c.args.empty())
    text = "url_legacy_format(" + c.args[0] + ")";
  else if (c.name == "parse" && c.args.size() == 1)
    text = "url_legacy_parse(js_string(" + c.args[0] + "), false)";
  else if (c.name == "parse" && c.args.size() > 1)
    text = "url_legacy_parse(js_string(" + c.args[0] + "), truthy(" + c.args[1] + "))";
  else
    return std::nullopt;
  return with_tail(text, chain, 2);
}

// all_errors comes from the tag the instance was given and is written into each validation as a
// fixed true or false.
std::optional<std::string> ajv(const Segments &chain, bool all_errors) {
  if (chain.size() < 2)
    return std::nullopt;
  const ChainSegment &c = chain[1];
  // The true matches the last argument that validate() passes below. Calls and errors of a
  // compiled function are written without it, so the two kinds must be kept in step.
  if (!c.call && c.name == "errors")
    return with_tail("ajv_errors(true)", chain, 2);
  if (!c.call)
    return std::nullopt;
  if (c.name == "validate" && c.args.size() >= 2)
    return with_tail("ajv_validate(" + c.args[0] + ", " + c.args[1] + ", " +
                         (all_errors ? "true" : "false") + ", true)",
                     chain, 2);
  // errorsText(errors, { separator, dataVar }): the last errors where none are given.
  if (c.name == "errorsText")
    return with_tail("ajv_errors_text(" + (c.args.empty() ? std::string("()") : c.args[0]) + ", " +
                         (c.args.size() < 2 ? std::string("()") : c.args[1]) + ")",
                     chain, 2);
  if (c.name == "compile" && c.args.size() == 1) {
    // compile(schema)(data): the function is called where it is made.
    if (chain.size() >= 3 && chain[2].call && chain[2].name.empty() && !chain[2].args.empty())
      return with_tail("ajv_validate(" + c.args[0] + ", " + chain[2].args[0] + ", " +
                           (all_errors ? "true" : "false") + ")",
                       chain, 3);
    // A compiled function that is not called at once has no value of its own. Later calls of it
    // come under an ajv_validator tag that carries the schema, which lower_module_chain handles.
    return std::string("()");
  }
  return std::nullopt;
}

std::optional<std::string> tv4(const Segments &chain) {
  if (chain.size() < 2)
    return std::nullopt;
  const ChainSegment &c = chain[1];
  if (!c.call && c.name == "error")
    return with_tail("tv4_error()", chain, 2);
  // Tested before the two-argument check below, because addSchema also accepts a schema alone,
  // without an address; () then fills the second place.
  if (c.call && c.name == "addSchema" && !c.args.empty())
    return with_tail("tv4_add_schema(" + c.args[0] + ", " + (c.args.size() > 1 ? c.args[1] : "()") +
                         ")",
                     chain, 2);
  if (!c.call || c.args.size() < 2)
    return std::nullopt;
  if (c.name == "validate")
    return with_tail("tv4_validate(" + c.args[0] + ", " + c.args[1] + ")", chain, 2);
  // Shares its helper with validateMultiple. The flag is false here, where one error is enough,
  // and true there, where all errors are collected.
  if (c.name == "validateResult")
    return with_tail("tv4_validate_result(" + c.args[0] + ", " + c.args[1] + ", false)", chain, 2);
  if (c.name == "validateMultiple")
    return with_tail("tv4_validate_result(" + c.args[0] + ", " + c.args[1] + ", true)", chain, 2);
  return std::nullopt;
}

// Lowers axios.get(url, config) and its kin to http(axios_spec(url, method, data, config)). A
// direct call, axios(config), has no method name and is not taken.
std::optional<std::string> axios(const Segments &chain) {
  if (chain.size() < 2 || !chain[1].call || chain[1].args.empty())
    return std::nullopt;
  const ChainSegment &c = chain[1];
  const std::string &m = c.name;
  const bool no_body = m == "get" || m == "head" || m == "delete" || m == "options";
  const bool body = m == "post" || m == "put" || m == "patch";
  if (!no_body && !body)
    return std::nullopt;
  const std::string method = ascii_upper(m);
  // The config's place depends on the method: get(u, c) gives axios_spec(u, "GET", (), c), while
  // post(u, d, c) gives axios_spec(u, "POST", d, c).
  const std::string data = no_body ? std::string("()") : arg(c, 1);
  const std::string config = no_body ? arg(c, 1) : arg(c, 2);
  return with_tail("http(axios_spec(" + c.args[0] + ", " + chain_quoted(method) + ", " + data +
                       ", " + config + "))",
                   chain, 2);
}

} // namespace

// A quick test of the root name alone. True does not promise a lowering, as lower_module_chain may
// still give nullopt for the chain. Tags that carry a schema or options after a colon are not
// listed, since no script can write them as a name.
bool may_name_library(const LoweringContext &ctx, std::string_view root) {
  static constexpr std::string_view tags[] = {
      "_",   "lodash", "moment", "CryptoJS", "assert", "querystring", "xml2js",
      "url", "ajv",    "tv4",    "uuid",     "axios",  "csv_parse"};
  return ctx.aliases.contains(root) ||
         std::find(std::begin(tags), std::end(tags), root) != std::end(tags);
}

// Wraps the text in a block that first records the use of the global and then gives the text's
// value, so the result can stand wherever the text could.
std::string mark_legacy_global_use(LoweringContext &ctx, std::string_view root, std::string text) {
  static constexpr std::string_view legacy[] = {"_",        "tv4",      "cheerio",
                                                "CryptoJS", "xml2Json", "Backbone"};
  // A name the script declares itself is its own variable, not the global, so its use is not
  // recorded and the text comes back unchanged.
  if (!ctx.postman_mode || scope_declares_name(ctx, root) ||
      std::find(std::begin(legacy), std::end(legacy), root) == std::end(legacy))
    return text;
  return "({ pm_legacy_use(" + quote_script_string(root) + "); " + text + " })";
}

// Adds the reads and direct calls that follow a lowered call. With an empty rest the text comes
// back as it is, which lodash_wrapper_chain relies on when it dereferences its result.
std::optional<std::string> apply_chain_tail(std::string text,
                                            const std::vector<ChainSegment> &rest) {
  std::size_t i = 0;
  while (i < rest.size()) {
    const ChainSegment &s = rest[i];
    // A call without a name calls the value itself: f followed by (1, 2) becomes js_call(f, [1,
    // 2]).
    if (s.call && s.name.empty() && !text.empty()) {
      text = fmt::format("js_call({}, [{}])", text, chain_join(s.args));
      ++i;
      continue;
    }
    // A call by name is a method of the result, which is not lowered here, so the whole text is
    // given up.
    if (s.call)
      return std::nullopt;
    // Gathers the run of plain reads so that read_segments sees it as a whole. rest[i] is not a
    // call at this point, so the run has at least one segment and the outer loop moves forward.
    std::size_t end = i;
    while (end < rest.size() && !rest[end].call)
      ++end;
    text = read_segments(std::move(text), rest.data() + i, rest.data() + end);
    i = end;
  }
  return text;
}

// Writes lodash as an object, for a script that uses _ as a value instead of calling a member of
// it. Every entry is a closure that ends in the same runtime helpers as a direct call.
std::string lodash_object_value() {
  std::string out = "#{ ";
  // These closures take any number of arguments and hand them on as one array, as lodash_call
  // expects. An entry looks like "map": (|__rest_args| lodash_call("map", __rest_args)).
  auto add = [&](std::string_view name) {
    out += chain_quoted(name) + ": (|__rest_args| lodash_call(" + chain_quoted(name) +
           ", __rest_args)), ";
  };
  for (std::string_view name : kLodashNames)
    add(name);
  for (std::string_view name : kLodashMoreNames)
    add(name);
  // Names the tables leave out because lodash() treats them apart. As values they run by name like
  // the table entries, join included.
  for (std::string_view name : {"keys", "join", "isNumber", "isPlainObject", "toArray"})
    add(name);
  // The functions whose chains lower to other calls: as those calls, of their arguments.
  static constexpr std::pair<std::string_view, std::size_t> lowered_otherwise[] = {
      {"size", 1},      {"isNil", 1},    {"isNull", 1},   {"isArray", 1},    {"isString", 1},
      {"isBoolean", 1}, {"isObject", 1}, {"identity", 1}, {"isUndefined", 1}};
  for (const auto &[name, arity] : lowered_otherwise) {
    std::vector<std::string> params;
    std::string list;
    for (std::size_t i = 0; i < arity; ++i) {
      params.push_back("__p" + std::to_string(i));
      list += (i == 0 ? "" : ", ") + params.back();
    }
    // Lowers a made-up call on the closure's own parameters to get its body, so the two forms
    // cannot drift apart: size gives "size": (|__p0| js_size_of(__p0)).
    if (auto call = lodash({{false, "_", {}}, {true, std::string(name), params}}))
      out += chain_quoted(name) + ": (|" + list + "| " + *call + "), ";
  }
  // Drops the comma and space after the last entry. The tables are not empty, so there is such an
  // ending to drop.
  out.resize(out.size() - 2);
  return out + " }";
}

// Chooses a lowering by the tag in chain[0], which must be a plain name and not a call. Some tags
// are more than a library's name: those of ajv validators and xml2js parsers carry lowered text
// after a colon. nullopt means that the chain was not lowered here.
std::optional<std::string> lower_module_chain(const std::vector<ChainSegment> &chain) {
  if (chain.empty() || chain[0].call)
    return std::nullopt;
  const std::string &tag = chain[0].name;
  if (tag == "_" || tag == "lodash")
    return lodash(chain);
  if (tag == "moment")
    return moment(chain);
  if (tag == "CryptoJS")
    return crypto(chain);
  if (tag == "assert")
    return node_assert(chain);
  if (tag == "querystring")
    return querystring(chain);
  if (tag == "xml2js")
    return xml2js(chain);
  if (tag == "url")
    return url(chain);
  if (tag == "ajv" || tag == "ajv_all")
    return ajv(chain, tag == "ajv_all");
  if (tag == "tv4")
    return tv4(chain);
  if (tag == "uuid") {
    // v1 and v4 share one helper, and any options passed to them are dropped.
    if (chain.size() >= 2 && chain[1].call && (chain[1].name == "v4" || chain[1].name == "v1"))
      return with_tail("uuid()", chain, 2);
    return std::nullopt;
  }
  if (tag == "axios")
    return axios(chain);
  if (tag == "csv_parse") {
    // The name of the called member is not looked at, so a direct call and a call by name lower
    // alike. The first two arguments are used.
    if (chain.size() >= 2 && chain[1].call && !chain[1].args.empty())
      return chain[1].args.size() == 1
                 ? "csv_parse(" + chain[1].args[0] + ")"
                 : "csv_parse(" + chain[1].args[0] + ", " + chain[1].args[1] + ")";
    return std::nullopt;
  }
  // The tag is ajv_validator: or ajv_validator_all: followed by the schema's text. A prefix test
  // is needed because that text differs from one validator to the next.
  if (tag.starts_with("ajv_validator")) {
    if (chain.size() >= 2 && !chain[1].call && chain[1].name == "errors")
      return with_tail("ajv_errors()", chain, 2);
    // validate(data): the function compile gave, with the schema it was made from.
    const bool all = tag.starts_with("ajv_validator_all:");
    // The schema is cut at the first colon, so colons within the schema's own text are kept. With
    // the tag ajv_validator:s, the call (d) becomes ajv_validate(s, d, false).
    if (chain.size() >= 2 && chain[1].call && chain[1].name.empty() && !chain[1].args.empty())
      return with_tail("ajv_validate(" + tag.substr(tag.find(':') + 1) + ", " + chain[1].args[0] +
                           ", " + (all ? "true" : "false") + ")",
                       chain, 2);
    return std::nullopt;
  }
  // The parser's options follow the prefix, and 14 is the length of that prefix with its colon;
  // the two must change together. Only parseString(text, callback) with nothing after it is taken.
  if (tag.starts_with("xml2js_parser:")) {
    if (chain.size() == 2 && chain[1].call && chain[1].name == "parseString" &&
        chain[1].args.size() == 2)
      return "xml2js_parse(" + chain[1].args[0] + ", " + tag.substr(14) + ", " + chain[1].args[1] +
             ")";
    return std::nullopt;
  }
  return std::nullopt;
}

} // namespace selvor::bruno_script
