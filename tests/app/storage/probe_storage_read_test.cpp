// selvor-probe storage read against the built probe: what start-up reads, each failure once.
#include "support/process.h"
#include "support/run_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace {

namespace fs = std::filesystem;

const std::string probe = std::string(SELVOR_BIN_DIR) + "/selvor-probe";

// Standard output must be JSON and nothing else: `parse` throws on other text, which fails the
// calling test.
nlohmann::json storage_read(const fs::path &dir) {
  auto [status, out] = support::run_command(probe + " storage read " + dir.string());
  EXPECT_EQ(status, 0) << out;
  return nlohmann::json::parse(out);
}

TEST(ProbeStorageRead, ListsEachLoadFailureOnce) {
  support::TempDir top;
  const fs::path dir = top.path() / "data";
  ASSERT_EQ(support::run_command(probe + " storage save-sample " + dir.string()).status, 0);
  const nlohmann::json clean = storage_read(dir);
  // At least two workspaces are needed so that the loop below breaks one besides the active one.
  ASSERT_GE(clean["workspaces"].size(), 2u) << clean.dump();
  // With no failures to start from, whatever the second read lists comes from the files planted
  // below.
  EXPECT_EQ(clean["load_failures"].size(), 0u) << clean.dump();

  // A broken history entry in every workspace, the active one among them.
  std::vector<std::string> broken;
  for (const auto &w : clean["workspaces"]) {
    const fs::path file = dir / "profile" / "workspaces" / ("work--" + w["id"].get<std::string>()) /
                          "history" / "broken.yml";
    support::write_text_file(file, "info:\n  name: x\n");
    broken.push_back(file.string());
  }
  const nlohmann::json read = storage_read(dir);
  // Counting by path shows a repeat: a file reported twice gets 2 and fails the check for 1.
  std::map<std::string, int> listed;
  for (const auto &f : read["load_failures"])
    ++listed[f["path"].get<std::string>()];
  for (const std::string &path : broken)
    EXPECT_EQ(listed[path], 1) << path << "\n" << read.dump(1);
  // Looking up an unlisted path above inserts it with 0, which has already failed there. A larger
  // size here therefore means a failure was reported for a file that was not planted.
  EXPECT_EQ(listed.size(), broken.size()) << read.dump(1);
}

} // namespace
