// One report and one status line for the items of another client imported together.
#include "features/import/import_batch.h"

#include "app/selvor_app.h"
#include "app/startup/recording_storage.h"
#include "features/import/import_state.h"
#include "support/process.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

// One imported item with a single collection and a single warning. The collection holds no
// requests: the count is simply stated, so totals in the tests come from request_count. The
// warning has an empty location, which the report fills with the entry's name. The kind is Yaak's
// whichever source a test then passes.
importing::ImportResult collection(std::string name, std::uint64_t requests) {
  auto r = importing::empty_import_result(importing::ImportKind::YaakWorkspace);
  LibraryCollection c;
  c.name = std::move(name);
  r.collections = {c};
  r.request_count = requests;
  importing::add_warning(r, "", "auth kept as none");
  return r;
}

// Only the id, time and URL are set; everything else is equal between items, so in these tests the
// URL alone makes two requests the same or different.
RequestItem history_item(std::string id, std::uint64_t at, std::string url) {
  RequestItem item;
  item.id = std::move(id);
  item.saved_at_ms = at;
  item.request.url = std::move(url);
  return item;
}

class BatchTest : public ::testing::Test {
protected:
  // Runs after all members are constructed, so storage is already set although it is declared
  // last.
  void SetUp() override {
    app.services.storage = storage;
    app.data_folder = dir.path();
  }
  support::TempDir dir;
  SelvorApp app;
  ImportState state;
  std::shared_ptr<testing::RecordingStorage> storage =
      std::make_shared<testing::RecordingStorage>();
};

TEST_F(BatchTest, AFailedWorkspaceComesFirstAndTheStatusNamesIt) {
  std::vector<BatchEntry> entries;
  // The failure is put between two successes, so its first place in the report can't come from the
  // order of the entries.
  entries.push_back({"Shop", collection("Shop", 3)});
  entries.push_back({"Vault", std::unexpected(std::string("The key does not open Vault"))});
  entries.push_back({"Admin", collection("Admin", 2)});
  complete_batch_import(app, state, BatchSource::yaak, std::move(entries));
  EXPECT_EQ(app.collections().size(), 2u);
  // Counts cover what came in, 3 + 2 requests from two collections; the failed item is only named.
  EXPECT_EQ(app.status_message, "Imported 2 collection(s), 5 request(s); failed: Vault from Yaak");
  // A batch that brought in something is no error, even with a failure in it.
  EXPECT_FALSE(app.status_is_error);
  EXPECT_TRUE(state.imported_sources.contains(2));
  ASSERT_TRUE(state.report);
  // Unlike the status, this counts all three chosen workspaces, the failed one included.
  EXPECT_EQ(state.report->source_label,
            "\"3 workspaces from Yaak\" \u00b7 Yaak workspace \u00b7 5 requests");
  // One skipped line for Vault, then the one warning of each imported collection, in entry order.
  ASSERT_EQ(state.report->issues.size(), 3u);
  EXPECT_EQ(state.report->issues[0].label, "Vault");
  EXPECT_TRUE(state.report->issues[0].skipped);
  EXPECT_EQ(state.report->issues[1].label, "Shop");
  EXPECT_EQ(state.report->issues[2].label, "Admin");
  EXPECT_TRUE(app.shell.overlays.import_report_open);
  EXPECT_EQ(app.shell.import_report_filter, 0);
}

TEST_F(BatchTest, WhenEveryItemFailsTheStatusIsAnError) {
  const struct {
    BatchSource source;
    std::string status;
  } cases[] = {
      {BatchSource::bruno, "Import failed: failed: a, b from Bruno"},
      {BatchSource::insomnia, "Import failed: failed: a, b from Insomnia"},
  };
  // Both cases use the same app and state, so the checks after the loop see what the second one,
  // Insomnia, left behind.
  for (const auto &c : cases) {
    std::vector<BatchEntry> entries;
    entries.push_back({"a", std::unexpected(std::string("gone"))});
    entries.push_back({"b", std::unexpected(std::string("gone"))});
    complete_batch_import(app, state, c.source, std::move(entries));
    EXPECT_EQ(app.status_message, c.status);
    EXPECT_TRUE(app.status_is_error);
  }
  // A source is not marked as imported when nothing came from it.
  EXPECT_TRUE(state.imported_sources.empty());
  EXPECT_EQ(state.report->source_label,
            "\"2 workspaces from Insomnia\" \u00b7 Insomnia \u00b7 0 requests");
}

TEST_F(BatchTest, PostmanHistoryAloneLeavesTheReportAndGoesNewestFirst) {
  std::vector<BatchEntry> files;
  files.push_back({"shop.json", collection("Shop", 4)});
  complete_batch_import(app, state, BatchSource::postman, std::move(files));
  EXPECT_EQ(app.status_message, "Imported 1 collection(s), 4 request(s) from Postman");
  const std::string before = state.report->source_label;
  EXPECT_EQ(before, "\"1 file from Postman\" \u00b7 4 requests");

  // Deliberately out of order, 50, 10, 40: the expected result also needs the old entries sorted,
  // not just the new ones put in front.
  app.history = {history_item("sent", 50, "https://a.test/1"),
                 history_item("p", 10, "https://a.test/p"),
                 history_item("h2", 40, "https://a.test/other")};
  // h1@70 has the URL of sent@50 and takes its place. h2@30 and the old h2@40 have different URLs,
  // so both stay, and four entries remain.
  complete_batch_import(
      app, state, BatchSource::postman, {},
      {history_item("h1", 70, "https://a.test/1"), history_item("h2", 30, "https://a.test/2")});
  EXPECT_EQ(app.status_message, "Imported 2 history item(s) from Postman");
  // A batch of history alone must not replace the report of the files imported before it.
  EXPECT_EQ(state.report->source_label, before);
  std::vector<std::string> order;
  order.reserve(app.history.size());
  for (const auto &r : app.history)
    order.push_back(r.id + "@" + std::to_string(r.saved_at_ms));
  // "sent" was the same request as h1; the old h2 only shares an id with the new one.
  EXPECT_EQ(order, (std::vector<std::string>{"h1@70", "h2@40", "h2@30", "p@10"}));

  // Neither entries nor history: the user is told that nothing came in, in a wording of its own
  // rather than as counts of zero.
  complete_batch_import(app, state, BatchSource::postman, {});
  EXPECT_EQ(app.status_message, "No data could be imported from the selected Postman items");
  EXPECT_TRUE(state.imported_sources.contains(0));
}

} // namespace
} // namespace selvor

namespace selvor {
namespace {

TEST_F(BatchTest, ReportLinesStandUnderTheItemTheyCameFrom) {
  auto shop = collection("Shop", 1);
  importing::add_warning(shop, "Get user", "auth kept as none");
  importing::add_warning(shop, "shop.json / Login", "kept as written");
  // Two scripts with one line needing attention; the tally's label has to get the same item name
  // in front as the issues do.
  shop.script_tallies.push_back({"Get user", 2, 1});
  std::vector<BatchEntry> entries;
  // The entry is called shop.json and its collection Shop, so the labels show that the entry's
  // name is the one put in front.
  entries.push_back({"shop.json", std::move(shop)});
  complete_batch_import(app, state, BatchSource::postman, std::move(entries));
  ASSERT_TRUE(state.report);
  std::vector<std::string> labels;
  for (const auto &issue : state.report->issues)
    labels.push_back(issue.label);
  EXPECT_EQ(labels,
            (std::vector<std::string>{"shop.json", "shop.json / Get user", "shop.json / Login"}))
      << "an empty location is the name; one that starts with it stays";
  ASSERT_EQ(state.report->scripts.size(), 1u);
  EXPECT_EQ(state.report->scripts[0].label, "shop.json / Get user");
}

TEST_F(BatchTest, BrunoLinksComeFirstInTheStatus) {
  // The flag in links decides when all entries fail: with true, something was opened, so the
  // status is no error and has no "Import failed: " in front; with false it has both.
  const struct {
    BatchLinks links;
    bool imported;
    std::string status;
    bool error;
  } cases[] = {
      {{"Opened linked collection", true},
       true,
       "Opened linked collection; Imported 1 collection(s), 3 request(s) from Bruno",
       false},
      {{"Opened linked collection", true},
       false,
       "Opened linked collection; failed: a from Bruno",
       false},
      {{"1 failed", false}, false, "Import failed: 1 failed; failed: a from Bruno", true},
  };
  for (const auto &c : cases) {
    // Built anew for each case, since the call takes the entries by move.
    std::vector<BatchEntry> entries;
    if (c.imported)
      entries.push_back({"a", collection("A", 3)});
    else
      entries.push_back({"a", std::unexpected(std::string("gone"))});
    complete_batch_import(app, state, BatchSource::bruno, std::move(entries), {}, c.links);
    EXPECT_EQ(app.status_message, c.status);
    EXPECT_EQ(app.status_is_error, c.error) << c.status;
  }
}

} // namespace
} // namespace selvor
