// One report and one status line for the items of another client imported together.
#include "app/import/import_batch.h"

#include "app/import/import_state.h"
#include "app/selvor_app.h"
#include "app/startup/recording_storage.h"
#include "support/process.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

import::ImportResult collection(std::string name, std::uint64_t requests){
    // Builds a successful result with one collection and one warning, so each such item adds one
    // issue to the report. The request count is just a number: no requests are put in the
    // collection.
    auto r = import::empty_import_result(import::ImportKind::YaakWorkspace);
LibraryCollection c;
c.name = std::move(name);
r.collections = {c};
r.request_count = requests;
import::add_warning(r, "", "auth kept as none");
return r;
} // namespace

// Sets only the id and the time, the two values the history test uses to follow merging and order.
RequestItem history_item(std::string id, std::uint64_t at) {
  RequestItem item;
  item.id = std::move(id);
  item.saved_at_ms = at;
  return item;
}

class BatchTest : public ::testing::Test {
protected:
  // Puts the recording storage and a temporary data folder in place before any import runs.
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
  entries.push_back({"Shop", collection("Shop", 3)});
  // The failure sits between two successes, so finding it first in the report shows that failures
  // are moved ahead and not left in input order.
  entries.push_back({"Vault", std::unexpected(std::string("The key does not open Vault"))});
  entries.push_back({"Admin", collection("Admin", 2)});
  complete_batch_import(app, state, BatchSource::yaak, std::move(entries));
  EXPECT_EQ(app.collections().size(), 2u);
  EXPECT_EQ(app.status_message, "Imported 2 collection(s), 5 request(s); failed: Vault from Yaak");
  // One success is enough to keep the status from being an error, even though it names a failed
  // item.
  EXPECT_FALSE(app.status_is_error);
  EXPECT_TRUE(state.imported_sources.contains(2));
  ASSERT_TRUE(state.report);
  // The label counts all three workspaces, the failed one too, but only the requests that came in:
  // 3 + 2 = 5.
  EXPECT_EQ(state.report->source_label,
            "\"3 workspaces from Yaak\" \u00b7 Yaak workspace \u00b7 5 requests");
  // One failure, plus the single warning that each of the two imported collections carries.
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
  // Both rounds use the same state, so the report left at the end is that of the second source,
  // Insomnia.
  for (const auto &c : cases) {
    std::vector<BatchEntry> entries;
    entries.push_back({"a", std::unexpected(std::string("gone"))});
    entries.push_back({"b", std::unexpected(std::string("gone"))});
    complete_batch_import(app, state, c.source, std::move(entries));
    EXPECT_EQ(app.status_message, c.status);
    EXPECT_TRUE(app.status_is_error);
  }
  // A source with no successful item is not recorded as imported.
  EXPECT_TRUE(state.imported_sources.empty());
  EXPECT_EQ(state.report->source_label,
            "\"2 workspaces from Insomnia\" \u00b7 Insomnia \u00b7 0 requests");
}

TEST_F(BatchTest, PostmanHistoryAloneLeavesTheReportAndGoesNewestFirst) {
  std::vector<BatchEntry> files;
  // An ordinary import comes first, so that there is a report for the history import to leave
  // alone.
  files.push_back({"shop.json", collection("Shop", 4)});
  complete_batch_import(app, state, BatchSource::postman, std::move(files));
  EXPECT_EQ(app.status_message, "Imported 1 collection(s), 4 request(s) from Postman");
  const std::string before = state.report->source_label;
  EXPECT_EQ(before, "\"1 file from Postman\" \u00b7 4 requests");

  app.project_requests = {history_item("h1", 50), history_item("p", 10)};
  // The incoming h1 at 70 replaces the stored h1 at 50 instead of adding a second entry. With h2
  // at 30 and the existing p at 10, the merged list runs 70, 30, 10.
  complete_batch_import(app, state, BatchSource::postman, {},
                        {history_item("h1", 70), history_item("h2", 30)});
  EXPECT_EQ(app.status_message, "Imported 2 history item(s) from Postman");
  EXPECT_EQ(state.report->source_label, before);
  std::vector<std::string> order;
  for (const auto &r : app.project_requests)
    order.push_back(r.id + "@" + std::to_string(r.saved_at_ms));
  EXPECT_EQ(order, (std::vector<std::string>{"h1@70", "h2@30", "p@10"}));

  // With neither files nor history nothing is imported, yet the source stays marked from the
  // earlier imports.
  complete_batch_import(app, state, BatchSource::postman, {});
  EXPECT_EQ(app.status_message, "No data could be imported from the selected Postman items");
  EXPECT_TRUE(state.imported_sources.contains(0));
}

} // namespace selvor
} // namespace selvor
