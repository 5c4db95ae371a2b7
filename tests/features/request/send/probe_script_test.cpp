// selvor-probe script run and script functions: the JSON and the listing stay stable.
#include "support/peers.h"
#include "support/run_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Ends with a space, so the subcommand can be appended directly.
const std::string script_probe = std::string(SELVOR_BIN_DIR) + "/selvor-probe ";

// Runs one script file as two kinds. Before the request its first five lines work and the last one
// fails on res; what the earlier lines did must be printed in spite of that error.
TEST(ProbeScript, RunPrintsRowsConsoleChangesAndPendingRequestChanges) {
  support::TempDir dir;
  support::write_text_file(dir.path() / "s.scrivel", R"(log(env_get("who"));
env_set("n", 2);
set_var("local", true);
set_header("X-A", "1");
set_next_request("next one");
test("status", res.status == 201);
)");
  support::write_text_file(dir.path() / "r.json", R"({"status": 201, "body": "{}"})");
  support::write_text_file(dir.path() / "v.json", R"({"environment": {"who": "ada"}})");
  auto [status, out] =
      support::run_command(script_probe + "script run " + (dir.path() / "s.scrivel").string() +
                           " --kind before-request --vars " + (dir.path() / "v.json").string());
  EXPECT_EQ(status, 1) << out; // res does not exist before the request
  auto j = nlohmann::json::parse(out);
  EXPECT_EQ(j["console"][0], "ada");
  EXPECT_EQ(j["changes"][0]["tier"], "environment");
  EXPECT_EQ(j["changes"][0]["type"], "number");
  EXPECT_EQ(j["locals"][0]["type"], "boolean");
  EXPECT_EQ(j["pending"]["header_sets"][0][0], "X-A");
  EXPECT_EQ(j["runner"]["next_request"], "next one");
  // The position counts from 1: in the script's sixth line, res starts at column 16, right after
  // test("status", and a space.
  EXPECT_EQ(j["error"], "before-request script: Variable not found: res (line 6, position 16)");

  // The same script again, now with a response and without the variables file.
  auto [after_status, after] =
      support::run_command(script_probe + "script run " + (dir.path() / "s.scrivel").string() +
                           " --kind tests --response " + (dir.path() / "r.json").string());
  auto a = nlohmann::json::parse(after);
  // The script's only test is called "status", so a last row with this name stands for the script
  // itself.
  EXPECT_EQ(a["rows"].back()["name"], "tests script") << after; // set_header is not there
}

// Checks a few marks of each listing and not the whole text, so a function can be added in the
// middle without breaking the test. The first names are pinned together with their order.
TEST(ProbeScript, FunctionsListsRegistrationsInOrder) {
  auto [status, before] =
      support::run_command(script_probe + "script functions --kind before-request");
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(before.starts_with("set_header(string, string)\nremove_header(string)\n")) << before;
  // The newlines on both sides make this match a whole line, not the tail of a longer function
  // name.
  EXPECT_NE(before.find("\ntest(string, function)\n"), std::string::npos);
  auto [s2, after] = support::run_command(script_probe + "script functions --kind tests");
  // The kind decides what is registered: set_header belongs to the before-request listing and must
  // be missing for tests.
  EXPECT_EQ(after.find("set_header("), std::string::npos);
  EXPECT_NE(after.find("\ntest_index()\n"), std::string::npos);
  auto [s3, bruno] =
      support::run_command(script_probe + "script functions --syntax bruno --kind tests");
  EXPECT_TRUE(bruno.starts_with("bru_get_var(any)\nbru_has_var(any)\nbru_all_vars()\n")) << bruno;
  EXPECT_NE(bruno.find("\nbru_set_env_var(any, any, any)\n"), std::string::npos);
  // The bru_ names show up only with the bruno syntax; the default listing for the same kind must
  // not have them.
  EXPECT_EQ(after.find("bru_set_env_var(any, any, any)"), std::string::npos);
}

} // namespace
