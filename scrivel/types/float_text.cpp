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

// Plain decimal from the shortest digits, zeros filling out the exponent: 1e23 is
// "100000000000000000000000", not the exact value's "99999999999999991611392", which fixed
// notation gives since it is as short.
template <class F> std::string plain_text(F x) {
  std::string s = shortest(x, std::chars_format::scientific);
  std::string sign;
  if (s[0] == '-') {
    sign = "-";
    s.erase(0, 1);
  }
  const std::size_t e = s.find('e');
  const int point = std::stoi(s.substr(e + 1)) + 1;
  std::string digits = s.substr(0, e);
  if (digits.size() > 1)
    digits.erase(1, 1);
  if (point <= 0)
    return sign + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  const auto whole = static_cast<std::size_t>(point);
  if (whole >= digits.size())
    return sign + digits + std::string(whole - digits.size(), '0');
  return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

template <class F> std::string text_of(F x, FloatTextForm form) {
  if (std::isnan(x))
    return "NaN";
  if (std::isinf(x))
    return x < 0 ? "-inf" : "inf";
  if (form == FloatTextForm::plain)
    return plain_text(x);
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
