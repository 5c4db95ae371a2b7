/*
 * Turns the option bits of a statement or chain link into readable text by appending the name of
 * each set bit.
 */
#include "scrivel/ast/flags.h"

namespace scrivel {

std::string fmt_ast_flags(std::uint8_t flags) {
  static const std::pair<std::uint8_t, const char *> names[] = {{AstFlags::CONSTANT, "CONSTANT"},
                                                                {AstFlags::EXPORTED, "EXPORTED"},
                                                                {AstFlags::NEGATED, "NEGATED"},
                                                                {AstFlags::BREAK, "BREAK"}};
  std::string out;
  for (auto [bit, name] : names) {
    if (flags & bit) {
      if (!out.empty())
        out += " | ";
      out += name;
    }
  }
  // High bits have no names and share one hex number, so 0x29 gives "CONSTANT | BREAK | 0x20".
  const std::uint8_t rest = flags & 0xf0;
  if (rest)
    out += (out.empty() ? "" : " | ") + std::string("0x") + "0123456789abcdef"[rest >> 4] + "0";
  return out;
}

} // namespace scrivel
