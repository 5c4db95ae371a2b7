/*
 * Checks that SELVOR_TRY unwraps a std::expected value or returns its error from the enclosing
 * function, and how Error compares and prints. Small helpers that fail in known ways are chained,
 * so the message that comes out tells which step stopped.
 */
#include "base/error.h"
#include "base/try.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

using selvor::Error;

std::expected<int, std::string> parse_digit(char c) {
  if (c < '0' || c > '9')
    return std::unexpected(std::string("not a digit: ") + c);
  return c - '0';
}

std::expected<void, std::string> check_even(int n) {
  if (n % 2)
    return std::unexpected("odd");
  return {};
}

// A std::string error hands on as an Error; the value comes out of the expression.
std::expected<int, Error> sum_of_even_digits(std::string_view text) {
  int sum = 0;
  for (char c : text) {
    // For "24x8" the loop adds 2 and 4, then returns the error at 'x'; the 8 is not read.
    const int digit = SELVOR_TRY(parse_digit(c));
    // There is no value to take here, so the macro stands as a statement. In "2438" the 3 parses
    // as a digit and fails at this step.
    SELVOR_TRY(check_even(digit));
    sum += digit;
  }
  return sum;
}

// Move-only values come out without a copy.
std::expected<std::unique_ptr<int>, Error> boxed(int n) { return std::make_unique<int>(n); }
std::expected<int, Error> unbox(int n) {
  // A unique_ptr cannot be copied, so this compiles only if the macro moves the value out.
  auto box = SELVOR_TRY(boxed(n));
  return *box + 1;
}

TEST(SelvorTry, HandsOnTheFirstErrorAndKeepsValues) {
  struct Case {
    std::string_view text;
    std::expected<int, Error> want;
  };
  const Case cases[] = {
      {"2468", 20},
      {"", 0},
      {"24x8", std::unexpected(Error("not a digit: x"))},
      {"2438", std::unexpected(Error("odd"))},
  };
  for (const auto &c : cases)
    EXPECT_EQ(sum_of_even_digits(c.text), c.want) << c.text;
  EXPECT_EQ(unbox(4), 5);
}

TEST(SelvorError, ComparesByMessageAndPrintsWhereItWas) {
  Error e("Unexpected end of input", {3, 7});
  EXPECT_EQ(e, "Unexpected end of input");
  EXPECT_EQ(e, std::string("Unexpected end of input"));
  // in_file is called on a moved-from error and its result assigned back, so `e` keeps its message
  // and position and gains the file.
  e = std::move(e).in_file("a/b.yml");
  e = std::move(e).in_file("other.yml"); // the first file named stays
  std::ostringstream out;
  out << e;
  EXPECT_EQ(out.str(), "a/b.yml: Unexpected end of input at line 3 column 7");
  // Against plain text the message alone counted, even with a position set. Against another Error
  // the place counts too, so the same message without one is not equal.
  EXPECT_NE(e, Error("Unexpected end of input"));
}

} // namespace
