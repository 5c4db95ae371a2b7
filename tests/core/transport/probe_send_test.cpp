// selvor-probe send: one request in its JSON form in, the response record as JSON out.
#include "support/peers.h"
#include "support/run_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

// Runs the built program against the httpbin peer, whose /anything path echoes the request, so the
// checks see what was really sent.
TEST(ProbeSend, SendsARequestFile) {
  support::TempDir dir;
  auto file = dir.path() / "request.json";
  nlohmann::json request = {
      {"method", "PUT"},
      {"url", support::HttpbinPeer::shared().url("/anything")},
      {"body", "hello"},
      {"headers", {{{"key", "X-Probe"}, {"value", "1"}, {"description", ""}, {"enabled", true}}}}};
  support::write_text_file(file, request.dump());
  auto [status, out] =
      support::run_command(std::string(SELVOR_BIN_DIR) + "/selvor-probe send " + file.string());
  ASSERT_EQ(status, 0) << out;
  auto record = nlohmann::json::parse(out);
  EXPECT_EQ(record["status"], 200);
  // The record's body is JSON text inside JSON, so the echo needs a second parse.
  auto echo = nlohmann::json::parse(record["body"].get<std::string>());
  EXPECT_EQ(echo["method"], "PUT");
  EXPECT_EQ(echo["data"], "hello");
  EXPECT_EQ(echo["headers"]["X-Probe"], "1");

  // A number where the method's text belongs makes the file unreadable as a request; the message
  // has to name the line.
  support::write_text_file(file, "{\"method\": 3}");
  // Folding stderr into the output lets the search below find the message on either stream.
  auto [bad_status, bad_out] = support::run_command(
      std::string(SELVOR_BIN_DIR) + "/selvor-probe send " + file.string() + " 2>&1");
  EXPECT_EQ(bad_status, 1);
  EXPECT_NE(bad_out.find("line 1"), std::string::npos) << bad_out;
}

// A file body without a file is not sent as an empty body: each road says so and sends nothing.
TEST(ProbeSend, AFileBodyWithNoFileIsNotSent) {
  support::TempDir dir;
  const std::string url = support::HttpbinPeer::shared().url("/post");
  // The path is two spaces, not empty: a blank name counts as no file chosen, like the empty
  // filePath in up.yml.
  support::write_text_file(dir.path() / "request.json", nlohmann::json{{"method", "POST"},
                                                                       {"url", url},
                                                                       {"body_mode", "binary-file"},
                                                                       {"binary_file", "  "}}
                                                            .dump());
  // The script road takes a folder and a request file in it, so the same request is written a
  // second time as a small collection.
  support::write_text_file(dir.path() / "opencollection.yml",
                           "opencollection: 1.0.0\ninfo:\n  name: C\n");
  support::write_text_file(dir.path() / "up.yml", "info:\n  name: up\n  type: http\nhttp:\n"
                                                  "  method: POST\n  url: " +
                                                      url +
                                                      "\n  body:\n    type: file\n    data:\n"
                                                      "    - filePath: ''\n      selected: true\n");
  const std::string probe = std::string(SELVOR_BIN_DIR) + "/selvor-probe ";
  const std::string request = (dir.path() / "request.json").string();
  struct Road {
    std::string command;
    std::string error_key;
  };
  // The commands put the error at different depths of their output, so each row carries the JSON
  // pointer to look under.
  const Road roads[] = {
      {"send " + request, "/error"},
      {"app send " + request + " --plain", "/response/error"},
      {"app send " + request + " --stream", "/response/error"},
      {"script send " + dir.path().string() + " up.yml", "/response_error"},
  };
  for (const auto &road : roads) {
    // Stderr is dropped because a stray line of it would break the JSON parse.
    auto [status, out] = support::run_command(probe + road.command + " 2>/dev/null");
    // With exceptions off, output that is not JSON gives a discarded value, so the failure can
    // name the command and show its text.
    auto record = nlohmann::json::parse(out, nullptr, false);
    ASSERT_FALSE(record.is_discarded()) << road.command << ": " << out;
    // If the pointer finds nothing, value() gives the null default, and a missing error shows up
    // as a mismatch.
    EXPECT_EQ(record.value(nlohmann::json::json_pointer(road.error_key), nlohmann::json()),
              "Not sent: no file is chosen for the body")
        << road.command << ": " << out;
  }
}

} // namespace
