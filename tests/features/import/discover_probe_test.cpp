// selvor-probe discover: each source's scan of a test home as JSON, leaving the home as it was.
#include "domain/onboarding/discover_home.h"
#include "domain/onboarding/yaak_store.h"
#include "support/run_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using discover_test::folder_state;

class DiscoverProbe : public discover_test::DiscoverHome {
protected:
  // Runs the probe as a process of its own. env -i clears the environment, so variables of the
  // machine running the test, such as XDG_CONFIG_HOME, can't lead the scan away from the test
  // home.
  nlohmann::json discover(const std::string &source) const {
    auto [status, out] =
        support::run_command("env -i HOME='" + home().string() + "' PATH=/usr/bin:/bin " +
                             SELVOR_BIN_DIR + "/selvor-probe discover " + source);
    EXPECT_EQ(status, 0) << out;
    // With false as the last argument, output that is not JSON gives a discarded value instead of
    // a parse exception.
    return nlohmann::json::parse(out, nullptr, false);
  }
};

TEST_F(DiscoverProbe, EachSourceAsJson) {
  {
    // The inner scope destroys the store before the folder's state is taken and the probe reads
    // the database.
    yaak_test::YaakStore store(home() / ".local/share/app.yaak.desktop/db.sqlite");
    yaak_test::fill(store);
  }
  write(".config/Insomnia/insomnia.Workspace.db", "{\"_id\":\"wrk_1\",\"name\":\"Shop\"}\n");
  write("Downloads/postman-orders.json",
        R"({"info":{"name":"Orders","schema":"s"},"item":[{"request":{}}]})");
  // Taken after the last write and compared after all the scans, so a change made by any of them
  // shows.
  const auto before = folder_state(home());

  const auto yaak = discover("yaak");
  EXPECT_EQ(yaak["installed"], true);
  ASSERT_EQ(yaak["workspaces"].size(), 3u);
  EXPECT_EQ(yaak["workspaces"][1]["detail"],
            "1 request \u2022 2 gRPC/WebSocket (skipped) \u2022 encryption enabled");
  const auto insomnia = discover("insomnia");
  EXPECT_EQ(insomnia["workspaces"][0]["summary"], "0 requests");
  const auto postman = discover("postman");
  EXPECT_EQ(postman["items"][0]["name"], "Orders");
  EXPECT_EQ(discover("bruno")["data_folder"], nullptr);
  // Called directly, because discover() expects status 0 while an unknown source ends with 2.
  EXPECT_EQ(
      support::run_command(std::string(SELVOR_BIN_DIR) + "/selvor-probe discover nothing 2>&1")
          .status,
      2);
  EXPECT_EQ(folder_state(home()), before);
}

} // namespace
