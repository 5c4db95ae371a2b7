// The probe's headless commands run on a machine with no display at all, as on a server.
#include "support/process.h"
#include "support/run_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

// No display of any kind, and no platform chosen for Qt by the test runner either.
const std::string headless_probe = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                   std::string(SELVOR_BIN_DIR) + "/selvor-probe";

TEST(ProbeHeadless, CommandsPrintTheirAnswerWithNoDisplay) {
  support::TempDir dir;
  const std::string data = dir.path().string();
  support::write_returning_home(dir.path() / "keys");
  struct Case {
    std::string args, expect;
  };
  const Case cases[] = {
      {"text-input ab left backspace", R"("text":"b")"},
      {"app start " + data + "/start", R"("active_tab": "request-tab-1")"},
      {"app keys " + data + "/keys ctrl-n", R"("operation":"new_request_tab")"},
  };
  for (const Case &c : cases) {
    auto [status, out] = support::run_command(headless_probe + " " + c.args + " 2>&1");
    EXPECT_EQ(status, 0) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.expect), std::string::npos) << c.args << "\n" << out;
  }
}

// The names the probe's commands register under, read from their sources.
std::map<std::string, int> registered_commands() {
  std::map<std::string, int> names;
  const std::regex registration(R"re(SELVOR_PROBE_COMMAND\(\s*"([^"]+)")re");
  for (const auto &entry : std::filesystem::directory_iterator(
           std::filesystem::path(SELVOR_SOURCE_DIR) / "tests/tools/selvor-probe")) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    for (std::sregex_iterator it(source.begin(), source.end(), registration), end; it != end; ++it)
      names[(*it)[1]] = 0;
  }
  return names;
}

// With no command (or "help") the list names every command once, each line its name first.
TEST(ProbeHeadless, UsageListsEveryCommandOnceNameFirst) {
  auto names = registered_commands();
  ASSERT_GT(names.size(), 50u);
  const auto bare = support::run_command(headless_probe + " 2>&1");
  const auto help = support::run_command(headless_probe + " help");
  EXPECT_EQ(bare.status, 2);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(bare.out, help.out);
  const std::string heading = "usage: selvor-probe COMMAND [ARGS...]\n\ncommands:\n";
  ASSERT_TRUE(help.out.starts_with(heading)) << help.out;
  std::istringstream lines(help.out.substr(heading.size()));
  for (std::string line; std::getline(lines, line);) {
    ASSERT_TRUE(line.starts_with("  ")) << line;
    line.erase(0, 2);
    // Two-word names first, as the probe dispatches them.
    const auto first = line.find(' ');
    const auto second = first == std::string::npos ? first : line.find(' ', first + 1);
    std::string name;
    if (first != std::string::npos && names.contains(line.substr(0, second)))
      name = line.substr(0, second);
    else if (names.contains(line.substr(0, first)))
      name = line.substr(0, first);
    ASSERT_FALSE(name.empty()) << "no command name first: " << line;
    ++names[name];
  }
  for (const auto &[name, count] : names)
    EXPECT_EQ(count, 1) << name;
}

// A body above the background-search size: the counter is the one the search lands with.
TEST(ProbeHeadless, LargeBodySearchCountsEveryMatch) {
  support::TempDir dir;
  std::string body = "[";
  const int items = 40000;
  for (int i = 0; i < items; ++i)
    body += std::string(i ? "," : "") + R"({"name":"needle )" + std::to_string(i) +
            R"(","note":"hay"})";
  body += "]";
  ASSERT_GT(body.size(), 1u << 20);
  const auto file = dir.path() / "big.json";
  support::write_text_file(file, body);
  const std::string show = headless_probe + " response show " + file.string() +
                           " --content-type application/json --rows 1:1 --search ";
  struct Case {
    std::string query, counter;
  };
  const Case cases[] = {
      {"needle", "counter: 1/" + std::to_string(items)},
      {"hay", "counter: 1/" + std::to_string(items)},
      {"absent", "counter: 0/0"},
  };
  for (const Case &c : cases) {
    auto [status, out] = support::run_command(show + c.query + " 2>&1");
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(c.counter + "\n"), std::string::npos) << c.query << "\n" << out;
  }
}

// Megabytes of text whose query letters come in one case only: the count is grep's, with and
// without case (the program's own run on 100 MB is bench/response_view's).
TEST(ProbeHeadless, AMultiMegabyteBodyCountsWhatGrepCounts) {
  support::TempDir dir;
  std::string body;
  for (int i = 0; body.size() < (8u << 20); ++i)
    body += "needle " + std::to_string(i) + " in the hay, Needle in the HAY\n";
  const auto file = dir.path() / "big.txt";
  support::write_text_file(file, body);
  struct Case {
    std::string query, flag, grep;
  };
  const Case cases[] = {
      {"needle", " --case", "grep -o needle"},
      {"needle", "", "grep -oi needle"},
      {"hay", "", "grep -oi hay"},
      {"hay", " --case", "grep -o hay"},
  };
  for (const Case &c : cases) {
    auto [grep_status, count] = support::run_command(c.grep + " " + file.string() + " | wc -l");
    ASSERT_EQ(grep_status, 0) << c.grep;
    const std::string want = "counter: 1/" + std::to_string(std::stoul(count)) + "\n";
    auto [status, out] = support::run_command(headless_probe + " response show " + file.string() +
                                              " --content-type text/plain --rows 1:1 --search " +
                                              c.query + c.flag + " 2>&1");
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(want), std::string::npos) << c.grep << "\n" << out;
  }
}

} // namespace
