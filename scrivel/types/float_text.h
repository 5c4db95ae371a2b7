#pragma once

#include <string>

namespace scrivel {

// The one float-to-text routine, for f64 and f32 alike: shortest round-trip digits.
//   plain:   fixed notation, no forced point ("NaN", "inf", "-inf" for the specials);
//   display: "0.0" for zeros, scientific above 1e13 or below 1e-13 (as f32 bounds), else fixed with
//   a point; debug:   scientific from 1e16 or below 1e-4, else fixed with a point.
// Exponents carry no '+' and no leading zeros ("1.5e20", "1e-5").
enum class FloatTextForm { plain, display, debug };

std::string float_text(double x, FloatTextForm form);
std::string float_text(float x, FloatTextForm form);

} // namespace scrivel
