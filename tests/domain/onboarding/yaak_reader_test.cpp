/*
 * Tests the path from a workspace database on disk to imported collections: finding it under the
 * fixture's home, listing its workspaces, exporting one as JSON and importing one or all. Where a
 * test needs rows, YaakStore and `fill` write them, so the expected names and counts trace back to
 * the inserts there. It matters whether the store object is still alive: while it lives its rows
 * sit in the write-ahead log, and once it is destroyed they are in the main file. Several tests
 * compare the folder's state before and after, since reading must change nothing there.
 */
#include "discover_home.h"
#include "yaak_store.h"

#include "domain/import/import_file.h"
#include "domain/json/writer.h"
#include "domain/text/base64.h"
#include "tests/domain/import/yaak/yaak_sealed.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using namespace selvor;
using namespace selvor::onboarding;
using discover_test::folder_state;
using yaak_test::fill;
using yaak_test::key;
using yaak_test::YaakStore;
namespace fs = std::filesystem;

class YaakDiscover : public discover_test::DiscoverHome {
protected:
  fs::path database() const { return home() / ".local/share/app.yaak.desktop/db.sqlite"; }
  // One workspace as the import of a chosen database takes it: opened, then read.
  importing::ImportAnswer import_workspace(std::string_view id,
                                           std::optional<std::string_view> key_text) const {
    auto opened = YaakDatabase::open(database());
    if (!opened)
      return std::unexpected(std::move(opened.error()));
    return import_yaak_workspace(*opened, id, key_text, {});
  }
};

// The store stays open for the whole test, so the rows are still in the log beside db.sqlite. A
// reader that copied the main file alone would miss them.
TEST_F(YaakDiscover, ListsWorkspacesFromAPrivateCopyWhileYaakHoldsTheDatabase) {
  YaakStore store(database());
  fill(store);
  ASSERT_TRUE(fs::exists(database().string() + "-wal"));
  ASSERT_TRUE(fs::exists(database().string() + "-shm"));
  const auto before = folder_state(database().parent_path());

  EXPECT_EQ(find_yaak_database(), database());
  EXPECT_EQ(detect_yaak_installation().detail, "Found Yaak data at " + database().string());
  auto listed = list_yaak_workspaces(database());
  ASSERT_TRUE(listed) << listed.error();
  // The blank name of wk_2 becomes a placeholder, and that workspace comes first although it was
  // inserted second. wk_4 and the request rq_x are missing because they carry a deletion date.
  // Alpha's two gRPC rows count as skipped, not as requests. wk_3 has a key row too, but its key
  // is only spaces, so it is not encrypted.
  const std::vector<YaakWorkspaceSummary> expected{
      {"wk_2", "Untitled workspace", "0 requests", 0, 0, false},
      {"wk_1", "Alpha", "1 request \u2022 2 gRPC/WebSocket (skipped) \u2022 encryption enabled", 1,
       2, true},
      {"wk_3", "Beta", "1 request", 1, 0, false},
  };
  EXPECT_EQ(*listed, expected) << "rows still in the log are read";
  EXPECT_EQ(folder_state(database().parent_path()), before);
}

// Closing the last connection moves the log into db.sqlite and removes the side files, but the
// file stays in WAL mode. Opening it in place could create them again, which the comparison at the
// end would show.
TEST_F(YaakDiscover, ReadingAClosedDatabaseLeavesNoSideFiles) {
  {
    YaakStore store(database());
    fill(store);
  }
  ASSERT_FALSE(fs::exists(database().string() + "-wal"));
  const auto before = folder_state(database().parent_path());
  ASSERT_TRUE(list_yaak_workspaces(database()));
  auto imported = import_workspace("wk_3", std::nullopt);
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_EQ(imported->request_count, 1u);
  EXPECT_EQ(folder_state(database().parent_path()), before) << "no -shm, no -wal, nothing new";
}

TEST_F(YaakDiscover, ExportRowsAsYaakWritesThem) {
  YaakStore store(database());
  fill(store);
  auto opened = YaakDatabase::open(database());
  ASSERT_TRUE(opened) << opened.error();
  auto document = opened->export_workspace("wk_1");
  ASSERT_TRUE(document) << document.error();
  EXPECT_EQ(document->members()[0].name, "yaakVersion");
  EXPECT_EQ(document->find("yaakVersion")->text(), "selvor-db-read");
  EXPECT_EQ(document->find("yaakSchema")->text(), "4");
  const JsonValue &resources = *document->find("resources");
  // Name and row count are joined into one text, so a single comparison covers the order of the
  // tables and their sizes. Tables without rows still appear.
  std::vector<std::string> keys;
  for (const auto &member : resources.members())
    keys.push_back(member.name + ":" + std::to_string(member.value.items().size()));
  EXPECT_EQ(keys,
            (std::vector<std::string>{"workspaces:1", "environments:0", "folders:0",
                                      "httpRequests:1", "grpcRequests:2", "websocketRequests:0"}));
  const JsonValue &workspace = resources.find("workspaces")->items()[0];
  EXPECT_TRUE(workspace.find("headers")->is_array()) << "JSON columns are parsed";
  // `fill` stored this setting as the integer 0; the export has to give a JSON false, not a
  // number.
  EXPECT_EQ(workspace.find("settingFollowRedirects")->type(), JsonValue::Type::boolean);
  EXPECT_FALSE(workspace.find("settingFollowRedirects")->as_bool());
  EXPECT_TRUE(workspace.find("createdAt")->is_string());
  EXPECT_TRUE(workspace.find("deletedAt")->is_null());
  EXPECT_EQ(resources.find("httpRequests")->items()[0].find("workspaceId")->text(), "wk_1");

  auto blank = opened->export_workspace("wk_2");
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->find("resources")->find("workspaces")->items()[0].find("headers")->text(),
            "{not json")
      << "a JSON column that does not parse stays text";
  // wk_4 has a row, but its deletion date makes the export treat it as absent.
  EXPECT_EQ(opened->export_workspace("wk_4").error(),
            "Workspace wk_4 is not in this Yaak database");
}

// Underscores are dropped and the character after them is raised, so `a__b` gives `aB` and `_lead`
// gives `Lead`, while a trailing underscore just disappears. Raising goes beyond ASCII, as the
// accented case shows.
TEST_F(YaakDiscover, CamelCaseKeys) {
  const std::pair<const char *, const char *> cases[] = {
      {"workspace_id", "workspaceId"},
      {"setting_request_timeout", "settingRequestTimeout"},
      {"a__b", "aB"},
      {"_lead", "Lead"},
      {"trail_", "trail"},
      {"x_\u00e9t\u00e9", "x\u00c9t\u00e9"},
      {"plain", "plain"},
  };
  for (const auto &[snake, camel] : cases)
    EXPECT_EQ(snake_to_camel(snake), camel) << snake;
}

TEST_F(YaakDiscover, OlderDatabasesWithoutWebSocketRequests) {
  {
    YaakStore store(database());
    fill(store);
    store.exec("DROP TABLE websocket_requests; DROP TABLE workspace_metas;");
  }
  auto listed = list_yaak_workspaces(database());
  ASSERT_TRUE(listed) << listed.error();
  // The two gRPC rows alone still give 2. The encrypted flag below goes false although Alpha's own
  // row keeps its challenge, so the flag depends on workspace_metas.
  EXPECT_EQ((*listed)[1].skipped_count, 2u);
  EXPECT_FALSE((*listed)[1].encrypted);
  auto opened = YaakDatabase::open(database());
  ASSERT_TRUE(opened);
  auto document = opened->export_workspace("wk_1");
  ASSERT_TRUE(document);
  EXPECT_TRUE(document->find("resources")->find("websocketRequests")->items().empty());
}

TEST_F(YaakDiscover, WorkspaceKeysAreCheckedBeforeImporting) {
  YaakStore store(database());
  fill(store);
  // `good` is made from the key that sealed wk_1's challenge in `fill`. `wrong` has the same form,
  // so only the challenge can tell the two apart.
  const std::string good = yaak_test::key_text(key);
  const std::string wrong = yaak_test::key_text(yaak_test::key_of(6));
  struct Case {
    std::optional<std::string> key;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"   ", std::nullopt},
      {"  " + good + "\n", std::nullopt},
      {wrong, "Incorrect workspace key \u2014 copy it from Yaak's Workspace Settings \u2192 "
              "Encryption \u2192 Reveal Key"},
      {"YK", "Not a Yaak workspace key: decodes to 0 bytes, expected 32"},
  };
  for (const auto &c : cases) {
    auto result =
        import_workspace("wk_1", c.key ? std::optional<std::string_view>(*c.key) : std::nullopt);
    // Naming a success `imported` turns a wrongly accepted key into a plain mismatch; `error()`
    // may not be read from a result that holds a value.
    if (c.error)
      EXPECT_EQ(result ? std::string("imported") : result.error(), *c.error);
    else
      EXPECT_TRUE(result) << (result ? "" : result.error());
  }
  // A workspace without a challenge passes any well-formed key.
  EXPECT_TRUE(import_workspace("wk_3", wrong));
}

// Two failures with different texts: here the file can be copied but SQLite rejects the copy,
// while a missing file fails before there is a copy to open.
TEST_F(YaakDiscover, AFileThatIsNoDatabase) {
  write(".local/share/app.yaak.desktop/db.sqlite", "not a database at all");
  auto listed = list_yaak_workspaces(database());
  ASSERT_FALSE(listed);
  EXPECT_TRUE(listed.error().message.starts_with("Could not open a snapshot of Yaak's database: "))
      << listed.error();
  EXPECT_EQ(list_yaak_workspaces(home() / "missing.sqlite").error().message.substr(0, 30),
            "Could not open Yaak's database")
      << "a copy that cannot be made says what to do";
}

TEST_F(YaakDiscover, TheWholeStoreImportsThroughTheNativeStoreRoad) {
  YaakStore store(database());
  fill(store);
  const auto folder = database().parent_path();
  const auto before = folder_state(folder);
  const auto detected = importing::detect_native_store(folder);
  ASSERT_TRUE(detected);
  EXPECT_EQ(detected->kind, importing::NativeStoreKind::YaakDatabase);
  auto result = importing::import_native_store(*detected, {});
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->source, importing::ImportSource::YaakWorkspace);
  // Three because wk_4 is deleted. The two requests are rq_1 and rq_3.
  EXPECT_EQ(result->collections.size(), 3u);
  EXPECT_EQ(result->request_count, 2u);
  EXPECT_EQ(folder_state(folder), before);
}

} // namespace
