// selvor-probe runner plan and runner run against the built probe, on collection folders of
// the newman table and httpbin.
#include "support/peers.h"
#include "support/process.h"
#include "support/run_command.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string probe = std::string(SELVOR_BIN_DIR) + "/selvor-probe";

struct Ran {
  int status = -1;
  std::string out, err;
};

// `run_command` gives back one output text, so stderr goes to a file in `scratch` and is read once
// the command has ended. Each call writes the same stderr.txt, so calls sharing a scratch folder
// must not overlap.
Ran run(const std::string &args, const fs::path &scratch) {
  const auto err_file = scratch / "stderr.txt";
  Ran r;
  auto [status, out] = support::run_command(probe + " " + args + " 2>'" + err_file.string() + "'");
  r.status = status;
  r.out = std::move(out);
  r.err = support::read_text_file(err_file);
  return r;
}

// The output's lines with the times and sizes that vary from run to run written as "_".
std::vector<std::string> steady_lines(const std::string &out) {
  // Turns `PASS 0 a 200 12ms 345B` into `PASS 0 a 200 _`, and a closing `passed in 40ms` into
  // `passed _`. The status code stays, so it is still compared.
  static const std::regex figures(R"( \d+ms \d+B| in \d+ms)");
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    lines.push_back(std::regex_replace(line, figures, " _"));
  return lines;
}

// A case folder of the newman table, its environment pointing at the shared httpbin.
fs::path table_case(const fs::path &into, const std::string &name) {
  const auto table = fs::path(SELVOR_SOURCE_DIR) / "tests/fixtures/runner/newman/selvor";
  fs::copy(table / name, into / name, fs::copy_options::recursive);
  // The data file lands beside the case folder, not inside it, which is where the `DIR/data.csv`
  // argument of the run test looks for it.
  if (fs::exists(table / (name + ".csv")))
    fs::copy_file(table / (name + ".csv"), into / (name + ".csv"));
  support::write_text_file(into / name / "environments/E.yml",
                           "name: E\nvariables:\n  - name: host\n    value: \"" +
                               support::HttpbinPeer::shared().url("") + "\"\n");
  return into / name;
}

// The ids the plan gives each row, by name.
std::map<std::string, std::string> row_ids(const fs::path &folder, const fs::path &scratch) {
  // Asks the probe itself for its plan, so the tests need no ids written into them. Rows sharing a
  // name would leave only the last one's id, and output that is not JSON makes the parse throw.
  std::map<std::string, std::string> ids;
  const auto plan = json::parse(run("runner plan " + folder.string(), scratch).out);
  for (const auto &r : plan["rows"])
    ids[r["name"]] = r["id"];
  return ids;
}

// `selected` is a text of counts for a folder and a boolean for a request, so a row reads `folder
// F 0 2 of 2 selected` or `request a 1 ticked`. The number after the name is the depth.
std::string row_text(const json &r) {
  std::string text = r["kind"].get<std::string>() + " " + r["name"].get<std::string>() + " " +
                     std::to_string(r["depth"].get<int>());
  if (r["selected"].is_string())
    return text + " " + r["selected"].get<std::string>();
  return text + (r["selected"].get<bool>() ? " ticked" : " unticked");
}

TEST(ProbeRunner, PlanPrintsTheRunOrderWithItsCounts) {
  support::TempDir dir;
  const auto folder = table_case(dir.path(), "next_outside");
  auto ids = row_ids(folder, dir.path());

  struct Case {
    std::string args, label, selected;
    std::vector<std::string> rows;
  };
  // The same collection is planned whole, with one request deselected, and limited to a folder.
  // Deselecting a lowers both the total and F's own count but keeps its row; limiting to F drops
  // F's row, so its requests move from depth 1 to 0.
  const Case cases[] = {
      {"",
       "next_outside",
       "3 of 3 selected",
       {"request outside 0 ticked", "folder F 0 2 of 2 selected", "request a 1 ticked",
        "request b 1 ticked"}},
      {" --deselect " + ids["a"],
       "next_outside",
       "2 of 3 selected",
       {"request outside 0 ticked", "folder F 0 1 of 2 selected", "request a 1 unticked",
        "request b 1 ticked"}},
      {" --folder " + ids["F"],
       "next_outside / F",
       "2 of 2 selected",
       {"request a 0 ticked", "request b 0 ticked"}},
  };
  for (const auto &c : cases) {
    auto ran = run("runner plan " + folder.string() + c.args, dir.path());
    ASSERT_EQ(ran.status, 0) << c.args << ": " << ran.err;
    const auto j = json::parse(ran.out);
    EXPECT_EQ(j["label"], c.label) << c.args;
    EXPECT_EQ(j["selected"], c.selected) << c.args;
    std::vector<std::string> rows;
    for (const auto &r : j["rows"])
      rows.push_back(row_text(r));
    EXPECT_EQ(rows, c.rows) << c.args;
  }
  // Wrong usage exits with 2, apart from the 1 of a run that did not pass: here a plan without a
  // folder, and `--resume` without `--stop-after`.
  EXPECT_EQ(run("runner plan", dir.path()).status, 2);
  EXPECT_EQ(run("runner run " + folder.string() + " --resume", dir.path()).status, 2);
}

TEST(ProbeRunner, RunPrintsEachResultAndExitsByWhetherAllPassed) {
  struct Case {
    std::string name, args;
    std::vector<std::string> lines;
    int status;
  };
  // In the first case a script names a request that was deselected, so the run notes it and goes
  // on in order. The last case shows that a refused connection counts as a failure and gives exit
  // status 1, yet the next request is still sent.
  const Case cases[] = {
      {"next_outside",
       "--env E --deselect OUTSIDE",
       {"PASS 0 F › a 200 _", "  ✓ status is 200",
        "NOTE setNextRequest(\"outside\") is not part of this run — continued in order",
        "PASS 0 F › b 200 _", "  ✓ status is 200", "Run finished — next_outside: 2/2 passed _"},
       0},
      {"data",
       "--env E --data DIR/data.csv",
       {"PASS 0 a 200 _", "  ✓ row one", "PASS 1 a 200 _", "  ✓ row two", "PASS 2 a 200 _",
        "  ✓ row three", "Run finished — data: 3/3 passed _"},
       0},
      {"refused",
       "--env E",
       {"FAIL 0 a - _ error: Could not connect to 127.0.0.1:9: the connection was refused or the "
        "host is unreachable.",
        "PASS 0 b 200 _", "  ✓ status is 200", "Run finished — refused: 1/2 passed _"},
       1},
  };
  for (const auto &c : cases) {
    support::TempDir dir;
    const auto folder = table_case(dir.path(), c.name);
    std::string args = std::regex_replace(c.args, std::regex("DIR"), dir.path().string());
    // The id has to come from this copy of the folder, so it is looked up per case. Where no
    // request is called outside, the lookup gives an empty string, which changes nothing because
    // those arguments hold no OUTSIDE.
    args = std::regex_replace(args, std::regex("OUTSIDE"), row_ids(folder, dir.path())["outside"]);
    auto ran = run("runner run " + folder.string() + " " + args, dir.path());
    EXPECT_EQ(ran.status, c.status) << c.name << ": " << ran.err;
    EXPECT_EQ(steady_lines(ran.out), c.lines) << c.name << ": " << ran.out;
  }
}

// --details: each request's console lines and its tests as one JSON line, and after the run
// every variable with the type a script gave it, as newman keeps them.
TEST(ProbeRunner, DetailsPrintConsoleTestsAndTheRunsVariables) {
  support::TempDir dir;
  const auto folder = dir.path() / "details";
  support::write_text_file(folder / "opencollection.yml",
                           "opencollection: \"1.0.0\"\ninfo:\n  name: details\n");
  support::write_text_file(folder / "environments/E.yml",
                           "name: E\nvariables:\n  - name: host\n    value: \"" +
                               support::HttpbinPeer::shared().url("") + "\"\n");
  // Script lines after the first carry eight spaces because they are pasted into a YAML block
  // whose first line gets the same indent below; less would end the block early. Request b's test
  // passes only if the `n` set by a is still the number 1, not the text "1".
  const std::pair<const char *, const char *> requests[] = {
      {"a", "console.log(\"one\", 2);\n"
            "        pm.environment.set(\"n\", 1);\n"
            "        pm.collectionVariables.set(\"flag\", false);\n"
            "        pm.globals.set(\"list\", [1, 2]);\n"
            "        pm.variables.set(\"o\", { a: null });\n"
            "        pm.test(\"one: two\", () => pm.expect(1).to.eql(2));\n"},
      {"b",
       "console.warn(\"two\\nlines\");\n"
       "        pm.environment.set(\"s\", \"x\");\n"
       "        pm.test(\"typed\", () => pm.expect(pm.environment.get(\"n\")).to.equal(1));\n"}};
  // Counts up from 1 so that a has seq 1 and b seq 2; b relies on a having run first.
  int seq = 0;
  for (const auto &[name, code] : requests)
    support::write_text_file(
        folder / (std::string(name) + ".yml"),
        "info:\n  name: " + std::string(name) + "\n  type: http\n  seq: " + std::to_string(++seq) +
            "\nhttp:\n  method: GET\n  url: \"{{host}}/get\"\nruntime:\n  scripts:\n"
            "    - type: tests\n      syntax: postman\n      code: |-\n        " +
            code);
  auto ran = run("runner run " + folder.string() + " --env E --details", dir.path());
  EXPECT_EQ(ran.status, 1) << ran.err;
  const std::string host = support::HttpbinPeer::shared().url("");
  // Console arguments are joined by a space, and a line break inside one is printed as `\n`, so
  // each entry stays on one line. Variables follow the last request, grouped by scope, with JSON
  // values that keep number, boolean, array and object apart from text.
  const std::vector<std::string> expected = {
      "FAIL 0 a 200 _",
      "  ✗ one: two: AssertionError: expected 1 to deeply equal 2",
      "  console \"one 2\"",
      R"(  tests [{"name":"one: two","passed":false,"skipped":false,"message":"AssertionError: expected 1 to deeply equal 2"}])",
      "PASS 0 b 200 _",
      "  ✓ typed",
      R"(  console "[WARN] two\nlines")",
      R"(  tests [{"name":"typed","passed":true,"skipped":false,"message":null}])",
      "VAR environment \"host\" string \"" + host + "\"",
      "VAR environment \"n\" number 1",
      "VAR environment \"s\" string \"x\"",
      "VAR collection \"flag\" boolean false",
      "VAR global \"list\" array [1,2]",
      R"(VAR local "o" object {"a":null})",
      "Run finished — details: 1/2 passed _"};
  EXPECT_EQ(steady_lines(ran.out), expected) << ran.out;
  // Without the flag the output is as before.
  auto plain = run("runner run " + folder.string() + " --env E", dir.path());
  // Indexes 0, 1, 4 and 5 are the result and test lines of a and b. With the closing line they are
  // all that remains once the console, tests and VAR lines are gone.
  EXPECT_EQ(steady_lines(plain.out),
            (std::vector<std::string>{expected[0], expected[1], expected[4], expected[5],
                                      expected.back()}));
}

// Stop lands while the slow request waits: without --resume the run ends stopped; with it Run
// sends the rest of every iteration, each with its data row.
TEST(ProbeRunner, StopAfterAndResume) {
  support::TempDir dir;
  const auto folder = dir.path() / "slow";
  support::write_text_file(folder / "opencollection.yml",
                           "opencollection: \"1.0.0\"\ninfo:\n  name: slow\n");
  // `/delay/2` answers after two seconds, which leaves the stop time to land while it waits. Only
  // `last` sends the data row's `n` to the server, so only there does the shared test compare an
  // echoed value; the other two fall back to the row's own value and pass.
  const std::pair<const char *, const char *> requests[] = {
      {"fast", "/get"}, {"slow", "/delay/2"}, {"last", "/get?n={{n}}"}};
  int seq = 0;
  for (const auto &[name, path] : requests)
    support::write_text_file(
        folder / (std::string(name) + ".yml"),
        "info:\n  name: " + std::string(name) + "\n  type: http\n  seq: " + std::to_string(++seq) +
            "\nhttp:\n  method: GET\n  url: \"" + support::HttpbinPeer::shared().url(path) +
            "\"\nruntime:\n  scripts:\n    - type: tests\n      syntax: postman\n      code: |-\n"
            "        pm.test(\"n\", () => pm.expect(pm.response.json().args.n || pm.iterationData"
            ".get(\"n\")).to.eql(pm.iterationData.get(\"n\")));\n");
  // Two data rows give two iterations of three requests, the 6 in the closing lines below.
  support::write_text_file(dir.path() / "rows.csv", "n\n1\n2\n");
  const std::string args =
      "runner run " + folder.string() + " --data " + (dir.path() / "rows.csv").string();

  // The full run in order, two lines for each result: the request, then its one test. The stopped
  // run is compared with the start of this list, the resumed run with all of it.
  std::vector<std::string> expected;
  for (const char *i : {"0", "1"})
    for (const auto &[name, path] : requests) {
      expected.push_back(std::string("PASS ") + i + " " + name + " 200 _");
      expected.push_back("  ✓ n");
    }
  // Where the stop lands depends on the machine's pace (the fast request's first scripts too),
  // but always before the slow request's answer: what was recorded comes first, in order.
  auto stopped = run(args + " --stop-after 500", dir.path());
  EXPECT_EQ(stopped.status, 1);
  auto lines = steady_lines(stopped.out);
  // Needed before the count below: with no lines, `size() - 1` would wrap around to a huge number.
  ASSERT_FALSE(lines.empty());
  // Leaves out the closing line and halves the rest: 3 lines give 1 recorded result, a lone
  // closing line gives 0. More than 1 would mean that the slow request was answered before the
  // stop.
  const std::size_t recorded = (lines.size() - 1) / 2;
  ASSERT_LE(recorded, 1u) << stopped.out;
  EXPECT_EQ(lines.back(), fmt::format("Run stopped — slow: {}/6 completed", recorded));
  lines.pop_back();
  // With nothing recorded both sides are empty. A stray extra line is caught too: 4 lines still
  // count as 1 result, but 3 would remain here against the 2 expected.
  EXPECT_EQ(lines, std::vector<std::string>(expected.begin(), expected.begin() + 2 * recorded));

  // Stopped at the same setting and then resumed, the run must print the same results as one never
  // stopped: none missing, none twice, and exit status 0.
  auto resumed = run(args + " --stop-after 500 --resume", dir.path());
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  expected.push_back("Run finished — slow: 6/6 passed _");
  EXPECT_EQ(steady_lines(resumed.out), expected) << resumed.out;
  // Progress while the slow requests wait: the status text and the pace.
  EXPECT_TRUE(std::regex_search(resumed.err,
                                std::regex(R"(Running slow: [0-9]+/6 \([0-9.]+ requests/s\))")))
      << resumed.err;
}

} // namespace
