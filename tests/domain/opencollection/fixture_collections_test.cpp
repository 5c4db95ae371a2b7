#include "domain/opencollection/collection_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace selvor::opencollection {
namespace {

namespace fs = std::filesystem;

struct Fixture {
  const char *folder;
  std::size_t requests;
  std::size_t environments;
};

// Collection folders written by another client; counts from their SOURCES.md.
const Fixture fixtures[] = {
    {"usebruno__bruno", 5, 2},
    {"NaomiMiyake__restful-booker-bruno", 33, 1},
    {"MatthiasOs__renault-api-bruno", 8, 1},
    {"Exxi235__pogoda-kirov", 2, 0},
    {"DerfingTest__TestCollection", 2, 0},
    {"DEFRA__waste-regulator-case-management", 10, 2},
    {"JoeriCappelaereCLP__API_Collections", 8, 2},
};

fs::path fixture_path(const char *folder) {
  return fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection" / folder;
}

class FixtureCollection : public ::testing::TestWithParam<Fixture> {};

TEST_P(FixtureCollection, ReadsWithoutError) {
  auto contents = read_collection_folder(fixture_path(GetParam().folder));
  ASSERT_TRUE(contents) << contents.error();
  EXPECT_EQ(contents->request_count, GetParam().requests);
  EXPECT_TRUE(contents->skipped.empty());
  ASSERT_EQ(contents->collections.size(), 1u);
  EXPECT_EQ(contents->collections[0].environments.size(), GetParam().environments);
}

INSTANTIATE_TEST_SUITE_P(Shared, FixtureCollection, ::testing::ValuesIn(fixtures),
                         [](const auto &info) {
                           std::string name = info.param.folder;
                           for (char &c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) {
                               c = '_';
                             }
                           }
                           return name;
                         });

} // namespace
} // namespace selvor::opencollection
