// The newman table: each case of tests/fixtures/script/newman is a request to httpbin with
// Postman scripts written once; Selvor's rows read as newman 6.2.2 reported them (NAME.out,
// made by generate.sh). NAME.selvor.out holds a case's lines where Selvor differs on purpose or
// for a reason outside the scripts, as the folder's README says.
#include "tests/features/request/send/oracle_table.h"

#include <gtest/gtest.h>

namespace {

std::filesystem::path newman_table() {
  return std::filesystem::path(SELVOR_SOURCE_DIR) / "tests/fixtures/script/newman";
}

class NewmanTable : public ::testing::TestWithParam<std::string> {};

TEST_P(NewmanTable, RowsReadAsNewmanReported) {
  std::vector<std::string> expected;
  EXPECT_EQ(support::oracle_case_rows(newman_table(), "selvor", GetParam(), expected), expected);
}

INSTANTIATE_TEST_SUITE_P(Newman, NewmanTable,
                         ::testing::ValuesIn(support::oracle_case_names(newman_table())),
                         [](const auto &info) { return info.param; });

} // namespace
