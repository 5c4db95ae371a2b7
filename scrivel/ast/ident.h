#pragma once

#include "scrivel/ast/position.h"
#include "scrivel/support/short_list.h"
#include "scrivel/types/immutable_string.h"

#include <cstddef>
#include <vector>

namespace scrivel {

// A name as written.
struct Ident {
  ImmutableString name;
  Position pos;
};

// The module path of a qualified name such as a::b::x (the segments a and b).
struct Namespace {
  ShortList<Ident, 3> path;
  // Slot hint for the imported module counted from the newest (1); 0 = none.
  std::size_t index = 0;

  bool empty() const { return path.empty(); }
  // "a::b"
  std::string text() const;
};

} // namespace scrivel
