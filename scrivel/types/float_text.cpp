#include "scrivel/types/float_text.h"

#include <charconv>
#include <cmath>

namespace scrivel {

namespace {

template <class F> std::string shortest(F x, std::chars_format f) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, x, f);
  return std::string(buf, r.ptr);
}

// "1.5e+20" -> "1.5e20", "1e-05" -> "1e-5".
std::string tidy_exponent(std::string s) {
  auto e = s.find('e');
  if (e == std::string::npos)
    return s;
  std::string exp = s.substr(e + 1);
  bool neg = !exp.empty() && exp[0] == '-';
  if (!exp.empty() && (exp[0] == '+' || exp[0] == '-'))
    exp.erase(0, 1);
  while (exp.size() > 1 && exp[0] == '0')
    exp.erase(0, 1);
  return s.substr(0, e) + "e" + (neg ? "-" : "") + exp;
}

template <class F> std::string text_of(F x, FloatTextForm form) {
  if (std::isnan(x))
    return "NaN";
  if (std::isinf(x))
    return x < 0 ? "-inf" : "inf";
  if (form == FloatTextForm::plain)
    return shortest(x, std::chars_format::fixed);
  F a = std::fabs(x);
  bool scientific;
  if (form == FloatTextForm::display) {
    if (x == 0)
      return "0.0";
    // The bounds are f32 values for both widths, so f64 and f32 switch at the same place.
    scientific = a > F(1e13f) || a < F(1e-13f);
  } else {
    scientific = a >= F(1e16) || (a != 0 && a < F(1e-4));
  }
  if (scientific)
    return tidy_exponent(shortest(x, std::chars_format::scientific));
  std::string s = shortest(x, std::chars_format::fixed);
  if (s.find('.') == std::string::npos)
    s += ".0";
  return s;
}

} // namespace

std::string float_text(double x, FloatTextForm form) { return text_of(x, form); }
std::string float_text(float x, FloatTextForm form) { return text_of(x, form); }

} // namespace scrivel
