// selvor-probe send: one request in its JSON form in, the response record as JSON out.
#include "support/peers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>

namespace {

// Runs a shell command to its end and gives its exit code with what it wrote to standard output. A
// command that could not be started or was ended by a signal gives -1, which matches neither code
// the test expects.
std::pair<int, std::string> run(const std::string &command) {
  std::string out;
  FILE *pipe = popen(command.c_str(), "r");
  char buf[4096];
  // fgets stops at a newline or a full buffer, so a line longer than 4095 characters arrives in
  // pieces that join up again in `out`.
  while (pipe && fgets(buf, sizeof buf, pipe))
    out += buf;
  int status = pipe ? pclose(pipe) : -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(ProbeSend, SendsARequestFile) {
  support::TempDir dir;
  auto file = dir.path() / "request.json";
  nlohmann::json request = {
      {"method", "PUT"},
      {"url", support::HttpbinPeer::shared().url("/anything")},
      {"body", "hello"},
      {"headers", {{{"key", "X-Probe"}, {"value", "1"}, {"description", ""}, {"enabled", true}}}}};
  support::write_text_file(file, request.dump());
  auto [status, out] = run(std::string(SELVOR_BIN_DIR) + "/selvor-probe send " + file.string());
  ASSERT_EQ(status, 0) << out;
  auto record = nlohmann::json::parse(out);
  EXPECT_EQ(record["status"], 200);
  // The peer's answer describes the request it received and sits in the record as a string, so it
  // needs a parse of its own.
  auto echo = nlohmann::json::parse(record["body"].get<std::string>());
  EXPECT_EQ(echo["method"], "PUT");
  EXPECT_EQ(echo["data"], "hello");
  EXPECT_EQ(echo["headers"]["X-Probe"], "1");

  // This is well-formed JSON with a number where the method's text belongs, so the error must
  // still name a line.
  support::write_text_file(file, "{\"method\": 3}");
  auto [bad_status, bad_out] =
      run(std::string(SELVOR_BIN_DIR) + "/selvor-probe send " + file.string() + " 2>&1");
  EXPECT_EQ(bad_status, 1);
  EXPECT_NE(bad_out.find("line 1"), std::string::npos) << bad_out;
}

} // namespace
