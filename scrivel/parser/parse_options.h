#pragma once

#include "scrivel/types/immutable_string.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace scrivel {

class StringInterner;

class Token;
struct CustomSyntaxSet;

// Language switches, copied from the engine's language options.
namespace LangOptions {
inline constexpr std::uint16_t IF_EXPRESSION = 0x001;
inline constexpr std::uint16_t SWITCH_EXPRESSION = 0x002;
inline constexpr std::uint16_t LOOP_EXPRESSION = 0x004;
inline constexpr std::uint16_t STMT_EXPRESSION = 0x008;
inline constexpr std::uint16_t ANONYMOUS_FN = 0x010;
inline constexpr std::uint16_t LOOPING = 0x020;
inline constexpr std::uint16_t SHADOWING = 0x040;
inline constexpr std::uint16_t STRICT_VARIABLES = 0x080;
inline constexpr std::uint16_t MISSING_PROPERTY_IS_ERROR = 0x100;
inline constexpr std::uint16_t DIRECT_OPERATORS = 0x200;
inline constexpr std::uint16_t DEFAULT = 0x027F;
} // namespace LangOptions

// What the engine's variable-definition filter is asked about a declaration while compiling.
struct VariableDefinition {
  std::string_view name;
  std::uint64_t nesting_level = 0;
  bool is_const = false;
  // A visible variable of that name exists: the declaration would shadow it.
  bool shadows = false;
};
// Allows (true) or forbids (false) a declaration; an error answer is carried as a parse error
// kind of its own, or forbids it when it carries none.
struct VariableDefinitionAnswer {
  bool allowed = true;
  std::shared_ptr<const struct ParseErrorKind> error;
};
using VariableDefinitionFilter =
    std::function<VariableDefinitionAnswer(const VariableDefinition &definition)>;

// Replaces a token right after lexing (the JSON entry refuses script-only tokens this way).
using TokenMapper = std::function<void(Token &token)>;

// What a compile takes from the engine.
struct ParseOptions {
  std::uint16_t language_options = LangOptions::DEFAULT;
  // 0 = no limit.
  std::uint64_t expr_depth_limit = 64;
  std::uint64_t function_expr_depth_limit = 32;
  std::uint64_t functions_limit = std::numeric_limits<std::uint64_t>::max();
  // 0 = unlimited: the longest string literal.
  std::uint64_t string_size_limit = 0;
  std::uint64_t array_size_limit = 0;
  std::uint64_t map_size_limit = 0;
  // Names the caller's scope provides (accepted by the strict-variables switch).
  std::vector<ImmutableString> external_constants;
  // Sorted names of the engine's global sub-modules.
  std::vector<ImmutableString> global_sub_modules;
  // Symbols and keywords switched off: they read as reserved.
  std::set<std::string, std::less<>> refused_symbols;
  // Custom keywords and operators: 0 for a keyword, 1 to 255 the precedence of an operator.
  std::map<std::string, std::uint8_t, std::less<>> custom_keywords;
  // Registered custom syntaxes; may be null.
  const CustomSyntaxSet *custom_syntax = nullptr;
  // Where identifiers, property names and literals are interned; may be null.
  StringInterner *interner = nullptr;
  TokenMapper token_mapper;
  VariableDefinitionFilter variable_definition_filter;
};

} // namespace scrivel
