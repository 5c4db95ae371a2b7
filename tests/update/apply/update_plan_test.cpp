#include "support/process.h"
#include "update/apply/helper_run.h"
#include "update/apply/update_plan.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace selvor::update {
namespace {
namespace fs = std::filesystem;

// The disk, with failures staged per operation and a clock that moves only when paused.
class StagedFiles : public PlanFiles {
public:
  explicit StagedFiles(fs::path root) : root_(std::move(root)) {}
  // The next `times` operations on `relative` (a move's source) fail with `error`.
  void fail(const std::string &relative, std::errc error, int times = 1'000'000) {
    faults_[relative] = {std::make_error_code(error), times};
  }
  std::error_code create_folder(const fs::path &folder) override {
    return staged(folder).value_or(disk_.create_folder(folder));
  }
  std::error_code move(const fs::path &from, const fs::path &to) override {
    if (auto e = staged(from))
      return *e;
    return disk_.move(from, to);
  }
  std::error_code remove_all(const fs::path &path) override {
    if (auto e = staged(path))
      return *e;
    return disk_.remove_all(path);
  }
  std::chrono::steady_clock::time_point now() override { return clock_; }
  void pause(std::chrono::milliseconds span) override { clock_ += span; }
  int pauses() const { return static_cast<int>((clock_ - start_) / plan_retry_pause); }

private:
  std::optional<std::error_code> staged(const fs::path &p) {
    auto it = faults_.find(p.lexically_relative(root_).string());
    if (it == faults_.end() || it->second.second == 0)
      return std::nullopt;
    --it->second.second;
    return it->second.first;
  }
  fs::path root_;
  DiskPlanFiles disk_;
  std::map<std::string, std::pair<std::error_code, int>> faults_;
  std::chrono::steady_clock::time_point start_{}, clock_{};
};

struct PlanRun {
  support::TempDir dir;
  StagedFiles files{dir.path()};
  std::vector<std::string> log;
  int steps = 0;
  fs::path root() const { return dir.path(); }
  PlanRun() {
    support::write_text_file(root() / "selvor", "old");
    fs::create_directories(root() / "install");
    support::write_text_file(root() / "install/selvor", "new");
    fs::create_directories(root() / "updates");
    support::write_text_file(root() / "updates/versions.txt", "9.9.9\n");
  }
  PlanOutcome apply() {
    return apply_update_plan(
        root(), update_plan(), files, [&] { ++steps; },
        [&](const std::string &m) { log.push_back(m); });
  }
  std::string program() const { return support::read_text_file(root() / "selvor"); }
  std::size_t count(const std::string &line) const {
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), line));
  }
};

const std::string denied = os_error_text(std::make_error_code(std::errc::permission_denied));
const std::string missing =
    os_error_text(std::make_error_code(std::errc::no_such_file_or_directory));

TEST(UpdatePlan, SwapsTheProgramAndClearsTheFolders) {
  PlanRun r;
  auto out = r.apply();
  EXPECT_TRUE(out.ok) << out.failure;
  EXPECT_EQ(r.program(), "new");
  EXPECT_EQ(r.steps, 6);
  EXPECT_EQ(r.log, (std::vector<std::string>{"Moving selvor -> old/selvor",
                                             "Moving install/selvor -> selvor", "Removing updates",
                                             "Removing install", "Removing old",
                                             "Update completed successfully"}));
  for (const char *gone : {"updates", "install", "old"})
    EXPECT_FALSE(fs::exists(r.root() / gone)) << gone;
}

TEST(UpdatePlan, RetriesRollsBackAndReports) {
  struct Case {
    const char *name;
    std::function<void(PlanRun &)> arrange;
    bool ok;
    std::string failure;
    const char *program; // what the root's selvor holds afterwards
    std::function<void(PlanRun &)> check;
  } cases[] = {
      {"locked for a second",
       [](PlanRun &r) { r.files.fail("selvor", std::errc::permission_denied, 20); }, true, "",
       "new",
       [](PlanRun &r) {
         EXPECT_EQ(r.count("Moving selvor -> old/selvor"), 21u);
         EXPECT_EQ(r.count("Retrying: " + denied), 20u);
       }},
      {"locked for good", [](PlanRun &r) { r.files.fail("selvor", std::errc::permission_denied); },
       false, "Update failed, rolled back: " + denied, "old",
       [](PlanRun &r) {
         EXPECT_EQ(r.count("Timed out, rolling back"), 1u);
         EXPECT_EQ(r.files.pauses(), 60);
         EXPECT_FALSE(fs::exists(r.root() / "old"));
         EXPECT_TRUE(fs::exists(r.root() / "install/selvor"));
       }},
      {"staged program missing", [](PlanRun &r) { fs::remove(r.root() / "install/selvor"); }, false,
       "Update failed, rolled back: " + missing, "old",
       [](PlanRun &r) {
         EXPECT_EQ(r.count("File not found, aborting: " + missing), 1u);
         EXPECT_EQ(r.count("Rolling back selvor -> old/selvor"), 1u);
         EXPECT_FALSE(fs::exists(r.root() / "old"));
         EXPECT_TRUE(fs::exists(r.root() / "updates/versions.txt"));
       }},
      {"program missing", [](PlanRun &r) { fs::remove(r.root() / "selvor"); }, false,
       "Update failed, rolled back: " + missing, nullptr,
       [](PlanRun &r) { EXPECT_FALSE(fs::exists(r.root() / "old")); }},
      {"old holds an earlier backup",
       [](PlanRun &r) {
         fs::create_directories(r.root() / "old");
         support::write_text_file(r.root() / "old/selvor", "older");
       },
       true, "", "new", [](PlanRun &) {}},
      {"no updates folder", [](PlanRun &r) { fs::remove_all(r.root() / "updates"); }, true, "",
       "new", [](PlanRun &r) { EXPECT_EQ(r.count("Removing updates"), 1u); }},
      {"a folder that cannot be removed",
       [](PlanRun &r) { r.files.fail("install", std::errc::device_or_resource_busy); }, true, "",
       "new",
       [](PlanRun &r) {
         EXPECT_EQ(r.count("Could not remove install: " +
                           os_error_text(std::make_error_code(std::errc::device_or_resource_busy))),
                   1u);
       }},
      {"the undo fails",
       [](PlanRun &r) {
         fs::remove(r.root() / "install/selvor");
         r.files.fail("old/selvor", std::errc::permission_denied);
       },
       false,
       "Update failed (" + missing +
           ") and rolling back also failed, Selvor may need to be reinstalled: " + denied,
       nullptr, [](PlanRun &r) { EXPECT_TRUE(fs::exists(r.root() / "old/selvor")); }},
      {"nothing done yet",
       [](PlanRun &r) { r.files.fail("old", std::errc::no_such_file_or_directory); }, false,
       "Update failed, nothing to roll back: " + missing, "old", [](PlanRun &) {}},
  };
  for (const auto &c : cases) {
    PlanRun r;
    c.arrange(r);
    auto out = r.apply();
    EXPECT_EQ(out.ok, c.ok) << c.name;
    EXPECT_EQ(out.failure, c.failure) << c.name;
    if (c.program) {
      EXPECT_EQ(r.program(), c.program) << c.name;
    }
    c.check(r);
    if (c.ok) {
      EXPECT_EQ(r.log.back(), "Update completed successfully") << c.name;
    }
  }
}

TEST(UpdateHelperArgs, OnlyTheFirstArgumentIsTheLaunchOption) {
  struct Case {
    std::vector<std::string> args;
    bool launch;
    std::vector<std::string> pass;
  } cases[] = {
      {{"--launch", "false"}, false, {}},
      {{"--launch"}, true, {}},
      {{"--launch", "true"}, true, {}},
      {{"--launch", "False"}, true, {}},
      {{"--launch=False"}, true, {}},
      {{"--launch=false", "a", "b"}, false, {"a", "b"}},
      {{"x", "--launch", "false"}, true, {"x", "--launch", "false"}},
      {{"--launch="}, true, {}},
      {{}, true, {}},
  };
  for (const auto &c : cases) {
    auto got = parse_helper_args(c.args);
    EXPECT_EQ(got.launch, c.launch) << testing::PrintToString(c.args);
    EXPECT_EQ(got.pass_through, c.pass) << testing::PrintToString(c.args);
  }
}

TEST(UpdateHelper, RefusesAStagedProgramThatIsNotTheVerifiedOne) {
  support::TempDir dir;
  const auto &root = dir.path();
  support::write_text_file(root / "selvor", "old");
  fs::create_directories(root / "install");
  support::write_text_file(root / "install/selvor", "tampered");
  fs::create_directories(root / "updates");
  support::write_text_file(root / "updates/versions.txt", "9.9.9\n" + std::string(64, '0') + "\n");
  fs::create_directories(root / "tools");
  run_update_helper(root / "tools/selvor-update-helper", {"--launch", "false"});
  EXPECT_EQ(support::read_text_file(root / "selvor"), "old");
  auto log = support::read_text_file(root / "selvor-update-helper.log");
  EXPECT_NE(log.find("Refusing the staged update: install/selvor is not the build that was "
                     "verified for 9.9.9"),
            std::string::npos)
      << log;
}

TEST(UpdateHelper, ErrorBoxTextIsCutOnACharacterBoundary) {
  EXPECT_EQ(helper_error_text("disk full"), "Error: disk full");
  const std::string ascii(700, 'a');
  EXPECT_EQ(helper_error_text(ascii), "Error: " + std::string(593, 'a') + "...\n");
  // "é" is two bytes: the one that would straddle byte 600 is left out whole.
  const std::string wide = std::string(592, 'a') + "\u00e9" + std::string(100, 'b');
  EXPECT_EQ(helper_error_text(wide), "Error: " + std::string(592, 'a') + "...\n");
  EXPECT_EQ(helper_error_text(std::string(593, 'a')), "Error: " + std::string(593, 'a'));
}

TEST(UpdateHelper, NoInstallationRootIsReportedBeforeAnythingIsLogged) {
  auto job = start_helper_job("/selvor-update-helper", {});
  ASSERT_FALSE(job);
  EXPECT_EQ(job.error(), "the update helper is not inside Selvor's install folder");
}

} // namespace
} // namespace selvor::update
