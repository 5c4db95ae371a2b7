#include "update/update_flow.h"

#include <gtest/gtest.h>

namespace selvor::update {
namespace {

using Phase = UpdateFlow::Phase;
using Fetch = std::expected<std::optional<AvailableUpdate>, Error>;

Fetch offer(const char *version) {
  return AvailableUpdate{"https://d/u", "selvor-linux-x86_64.tar.gz",
                         *parse_semantic_version(version)};
}
const Fetch nothing = std::optional<AvailableUpdate>{};
const Fetch failure = std::unexpected(Error("offline"));

// Runs one whole chain to ready for `version`.
void make_ready(UpdateFlow &flow, const char *version) {
  std::optional<StatusLine> line;
  auto g = *flow.begin_check(false, line);
  ASSERT_TRUE(flow.check_finished(g, offer(version), line));
  ASSERT_TRUE(flow.download_finished(g, {}, line));
  ASSERT_TRUE(
      flow.install_finished(g, std::filesystem::path("/r/tools/selvor-update-helper"), line));
  ASSERT_EQ(flow.phase(), Phase::ready);
}

TEST(UpdateFlow, ChainFromCheckToReadyWithItsTexts) {
  UpdateFlow flow;
  std::optional<StatusLine> line;
  auto g = flow.begin_check(true, line);
  ASSERT_TRUE(g);
  EXPECT_EQ(line->text, "Checking for Selvor updates…");
  EXPECT_EQ(flow.shown().state, UpdateState::checking);
  EXPECT_TRUE(flow.shown().manual_check);
  std::optional<StatusLine> again;
  EXPECT_FALSE(flow.begin_check(true, again)) << "no check while one runs";

  auto update = flow.check_finished(*g, offer("9.9.9"), line);
  ASSERT_TRUE(update);
  EXPECT_EQ(line->text, "Downloading Selvor 9.9.9…");
  EXPECT_FALSE(flow.begin_check(true, again)) << "no check while downloading";
  EXPECT_FALSE(flow.shown().progress);
  EXPECT_TRUE(flow.download_progress(*g, 250'000));
  EXPECT_FLOAT_EQ(*flow.shown().progress, 0.25f);
  EXPECT_TRUE(flow.download_progress(*g, UINT64_MAX));
  EXPECT_FALSE(flow.shown().progress);

  ASSERT_TRUE(flow.download_finished(*g, {}, line));
  EXPECT_EQ(line->text, "Installing Selvor 9.9.9…");
  EXPECT_EQ(flow.shown().state, UpdateState::installing);
  auto helper = flow.install_finished(*g, std::filesystem::path("/r/tools/h"), line);
  ASSERT_TRUE(helper);
  EXPECT_EQ(*helper, "/r/tools/h");
  EXPECT_EQ(line->text, "Selvor 9.9.9 is ready to use");
  EXPECT_FALSE(line->error);
  EXPECT_EQ(flow.shown().state, UpdateState::ready_to_restart);
  EXPECT_FALSE(flow.download_progress(*g, 1)) << "the poller stops once the download is over";
}

TEST(UpdateFlow, OutcomesOfACheckFromEachState) {
  struct Case {
    const char *name;
    const char *ready; // a version staged before, or none
    bool user;
    Fetch result;
    Phase phase;
    const char *line; // none when the status line is left alone
    bool error;
  } cases[] = {
      {"automatic, nothing", nullptr, false, nothing, Phase::idle, nullptr, false},
      {"user, nothing", nullptr, true, nothing, Phase::idle, "Selvor is up to date", false},
      {"user, failure", nullptr, true, failure, Phase::check_failed, "Update check failed: offline",
       true},
      {"automatic failure keeps ready", "9.9.9", false, failure, Phase::ready, nullptr, false},
      {"the staged version again is no update", "9.9.9", false, offer("9.9.9"), Phase::ready,
       nullptr, false},
      {"an older one neither", "9.9.9", true, offer("9.9.8"), Phase::ready, "Selvor is up to date",
       false},
      {"a newer one is fetched", "9.9.9", false, offer("9.9.10"), Phase::downloading,
       "Downloading Selvor 9.9.10…", false},
  };
  for (const auto &c : cases) {
    UpdateFlow flow;
    if (c.ready)
      make_ready(flow, c.ready);
    std::optional<StatusLine> line;
    auto g = flow.begin_check(c.user, line);
    ASSERT_TRUE(g) << c.name;
    line.reset();
    (void)flow.check_finished(*g, c.result, line);
    EXPECT_EQ(flow.phase(), c.phase) << c.name;
    EXPECT_EQ(line.has_value(), c.line != nullptr) << c.name;
    if (line && c.line) {
      EXPECT_EQ(line->text, c.line) << c.name;
      EXPECT_EQ(line->error, c.error) << c.name;
    }
    if (c.ready && c.phase == Phase::ready) {
      EXPECT_EQ(flow.version(), c.ready) << c.name;
    }
  }
}

TEST(UpdateFlow, FailuresAndLateResults) {
  UpdateFlow flow;
  std::optional<StatusLine> line;
  auto g = *flow.begin_check(false, line);
  ASSERT_TRUE(flow.check_finished(g, offer("2.0.0"), line));
  EXPECT_FALSE(flow.download_finished(g, std::unexpected(Error("cut")), line));
  EXPECT_EQ(line->text, "Update download failed: cut");
  EXPECT_TRUE(line->error);
  EXPECT_EQ(flow.shown().state, UpdateState::download_manually);
  EXPECT_EQ(flow.shown().error, "cut");

  // A user check that finds nothing keeps the failure and its version.
  auto g2 = *flow.begin_check(true, line);
  (void)flow.check_finished(g2, nothing, line);
  EXPECT_EQ(flow.phase(), Phase::failed);
  EXPECT_EQ(flow.version(), "2.0.0");
  EXPECT_EQ(line->text, "Selvor is up to date");

  // Results of an earlier generation change nothing.
  auto g3 = *flow.begin_check(false, line);
  line.reset();
  EXPECT_FALSE(flow.check_finished(g2, offer("3.0.0"), line));
  EXPECT_FALSE(line);
  EXPECT_EQ(flow.phase(), Phase::checking);
  ASSERT_TRUE(flow.check_finished(g3, offer("3.0.0"), line));
  ASSERT_TRUE(flow.download_finished(g3, {}, line));
  EXPECT_FALSE(flow.install_finished(g3, std::unexpected(Error("bad archive")), line));
  EXPECT_EQ(line->text, "Update installation failed: bad archive");
  EXPECT_EQ(flow.phase(), Phase::failed);
}

} // namespace
} // namespace selvor::update
