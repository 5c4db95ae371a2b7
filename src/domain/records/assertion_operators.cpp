/*
 * Holds the help rows for assertion operands and operators as constant tables and tests operator
 * text against the second one. That table serves both the help list and the check, so a row added
 * to operator_rows is accepted by is_assertion_operator at once. The longer spellings of eq and
 * neq live only in the check and do not show in the catalogue.
 */
#include "domain/records/assertion_operators.h"

#include "domain/text/ascii.h"

#include <algorithm>
#include <iterator>

namespace selvor {
namespace {

// name is the short key and insert_text the text with a sample path or name, so the two differ for
// res.body and res.headers.
constexpr AssertionHelpRow operand_rows[] = {
    {"res.status", "res.status", "HTTP status code, as a number", 1},
    {"res.statusText", "res.statusText", "HTTP status text", 1},
    {"res.body", "res.body.path.to.field", "A field of the JSON body, by dotted path", 1},
    {"res.responseTime", "res.responseTime", "Round trip duration in milliseconds", 1},
    {"res.size", "res.size", "Response size in bytes", 1},
    {"res.headers", "res.headers.name", "A response header, by name", 1},
};

constexpr AssertionHelpRow operator_rows[] = {
    {"eq", "eq <value>", "Equal to", 2},
    {"neq", "neq <value>", "Not equal to", 2},
    {"gt", "gt <number>", "Greater than", 2},
    {"gte", "gte <number>", "Greater than or equal to", 2},
    {"lt", "lt <number>", "Less than", 2},
    {"lte", "lte <number>", "Less than or equal to", 2},
    {"contains", "contains <text>", "Contains the substring", 2},
    {"notContains", "notContains <text>", "Does not contain it", 2},
    {"startsWith", "startsWith <text>", "Starts with the substring", 2},
    {"endsWith", "endsWith <text>", "Ends with the substring", 2},
    {"matches", "matches <regex>", "Matches the regular expression", 2},
    {"notMatches", "notMatches <regex>", "Does not match it", 2},
    {"length", "length <number>", "Has exactly this many items", 2},
    {"isEmpty", "isEmpty", "Empty string, array, object, or null", 2},
    {"isNotEmpty", "isNotEmpty", "Not empty", 2},
    {"isNull", "isNull", "Is null", 2},
    {"isDefined", "isDefined", "Present (null counts)", 2},
    {"isUndefined", "isUndefined", "Absent from the response", 2},
    {"isTruthy", "isTruthy", "Truthy", 2},
    {"isFalsy", "isFalsy", "Falsy", 2},
    {"isNumber", "isNumber", "Is a number", 2},
    {"isString", "isString", "Is a string", 2},
    {"isBoolean", "isBoolean", "Is a boolean", 2},
    {"isArray", "isArray", "Is an array", 2},
    {"isJson", "isJson", "Is an object or an array", 2},
    {"in", "in <a, b, c>", "In a comma-separated list or JSON array", 2},
    {"notIn", "notIn <a, b, c>", "Not in that list", 2},
    {"between", "between <min> <max>", "Numeric range, inclusive", 2},
};

} // namespace

// The span views a constant array of static lifetime, so it stays valid for the whole run and the
// caller frees nothing.
std::span<const AssertionHelpRow> assertion_operand_catalog() { return operand_rows; }
std::span<const AssertionHelpRow> assertion_operator_catalog() { return operator_rows; }

// The whole trimmed text must equal a name, case included: " gte " passes, while "GTE", "between 1
// 5" and blank text do not, so an operand has to be split off first.
bool is_assertion_operator(std::string_view text) {
  text = trim_ascii(text);
  for (std::string_view alias : {"equal", "equals", "notEqual", "notEquals"})
    if (text == alias)
      return true;
  return std::any_of(std::begin(operator_rows), std::end(operator_rows),
                     [&](const AssertionHelpRow &row) { return row.name == text; });
}

} // namespace selvor
