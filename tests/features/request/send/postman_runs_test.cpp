// The Run column of the shared Postman fixtures: each request with scripts, written once by
// tests/fixtures/script/postman_runs/generate.js as a Selvor request file and as a one-request
// newman collection, is sent here against httpbin and reads the rows newman 6.2.2 reported
// (expected/COLLECTION/NNN.out, or NNN.selvor.out where Selvor differs on purpose). The cases
// of differences.txt differ now, each for the reason given there: they must still differ.
#include "support/peers.h"
#include "support/process.h"
#include "tests/features/request/send/oracle_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

fs::path postman_table() {
  return fs::path(SELVOR_SOURCE_DIR) / "tests/fixtures/script/postman_runs";
}

// One generated test: a folder under expected/ and the stem of a .out file in it.
struct RunCase {
  std::string collection;
  std::string request; // NNN
};

// Walks two levels, expected/COLLECTION/NNN.out. A case needs its plain .out file to be found; a
// .selvor.out beside it adds no second case. Sorting by collection and then request keeps the test
// order the same on each file system.
std::vector<RunCase> run_cases() {
  std::vector<RunCase> out;
  for (const auto &dir : fs::directory_iterator(postman_table() / "expected"))
    for (const auto &entry : fs::directory_iterator(dir.path()))
      if (entry.path().extension() == ".out" && entry.path().stem().extension() != ".selvor")
        out.push_back({dir.path().filename().string(), entry.path().stem().string()});
  std::sort(out.begin(), out.end(), [](const RunCase &a, const RunCase &b) {
    return std::tie(a.collection, a.request) < std::tie(b.collection, b.request);
  });
  return out;
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);)
    out.push_back(line);
  return out;
}

// Keeps the text before the first space of each line, so "shop/012 some reason" gives "shop/012".
// A line without a space is taken whole; empty lines and those starting with # are skipped.
std::set<std::string, std::less<>> differing_cases() {
  std::set<std::string, std::less<>> out;
  for (const std::string &line :
       lines_of(support::read_text_file(postman_table() / "differences.txt")))
    if (!line.empty() && line[0] != '#')
      out.insert(line.substr(0, line.find(' ')));
  return out;
}

class NewmanFixtureRuns : public ::testing::TestWithParam<RunCase> {};

// Builds a small collection holding just this request, sends it through collection_rows and
// compares the rows, in order, with the recorded file.
TEST_P(NewmanFixtureRuns, RowsReadAsNewmanReported) {
  const RunCase &c = GetParam();
  const fs::path expected_dir = postman_table() / "expected" / c.collection;
  fs::path expected = expected_dir / (c.request + ".selvor.out");
  if (!fs::exists(expected))
    expected = expected_dir / (c.request + ".out");
  support::TempDir dir;
  const fs::path copy = dir.path() / "c";
  fs::create_directories(copy / "environments");
  // Only the collection file, this request and the environment are copied, so a request cannot
  // depend on its neighbours in the fixture.
  fs::copy_file(postman_table() / c.collection / "opencollection.yml", copy / "opencollection.yml");
  fs::copy_file(postman_table() / c.collection / (c.request + ".yml"), copy / (c.request + ".yml"));
  std::string env = support::read_text_file(postman_table() / c.collection / "environments/E.yml");
  // Appended as plain text, so the stored E.yml has to end with its variables list, indented by
  // two spaces, and with a newline. Otherwise this entry would land in another place of the YAML.
  env += "  - name: httpbin_origin\n    value: " + support::HttpbinPeer::shared().url("") + "\n";
  support::write_text_file(copy / "environments/E.yml", env);
  const auto got = support::collection_rows(copy, "E", "oc-" + c.request + ".yml");
  const auto want = lines_of(support::read_text_file(expected));
  // The key has the form used in differences.txt, COLLECTION/NNN. A listed case that starts to
  // match fails here, which keeps the list from going stale.
  if (differing_cases().contains(c.collection + "/" + c.request))
    EXPECT_NE(got, want) << "reads as newman reported now: take it off differences.txt";
  else
    EXPECT_EQ(got, want);
}

// The cases come from the folder listing, so a new expected file adds a test without a change
// here.
INSTANTIATE_TEST_SUITE_P(Newman, NewmanFixtureRuns, ::testing::ValuesIn(run_cases()),
                         [](const auto &info) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter name, and names must be unique: "my-api" and "012" become
                           // my_api_012.
                           std::string name = info.param.collection + "_" + info.param.request;
                           for (char &ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           return name;
                         });

} // namespace
