#pragma once

#include <cstdint>
#include <string>

namespace scrivel {

// Option bits of Var, Do, BreakLoop, Return statements and Dot/Index chain links.
namespace AstFlags {
inline constexpr std::uint8_t NONE = 0x00;
// Var: declared with "const".
inline constexpr std::uint8_t CONSTANT = 0x01;
// Var: exported from the module.
inline constexpr std::uint8_t EXPORTED = 0x02;
// Do: "until"; Dot/Index: null-safe "?." or "?[".
inline constexpr std::uint8_t NEGATED = 0x04;
// BreakLoop: "break" (else "continue"); Return: "throw"; Dot/Index: last link of the chain.
inline constexpr std::uint8_t BREAK = 0x08;
} // namespace AstFlags

// "CONSTANT | BREAK"; nothing for an empty set.
std::string fmt_ast_flags(std::uint8_t flags);

} // namespace scrivel
