#pragma once

#include "base/error.h"
#include "domain/json/value.h"
#include "domain/records/assertion_operators.h"
#include "domain/records/runtime.h"
#include "domain/records/variables.h"
#include "script/run/request_sender.h"

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::script {

// The response as assertion rows and captures read it.
struct ResponseOperands {
  std::optional<std::uint16_t> status;
  std::string status_text;
  std::vector<HeaderPair> headers;
  SharedBody body;
  std::uint64_t duration_ms = 0;
  std::uint64_t size = 0;
};

std::expected<JsonValue, Error> resolve_response_operand(std::string_view expression,
                                                         const ResponseOperands &response);
std::string normalize_assertion_operator(std::string_view op);
std::string assertion_row_name(const RuntimeAssertion &row);
// True or false, or the text of why the row cannot be evaluated.
std::expected<bool, Error> evaluate_assertion_operator(std::string_view op, const JsonValue &actual,
                                                       const std::optional<std::string> &expected);
// One test row of an assertion row (its value already expanded).
TestResult assertion_test_result(const RuntimeAssertion &row,
                                 const std::optional<std::string> &expanded_value,
                                 const ResponseOperands &response);

// Null gives the empty text, a string its characters, anything else its compact JSON.
std::string assertion_value_text(const JsonValue &v);

// Operand paths of the last response for the editor, with previews of their values.
struct OperandSuggestion {
  std::string path;
  std::string preview;
  bool operator==(const OperandSuggestion &) const = default;
};
std::vector<OperandSuggestion> response_operand_suggestions(const ResponseOperands &response);

struct CaptureOutcome {
  std::string name;
  // The captured text, or why the expression could not be read.
  std::expected<std::string, Error> value;
  VarTarget target = VarTarget::request;
};
std::vector<CaptureOutcome> evaluate_response_captures(const std::vector<PostResponseVar> &rows,
                                                       const ResponseOperands &response);
// Whether any row is one that `evaluate_response_captures` evaluates; when none is, the
// operands (a copy of the whole body) need not be made.
bool has_response_captures(const std::vector<PostResponseVar> &rows);
// Captures as variable changes: a failed capture is an entry without value.
VariableChangeLog capture_changes(const std::vector<CaptureOutcome> &captures);

} // namespace selvor::script
