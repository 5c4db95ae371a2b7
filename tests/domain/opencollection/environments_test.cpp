// A linked folder's environments: the ids they are known by, and what the reader reads.
#include "domain/opencollection/collection_folder.h"
#include "domain/opencollection/environments.h"
#include "domain/persistence/profile_tree_writer.h"
#include "support/process.h"
#include "support/run_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>

namespace selvor::opencollection {
namespace {

namespace fs = std::filesystem;
using support::read_text_file;
using support::write_text_file;

std::vector<CollectionEnvironment> named(const std::vector<std::string> &names) {
  std::vector<CollectionEnvironment> envs;
  for (const auto &name : names)
    envs.push_back({"", name, {}, 0});
  return envs;
}

// Each name its own id, whatever order the names come in: the reader lists them by file, the
// writer as they are in memory, and both must key one secret and one choice alike.
TEST(EnvironmentIdsForFiles, EachNameGetsItsOwnIdInAnyOrder) {
  const struct {
    std::vector<std::string> names;
    std::vector<std::string> ids;
  } cases[] = {
      {{"Dev", "Prod"}, {"c/oc-env-dev", "c/oc-env-prod"}},
      {{"Dev 1", "Dev-1"}, {"c/oc-env-dev-1", "c/oc-env-dev-1-2"}},
      {{"Тест", "Прод"}, {"c/oc-env------2", "c/oc-env-----"}},
      // A numbered id never takes the plain id of another name.
      {{"Dev 1", "Dev-1", "Dev 1 2"}, {"c/oc-env-dev-1", "c/oc-env-dev-1-3", "c/oc-env-dev-1-2"}},
      // One name twice: by list order.
      {{"Dev", "Dev"}, {"c/oc-env-dev", "c/oc-env-dev-2"}},
  };
  for (const auto &k : cases) {
    EXPECT_EQ(environment_ids_for_files("c", named(k.names)), k.ids) << k.names[0];
    auto names = k.names;
    auto ids = k.ids;
    std::reverse(names.begin(), names.end());
    std::reverse(ids.begin(), ids.end());
    if (names.front() != names.back()) {
      EXPECT_EQ(environment_ids_for_files("c", named(names)), ids) << k.names[0];
    }
  }
  EXPECT_EQ(environment_ids_for_files("", named({"Dev"})), std::vector<std::string>{"oc-env-dev"});
}

// A link in `environments/` is named and never followed, as a request file's link is not: a
// folder cloned from someone else may point at any file of the machine. Neither the reader nor
// the probe shows what it points at, and a save neither reads nor replaces it.
TEST(ReadEnvironments, LinksAreNamedAndNeverRead) {
  support::TempDir outside;
  const fs::path secret = outside.path() / "secret.yml";
  write_text_file(secret, "name: Outside\nvariables:\n  - name: key\n    value: OUTSIDE-SECRET\n");
  const fs::path passwd = outside.path() / "passwd";
  write_text_file(passwd, "root:x:0:0:PASSWD-LINE:/root:/bin/bash\n");
  write_text_file(outside.path() / "dev.local.yml",
                  "variables:\n  - name: token\n    value: OVERLAY-SECRET\n");
  fs::create_directories(outside.path() / "envs");
  write_text_file(outside.path() / "envs" / "far.yml", "name: Far\nvariables: []\n");

  support::TempDir dir;
  const fs::path folder = dir.path() / "c";
  write_text_file(folder / "opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: C\n");
  write_text_file(folder / "ping.yml", "http:\n  url: http://127.0.0.1:9/\n");
  write_text_file(folder / "environments" / "dev.yml", "name: Dev\nvariables: []\n");
  fs::create_symlink(secret, folder / "environments" / "outside.yml");
  fs::create_symlink(passwd, folder / "environments" / "passwd.yml");
  fs::create_symlink(outside.path() / "dev.local.yml", folder / "environments" / "dev.local.yml");
  fs::create_symlink(outside.path() / "gone.yml", folder / "environments" / "gone.yml");
  // A whole environments folder that is a link.
  const fs::path other = dir.path() / "other";
  write_text_file(other / "opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: O\n");
  write_text_file(other / "ping.yml", "http:\n  url: http://127.0.0.1:9/\n");
  fs::create_directory_symlink(outside.path() / "envs", other / "environments");

  const auto never_quoted = [](const std::string &text) {
    for (const char *quoted : {"OUTSIDE-SECRET", "PASSWD-LINE", "OVERLAY-SECRET", "Outside"})
      EXPECT_EQ(text.find(quoted), std::string::npos) << quoted << "\n" << text;
  };
  const std::map<std::string, std::vector<std::string>> expected_skips = {
      {"c",
       {"environments/dev.local.yml", "environments/gone.yml", "environments/outside.yml",
        "environments/passwd.yml"}},
      {"other", {"environments"}},
  };
  for (const auto &[name, links] : expected_skips) {
    SCOPED_TRACE(name);
    const fs::path at = dir.path() / name;
    auto read = read_collection_folder(at);
    ASSERT_TRUE(read) << read.error();
    const auto &envs = read->collections.at(0).environments;
    ASSERT_EQ(envs.size(), name == "c" ? 1u : 0u);
    if (!envs.empty()) {
      EXPECT_EQ(envs[0].name, "Dev");
      EXPECT_TRUE(envs[0].variables.empty());
    }
    std::vector<std::string> skipped;
    for (const auto &s : read->skipped) {
      EXPECT_EQ(s.reason, link_left_out) << s.path;
      never_quoted(s.reason);
      skipped.push_back(fs::path(s.path).lexically_relative(at).generic_string());
    }
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped, links);

    const auto [status, out] = support::run_command(
        std::string(SELVOR_BIN_DIR) + "/selvor-probe collection read '" + at.string() + "' 2>&1");
    EXPECT_EQ(status, 0) << out;
    never_quoted(out);
    for (const auto &link : links)
      EXPECT_NE(out.find(link + ": " + std::string(link_left_out)), std::string::npos)
          << link << "\n"
          << out;
  }

  // A save of the collection, with a new environment whose file would be the link's and local
  // rows for the one whose overlay is a link: no link is read, followed or removed.
  LibraryCollection c;
  c.id = "l1";
  c.name = "C";
  c.linked_path = folder.string();
  auto read = read_collection_folder(folder);
  ASSERT_TRUE(read);
  c.items = read->collections.at(0).items;
  c.environments = read->collections.at(0).environments;
  c.environments.push_back({"", "outside", {{"k", "v", true, false, false, std::nullopt}}, 0});
  persistence::ProfileTreeSnapshot snapshot;
  snapshot.collections.push_back(c);
  const auto plan = persistence::write_profile_tree(dir.path() / "data", snapshot, {{"w", "W"}});
  for (const auto &[path, bytes] : plan.writes) {
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(path))) << path;
    never_quoted(bytes);
  }
  for (const auto &path : plan.deletes)
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(path))) << path;
  EXPECT_TRUE(plan.writes.contains(folder / "environments" / "outside-2.yml"));
}

} // namespace
} // namespace selvor::opencollection
