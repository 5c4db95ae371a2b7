// The discovery scans and import steps over a test home, in a headless application.
#include "features/import/import_sources.h"

#include "app/selvor_app.h"
#include "app/startup/recording_storage.h"
#include "domain/onboarding/discover_home.h"
#include "domain/onboarding/yaak_store.h"
#include "features/import/import_onboarding.h"
#include "features/import/yaak_import_jobs.h"
#include "features/settings/settings_sections.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

namespace fs = std::filesystem;
using discover_test::folder_state;

// Gives each test a fresh home folder and an application whose storage and onboarding services are
// objects the test can reach itself.
class ImportSources : public discover_test::DiscoverHome {
protected:
  void SetUp() override {
    // The override hides the base version, so the home has to be set up by this explicit call.
    DiscoverHome::SetUp();
    app.services.storage = storage;
    app.services.onboarding = onboarding;
  }
  SelvorApp app;
  std::shared_ptr<testing::RecordingStorage> storage =
      std::make_shared<testing::RecordingStorage>();
  std::shared_ptr<ImportOnboarding> onboarding = std::make_shared<ImportOnboarding>();
};

TEST_F(ImportSources, YaakScanPreselectsAndImportsFromAPrivateCopy) {
  yaak_test::YaakStore store(home() / ".local/share/app.yaak.desktop/db.sqlite");
  yaak_test::fill(store);
  const auto folder = store.path().parent_path();
  // Taken before the scan and compared again after the import, so a file that either of them adds
  // beside the database would show up.
  const auto before = folder_state(folder);

  // Sources are numbered: 0 is Postman, 1 Bruno, 2 Yaak and 3 Insomnia. In the headless
  // application the scan has finished when this call returns, so its result is read without
  // waiting.
  onboarding->start_discovery_scan(app, 2);
  const auto scan = onboarding->discovery_scan(app, 2);
  EXPECT_FALSE(scan.scanning);
  EXPECT_TRUE(scan.scanned);
  EXPECT_EQ(scan.items, 3u);
  EXPECT_EQ(scan.requests, 2u);
  EXPECT_EQ(onboarding->source_scans().page.yaak.selected, (std::set<std::size_t>{1, 2}))
      << "the workspaces that hold requests";
  // There is one key field for each workspace found, in scan order, so index 1 here and position 1
  // in the selection mean the same workspace, Alpha.
  ASSERT_EQ(app.shell.yaak_workspace_keys.size(), 3u);

  // The spaces around the key must be ignored, as they would be if it had been pasted carelessly;
  // the import below still succeeds.
  app.shell.yaak_workspace_keys[1] = "  " + yaak_test::key_text(yaak_test::key) + " ";
  // The jobs are built from the selection and the key fields before the step runs. They carry the
  // keys themselves, so the step can empty the fields at once.
  onboarding->import_yaak_workspaces(app, rows::yaak_import_jobs_for(app));
  EXPECT_EQ(app.status_message, "Imported 2 collection(s), 2 request(s) from Yaak");
  EXPECT_FALSE(app.status_is_error);
  EXPECT_EQ(app.collections().size(), 2u);
  EXPECT_TRUE(onboarding->source_imported(app, 2));
  EXPECT_TRUE(onboarding->source_scans().page.yaak.selected.empty());
  for (const auto &key : app.shell.yaak_workspace_keys)
    EXPECT_TRUE(key.empty()) << "keys leave the window when the step starts";
  EXPECT_EQ(folder_state(folder), before);

  // The successful import emptied the selection and the key fields, so both are filled again, this
  // time with a key that does not fit the workspace.
  onboarding->source_scans().page.yaak.selected = {1};
  app.shell.yaak_workspace_keys[1] = yaak_test::key_text(yaak_test::key_of(9));
  onboarding->import_yaak_workspaces(app, rows::yaak_import_jobs_for(app));
  EXPECT_EQ(app.status_message, "Import failed: failed: Alpha from Yaak");
  EXPECT_TRUE(app.status_is_error);
  // The message names the workspace that failed but must not repeat the key that was typed.
  EXPECT_EQ(app.status_message.find(yaak_test::key_text(yaak_test::key_of(9))), std::string::npos);
}

TEST_F(ImportSources, StepsWaitForOtherCollectionOperations) {
  // With both locations set, the refusals below come from the open flow and not from a source that
  // was not found. The files need not exist, since the steps stop before reading them.
  onboarding->source_scans().yaak_database = home() / "db.sqlite";
  onboarding->source_scans().insomnia_data_folder = home();
  app.sidebar.open_collection_flow.emplace();
  onboarding->import_yaak_workspaces(app, {{"wk_1", "Alpha", std::nullopt}});
  EXPECT_EQ(app.status_message, "Another collection operation is already in progress");
  onboarding->import_insomnia_workspaces(app);
  EXPECT_EQ(app.status_message, "Another collection operation is already in progress");
  onboarding->import_bruno_collections(app);
  EXPECT_EQ(app.status_message, "Another collection operation is already in progress");
  // Getting as far as its own check for an empty selection shows that this step passed the point
  // where the others stopped.
  onboarding->import_postman_items(app);
  EXPECT_EQ(app.status_message, "No Postman items selected for import")
      << "the Postman step does not wait";
  app.sidebar.open_collection_flow.reset();
  onboarding->source_scans().yaak_database.reset();
  // The job list is not empty, so the message is about the database location, which was cleared
  // above.
  onboarding->import_yaak_workspaces(app, {{"wk_1", "Alpha", std::nullopt}});
  EXPECT_EQ(app.status_message,
            "No Yaak database found \u2014 scan again or import an export file");
}

// Entering "Import Data" starts each source's scan once, whatever it found; the page's scan
// button looks again.
TEST_F(ImportSources, TheImportPageStartsEachScanOnceWhateverItFound) {
  // Notes each start and then runs the real scan, so the test can check both how often scans begin
  // and what they leave behind.
  struct Counting : ImportOnboarding {
    std::vector<int> started;
    void start_discovery_scan(SelvorApp &a, std::uint8_t source) override {
      started.push_back(source);
      ImportOnboarding::start_discovery_scan(a, source);
    }
  };
  auto counting = std::make_shared<Counting>();
  app.services.onboarding = counting;
  // Yaak is there but holds no workspace yet; Bruno's one collection is found.
  yaak_test::YaakStore store(home() / ".local/share/app.yaak.desktop/db.sqlite");
  write("code/shop/opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: Shop\n");
  write(".config/bruno/preferences.json",
        "{\"lastOpenedCollections\":[\"" + (home() / "code/shop").string() + "\"]}");
  shell::select_settings_section(app, shell::import_data_section);
  EXPECT_EQ(counting->started, (std::vector<int>{0, 1, 2, 3}));
  // These are preconditions: two sources came up empty and one did not, so the second visit covers
  // both outcomes.
  ASSERT_EQ(counting->discovery_scan(app, 2).items, 0u);
  ASSERT_TRUE(app.import_scans.postman.entries.empty());
  ASSERT_EQ(app.import_scans.bruno.entries.size(), 1u);

  // The data appears only after the first visit. If the page scanned again, the Yaak count would
  // go from 0 to 3 and Postman would gain an entry.
  yaak_test::fill(store);
  write(
      "Downloads/postman-history.json",
      R"({"history":[{"id":"h1","name":"Old","time":5,"request":{"method":"GET","url":"https://p.test/1"}}]})");
  shell::select_settings_section(app, shell::import_data_section);
  EXPECT_EQ(counting->started, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(counting->discovery_scan(app, 2).items, 0u);
  EXPECT_TRUE(app.import_scans.postman.entries.empty());

  // A direct start is not held back by the earlier scan, so the new data is found now.
  counting->start_discovery_scan(app, 2);
  counting->start_discovery_scan(app, 0);
  EXPECT_EQ(counting->discovery_scan(app, 2).items, 3u);
  EXPECT_EQ(app.import_scans.postman.entries.size(), 1u);
}

TEST_F(ImportSources, InsomniaBrunoAndPostmanSteps) {
  // These stores hold one JSON object per line. No request names wrk_2 as its parent, so that
  // workspace is listed but not preselected.
  write(".config/Insomnia/insomnia.Workspace.db",
        "{\"_id\":\"wrk_1\",\"name\":\"Shop\",\"scope\":\"collection\"}\n"
        "{\"_id\":\"wrk_2\",\"name\":\"Empty\",\"scope\":\"collection\"}\n");
  write(".config/Insomnia/insomnia.Request.db",
        "{\"_id\":\"req_1\",\"parentId\":\"wrk_1\",\"name\":\"Get\",\"method\":\"GET\","
        "\"url\":\"https://shop.test\"}\n");
  write("code/api/bruno.json", "{\"version\":\"1\",\"name\":\"Api\"}");
  write("code/api/get.bru",
        "meta {\n  name: get\n  type: http\n}\n\nget {\n  url: https://b.test\n}\n");
  write(".config/bruno/preferences.json",
        "{\"lastOpenedCollections\":[\"" + (home() / "code/api").string() + "\"]}");
  write(
      "Downloads/postman-history.json",
      R"({"history":[{"id":"h1","name":"Old","time":5,"request":{"method":"GET","url":"https://p.test/1"}},)"
      R"({"id":"h2","time":9,"request":{"method":"POST","url":"https://p.test/2"}}]})");
  // Covers the whole home once all sources are written, so the comparison at the end spans the
  // scans and every import step.
  const auto before = folder_state(home());
  for (std::uint8_t source : {0, 1, 3})
    onboarding->start_discovery_scan(app, source);
  EXPECT_EQ(onboarding->source_scans().page.insomnia.selected, (std::set<std::size_t>{1}))
      << "Shop sorts after Empty";
  EXPECT_EQ(app.import_scans.bruno.selected, (std::set<std::size_t>{0}));
  EXPECT_TRUE(app.import_scans.postman.selected.empty()) << "only collections are preselected";

  onboarding->import_insomnia_workspaces(app);
  EXPECT_EQ(app.status_message, "Imported 1 collection(s), 1 request(s) from Insomnia");
  onboarding->import_bruno_collections(app);
  EXPECT_EQ(app.status_message, "Imported 1 collection(s), 1 request(s) from Bruno");
  // The history is a single entry however many requests it holds: choosing position 0 brings in
  // both h1 and h2.
  app.import_scans.postman.selected = {0};
  // Shares its id with an incoming item but is a different request, so it must stay.
  app.history.push_back({"h1", "another request", {}, std::nullopt, 1, 0});
  onboarding->import_postman_items(app);
  EXPECT_EQ(app.status_message, "Imported 2 history item(s) from Postman");
  ASSERT_EQ(app.history.size(), 3u) << "an id alone is not the same request";
  // Imported items go in front, the newest first: h2 has time 9 and h1 has time 5.
  EXPECT_EQ(app.history[0].id, "h2");
  EXPECT_EQ(app.history[1].name, "Old");
  EXPECT_EQ(app.history[2].name, "another request");

  // The same request sent again, under another id: the import's copy replaces it.
  RequestItem sent = app.history[1];
  // Only the id, name and time are changed, so these three must not count when requests are
  // compared. One entry here plus two imported, less the one replaced, leaves two.
  sent.id = "sent-here";
  sent.name = "sent from here";
  sent.saved_at_ms = 1;
  app.history = {sent};
  app.import_scans.postman.selected = {0};
  onboarding->import_postman_items(app);
  ASSERT_EQ(app.history.size(), 2u);
  EXPECT_EQ(app.history[1].name, "Old") << "matched by the whole request, not by its id";
  for (std::uint8_t source : {0, 1, 3})
    EXPECT_TRUE(onboarding->source_imported(app, source)) << int(source);
  EXPECT_EQ(folder_state(home()), before);
}

TEST_F(ImportSources, FileImportTakesAnotherClientsStoreFile) {
  write("store/insomnia.Workspace.db", "{\"_id\":\"wrk_1\",\"name\":\"Shop\"}\n");
  write("store/insomnia.Request.db",
        "{\"_id\":\"req_1\",\"parentId\":\"wrk_1\",\"name\":\"Get\",\"method\":\"GET\","
        "\"url\":\"https://shop.test\"}\n");
  EXPECT_TRUE(onboarding->folder_can_be_imported(home() / "store"))
      << "opening another client's data folder offers to import it";
  // The store lies one level down, in a subfolder, and that does not make its parent importable.
  EXPECT_FALSE(onboarding->folder_can_be_imported(home()));
  // Only the request file is picked, yet the collection is called Shop, a name found in the
  // workspace file beside it.
  onboarding->begin_import(app, home() / "store/insomnia.Request.db");
  ASSERT_EQ(app.collections().size(), 1u) << app.status_message;
  EXPECT_EQ(app.collections()[0].name, "Shop");
}

// Only folders of our own format chosen: they are linked at once; one that is open already is
// in the library as asked, and only a choice that opened nothing at all is a failure.
TEST_F(ImportSources, BrunoLinksOurOwnFoldersAtOnce) {
  write("code/ours/opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: Ours\n");
  // The folder "gone" is listed but not created, so the scan gives two entries: ours at position 0
  // and gone at position 1.
  write(".config/bruno/preferences.json", "{\"lastOpenedCollections\":[\"" +
                                              (home() / "code/ours").string() + "\",\"" +
                                              (home() / "code/gone").string() + "\"]}");
  onboarding->start_discovery_scan(app, 1);
  ASSERT_EQ(app.import_scans.bruno.entries.size(), 2u);
  // The cases run in order on one application: the second finds the folder already open because
  // the first linked it.
  const struct {
    const char *what;
    std::uint8_t kind_of_gone;
    std::string status;
    bool error, imported;
  } cases[] = {
      {"first link", 2, "Opened linked collection from Bruno", false, true},
      {"open already", 2, "Collection already open from Bruno", false, true},
      {"nothing opens", 0, "Could not open the collection folders: Path is not a folder from Bruno",
       true, false},
  };
  for (const auto &c : cases) {
    // Cleared for each case, so that the flag checked below was set by that case and not by an
    // earlier one.
    onboarding->source_scans().state->imported_sources.clear();
    auto &entries = app.import_scans.bruno.entries;
    // Kind 0 marks a folder of our own format. Giving it to the missing folder lets the step try
    // to open it and fail; with kind 2 it is left as missing.
    entries[1].kind = c.kind_of_gone;
    // A stale choice still names the folder after it was linked.
    app.import_scans.bruno.selected = {c.kind_of_gone == 0 ? std::size_t{1} : std::size_t{0}};
    onboarding->import_bruno_collections(app);
    EXPECT_EQ(app.status_message, c.status) << c.what;
    EXPECT_EQ(app.status_is_error, c.error) << c.what;
    EXPECT_EQ(onboarding->source_imported(app, 1), c.imported) << c.what;
  }
  // Opening the folder a second time added no duplicate, and the failed case added nothing.
  EXPECT_EQ(app.collections().size(), 1u);
}

TEST_F(ImportSources, ChoiceOperations) {
  auto &postman = app.import_scans.postman;
  // Kind 0 sits at positions 0 and 2, so toggling that group works on {0, 2} and leaves the other
  // kinds alone.
  postman.entries = {{0, "a", "a", 1}, {1, "e", "e", 1}, {0, "b", "b", 2}, {2, "h", "h", 3}};
  postman.selected = {0};
  toggle_kind_selection(postman, postman_kind_positions(postman, 0));
  EXPECT_EQ(postman.selected, (std::set<std::size_t>{0, 2})) << "some chosen: all in";
  toggle_kind_selection(postman, postman_kind_positions(postman, 0));
  EXPECT_TRUE(postman.selected.empty()) << "all chosen: all out";
  toggle_kind_selection(postman, postman_kind_positions(postman, 3));
  EXPECT_TRUE(postman.selected.empty()) << "a kind without items changes nothing";
  // Toggling works on positions: 3 goes in, 1 goes in, 3 comes out again, which leaves {1}.
  toggle_entry(postman, 3);
  toggle_entry(postman, 1);
  toggle_entry(postman, 3);
  EXPECT_EQ(postman.selected, (std::set<std::size_t>{1}));
  select_all_entries(postman);
  EXPECT_EQ(postman.selected.size(), 4u);

  app.import_scans.bruno.entries = {{0, "ours", "/c/ours", 1},
                                    {1, "bru", "/c/bru", 1},
                                    {2, "gone", "/c/gone", 0},
                                    {1, "linked", "/c/linked", 1}};
  LibraryCollection linked;
  linked.id = "c-linked";
  linked.linked_path = "/c/linked";
  collections_mut(app).push_back(linked);
  // No entry has kind 4, and here it acts as no filter: kinds 0 and 1 are offered, without the
  // missing folder at position 2 or the linked one at position 3.
  EXPECT_EQ(selectable_bruno_indices(app, 4), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(selectable_bruno_indices(app, 1), (std::vector<std::size_t>{1}));
  // Asking for the missing kind by number still offers nothing, although an entry of that kind
  // exists.
  EXPECT_TRUE(selectable_bruno_indices(app, 2).empty());
}

} // namespace
} // namespace selvor
