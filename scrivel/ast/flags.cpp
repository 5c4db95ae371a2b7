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
  return out.empty() ? "NONE" : out;
}

} // namespace scrivel
