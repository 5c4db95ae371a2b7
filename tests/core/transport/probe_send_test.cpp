// selvor-probe send: one request in its JSON form in, the response record as JSON out.
#include "support/peers.h"
#include "support/run_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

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
  auto echo = nlohmann::json::parse(record["body"].get<std::string>());
  EXPECT_EQ(echo["method"], "PUT");
  EXPECT_EQ(echo["data"], "hello");
  EXPECT_EQ(echo["headers"]["X-Probe"], "1");

  support::write_text_file(file, "{\"method\": 3}");
  auto [bad_status, bad_out] = support::run_command(
      std::string(SELVOR_BIN_DIR) + "/selvor-probe send " + file.string() + " 2>&1");
  EXPECT_EQ(bad_status, 1);
  EXPECT_NE(bad_out.find("line 1"), std::string::npos) << bad_out;
}

} // namespace
