// Opening folders of the shared fixtures as linked collections, through the window.
#include "features/sidebar/open_collection_flow.h"
#include "features/sidebar/sidebar_field_text.h"
#include "features/sidebar/sidebar_rows.h"
#include "gui/testing/headless_platform.h"
#include "tests/features/sidebar/sidebar_window.h"

#include <fstream>

namespace selvor {
namespace {

namespace fs = std::filesystem;
using testing::SidebarWindow;

std::string text_of(SidebarWindow &w, const std::string &id) {
  w.window().draw();
  auto t = w.window().text_of(id);
  return t ? *t : "<" + id + " missing>";
}

bool shown(SidebarWindow &w, const std::string &id) {
  w.window().draw();
  return w.window().find(id).has_value();
}

void type_filter(SidebarWindow &w, const std::string &text) {
  sidebar::set_field_text(w.app(), FieldKind::OpenCollectionSearch, text);
  w.settle();
}

TEST(OpenCollectionFlow, OneCollectionOpensLinkedAndASecondOpenFindsItOpen) {
  SidebarWindow w;
  auto folder = w.fixture_copy("usebruno__bruno");
  w.open(folder);
  auto &app = w.app();
  EXPECT_EQ(app.status_message, "Opened linked collection");
  EXPECT_FALSE(app.status_is_error);
  ASSERT_EQ(app.collections().size(), 1u);
  const auto &c = app.collections()[0];
  EXPECT_EQ(c.name, "bruno-yml-testbench");
  EXPECT_EQ(fs::path(c.linked_path), fs::canonical(folder));
  EXPECT_EQ(text_of(w, "collection-header-" + c.id), "bruno-yml-testbench");
  // Folders come before requests; the collection is expanded, its folders are not.
  auto folders = w.window().find_all("folder-header-");
  EXPECT_EQ(folders.size(), 2u);
  EXPECT_EQ(w.storage->saves(), 1);
  auto calls = w.storage->calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "sync_linked_watcher"), calls.end());

  w.open(folder / "");
  EXPECT_EQ(app.status_message, "Collection already open");
  EXPECT_EQ(app.collections().size(), 1u);
  EXPECT_EQ(w.storage->saves(), 1);
}

// Saving the link starts the watch of the folder, which lists each of its folders: it waits
// until the frame that first shows the collection is drawn, and no longer.
TEST(OpenCollectionFlow, TheLinkIsSavedOnceTheCollectionIsDrawn) {
  SidebarWindow w;
  std::optional<int> saves_at_first_frame;
  std::function<void()> each_frame = [&] {
    if (!w.app().collections().empty())
      saves_at_first_frame = w.storage->saves();
    else
      w.window().window().on_next_frame(each_frame);
  };
  w.window().window().on_next_frame(each_frame);
  w.open(w.fixture_copy("usebruno__bruno"));
  ASSERT_EQ(w.app().collections().size(), 1u);
  ASSERT_TRUE(saves_at_first_frame);
  EXPECT_EQ(*saves_at_first_frame, 0);
  EXPECT_EQ(w.storage->saves(), 1);
}

TEST(OpenCollectionFlow, TheWholeSetIsChosenInTheOverlay) {
  SidebarWindow w;
  auto root = w.fixture_copy();
  auto &app = w.app();
  const std::string before = app.status_message;
  w.open(root);
  ASSERT_TRUE(app.sidebar.open_collection_selection);
  EXPECT_EQ(app.status_message, before);
  EXPECT_EQ(app.shell.focus.focused_field.kind, FieldKind::OpenCollectionSearch);
  const auto &sel = *app.sidebar.open_collection_selection;
  ASSERT_EQ(sel.candidates.size(), 7u);
  for (std::size_t i = 1; i < sel.candidates.size(); ++i)
    EXPECT_LT(fs::path(sel.candidates[i - 1].path), fs::path(sel.candidates[i].path))
        << sel.candidates[i].path;
  EXPECT_EQ(text_of(w, "open-collection-select-count"), "7 of 7");
  // Rows show their folder relative to the chosen one.
  auto first = text_of(w, "open-collection-row-0");
  EXPECT_NE(first.find("DEFRA__waste-regulator-case-management"), std::string::npos) << first;
  EXPECT_EQ(first.find(root.string()), std::string::npos) << first;

  type_filter(w, "bruno");
  EXPECT_EQ(w.window().find_all("open-collection-row-").size(), 3u);
  w.click("open-collection-select-clear");
  EXPECT_EQ(text_of(w, "open-collection-select-count"), "4 of 7");
  w.click("open-collection-select-confirm");
  EXPECT_EQ(app.status_message, "Opened 4 linked collections");
  EXPECT_FALSE(app.sidebar.open_collection_selection);
  EXPECT_EQ(app.collections().size(), 4u);
  for (const auto &c : app.collections())
    EXPECT_EQ(c.name.find("bruno"), std::string::npos) << c.name;
}

TEST(OpenCollectionFlow, TheSearchNarrowsTheTreeToMatchingCollections) {
  SidebarWindow w;
  w.open(w.fixture_copy());
  w.click("open-collection-select-confirm");
  auto &app = w.app();
  ASSERT_EQ(app.collections().size(), 7u);
  app.shell.field_texts[FieldKind::SidebarSearch] = " Booking ";
  sidebar::SidebarRowInputs in;
  in.collections = &app.collections();
  in.expanded = &app.expanded_collections;
  in.query = sidebar::sidebar_query(app.shell.field_texts[FieldKind::SidebarSearch]);
  auto rows = sidebar::build_sidebar_rows(in);
  std::vector<std::string> headers;
  for (const auto &r : rows.rows)
    if (r.kind == sidebar::SidebarRowKind::CollectionHeader)
      headers.push_back(app.collections()[r.index].name);
  EXPECT_EQ(headers, std::vector<std::string>{"restful-booker-bruno"});
}

TEST(OpenCollectionFlow, FoldersWithoutCollectionsSayWhy) {
  SidebarWindow w;
  auto &app = w.app();
  auto empty = w.folder("nothing-here");
  w.open(empty);
  EXPECT_EQ(app.status_message, "No OpenCollection folders found under nothing-here");
  EXPECT_TRUE(app.status_is_error);

  auto bad = w.folder("bad-manifest");
  fs::create_directories(bad / "inner");
  std::ofstream(bad / "inner" / "opencollection.yml") << "info: [unclosed\n";
  w.open(bad);
  EXPECT_EQ(app.status_message,
            "No OpenCollection folders found under bad-manifest (1 unreadable manifest(s))");
  EXPECT_TRUE(app.status_is_error);

  // Two good collections and one bad manifest: the overlay counts the bad one.
  auto mixed = w.folder("mixed");
  fs::copy(w.fixture_copy("usebruno__bruno"), mixed / "a", fs::copy_options::recursive);
  fs::copy(w.fixture_copy("Exxi235__pogoda-kirov"), mixed / "b", fs::copy_options::recursive);
  fs::create_directories(mixed / "c");
  std::ofstream(mixed / "c" / "opencollection.yml") << "info: {}\n";
  w.open(mixed);
  EXPECT_EQ(text_of(w, "open-collection-select-window")
                    .find("1 folder had an unreadable manifest and was skipped.") !=
                std::string::npos,
            true);
  w.click("open-collection-select-cancel");
  EXPECT_EQ(app.status_message, "Open collection cancelled");

  auto bruno = w.folder("bruno-app");
  std::ofstream(bruno / "bruno.json") << "{\"version\": \"1\", \"name\": \"x\"}";
  w.open(bruno);
  EXPECT_EQ(app.status_message,
            "bruno-app isn't an OpenCollection folder — importing it as a copy");
  EXPECT_FALSE(app.status_is_error);
  EXPECT_EQ(w.import->imported, std::vector<fs::path>{bruno});
  EXPECT_TRUE(app.collections().empty());
  EXPECT_EQ(w.storage->saves(), 0);
}

TEST(OpenCollectionFlow, CancelInEveryPhaseLeavesTheLibraryAlone) {
  for (auto phase :
       {sidebar::OpenPhase::scanning, sidebar::OpenPhase::preparing, sidebar::OpenPhase::adding}) {
    SidebarWindow w;
    auto &app = w.app();
    auto folder = w.fixture_copy("usebruno__bruno");
    // Step the flow by hand into the phase, then cancel: the scan is queued, not run, after
    // the start; its result applied here reads the folder next; the read's end adds.
    sidebar::begin_open_collection(app, folder);
    if (phase == sidebar::OpenPhase::preparing)
      sidebar::apply_scan_result(app, app.sidebar.open_collection_generation,
                                 sidebar::scan_folder_task(folder, nullptr));
    for (int i = 0;
         i < 200 && phase == sidebar::OpenPhase::adding &&
         !(app.sidebar.open_collection_flow && app.sidebar.open_collection_flow->phase == phase);
         ++i)
      w.test().run_until_parked();
    ASSERT_TRUE(app.sidebar.open_collection_flow) << static_cast<int>(phase);
    ASSERT_EQ(app.sidebar.open_collection_flow->phase, phase);
    ASSERT_TRUE(app.shell.overlays.open_collection_flow);
    EXPECT_EQ(app.shell.overlays.open_collection_flow->stage, static_cast<std::uint8_t>(phase));
    EXPECT_TRUE(shown(w, "open-collection-overlay"));
    EXPECT_TRUE(shown(w, "open-collection-window"));
    // The window draws the shell's progress card: the stage with its spinner, the folder under
    // the name, and the Cancel button with its Esc hint.
    const char *stages[] = {"Scanning for collections…", "Reading collection folder…",
                            "Adding collection…"};
    const std::string card = text_of(w, "open-collection-window");
    // Drawing runs the queued work, which may move the flow on.
    ASSERT_TRUE(app.sidebar.open_collection_flow);
    EXPECT_NE(card.find(stages[static_cast<int>(app.sidebar.open_collection_flow->phase)]),
              std::string::npos)
        << card;
    EXPECT_NE(card.find(folder.string()), std::string::npos) << card;
    EXPECT_NE(text_of(w, "open-collection-cancel").find("Esc"), std::string::npos);
    EXPECT_TRUE(shown(w, "import-loader"));
    w.click("open-collection-cancel");
    EXPECT_EQ(app.status_message, "Open collection cancelled");
    EXPECT_FALSE(app.status_is_error);
    EXPECT_FALSE(app.sidebar.open_collection_flow);
    w.settle();
    EXPECT_TRUE(app.collections().empty()) << static_cast<int>(phase);
    EXPECT_EQ(app.status_message, "Open collection cancelled");
    EXPECT_EQ(w.storage->saves(), 0);
  }
}

TEST(OpenCollectionFlow, ALateResultOfACancelledFlowChangesNothing) {
  SidebarWindow w;
  auto &app = w.app();
  auto folder = w.fixture_copy("usebruno__bruno");
  sidebar::begin_open_collection(app, folder);
  auto first = app.sidebar.open_collection_generation;
  sidebar::cancel_open_collection(app);
  sidebar::begin_open_collection(app, w.folder("empty"));
  // The first scan's result arrives after the second flow began.
  sidebar::apply_scan_result(app, first, sidebar::scan_folder_task(folder, nullptr));
  EXPECT_TRUE(app.sidebar.open_collection_flow);
  EXPECT_EQ(app.sidebar.open_collection_flow->display_name, "empty");
  EXPECT_EQ(app.status_message, "Open collection cancelled");
  sidebar::PreparedFolders late;
  late.collections.emplace_back();
  sidebar::insert_prepared_collections(app, first, std::move(late));
  EXPECT_TRUE(app.collections().empty());
  w.settle();
  EXPECT_EQ(app.status_message, "No OpenCollection folders found under empty");
}

// The filter trims the query and matches a label, or else the folder's path, in any case,
// letters outside ASCII included.
TEST(OpenCollectionFlow, TheOverlayFilterMatchesNamesAndPathsInAnyCase) {
  sidebar::OpenCollectionSelection sel;
  sel.candidates = {{"/work/praxis/aerzte", "Ärzte API"},
                    {"/work/ZÜRICH/ämter", std::nullopt},
                    {"/work/plain/orders", "Orders"}};
  sel.selected.assign(3, true);
  struct Case {
    const char *query;
    std::vector<std::size_t> rows;
  };
  const Case cases[] = {
      {"", {0, 1, 2}},   {"  ärzte ", {0}},    {"ÄRZTE", {0}},      {"zürich", {1}}, {"ÄMTER", {1}},
      {"  ORDERS", {2}}, {"/work/plain", {2}}, {"work", {0, 1, 2}}, {"nothing", {}},
  };
  for (const auto &k : cases)
    EXPECT_EQ(sidebar::matching_candidate_indices(sel, k.query), k.rows) << k.query;
}

// A scan that fails and a found folder that cannot be read each end the flow with an error
// naming the cause; the library stays as it was.
TEST(OpenCollectionFlow, AFailedScanOrReadEndsTheFlowWithItsMessage) {
  SidebarWindow w;
  auto &app = w.app();
  auto gone = w.folder("gone");
  fs::remove_all(gone);
  w.open(gone);
  EXPECT_EQ(app.status_message, "Open failed: gone: Scan failed: No such file or directory");
  EXPECT_TRUE(app.status_is_error);
  EXPECT_FALSE(app.sidebar.open_collection_flow);

  // The one folder the scan found is removed before it is read: the scan's result is handed
  // to a flow set up as the scan leaves it.
  auto root = w.folder("root");
  sidebar::OpenCollectionFlow flow;
  flow.display_name = "root";
  flow.folder = root;
  flow.generation = ++app.sidebar.open_collection_generation;
  app.sidebar.open_collection_flow = flow;
  sidebar::FolderScan scan;
  scan.candidates.push_back({(root / "removed").string(), "Removed"});
  sidebar::apply_scan_result(app, app.sidebar.open_collection_generation, scan);
  ASSERT_TRUE(app.sidebar.open_collection_flow);
  EXPECT_EQ(app.sidebar.open_collection_flow->phase, sidebar::OpenPhase::preparing);
  EXPECT_EQ(app.sidebar.open_collection_flow->display_name, "root");
  w.settle();
  EXPECT_EQ(app.status_message, "Open failed: Path is not a folder");
  EXPECT_TRUE(app.status_is_error);
  EXPECT_FALSE(app.sidebar.open_collection_flow);
  EXPECT_TRUE(app.collections().empty());
  EXPECT_EQ(w.storage->saves(), 0);
}

TEST(OpenCollectionFlow, OneOperationAtATime) {
  SidebarWindow w;
  auto &app = w.app();
  w.open(w.fixture_copy());
  ASSERT_TRUE(app.sidebar.open_collection_selection);
  sidebar::open_collection_folder(app);
  EXPECT_EQ(app.status_message, "A collection open is already in progress");
  sidebar::begin_open_collection(app, w.folder("other"));
  EXPECT_EQ(app.status_message, "Another collection operation is already in progress");
  // Nothing selected: the overlay stays with an error.
  auto &sel = *app.sidebar.open_collection_selection;
  sel.selected.assign(sel.selected.size(), false);
  sidebar::open_selected_collections(app);
  EXPECT_EQ(app.status_message, "Select at least one collection to open");
  EXPECT_TRUE(app.status_is_error);
  EXPECT_TRUE(app.sidebar.open_collection_selection);
  // A candidate hidden by the filter still opens when selected.
  app.sidebar.open_collection_selection->selected[0] = true;
  app.shell.field_texts[FieldKind::OpenCollectionSearch] = "kirov";
  EXPECT_EQ(
      sidebar::matching_candidate_indices(*app.sidebar.open_collection_selection, "kirov").size(),
      1u);
  sidebar::open_selected_collections(app);
  EXPECT_EQ(app.status_message, "Opened linked collection");
  EXPECT_EQ(app.collections().size(), 1u);
}

} // namespace
} // namespace selvor
