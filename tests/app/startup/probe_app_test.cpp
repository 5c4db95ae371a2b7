// selvor-probe app start and app keys against the built probe.
#include "support/process.h"
#include "support/run_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <sstream>

namespace {

const std::string probe = std::string(SELVOR_BIN_DIR) + "/selvor-probe";

TEST(ProbeApp, StartPrintsTheRootObjectOfAFreshDataFolder) {
  support::TempDir dir;
  auto [status, out] =
      support::run_command(probe + " app start " + dir.path().string() + " 2>/dev/null");
  ASSERT_EQ(status, 0) << out;
  auto j = nlohmann::json::parse(out);
  std::vector<std::string> labels;
  for (auto &t : j["trace"])
    labels.push_back(t["label"]);
  for (const char *label : {"qarn run", "storage sanitized", "themes ready", "essential loaded",
                            "window opened", "first frame", "collections installed"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
  EXPECT_EQ(j["active_tab"], "request-tab-1");
  EXPECT_EQ(j["next_request_tab_number"], 2);
  ASSERT_EQ(j["workspaces"].size(), 1u);
  EXPECT_EQ(j["workspaces"][0]["name"], "Default");
  EXPECT_EQ(j["layout"]["sidebar_width"], 240);
  EXPECT_EQ(j["layout"]["response_split_fraction"].get<double>(), 0.45f);
  EXPECT_EQ(j["sidebar_view"], "history");
  EXPECT_EQ(j["status_is_error"], false);
  EXPECT_TRUE(j["library"].is_array());
}

TEST(ProbeApp, KeysSayWhoTookEachPress) {
  support::TempDir dir;
  auto [status, out] = support::run_command(probe + " app keys " + dir.path().string() +
                                            " ctrl-n ctrl-c escape not-a-key 2>/dev/null");
  ASSERT_EQ(status, 0) << out;
  std::istringstream lines(out);
  std::vector<nlohmann::json> got;
  for (std::string line; std::getline(lines, line);)
    got.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0]["action"], 24);
  EXPECT_EQ(got[0]["operation"], "new_request_tab");
  EXPECT_EQ(got[1]["stage"], 7);
  EXPECT_EQ(got[1]["operation"], "nothing_to_copy");
  EXPECT_EQ(got[2]["stage"], 8);
  EXPECT_TRUE(got[3].contains("error"));
  EXPECT_EQ(support::run_command(probe + " app keys 2>&1").status, 2);
}

} // namespace
