// Rows of a linked environment marked local live in its ".local.yml" override beside the shared
// file, which the folder's ignore file keeps out of version control; the shared file never
// holds them.
#include "domain/opencollection/environments.h"
#include "domain/persistence/profile_tree_writer.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The linked collection "L" at `linked`, its environments as the folder reader finds them.
LibraryCollection linked_collection_read(const fs::path &linked) {
  std::vector<opencollection::SkippedFile> skipped;
  LibraryCollection c;
  c.id = "l1";
  c.name = "L";
  c.linked_path = linked.string();
  c.environments = opencollection::read_environments(linked, skipped);
  return c;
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
  // A secret row is listed in the override, its value kept by the secrets store alone.
  const std::string local = read_text_file(envs / "dev.local.yml");
  EXPECT_EQ(local.find("LOCAL-TOKEN"), std::string::npos) << local;
  EXPECT_NE(local.find("- name: token\n  secret: true\n"), std::string::npos) << local;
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
  EXPECT_EQ(back[0].variables[1].value, "");
  EXPECT_TRUE(back[0].variables[1].secret);
  EXPECT_TRUE(back[0].variables[1].local);
  EXPECT_TRUE(back[0].variables[2].local);

  // The last local row gone: its override goes, the ignore line stays.
  snapshot.collections[0].environments[0].variables.resize(1);
  apply(write_profile_tree(root, snapshot, {{"w", "Work"}}));
  EXPECT_FALSE(fs::exists(envs / "dev.local.yml"));
  EXPECT_TRUE(fs::exists(envs / "mine.local.yml"));
  EXPECT_EQ(read_text_file(envs / ".gitignore"), "node_modules\n*.local.yml\n");
}

// An environment renamed in the window moves to the file of its new name with the bytes of its
// old one: comments, quoting and order stay, only the name line changes; again when it is
// renamed once more, with its local override, and when a row changed in the same save.
TEST(LinkedEnvironmentFiles, ARenamedEnvironmentMovesWithItsBytes) {
  support::TempDir dir;
  const fs::path linked = dir.path() / "linked";
  const fs::path envs = linked / "environments";
  fs::create_directories(envs);
  std::ofstream(linked / "opencollection.yml") << "opencollection: 1.0.0\ninfo:\n  name: L\n";
  const std::string local_text = "# the team's box\nname: Local\nvariables:\n"
                                 "  - name: host   # keep\n    value: 'http://box:1'\n";
  const std::string prod_text = "name: Prod\nvariables:\n  - name: host\n    value: p\n";
  std::ofstream(envs / "local.yml", std::ios::binary) << local_text;
  std::ofstream(envs / "local.local.yml", std::ios::binary) << "variables:\n  - name: me\n"
                                                               "    value: mine # own\n";
  std::ofstream(envs / "prod.yml", std::ios::binary) << prod_text;
  LibraryCollection c = linked_collection_read(linked);
  ASSERT_EQ(c.environments.size(), 2u);
  ProfileTreeSnapshot snapshot;
  const fs::path root = dir.path() / "data";
  auto save = [&] {
    snapshot.collections = {c};
    apply(write_profile_tree(root, snapshot, {{"w", "Work"}}));
  };
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(envs))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  auto with_name = [](std::string text, const std::string &name) {
    return text.replace(text.find("name: Local"), 11, "name: " + name);
  };

  c.environments[0].name = "Staging";
  save();
  using Names = std::vector<std::string>;
  EXPECT_EQ(names(), (Names{".gitignore", "prod.yml", "staging.local.yml", "staging.yml"}));
  EXPECT_EQ(read_text_file(envs / "staging.yml"), with_name(local_text, "Staging"));
  EXPECT_EQ(read_text_file(envs / "staging.local.yml"),
            "variables:\n  - name: me\n    value: mine # own\n");
  EXPECT_EQ(read_text_file(envs / "prod.yml"), prod_text);

  c.environments[0].name = "Stage Two";
  save();
  EXPECT_EQ(names(), (Names{".gitignore", "prod.yml", "stage-two.local.yml", "stage-two.yml"}));
  EXPECT_EQ(read_text_file(envs / "stage-two.yml"), with_name(local_text, "Stage Two"));

  // Renamed and edited before a save: still the old file's bytes, the row patched in place.
  c.environments[0].name = "Box";
  c.environments[0].variables[0].value = "http://box:2";
  save();
  EXPECT_EQ(names(), (Names{".gitignore", "box.local.yml", "box.yml", "prod.yml"}));
  std::string edited = with_name(local_text, "Box");
  edited.replace(edited.find("http://box:1"), 12, "http://box:2");
  EXPECT_EQ(read_text_file(envs / "box.yml"), edited);

  const auto back = linked_collection_read(linked).environments;
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].name, "Box");
  ASSERT_EQ(back[0].variables.size(), 2u);
  EXPECT_TRUE(back[0].variables[1].local);
}

// A file whose name is not UTF-8 and whose text names no environment reads as "Environment";
// saving it again leaves it where and as it is.
TEST(LinkedEnvironmentFiles, AFileNamedInBytesThatAreNotTextStaysPut) {
  support::TempDir dir;
  const fs::path linked = dir.path() / "linked";
  const fs::path envs = linked / "environments";
  fs::create_directories(envs);
  std::ofstream(linked / "opencollection.yml") << "opencollection: 1.0.0\ninfo:\n  name: L\n";
  const std::string text = "variables:\n  - name: host   # keep\n    value: h\n";
  const fs::path odd = envs / "\xff.yml";
  std::ofstream(odd, std::ios::binary) << text;
  LibraryCollection c = linked_collection_read(linked);
  ASSERT_EQ(c.environments.size(), 1u);
  EXPECT_EQ(c.environments[0].name, "Environment");
  ProfileTreeSnapshot snapshot;
  snapshot.collections = {c};
  apply(write_profile_tree(dir.path() / "data", snapshot, {{"w", "Work"}}));
  std::vector<fs::path> files;
  for (const auto &e : fs::directory_iterator(envs))
    files.push_back(e.path());
  EXPECT_EQ(files, std::vector<fs::path>{odd});
  EXPECT_EQ(read_text_file(odd), text);
}

} // namespace

namespace {

// An environment made in the window gets a file whose rows say only what differs from a missing
// key, first as later ones, indented as the folder's other environment files are; a row added
// to it later is written the same.
TEST(LinkedEnvironmentFiles, ANewFileIsWrittenAsTheFolderWritesItsOwn) {
  struct Case {
    const char *what;
    // The folder's other environment file; none for a folder without one.
    const char *other;
    const char *root;
    const char *rows;
  };
  const Case cases[] = {
      {"indented by its neighbour", "name: dev\nvariables:\n  - name: a\n    value: b\n",
       "opencollection: 1.0.0\ninfo:\n  name: L\n",
       "  - name: host\n    value: h\n  - name: off\n    value: o\n    enabled: false\n"
       "  - name: key\n    secret: true\n"},
      {"flush like its neighbour", "name: dev\nvariables:\n- name: a\n  value: b\n",
       "opencollection: 1.0.0\ninfo:\n  name: L\n",
       "- name: host\n  value: h\n- name: off\n  value: o\n  enabled: false\n"
       "- name: key\n  secret: true\n"},
      {"no neighbour: as the collection's file", nullptr,
       "opencollection: 1.0.0\ninfo:\n  name: L\nrequest:\n  variables:\n    - name: v\n",
       "  - name: host\n    value: h\n  - name: off\n    value: o\n    enabled: false\n"
       "  - name: key\n    secret: true\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    support::TempDir dir;
    const fs::path linked = dir.path() / "linked";
    fs::create_directories(linked / "environments");
    std::ofstream(linked / "opencollection.yml") << c.root;
    if (c.other)
      std::ofstream(linked / "environments" / "dev.yml") << c.other;
    LibraryCollection col = linked_collection_read(linked);
    CollectionEnvironment made;
    made.name = "Stage";
    made.variables = {row("host", "h", false), row("off", "o", false)};
    made.variables[1].enabled = false;
    col.environments.push_back(made);
    ProfileTreeSnapshot snapshot;
    snapshot.collections.push_back(col);
    const fs::path root = dir.path() / "data";
    apply(write_profile_tree(root, snapshot, {{"w", "Work"}}));
    // The secret row's value goes to this computer's overlay; the file names the row.
    snapshot.collections[0].environments.back().variables.push_back(row("key", "k", false, true));
    apply(write_profile_tree(root, snapshot, {{"w", "Work"}}));
    EXPECT_EQ(read_text_file(linked / "environments" / "stage.yml"),
              std::string("name: Stage\nvariables:\n") + c.rows);
    if (c.other) {
      EXPECT_EQ(read_text_file(linked / "environments" / "dev.yml"), c.other);
    }
  }
}

} // namespace
