// The newman table: each case of tests/fixtures/script/newman is a request to httpbin with
// Postman scripts written once; Selvor's rows read as newman 6.2.2 reported them (NAME.out,
// made by generate.sh). NAME.selvor.out holds a case's lines where Selvor differs on purpose or
// for a reason outside the scripts, as the folder's README says.
#include "app/send/collection_send.h"
#include "domain/opencollection/collection_folder.h"
#include "support/peers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

fs::path table() { return fs::path(SELVOR_SOURCE_DIR) / "tests/fixtures/script/newman"; }

// The newline at the end of a file adds no empty last line, and empty text gives no lines, which
// matches a case without test results.
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);)
    out.push_back(line);
  return out;
}

// Runs while the tests are being registered, before any of them starts. Sorting gives a stable
// order, as a directory is iterated in no specified order.
std::vector<std::string> case_names() {
  std::vector<std::string> names;
  // For a.selvor.out the stem is a.selvor, whose own extension is .selvor, so it is left out. A
  // case is therefore listed only through its plain .out file, even when the other one is
  // compared.
  for (const auto &entry : fs::directory_iterator(table() / "expected"))
    if (entry.path().extension() == ".out" && entry.path().stem().extension() != ".selvor")
      names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class NewmanTable : public ::testing::TestWithParam<std::string> {};

TEST_P(NewmanTable, RowsReadAsNewmanReported) {
  support::TempDir dir;
  // Works on a copy, because the environment file written below holds the peer's address, known
  // only at run time.
  fs::copy(table() / "selvor", dir.path(), fs::copy_options::recursive);
  fs::create_directories(dir.path() / "environments");
  support::write_text_file(dir.path() / "environments/E.yml",
                           "name: E\nvariables:\n  - name: host\n    value: " +
                               support::HttpbinPeer::shared().url("") + "\n");
  auto contents = selvor::opencollection::read_collection_folder(dir.path());
  ASSERT_TRUE(contents) << contents.error().message;
  selvor::send::CollectionSendOptions options;
  options.environment = "E";
  options.collection_folder = dir.path();
  auto sent = selvor::send::send_collection_request(contents->collections.front(),
                                                    "oc-" + GetParam() + ".yml", options);
  ASSERT_TRUE(sent) << sent.error();
  ASSERT_FALSE(sent->error) << *sent->error;
  std::vector<std::string> got;
  for (const auto &t : sent->response.test_results) {
    const std::string error = t.error.value_or("");
    // Skipped is tested first, so such a row reads SKIP whatever passed says. Only the first line
    // of an error is kept; without a newline, find gives npos and substr keeps the whole text.
    got.push_back(t.skipped  ? "SKIP " + t.name
                  : t.passed ? "PASS " + t.name
                             : "FAIL " + t.name + ": " + error.substr(0, error.find('\n')));
  }
  fs::path expected = table() / "expected" / (GetParam() + ".selvor.out");
  if (!fs::exists(expected))
    expected = table() / "expected" / (GetParam() + ".out");
  EXPECT_EQ(got, lines_of(support::read_text_file(expected)));
}

// The case name becomes part of the test name, so a fixture's file name may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Newman, NewmanTable, ::testing::ValuesIn(case_names()),
                         [](const auto &info) { return info.param; });

} // namespace
