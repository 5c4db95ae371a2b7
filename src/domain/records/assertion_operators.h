#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace selvor {

// The help rows of the assertion fields: kind 1 for operands, 2 for operators. The operator
// names are those an assertion row's comparison holds.
struct AssertionHelpRow {
  std::string_view name;
  std::string_view insert_text;
  std::string_view description;
  std::uint8_t kind;
};
std::span<const AssertionHelpRow> assertion_operand_catalog();
std::span<const AssertionHelpRow> assertion_operator_catalog();
// Whether an assertion row's operator text names one of the catalogue's operators, white space
// around it and the evaluator's spellings of eq and neq (equal, equals, notEqual, notEquals)
// allowed.
bool is_assertion_operator(std::string_view text);

} // namespace selvor
