#pragma once

#include "scrivel/ast/position.h"
#include "scrivel/types/dynamic.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scrivel {

enum class ErrorKind : std::uint8_t {
  ErrorSystem,
  ErrorParsing,
  ErrorVariableExists,
  ErrorForbiddenVariable,
  ErrorVariableNotFound,
  ErrorPropertyNotFound,
  ErrorIndexNotFound,
  ErrorFunctionNotFound,
  ErrorModuleNotFound,
  ErrorInFunctionCall,
  ErrorInModule,
  ErrorUnboundThis,
  ErrorMismatchDataType,
  ErrorMismatchOutputType,
  ErrorIndexingType,
  ErrorArrayBounds,
  ErrorStringBounds,
  ErrorBitFieldBounds,
  ErrorFor,
  ErrorDataRace,
  ErrorNonPureMethodCallOnConstant,
  ErrorAssignmentToConstant,
  ErrorDotExpr,
  ErrorArithmetic,
  ErrorTooManyOperations,
  ErrorTooManyVariables,
  ErrorTooManyModules,
  ErrorStackOverflow,
  ErrorDataTooLarge,
  ErrorTerminated,
  ErrorCustomSyntax,
  ErrorRuntime,
  LoopBreak,
  Return,
  Exit,
};

// "ErrorArrayBounds", ...
std::string_view error_kind_name(ErrorKind kind) noexcept;

struct EvalError;
using EvalErrorPtr = std::unique_ptr<EvalError>;

// Every failure and every non-local exit of evaluation. Fields are used by kind:
// text: the name, message, type or path of the kind; text2: the second text (expected type
// of a mismatch, source of a function call, debug text of a parse error); value: index,
// token, thrown or carried value; length/index: bounds; inner: the wrapped error.
struct EvalError {
  ErrorKind kind = ErrorKind::ErrorRuntime;
  Position pos;
  std::string text;
  std::string text2;
  Dynamic value;
  std::uint64_t length = 0;
  std::int64_t index = 0;
  bool is_break = false;
  EvalErrorPtr inner;
  std::vector<std::string> tokens;

  static EvalErrorPtr make(ErrorKind kind, Position pos = {});
  static EvalErrorPtr with_text(ErrorKind kind, std::string text, Position pos = {});
};

bool error_is_catchable(const EvalError &e) noexcept;
bool is_system_error(const EvalError &e) noexcept;
bool is_control_flow_error(const EvalError &e) noexcept;
const EvalError &innermost_eval_error(const EvalError &e) noexcept;
Position error_position(const EvalError &e) noexcept;
void set_error_position(EvalError &e, Position pos) noexcept;
EvalErrorPtr fill_error_position(EvalErrorPtr e, Position pos) noexcept;
Position take_error_position(EvalError &e) noexcept;

EvalErrorPtr make_runtime_error(std::string_view text);
EvalErrorPtr arithmetic_error(std::string text);
EvalErrorPtr err_addition_overflow(std::int64_t a, std::int64_t b);
EvalErrorPtr err_subtraction_overflow(std::int64_t a, std::int64_t b);
EvalErrorPtr err_multiplication_overflow(std::int64_t a, std::int64_t b);
EvalErrorPtr err_division_by_zero(std::int64_t a, std::int64_t b);
EvalErrorPtr err_division_overflow(std::int64_t a, std::int64_t b);
EvalErrorPtr err_modulo_overflow(std::int64_t a, std::int64_t b);
EvalErrorPtr err_power_overflow(std::int64_t a, std::int64_t b);
EvalErrorPtr err_negative_power(std::int64_t a, std::int64_t b);
EvalErrorPtr err_negation_overflow(std::int64_t a);
EvalErrorPtr err_mismatch(std::string expected, std::string actual, Position pos = {});
EvalErrorPtr err_output_type(std::string expected, std::string actual, Position pos = {});
EvalErrorPtr err_bounds(ErrorKind kind, std::uint64_t length, std::int64_t index, Position pos);
EvalErrorPtr err_data_too_large(std::string_view what);
EvalErrorPtr err_in_function_call(std::string fn_name, std::string source, EvalErrorPtr inner,
                                  Position pos);
EvalErrorPtr err_in_module(std::string module, EvalErrorPtr inner, Position pos);
EvalErrorPtr err_parsing(std::string display, std::string debug, Position pos);

// The text shown to users: the message, " @ 'source'" when a source is given, then
// " (line L, position C)" when the error has a position.
std::string fmt_eval_error(const EvalError &e, std::string_view source = {});
// ErrorArrayBounds(3, 5, 1:4)
std::string fmt_debug_eval_error(const EvalError &e);

// The value a `catch` binds for a caught error (the error's position is taken out of it).
Dynamic error_catch_value(EvalError &e, const ImmutableString *source);

} // namespace scrivel
