// selvor-probe app start and app keys against the built probe; the built program's own start.
#include "support/process.h"
#include "support/run_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

namespace {

const std::string probe = std::string(SELVOR_BIN_DIR) + "/selvor-probe";

// Sets a variable of this process for the life of the object, then puts back what was there.
class ScopedVariable {
public:
  ScopedVariable(const char *name, const std::string &value) : name_(name) {
    if (const char *was = std::getenv(name))
      was_ = was;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (was_)
      setenv(name_, was_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable &) = delete;
  ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
  const char *name_;
  std::optional<std::string> was_;
};

// The libraries the program opens when a send, a digest, an archive, the keyring, a cookie, a
// Yaak database or a password key first needs them, and those linked into it from their
// archives (sodium, YAML, tree-sitter): a fresh start to its first frame maps none.
TEST(ProgramStart, AFreshStartMapsNoLibraryOpenedOnFirstUse) {
  support::TempDir dir;
  const auto trace = dir.path() / "trace.txt";
  std::optional<support::ChildProcess> child;
  {
    const ScopedVariable data("XDG_DATA_HOME", (dir.path() / "data").string());
    const ScopedVariable traced("SELVOR_STARTUP_TRACE", trace.string());
    child = support::ChildProcess::spawn({std::string(SELVOR_BIN_DIR) + "/selvor"},
                                         dir.path() / "log.txt");
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (child->running() && std::chrono::steady_clock::now() < until &&
         support::read_text_file(trace).find("first frame") == std::string::npos)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_NE(support::read_text_file(trace).find("first frame"), std::string::npos)
      << support::read_text_file(dir.path() / "log.txt");
  const std::string maps =
      support::read_text_file("/proc/" + std::to_string(child->pid()) + "/maps");
  child->stop();
  for (const char *library :
       {"libcurl.so", "libcrypto.so", "libssl.so", "libarchive.so", "libsecret-1.so", "libpsl.so",
        "libsqlite3.so", "libargon2.so", "libsodium.so", "libyaml-0.so", "libtree-sitter.so"})
    EXPECT_EQ(maps.find(library), std::string::npos) << library;
}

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
  // Each line what a key reached: an action, a stage of the root's keys, or the key's error.
  auto keys = [](const std::filesystem::path &home, const std::string &pressed) {
    auto [status, out] =
        support::run_command(probe + " app keys " + home.string() + " " + pressed + " 2>/dev/null");
    EXPECT_EQ(status, 0) << out;
    std::istringstream lines(out);
    std::vector<nlohmann::json> got;
    for (std::string line; std::getline(lines, line);)
      got.push_back(nlohmann::json::parse(line));
    return got;
  };
  support::TempDir returning;
  support::write_returning_home(returning.path());
  // Ctrl+C before Ctrl+N: the new tab's URL field copies for itself.
  auto got = keys(returning.path(), "ctrl-c ctrl-n escape not-a-key");
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0]["stage"], 7);
  EXPECT_EQ(got[0]["operation"], "nothing_to_copy");
  EXPECT_EQ(got[1]["action"], 24);
  EXPECT_EQ(got[1]["operation"], "new_request_tab");
  EXPECT_EQ(got[2]["stage"], 8);
  EXPECT_TRUE(got[3].contains("error"));
  // A first start shows the welcome page, which keeps the new tab from the page it covers.
  support::TempDir fresh;
  got = keys(fresh.path(), "ctrl-n");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["operation"], "held_by_welcome_page");
  EXPECT_EQ(support::run_command(probe + " app keys 2>&1").status, 2);
}

} // namespace
