// Rows of a linked environment marked local live in its ".local.yml" override beside the shared
// file, which the folder's ignore file keeps out of version control; the shared file never
// holds them.
#include "domain/opencollection/environments.h"
#include "domain/persistence/profile_tree_writer.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace selvor;
using namespace selvor::persistence;
namespace fs = std::filesystem;
using support::read_text_file;

void apply(const TreeWritePlan &plan) {
  for (const auto &[path, bytes] : plan.writes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  for (const auto &path : plan.deletes)
    fs::remove(path);
}

EnvVar row(std::string key, std::string value, bool local, bool secret = false) {
  EnvVar r;
  r.key = std::move(key);
  r.value = std::move(value);
  r.local = local;
  r.secret = secret;
  return r;
}

TEST(LinkedEnvironmentFiles, LocalRowsGoToTheLocalOverrideOnly) {
  support::TempDir dir;
  const fs::path linked = dir.path() / "linked";
  const fs::path envs = linked / "environments";
  fs::create_directories(envs);
  std::ofstream(envs / ".gitignore") << "node_modules";
  std::ofstream(linked / "opencollection.yml") << "opencollection: 1.0.0\ninfo:\n  name: L\n";
  LibraryCollection c;
  c.id = "l1";
  c.name = "L";
  c.linked_path = linked.string();
  RequestItem r;
  r.id = "oc-ping.yml";
  r.name = "ping";
  r.request.url = "http://127.0.0.1:9/";
  c.items.emplace_back(r);
  CollectionEnvironment dev, mine;
  dev.name = "Dev";
  dev.variables = {row("host", "shared-host", false), row("token", "LOCAL-TOKEN", true, true),
                   row("user", "LOCAL-USER", true)};
  mine.name = "Mine";
  mine.variables = {row("only", "LOCAL-ONLY", true)};
  c.environments = {dev, mine};
  ProfileTreeSnapshot snapshot;
  snapshot.collections.push_back(c);
  const fs::path root = dir.path() / "data";
  apply(write_profile_tree(root, snapshot, {{"w", "Work"}}));

  const std::string shared = read_text_file(envs / "dev.yml");
  EXPECT_NE(shared.find("shared-host"), std::string::npos) << shared;
  for (const char *local : {"LOCAL-TOKEN", "LOCAL-USER", "token", "user"})
    EXPECT_EQ(shared.find(local), std::string::npos) << local << "\n" << shared;
  const std::string local = read_text_file(envs / "dev.local.yml");
  EXPECT_NE(local.find("LOCAL-TOKEN"), std::string::npos) << local;
  EXPECT_NE(local.find("LOCAL-USER"), std::string::npos) << local;
  EXPECT_EQ(local.find("shared-host"), std::string::npos) << local;
  // Only local rows: the shared file lists none.
  EXPECT_EQ(read_text_file(envs / "mine.yml").find("LOCAL-ONLY"), std::string::npos);
  EXPECT_NE(read_text_file(envs / "mine.local.yml").find("LOCAL-ONLY"), std::string::npos);
  EXPECT_EQ(read_text_file(envs / ".gitignore"), "node_modules\n*.local.yml\n");

  // Read back, the rows are local again and in the shared rows' company.
  std::vector<opencollection::SkippedFile> skipped;
  const auto back = opencollection::read_environments(linked, skipped);
  ASSERT_EQ(back.size(), 2u);
  ASSERT_EQ(back[0].variables.size(), 3u);
  EXPECT_FALSE(back[0].variables[0].local);
  EXPECT_EQ(back[0].variables[1].key, "token");
  EXPECT_EQ(back[0].variables[1].value, "LOCAL-TOKEN");
  EXPECT_TRUE(back[0].variables[1].local);
  EXPECT_TRUE(back[0].variables[2].local);

  // The last local row gone: its override goes, the ignore line stays.
  snapshot.collections[0].environments[0].variables.resize(1);
  apply(write_profile_tree(root, snapshot, {{"w", "Work"}}));
  EXPECT_FALSE(fs::exists(envs / "dev.local.yml"));
  EXPECT_TRUE(fs::exists(envs / "mine.local.yml"));
  EXPECT_EQ(read_text_file(envs / ".gitignore"), "node_modules\n*.local.yml\n");
}

} // namespace
