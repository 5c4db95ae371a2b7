#pragma once

#include "scrivel/parser/parser_impl.h"

#include <cstdint>
#include <optional>

namespace scrivel {
class KeyedHasher;
}

namespace scrivel::parser {

// A range literal with constant bounds (either bound may be left out).
struct RangeValue {
  std::int64_t start, end;
  bool inclusive;
};

std::optional<RangeValue> literal_range(const Expr &e);

// Feeds the value a literal expression stands for, as the value hash does; false when the
// expression has no constant value.
bool hash_literal(const Expr &e, KeyedHasher &h);

} // namespace scrivel::parser
