/*
 * Joins the segment names of a module path with "::"; an empty path gives empty text.
 */
#include "scrivel/ast/ident.h"

namespace scrivel {

std::string Namespace::text() const {
  std::string out;
  for (const Ident &seg : path) {
    if (!out.empty())
      out += "::";
    out += seg.name.view();
  }
  return out;
}

} // namespace scrivel
