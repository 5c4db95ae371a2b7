/*
 * Checks how the selected indices, the scanned workspaces and the typed keys are joined by
 * position into a list of import jobs.
 */
#include "features/import/yaak_import_jobs.h"

#include <gtest/gtest.h>

namespace selvor::rows {
namespace {

TEST(YaakImportJobs, OneJobPerSelectedWorkspaceWithItsTrimmedKey) {
  const std::vector<YaakWorkspaceEntry> scanned = {
      {"Personal", false, "wk_1"}, {"Team", true, "wk_2"}, {"Vault", true, "wk_3"}};
  struct Case {
    const char *name;
    std::vector<std::size_t> selected;
    std::vector<std::string> keys;
    std::vector<YaakImportJob> jobs;
  };
  // A key belongs to the workspace's place in the scan, not to its place in the selection:
  // selecting {1} reads the second key. With three workspaces scanned, 3 and 7 give no job, and
  // the key "lost" goes unused.
  const Case cases[] = {
      {"keys trimmed, by position",
       {0, 1, 2},
       {"", "  YK-team\t", "YK-vault"},
       {{"wk_1", "Personal", std::nullopt},
        {"wk_2", "Team", "YK-team"},
        {"wk_3", "Vault", "YK-vault"}}},
      {"a key of only spaces is none", {1}, {"", "   "}, {{"wk_2", "Team", std::nullopt}}},
      {"fewer keys than workspaces", {2}, {"a"}, {{"wk_3", "Vault", std::nullopt}}},
      {"indices past the scan are skipped",
       {1, 3, 7},
       {"", "k", "", "lost"},
       {{"wk_2", "Team", "k"}}},
      {"nothing selected", {}, {"k"}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(yaak_import_jobs(c.selected, scanned, c.keys), c.jobs);
  }
  EXPECT_TRUE(yaak_import_jobs(std::vector<std::size_t>{0}, {}, {}).empty());
}

} // namespace
} // namespace selvor::rows
