// selvor-probe scrivel functions: the standard package's registrations, one a line, in their
// order. The committed listing holds the order still; any change to it shows here.
#include "support/run_command.h"
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);)
    out.push_back(line);
  return out;
}

const std::string probe = std::string(SELVOR_BIN_DIR) + "/selvor-probe ";

TEST(ProbeScrivelFunctions, ListsTheRegistrationsInOrderAsCommitted) {
  auto [status, out] = support::run_command(probe + "scrivel functions");
  ASSERT_EQ(status, 0) << out;
  auto [again_status, again] = support::run_command(probe + "scrivel functions");
  EXPECT_EQ(again, out);

  std::ifstream committed(std::string(SELVOR_FIXTURES_DIR) + "/scrivel/functions.txt");
  std::stringstream want;
  want << committed.rdbuf();
  EXPECT_EQ(lines_of(out), lines_of(want.str()));

  const std::vector<std::string> lines = lines_of(out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "exit(any) -> ()");
  // A registration that replaces an earlier one keeps its place: no line twice.
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
}

TEST(ProbeScrivelFunctions, RangesComeInTheIteratorPackagesOrder) {
  const std::vector<std::string> lines =
      lines_of(support::run_command(probe + "scrivel functions").out);
  std::vector<std::string> ranges;
  for (const std::string &l : lines)
    if (l.starts_with("range("))
      ranges.push_back(l);
  // Two-bound forms of every integer type, then each type's step forms, then the float's.
  std::vector<std::string> want;
  const char *types[] = {"i64", "i8", "u8", "i16", "u16", "i32", "u32", "u64", "i128", "u128"};
  for (const char *t : types)
    want.push_back(std::string("range(") + t + ", " + t + ") -> range");
  for (const char *t : types) {
    want.push_back(std::string("range(") + t + ", " + t + ", " + t + ") -> range");
    want.push_back(std::string("range(range, ") + t + ") -> range");
  }
  want.push_back("range(f64, f64, f64) -> range");
  want.push_back("range(range, f64) -> range");
  EXPECT_EQ(ranges, want);
}

TEST(ProbeScrivelFunctions, RefusesArguments) {
  auto [status, out] = support::run_command(probe + "scrivel functions extra 2>&1");
  EXPECT_EQ(status, 2);
  EXPECT_NE(out.find("usage: selvor-probe scrivel functions"), std::string::npos);
}

} // namespace
