#pragma once

#include "scrivel/types/eval_error.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace scrivel {

// An optional sign and digits of the radix (2 to 36), white space trimmed; the errors name the
// text as passed.
std::expected<std::int64_t, EvalErrorPtr> parse_int_radix(std::string_view text,
                                                          std::int64_t radix);
// Decimal digits with an optional point and exponent, or inf, infinity, nan in any case.
std::expected<double, EvalErrorPtr> parse_float_text(std::string_view text);
// The shortest digits that read back, without exponent ("10000000000000000000", "2.5").
std::string float_plain_text(double x);

} // namespace scrivel
