/*
 * Imports whole Postman exports from the shared fixtures directory and compares the results with
 * known counts. Each table entry becomes a parameterized test of its own, which checks the
 * importer's totals and also walks the imported tree recursively. Two separate tests cover a
 * version 1 file that is refused and the issue line for requests that read local files.
 */
#include "domain/import/import_file.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>

namespace {

using namespace selvor;
using namespace selvor::importing;
namespace fs = std::filesystem;

// The collection itself is not counted as a folder, so a flat export has 0. The file name goes
// without its ".postman_collection.json" ending, which the test appends.
struct Fixture {
  const char *file;
  std::size_t folders;
  std::uint64_t requests;
  std::uint64_t scripts;
};

// Counts from the fixtures' SOURCES.md (scripts: entries with a non-blank line).
const Fixture fixtures[] = {
    {"DannyDainton__All-Things-Postman__Restful_Booker_Collection", 4, 15, 19},
    {"gothinkster__realworld__Conduit", 5, 32, 30},
    {"mkornaszewska__restful-booker-postman__restful-booker", 2, 12, 13},
    {"up1__demo-api-testing-postman__day2", 0, 4, 4},
    {"VNG-Realisatie__gemma-postman-tests__klanten_api_tests", 6, 12, 15},
    {"mojaloop__postman__IaaC_Sanity_Tests", 0, 7, 8},
    {"paypal__postman-collections__PayPal_Checkout_Flows", 13, 43, 25},
    {"Xray-App__xray-postman-collections__Xray_REST_API_v1.0", 40, 88, 88},
};

// A folder counts as 1 plus the folders below it, so one holding two empty folders gives 1 + 1 + 1
// = 3.
std::size_t folder_count(const std::vector<CollectionNode> &nodes) {
  std::size_t n = 0;
  for (const auto &node : nodes)
    if (const auto *folder = std::get_if<FolderNode>(&node))
      n += 1 + folder_count(folder->children);
  return n;
}

// Folders carry scripts as well as requests, so both are added. The collection's own scripts are
// not among its items and must be added by the caller. std::get throws if a node is neither kind,
// so a new kind of node cannot go uncounted unnoticed.
std::uint64_t runtime_scripts(const std::vector<CollectionNode> &nodes) {
  std::uint64_t n = 0;
  for (const auto &node : nodes) {
    if (const auto *folder = std::get_if<FolderNode>(&node))
      n += folder->runtime.scripts.size() + runtime_scripts(folder->children);
    else
      n += std::get<RequestItem>(node).request.runtime.scripts.size();
  }
  return n;
}

class PostmanFixture : public ::testing::TestWithParam<Fixture> {};

TEST_P(PostmanFixture, ImportsWithItsCounts) {
  const Fixture &f = GetParam();
  const fs::path path = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "postman" /
                        (std::string(f.file) + ".postman_collection.json");
  const ImportAnswer result = import_file(support::read_text_file(path));
  // This has to be an ASSERT, as does the check on the collection count: an EXPECT would let the
  // test go on to dereference a failed result or index an empty list.
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->source, ImportSource::PostmanCollection);
  ASSERT_EQ(result->collections.size(), 1u);
  const LibraryCollection &c = result->collections[0];
  EXPECT_EQ(folder_count(c.items), f.folders);
  EXPECT_EQ(result->request_count, f.requests);
  EXPECT_EQ(import_script_count(*result), f.scripts);
  // The importer's total and the scripts held in the tree must both match the table, so a script
  // that is counted but not stored, or stored but not counted, fails one of the two checks.
  EXPECT_EQ(c.runtime.scripts.size() + runtime_scripts(c.items), f.scripts);
  EXPECT_EQ(import_issue_count(*result, ImportIssueKind::Skipped), 0u);
}

INSTANTIATE_TEST_SUITE_P(Shared, PostmanFixture, ::testing::ValuesIn(fixtures),
                         [](const auto &info) {
                           // Test names may hold only letters, digits and underscores, so "v1.0"
                           // becomes "v1_0". Files that differ only in replaced characters would
                           // get the same name, which GoogleTest rejects. The cast is needed
                           // because isalnum is undefined for negative char values.
                           std::string name = info.param.file;
                           for (char &c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           return name;
                         });

TEST(PostmanFixtures, VersionOneIsRefused) {
  const fs::path path = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "import" / "postman" /
                        "postmanlabs__postman-collection-transformer__v1.0.0__simplest.json";
  const ImportAnswer result = import_file(support::read_text_file(path));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Unrecognized file: expected a Postman, Bruno, Insomnia, or Yaak "
                            "export, or an OpenAPI specification");
}

TEST(PostmanFixtures, LocalFilesAreReported) {
  const fs::path path =
      fs::path(SELVOR_SHARED_FIXTURES_DIR) / "postman" /
      "Xray-App__xray-postman-collections__Xray_REST_API_v1.0.postman_collection.json";
  const ImportAnswer result = import_file(support::read_text_file(path));
  ASSERT_TRUE(result);
  // One line for the collection, naming the first few requests and their paths.
  std::vector<const ImportIssue *> lines;
  // The pointers refer into result->issues, so they hold only while result lives unchanged.
  for (const ImportIssue &issue : result->issues)
    if (issue.message.starts_with("Requests read files from this computer when sent: "))
      lines.push_back(&issue);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->subject, result->collections.at(0).name);
  EXPECT_NE(lines[0]->message.find(" — Selvor asks before reading them"), std::string::npos);
}

} // namespace
