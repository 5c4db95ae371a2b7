#include "discover_home.h"

#include "domain/json/fields.h"
#include "leveldb_files.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

namespace {

using namespace selvor;
using namespace selvor::onboarding;
using discover_test::folder_state;
namespace fs = std::filesystem;

void write_zip(const fs::path &path,
               const std::vector<std::pair<std::string, std::string>> &entries) {
  archive *a = archive_write_new();
  archive_write_set_format_zip(a);
  ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
  for (const auto &[name, bytes] : entries) {
    archive_entry *entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    archive_write_header(a, entry);
    archive_write_data(a, bytes.data(), bytes.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
}

const std::string collection =
    R"({"info":{"name":"Orders","schema":"https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},
        "item":[{"name":"List","request":{"method":"GET","url":"https://api.test/orders"}},
                {"name":"Nested","item":[{"name":"One","request":{"method":"GET","url":"https://api.test/1"}}]}]})";
const std::string environment = R"({"name":"Staging","values":[{"key":"host","value":"s.test"}]})";

std::string backup(const std::string &dev_value, bool history) {
  return R"({"version":1,"collections":[)" + collection +
         R"(],"environments":[{"name":"Dev","values":[{"key":"v","value":")" + dev_value +
         R"("}]},{"name":"Prod","values":[]}])" +
         (history ? R"(,"history":[{"request":{"method":"GET","url":"https://api.test/h"}}])"
                  : "") +
         "}";
}

class PostmanDiscover : public discover_test::DiscoverHome {
protected:
  fs::path data() const { return home() / ".config/Postman"; }
  void local_history() const {
    const auto records = leveldb_test::v8_serialize({
        "{id: 'a', createdAt: '2024-01-01T00:00:00Z', url: 'https://api.test/same', "
        "method: 'get', headerData: []}",
        "{id: 'b', createdAt: '2024-01-02T03:04:05+02:00', url: 'https://api.test/same', "
        "method: 'GET', headerData: []}",
        "{id: 'c', createdAt: 'yesterday', url: ' https://api.test/other ', method: 'POST', "
        "headerData: [{key: 'A', value: null, enabled: false}], dataMode: 'raw', data: 'x'}",
        "{id: 'd', createdAt: '2024-01-01T00:00:00Z', url: 'https://api.test/no-headers', "
        "method: 'GET'}",
    });
    std::string log;
    for (const auto &record : records)
      log += "key" + record;
    write(".config/Postman/Partitions/p1/IndexedDB/https_app.indexeddb.leveldb/000003.log",
          leveldb_test::log_file({log}));
  }
};

TEST_F(PostmanDiscover, FindsBackupsFilesArchivesAndTheLocalHistory) {
  write(".config/Postman/storage/userPartitionData.json", "{}");
  write(".config/Postman/backup-1.json", backup("one", true));
  write(".config/Postman/backup-2.json", backup("two", false));
  write(".config/Postman/Backup-2024.json", backup("caps", false));
  write(".config/Postman/backup-empty.json", R"({"collections":[],"environments":[]})");
  write("Downloads/postman-backup.json", R"({"collections":[],"environments":[]})");
  write("Documents/Team.Postman_Collection.JSON", collection);
  write("Documents/team.json", collection);
  write("Documents/staging.postman_environment.json", environment);
  make_folder("Desktop");
  write_zip(
      home() / "Desktop/My Postman Export.ZIP",
      {{"exports/orders.postman_collection.json", collection},
       {"data/archive.json", collection},
       {"data/history.json",
        R"({"history":[{"name":"From zip","request":{"method":"GET","url":"https://z.test"}}]})"},
       {"backup-9.json", backup("zipped", false)},
       {"old/backup-8.json", backup("in a folder", false)},
       {"notes.txt", "not looked at"}});
  write_zip(home() / "Desktop/collections.zip", {{"a.postman_collection.json", collection}});
  local_history();
  const auto before = folder_state(home());

  const auto scan = discover_postman_items();
  EXPECT_EQ(scan.installation.detail, "Found Postman data at " + data().string());
  std::vector<std::string> got;
  for (const auto &item : scan.items)
    got.push_back(std::to_string(static_cast<int>(item.kind)) + " | " + item.name + " | " +
                  item.detail);
  // Downloads, Documents and Desktop list in the file system's order.
  std::sort(got.begin() + 5, got.end() - 1);
  const std::vector<std::string> expected{
      "3 | backup-1 (Backup Snapshot) | 1 collections, 2 environments",
      "1 | Dev | 1 variable (from backup)",
      "1 | Prod | 0 variables (from backup)",
      "2 | History from backup-1 | 1 request",
      "3 | backup-2 (Backup Snapshot) | 1 collections, 2 environments",
      "0 | Orders | 2 requests",
      "0 | Orders | 2 requests (from zip)",
      "1 | Staging | 1 variable",
      "2 | My Postman Export (data/history.json) | 1 request (from zip)",
      "3 | backup-9 (Backup Snapshot) | 1 collections, 2 environments (from zip)",
      "3 | postman-backup (Backup Snapshot) | 0 collections, 0 environments",
      "2 | Postman Request History | 2 requests from local database",
  };
  EXPECT_EQ(got, expected);
  EXPECT_EQ(folder_state(home()), before) << "nothing is written, no copy is left";
}

TEST_F(PostmanDiscover, ChosenItemsImportOnlyWhatTheyName) {
  write(".config/Postman/backup-1.json", backup("one", true));
  write("Downloads/postman-orders.json", collection);
  write_zip(
      home() / "Downloads/postman-export.zip",
      {{"x/orders.postman_collection.json", collection},
       {"x/history.json",
        R"([{"request":{"method":"GET","url":"https://z.test/1"}},{"request":"https://z.test/2","time":"1700000000000"}])"}});
  local_history();
  const auto scan = discover_postman_items();
  auto find = [&](std::string_view name) {
    for (const auto &item : scan.items)
      if (item.name == name)
        return item;
    ADD_FAILURE() << name;
    return PostmanItem{};
  };

  auto dev = import_postman_item(find("Dev"), {});
  ASSERT_TRUE(dev) << dev.error();
  ASSERT_EQ(dev->environments.size(), 1u) << "one environment of the backup, not all";
  EXPECT_EQ(dev->environments[0].name, "Dev");
  EXPECT_TRUE(dev->collections.empty());

  auto whole = import_postman_item(find("backup-1 (Backup Snapshot)"), {});
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ(whole->collections.size(), 1u);
  EXPECT_EQ(whole->environments.size(), 2u);

  for (const auto &item : scan.items)
    if (item.kind == PostmanItemKind::Collection) {
      auto orders = import_postman_item(item, {});
      ASSERT_TRUE(orders) << item.id << ": " << orders.error();
      EXPECT_EQ(orders->request_count, 2u) << item.id;
    }

  auto zipped = import_postman_history_item(find("postman-export (x/history.json)"));
  ASSERT_TRUE(zipped) << zipped.error();
  ASSERT_EQ(zipped->size(), 2u);
  EXPECT_EQ((*zipped)[0].name, "Request 1");
  EXPECT_EQ((*zipped)[1].request.url, "https://z.test/2");
  EXPECT_EQ((*zipped)[1].saved_at_ms, 1700000000000u);

  auto local = import_postman_history_item(find("Postman Request History"));
  ASSERT_TRUE(local) << local.error();
  std::vector<std::string> urls;
  for (const auto &request : *local)
    urls.push_back(request.request.method + " " + request.request.url);
  EXPECT_EQ(urls,
            (std::vector<std::string>{"POST https://api.test/other", "GET https://api.test/same"}))
      << "newest first; one of the same method and URL";
  EXPECT_EQ((*local)[1].id, "b");
}

TEST_F(PostmanDiscover, FileMessages) {
  write("a/history.json", R"({"history":[]})");
  write("a/text.json", R"({"values":"not rows"})");
  write("a/bad.json", "{");
  write("a/wrapped.json", R"({"collection":)" + collection + "}");
  struct Case {
    const char *file;
    std::string result;
  };
  const Case cases[] = {
      {"a/history.json", "Unrecognized Postman file format"},
      {"a/text.json", "Unrecognized Postman file format"},
      {"a/wrapped.json", "2 requests"},
      {"a/missing.json",
       "Failed to read " + (home() / "a/missing.json").string() + ": No such file or directory"},
  };
  // A file of the listing, as the import of the items chosen takes it.
  auto import_file = [&](const char *file) {
    PostmanItem item;
    item.kind = PostmanItemKind::Collection;
    item.path = home() / file;
    return import_postman_item(item, {});
  };
  for (const auto &c : cases) {
    auto result = import_file(c.file);
    EXPECT_EQ(result ? std::to_string(result->request_count) + " requests" : result.error(),
              c.result)
        << c.file;
  }
  EXPECT_TRUE(import_file("a/bad.json").error().message.starts_with("Not a valid JSON file: "));
  PostmanItem history;
  history.kind = PostmanItemKind::History;
  history.path = home() / "a/history.json";
  EXPECT_EQ(import_postman_history_item(history).error(), "No requests found in history file");
}

// A backup keeps what imports and says nothing of a collection the importer refuses; the last
// globals win; an Environment item keeps no collection of its file.
TEST_F(PostmanDiscover, BackupPartsAndKindsKeepWhatTheItemAsksFor) {
  write(
      "b/backup.json",
      R"({"collections":[{"info":{"name":"Old","schema":"https://schema.getpostman.com/json/collection/v1.0.0/collection.json"},"item":[]}],
            "environments":[{"name":"G1","_postman_variable_scope":"globals","values":[]},
                            {"name":"Dev","values":[]},
                            {"name":"G2","_postman_variable_scope":"globals","values":[]}]})");
  write("b/orders.json", collection);
  PostmanItem item;
  item.kind = PostmanItemKind::Backup;
  item.path = home() / "b/backup.json";
  auto merged = import_postman_item(item, {});
  ASSERT_TRUE(merged) << merged.error();
  EXPECT_TRUE(merged->collections.empty());
  EXPECT_TRUE(merged->issues.empty());
  ASSERT_EQ(merged->environments.size(), 1u);
  EXPECT_EQ(merged->environments[0].name, "Dev");
  ASSERT_TRUE(merged->globals);
  EXPECT_EQ(merged->globals->name, "G2");

  item.kind = PostmanItemKind::Environment;
  item.path = home() / "b/orders.json";
  auto environments = import_postman_item(item, {});
  ASSERT_TRUE(environments) << environments.error();
  EXPECT_TRUE(environments->collections.empty());
  EXPECT_EQ(environments->request_count, 0u);

  item.kind = PostmanItemKind::Collection;
  item.path = home() / "b/backup.json";
  auto collections = import_postman_item(item, {});
  ASSERT_TRUE(collections) << collections.error();
  EXPECT_TRUE(collections->environments.empty());
  EXPECT_FALSE(collections->globals);
}

TEST(PostmanClassify, ValueShapes) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {R"({"info":{"name":"C"},"item":"no","values":[1,2]})", "1 | stem | 2 variables"},
      {R"({"info":{"schema":"s"}})", "0 | stem | 0 requests"},
      {R"([{"response":[]}])", "none"},
      {R"([{"response":[],"updatedAt":1},{}])", "2 | stem (History) | 2 requests"},
      {R"({"history":[]})", "none"},
      {R"({"collection":{"info":{"name":"Inner","schema":"s"},"item":[{"request":{}}]}})",
       "0 | Inner | 1 request"},
  };
  for (const auto &[text, expected] : cases) {
    auto value = parse_json(text);
    ASSERT_TRUE(value);
    auto item = classify_postman_json("/x/stem.json", *value);
    EXPECT_EQ(item ? std::to_string(static_cast<int>(item->kind)) + " | " + item->name + " | " +
                         item->detail
                   : "none",
              expected)
        << text;
  }
}

} // namespace
