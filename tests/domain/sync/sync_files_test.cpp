#include "domain/sync/recovery_key.h"
#include "domain/sync/sync_files.h"
#include "domain/text/base64.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace selvor {
namespace {

SyncScope scope_with(bool history, bool environments) {
  SyncScope s;
  s.history = history;
  s.environments = environments;
  return s;
}

TEST(SyncRemoteFile, ReadsTheRecordOrLeavesTheMachineUnconnected) {
  struct Case {
    std::string text;
    std::optional<SyncRemote> remote;
  } cases[] = {
      {R"({"url": "https://h/r.git"})", SyncRemote{"https://h/r.git", {}}},
      {R"({"url": "u", "scope": {"history": false}, "extra": 1})",
       SyncRemote{"u", scope_with(false, false)}},
      {R"(["u", [true, true, true, true]])", SyncRemote{"u", scope_with(true, true)}},
      {" \n{\"url\": \"u\"}\n\n", SyncRemote{"u", {}}},
      {R"({"url": "u", "url": "v"})", std::nullopt},
      {R"({"scope": {}})", std::nullopt},
      {R"({"url": 7})", std::nullopt},
      {R"({"url": "u"} x)", std::nullopt},
      {R"(["u", {}, 3])", std::nullopt},
      {"null\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto &c : cases)
    EXPECT_EQ(parse_sync_remote(c.text), c.remote) << c.text;
}

TEST(SyncRemoteFile, WritesPrettyWithANewlineAndNullWhenDisconnected) {
  EXPECT_EQ(sync_remote_text(std::nullopt), "null\n");
  const SyncRemote remote{"git@h:me/sync.git", scope_with(true, true)};
  const std::string text = sync_remote_text(remote);
  EXPECT_EQ(text, "{\n"
                  "  \"url\": \"git@h:me/sync.git\",\n"
                  "  \"scope\": {\n"
                  "    \"history\": true,\n"
                  "    \"favorites\": true,\n"
                  "    \"collections\": true,\n"
                  "    \"environments\": true,\n"
                  "    \"settings\": true\n"
                  "  }\n"
                  "}\n");
  EXPECT_EQ(parse_sync_remote(text), remote);
  EXPECT_FALSE(parse_sync_remote(sync_remote_text(std::nullopt)));
}

TEST(SyncBasesFile, KeepsBareIdsAndDropsEverythingForOneBadValue) {
  support::TempDir dir;
  const auto file = dir.path() / "local" / "sync-bases.json";
  // No file, no folder: the first record makes both.
  EXPECT_FALSE(find_sync_base(file, "u", "w1"));
  record_sync_base(file, "u", "w1", "aaa", {});
  EXPECT_EQ(find_sync_base(file, "u", "w1"), (SyncBase{"aaa", SyncScope{}}));
  // Another repository or branch never shares it.
  EXPECT_FALSE(find_sync_base(file, "u2", "w1"));
  EXPECT_FALSE(find_sync_base(file, "u", "w2"));
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  support::write_text_file(file, R"({"u#old": "bbb", "u#w1": {"sha": "aaa", "scope": {}}})");
  EXPECT_EQ(find_sync_base(file, "u", "old"), (SyncBase{"bbb", std::nullopt}));
  record_sync_base(file, "u", "w1", "ccc", scope_with(false, true));
  EXPECT_EQ(load_sync_bases(file),
            (std::map<std::string, SyncBase>{{"u#old", {"bbb", std::nullopt}},
                                             {"u#w1", {"ccc", scope_with(false, true)}}}));
  const std::string text = support::read_text_file(file);
  EXPECT_NE(text.find("\"u#old\": \"bbb\""), std::string::npos) << text;
  EXPECT_FALSE(text.ends_with("\n"));

  for (std::string broken :
       {R"({"u#old": 7})", R"({"u#a": "x", "u#a": "y"})", R"({"u#a": {"sha": "x"}})", "[]", "{"}) {
    support::write_text_file(file, broken);
    EXPECT_TRUE(load_sync_bases(file).empty()) << broken;
  }
  record_sync_base(file, "u", "w1", "ddd", {});
  EXPECT_EQ(load_sync_bases(file).size(), 1u);
}

// A removal is of one repository's branch, and any doubt about the file removes nothing.
TEST(SyncEnvRemovalsFile, MarksOneBranchOfOneRepositoryAndAFlawMarksNone) {
  support::TempDir dir;
  const auto file = sync_env_removals_path(dir.path());
  EXPECT_FALSE(env_removal_pending(file, "u", "w1"));
  ASSERT_TRUE(set_env_removal(file, "u", "w1", true));
  ASSERT_TRUE(set_env_removal(file, "u", "w2", true));
  EXPECT_TRUE(env_removal_pending(file, "u", "w1"));
  EXPECT_FALSE(env_removal_pending(file, "u2", "w1"));
  ASSERT_TRUE(set_env_removal(file, "u", "w1", false));
  EXPECT_FALSE(env_removal_pending(file, "u", "w1"));
  EXPECT_TRUE(env_removal_pending(file, "u", "w2"));
  for (std::string broken : {R"(["u#w2", 7])", R"({"u#w2": true})", R"(["u#w2")", "u#w2"}) {
    support::write_text_file(file, broken);
    EXPECT_FALSE(env_removal_pending(file, "u", "w2")) << broken;
  }
}

TEST(StoredEnvKeys, WriteTheRecoveryKeyTextThenTheKeyFile) {
  EXPECT_EQ(stored_env_keys_text({}), "{}\n");
  const std::string key(32, '\x05');
  KeyFile kf{1, "xchacha20poly1305", "Q0g=", {"argon2id", 19456, 2, 1, "U0E=", "V0s="}, 0, {}};
  const std::string text = stored_env_keys_text({{"ws-1", {kf, key}}});
  const auto recovery = text.find("\"recovery_key\": \"" + recovery_key_text(key) + "\"");
  const auto keyfile = text.find("\"keyfile\": {\n      \"version\": 1,");
  ASSERT_NE(recovery, std::string::npos) << text;
  ASSERT_NE(keyfile, std::string::npos) << text;
  EXPECT_LT(recovery, keyfile);
  EXPECT_TRUE(text.starts_with("{\n  \"ws-1\": {\n")) << text;
  EXPECT_TRUE(text.ends_with("}\n"));
}

} // namespace
} // namespace selvor
