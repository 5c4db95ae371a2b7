/*
 * Runs imports from a path on disk to the app's library, without a window, so that begin_import
 * has finished when it returns and its effects can be checked on the next line. Those effects are
 * read from the app: collections, environments, globals and the status message, with saves going
 * to a recording storage. The last test starts no import: it fills the app's scan lists by hand
 * and checks the totals drawn from them, the source recommended and the mark of a source already
 * imported.
 */
#include "features/import/import_onboarding.h"

#include "app/selvor_app.h"
#include "app/startup/recording_storage.h"
#include "shell/onboarding.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <variant>

namespace selvor {
namespace {

namespace fs = std::filesystem;

// The collection put in beforehand has order 4, so imported ones start at index 1 with order 5,
// and a failed import shows as a count that is still 1.
class ImportOnboardingTest : public ::testing::Test {
protected:
  void SetUp() override {
    app.services.storage = storage;
    app.data_folder = data.path();
    LibraryCollection old;
    old.id = "c-old";
    old.order = 4;
    collections_mut(app).push_back(old);
  }
  support::TempDir data;
  SelvorApp app;
  std::shared_ptr<testing::RecordingStorage> storage =
      std::make_shared<testing::RecordingStorage>();
  ImportOnboarding onboarding;
};

// Takes the name without its suffix: "x" stands for postman/x.postman_collection.json in the
// shared fixtures.
fs::path postman_fixture(const char *name) {
  return fs::path(SELVOR_SHARED_FIXTURES_DIR) / "postman" /
         (std::string(name) + ".postman_collection.json");
}

TEST_F(ImportOnboardingTest, AFileImportsIntoTheLibraryWithFreshIds) {
  // The same file twice, so the second import meets the names and ids of the first and must still
  // end up with an id and a folder of its own.
  for (int round = 0; round < 2; ++round)
    onboarding.begin_import(app, postman_fixture("up1__demo-api-testing-postman__day2"));
  ASSERT_EQ(app.collections().size(), 3u);
  const LibraryCollection &first = app.collections()[1];
  const LibraryCollection &second = app.collections()[2];
  EXPECT_EQ(first.order, 5);
  EXPECT_EQ(second.order, 6);
  EXPECT_NE(first.id, second.id);
  ASSERT_EQ(first.items.size(), 4u);
  // Requests carry the storage ids of their places in their own collection's folder.
  EXPECT_EQ(std::get<RequestItem>(first.items[0]).id, "oc-Login.yml");
  EXPECT_NE(first.linked_path, second.linked_path);
  EXPECT_FALSE(onboarding.import_running(app));
  EXPECT_EQ(app.sidebar_view, SidebarView::collections);
  // Without a window the flow runs on the calling thread: one save per import.
  EXPECT_EQ(storage->calls(), (std::vector<std::string>{"save_profile_tree", "save_profile_tree"}));
  EXPECT_TRUE(app.status_message.starts_with("Imported \""));
  EXPECT_TRUE(app.status_message.ends_with(": 4 requests")) << app.status_message;
}

TEST_F(ImportOnboardingTest, EnvironmentsAndGlobalsGoToTheWorkspace) {
  const support::TempDir dir;
  support::write_text_file(dir.path() / "env.json",
                           R"({"name":"Dev","values":[{"key":"host","value":"h"}]})");
  support::write_text_file(
      dir.path() / "globals.json",
      R"({"_postman_variable_scope":"globals","values":[{"key":"g","value":"1"}]})");
  // Set before the import, with the key the globals file also brings, so the two values compete.
  app.globals.push_back({"g", "0", true, false, false, std::nullopt});
  onboarding.begin_import(app, dir.path() / "env.json");
  onboarding.begin_import(app, dir.path() / "globals.json");
  ASSERT_EQ(app.environments.size(), 1u);
  EXPECT_EQ(app.environments[0].name, "Dev");
  // A global that is set keeps its value.
  ASSERT_EQ(app.globals.size(), 1u);
  EXPECT_EQ(app.globals[0].value, "0");
}

TEST_F(ImportOnboardingTest, FailuresSayWhy) {
  const support::TempDir dir;
  support::write_text_file(dir.path() / "swagger.json", R"({"swagger":"2.0"})");
  onboarding.begin_import(app, dir.path() / "swagger.json");
  EXPECT_EQ(app.status_message, "Import failed: Swagger 2.0 — export as OpenAPI 3 and re-import");
  onboarding.begin_import(app, dir.path() / "missing.json");
  EXPECT_TRUE(app.status_message.starts_with("Import failed: can't read file: "))
      << app.status_message;
  // Neither failure left anything in the library.
  EXPECT_EQ(app.collections().size(), 1u);
  // A folder that holds nothing but the refused swagger.json is not offered for import.
  EXPECT_FALSE(onboarding.folder_can_be_imported(dir.path()));
}

TEST_F(ImportOnboardingTest, ScansCountWhatCanBeImportedAndRecommendTheLargest) {
  // Postman counts its collections only; Bruno its collection and Bruno folders.
  app.import_scans.postman.entries = {{0, "shop", "/p/shop.json", 5}, {1, "env", "/p/env", 99}};
  app.import_scans.postman.scanned = true;
  app.import_scans.bruno.entries = {{0, "a", "/b/a", 3}, {1, "b", "/b/b", 3}, {2, "gone", "", 50}};
  app.import_scans.bruno.running = true;
  const DiscoveryScan postman = onboarding.discovery_scan(app, 0);
  const DiscoveryScan bruno = onboarding.discovery_scan(app, 1);
  // The "env" entry is left out of both figures, so its 99 requests do not show: 5, not 104.
  EXPECT_EQ(postman.items, 1u);
  EXPECT_EQ(postman.requests, 5u);
  EXPECT_TRUE(postman.scanned);
  EXPECT_EQ(bruno.items, 2u);
  // 3 + 3 from the first two entries; the 50 of "gone" are not added.
  EXPECT_EQ(bruno.requests, 6u);
  EXPECT_TRUE(bruno.scanning);
  // Compares 5 with 6, so the counts left out above matter: with the 99 included Postman would
  // win.
  EXPECT_EQ(shell::recommended_import_source({postman.requests, bruno.requests, 0, 0}),
            shell::ImportSource::bruno);
  // A tie keeps the earlier source.
  EXPECT_EQ(shell::recommended_import_source({6, 6, 0, 0}), shell::ImportSource::postman);
  // Nothing was filled in for this source, so it reads as not scanned.
  EXPECT_FALSE(onboarding.discovery_scan(app, 2).scanned);

  EXPECT_FALSE(onboarding.source_imported(app, 1));
  // The mark is set by hand in the shared state, so the change in the answer comes from this set
  // alone.
  onboarding.state()->imported_sources.insert(1);
  EXPECT_TRUE(onboarding.source_imported(app, 1));
}

} // namespace
} // namespace selvor
