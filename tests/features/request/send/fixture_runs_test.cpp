// The Run column of the shared OpenCollection fixtures: each request that bru 4.3.0 ran
// (tests/fixtures/script/fixture_runs, made by its generate.sh) is sent here against httpbin
// with its scripts as the fixtures hold them, and reads the rows bru reported. The copy is
// made as the generator makes it: every request URL's origin becomes "{{httpbin_origin}}/anything",
// and the first environment in name order (or a new "E") holds httpbin_origin.
#include "support/peers.h"
#include "support/process.h"
#include "tests/features/request/send/oracle_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

fs::path fixture_table() {
  return fs::path(SELVOR_SOURCE_DIR) / "tests/fixtures/script/fixture_runs";
}

struct RunCase {
  std::string collection;
  std::string request; // the request file's path in the collection, without ".yml"
};

std::vector<RunCase> run_cases() {
  std::vector<RunCase> out;
  for (const auto &entry : fs::recursive_directory_iterator(fixture_table() / "expected")) {
    const fs::path &p = entry.path();
    if (p.extension() != ".out" || p.stem().extension() == ".selvor")
      continue;
    const fs::path rel = p.lexically_relative(fixture_table() / "expected");
    const std::string collection = rel.begin()->string();
    const fs::path request = rel.lexically_relative(collection).replace_extension();
    out.push_back({collection, request.generic_string()});
  }
  std::sort(out.begin(), out.end(), [](const RunCase &a, const RunCase &b) {
    return std::tie(a.collection, a.request) < std::tie(b.collection, b.request);
  });
  return out;
}

std::string point_at_httpbin(const std::string &text) {
  static const std::regex url_line("\n  url: ([^\n]*)\n");
  static const std::regex origin(R"(^(\{\{[^}]*\}\}?|https?://[^/?]+))");
  std::string out;
  auto at = text.cbegin();
  for (std::sregex_iterator it(text.begin(), text.end(), url_line), end; it != end; ++it) {
    out.append(at, (*it)[0].first);
    std::string url = (*it)[1].str();
    while (!url.empty() && url.back() == ' ')
      url.pop_back();
    if (!url.empty() && (url.front() == '"' || url.front() == '\''))
      url = url.substr(1, url.size() - 2);
    std::smatch m;
    const std::string rest = std::regex_search(url, m, origin) ? url.substr(m.length(0))
                             : url.starts_with('/')            ? url
                                                               : "/" + url;
    out += "\n  url: \"{{httpbin_origin}}/anything" + rest + "\"\n";
    at = (*it)[0].second;
  }
  out.append(at, text.cend());
  return out;
}

// The collection's copy as the generator ran it, and the environment that names httpbin.
std::string prepare_copy(const fs::path &from, const fs::path &to) {
  fs::copy(from, to, fs::copy_options::recursive);
  for (const auto &entry : fs::recursive_directory_iterator(to)) {
    const fs::path &p = entry.path();
    const std::string name = p.filename().string();
    if (p.extension() != ".yml" || name == "folder.yml" || name == "opencollection.yml" ||
        p.lexically_relative(to).begin()->string() == "environments")
      continue;
    support::write_text_file(p, point_at_httpbin(support::read_text_file(p)));
  }
  fs::create_directories(to / "environments");
  std::vector<std::string> envs;
  for (const auto &entry : fs::directory_iterator(to / "environments"))
    if (entry.path().extension() == ".yml")
      envs.push_back(entry.path().stem().string());
  std::sort(envs.begin(), envs.end());
  const std::string env = envs.empty() ? "E" : envs.front();
  const fs::path file = to / "environments" / (env + ".yml");
  std::string text = envs.empty() ? "name: E\nvariables:\n" : support::read_text_file(file);
  text += "  - name: httpbin_origin\n    value: " + support::HttpbinPeer::shared().url("") + "\n";
  support::write_text_file(file, text);
  // bru takes the file's name, Selvor the environment's own.
  std::smatch name;
  static const std::regex name_line("(^|\n)name: *([^\n]+)");
  return std::regex_search(text, name, name_line) ? name[2].str() : env;
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);)
    out.push_back(line);
  return out;
}

class BruFixtureRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(BruFixtureRuns, RowsReadAsBruReported) {
  const RunCase &c = GetParam();
  fs::path expected = fixture_table() / "expected" / c.collection / (c.request + ".selvor.out");
  if (!fs::exists(expected))
    expected = fixture_table() / "expected" / c.collection / (c.request + ".out");
  support::TempDir dir;
  const fs::path copy = dir.path() / "c";
  const std::string env =
      prepare_copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection" / c.collection, copy);
  EXPECT_EQ(support::collection_rows(copy, env, "oc-" + c.request + ".yml"),
            lines_of(support::read_text_file(expected)));
}

INSTANTIATE_TEST_SUITE_P(Bru, BruFixtureRuns, ::testing::ValuesIn(run_cases()),
                         [](const auto &info) {
                           std::string name = info.param.collection + "_" + info.param.request;
                           for (char &ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           return name;
                         });

} // namespace
