// The bru table: each case of tests/fixtures/script/bru is a request to httpbin with Bruno
// scripts written once; Selvor's rows read as bru 4.3.0 reported them (NAME.out, made by
// generate.sh in its default safe sandbox). NAME.selvor.out holds a case's lines where
// Selvor differs on purpose, as the folder's README says.
#include "tests/features/request/send/oracle_table.h"

#include <gtest/gtest.h>

namespace {

std::filesystem::path bru_table() {
  return std::filesystem::path(SELVOR_SOURCE_DIR) / "tests/fixtures/script/bru";
}

class BruTable : public ::testing::TestWithParam<std::string> {};

TEST_P(BruTable, RowsReadAsBruReported) {
  std::vector<std::string> expected;
  EXPECT_EQ(support::oracle_case_rows(bru_table(), "collection", GetParam(), expected), expected);
}

INSTANTIATE_TEST_SUITE_P(Bru, BruTable,
                         ::testing::ValuesIn(support::oracle_case_names(bru_table())),
                         [](const auto &info) { return info.param; });

} // namespace
