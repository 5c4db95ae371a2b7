#include "scrivel/types/float_text.h"

#include <charconv>
#include <cmath>
#include <string>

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

// The shortest digits that read back as x, written without an exponent. Fixed-format
// to_chars would print the exact binary value of a large float instead ("100000002004087734272"
// for the f32 1e20), which is no shorter in digits, only in characters.
template <class F> std::string positional(F x) {
  if (x == 0)
    return shortest(x, std::chars_format::fixed);
  std::string s = shortest(x, std::chars_format::scientific);
  std::string out;
  std::size_t i = 0;
  if (s[0] == '-') {
    out += '-';
    i = 1;
  }
  std::size_t e = s.find('e');
  std::string digits;
  for (std::size_t k = i; k < e; ++k)
    if (s[k] != '.')
      digits += s[k];
  long point = std::stol(s.substr(e + 1)) + 1; // digits before the decimal point
  long n = static_cast<long>(digits.size());
  if (point <= 0)
    out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  else if (point >= n)
    out += digits + std::string(static_cast<std::size_t>(point - n), '0');
  else
    out += digits.substr(0, static_cast<std::size_t>(point)) + "." +
           digits.substr(static_cast<std::size_t>(point));
  return out;
}

template <class F> std::string text_of(F x, FloatTextForm form) {
  if (std::isnan(x))
    return "NaN";
  if (std::isinf(x))
    return x < 0 ? "-inf" : "inf";
  if (form == FloatTextForm::plain)
    return positional(x);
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
  std::string s = positional(x);
  if (s.find('.') == std::string::npos)
    s += ".0";
  return s;
}

} // namespace

std::string float_text(double x, FloatTextForm form) { return text_of(x, form); }
std::string float_text(float x, FloatTextForm form) { return text_of(x, form); }

} // namespace scrivel
