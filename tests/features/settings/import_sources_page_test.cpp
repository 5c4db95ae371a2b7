// The settings page's Import Data section over a test home: tabs, scans, lists and imports.
#include "features/import/import_onboarding.h"
#include "features/settings/settings_sections.h"
#include "shell/app_menu_rows.h"
#include "shell/focus.h"
#include "tests/domain/onboarding/discover_home.h"
#include "tests/domain/onboarding/yaak_store.h"
#include "tests/shell/shell_app.h"

#include <gtest/gtest.h>

#include <optional>

namespace selvor::ui {
namespace {

using discover_test::folder_state;

// A window on the settings page whose app shares its `ImportOnboarding` with the test. A test can
// either press a scan button or write scan results straight into that object, and the page shows
// them after the next redraw().
struct Page : testing::ShellApp {
  std::shared_ptr<ImportOnboarding> onboarding = std::make_shared<ImportOnboarding>();
  Page() {
    // The app gets the same object the fixture keeps, so what a test sets through `onboarding` is
    // what the page reads.
    app().services.onboarding = onboarding;
    app().settings.onboarding_done = true;
    shell::toggle_settings(app().shell);
    // Straight to the section: choosing it would scan every source at once.
    app().shell.settings_section = shell::import_data_section;
    redraw();
  }
  // Needed after each direct change of app state as well as after a click: lookups such as has()
  // and text() read the last drawn frame, and would still see the old one without it.
  void redraw() {
    window.window().refresh();
    window.run_until_parked();
    window.draw();
  }
  bool has(const std::string &id) { return window.find(id).has_value(); }
  // An element that is not on the page reads as empty text, so contains() is false for it too. A
  // check that some text is absent therefore passes when the whole element is absent.
  std::string text(const std::string &id) { return window.text_of(id).value_or(""); }
  bool contains(const std::string &id, const std::string &part) {
    return text(id).find(part) != std::string::npos;
  }
  // ASSERT_TRUE returns from this helper only: a missing id marks the test failed and skips the
  // redraw, but the calling test goes on with its next line.
  void click(const std::string &id) {
    ASSERT_TRUE(window.click(id)) << id;
    redraw();
  }
};

// Runs a `Page` inside the test home. The page is made after the home is set up and destroyed
// before the home is taken down, so the app never outlives the folders it scans.
class ImportSourcesPage : public discover_test::DiscoverHome {
protected:
  void SetUp() override {
    DiscoverHome::SetUp();
    // The optional delays the page until here. As a plain member it would be built, and drawn,
    // before SetUp() had prepared the home.
    page.emplace();
    // The app's own data goes to a folder apart from the home, so the home can be compared before
    // and after an import.
    app().data_folder = data.path();
  }
  void TearDown() override {
    page.reset();
    DiscoverHome::TearDown();
  }
  Page &p() { return *page; }
  SelvorApp &app() { return p().app(); }
  support::TempDir data;
  std::optional<Page> page;
};

// Follows the Yaak tab from an unscanned page to a finished import: scan, the ticks set by
// default, the key form, then the report.
TEST_F(ImportSourcesPage, YaakScanListsWorkspacesAndAnEncryptedOneAsksForItsKey) {
  yaak_test::YaakStore store(home() / ".local/share/app.yaak.desktop/db.sqlite");
  yaak_test::fill(store);
  // Taken once the store is filled and before the scan. The comparison at the end shows that
  // neither scan nor import changed the folder that holds the database.
  const auto before = folder_state(store.path().parent_path());

  EXPECT_TRUE(p().has("scan-postman-btn"));
  p().click("import-source-tab-2");
  EXPECT_FALSE(p().has("scan-postman-btn")) << "the scan button follows the tab";
  EXPECT_TRUE(p().has("scan-yaak-btn"));
  EXPECT_FALSE(p().has("discovered-yaak-items-list")) << "nothing before a scan";

  p().click("scan-yaak-btn");
  ASSERT_TRUE(p().has("discovered-yaak-items-list"));
  EXPECT_TRUE(p().contains("import-sources-page", "Yaak Workspaces (3)"));
  EXPECT_TRUE(p().contains("yaak-discovered-item-1", "Alpha"));
  EXPECT_TRUE(p().contains("yaak-discovered-item-1", "Workspace"));
  EXPECT_TRUE(
      p().contains("yaak-discovered-item-1",
                   "1 request \u2022 2 gRPC/WebSocket (skipped) \u2022 encryption enabled"));
  // Three workspaces are listed but only two start ticked, so the button counts ticks and not
  // rows.
  EXPECT_EQ(p().text("import-selected-yaak-btn"), "Import (2)")
      << "the workspaces holding requests are ticked";

  // Alpha (1) is encrypted: the key form opens on it and nothing is imported yet.
  p().click("import-selected-yaak-btn");
  EXPECT_TRUE(app().shell.overlays.yaak_key_prompt_open);
  // The field's row is the workspace's row in the list: 1 here, as in `yaak-discovered-item-1`.
  EXPECT_EQ(app().shell.focus.focused_field, FieldId::at_row(FieldKind::YaakWorkspaceKey, 1));
  EXPECT_TRUE(app().collections().empty());

  auto key = p().input_of(FieldId::at_row(FieldKind::YaakWorkspaceKey, 1));
  // The blanks around the key stand for a careless paste; the import below succeeds only if they
  // are ignored.
  p().type_into(key, " " + yaak_test::key_text(yaak_test::key) + " ");
  p().click("yaak-key-import");
  // One press finishes the whole held-back import, Beta included, and not just the workspace that
  // needed the key.
  EXPECT_EQ(app().status_message, "Imported 2 collection(s), 2 request(s) from Yaak");
  EXPECT_EQ(app().collections().size(), 2u);
  EXPECT_EQ(p().text("import-selected-yaak-btn"), "Import Selected");
  const auto report = p().onboarding->import_report(app());
  ASSERT_TRUE(report);
  // rfind with position 0 tests for a prefix, so the label may carry more text after the count.
  EXPECT_EQ(report->source_label.rfind("\"2 workspaces from Yaak\"", 0), 0u)
      << report->source_label;
  for (const auto &issue : report->issues)
    EXPECT_TRUE(issue.label.starts_with("Alpha") || issue.label.starts_with("Beta"))
        << "each line under its workspace: " << issue.label;
  EXPECT_EQ(folder_state(store.path().parent_path()), before);
}

// No scan runs here. Each state is written into the page's scan results and drawn, which reaches
// cases such as a read error without arranging them on disk.
TEST_F(ImportSourcesPage, InsomniaCardsAfterAScan) {
  const struct {
    bool scanned, data_found;
    std::optional<std::string> error;
    std::string shown;
  } cases[] = {
      {false, false, std::nullopt, ""},
      {true, false, std::nullopt,
       "No Insomnia data found on this machine. Export a collection from Insomnia and use Import "
       "to bring the file in."},
      {true, true, std::nullopt, "Insomnia has no collections on this machine yet."},
      {true, false, "permission denied", "Could not read Insomnia's data: permission denied"},
  };
  p().click("import-source-tab-3");
  // All three fields are set in each round, so nothing is left over from the case before. The last
  // case also has `data_found` false, like the second, and so shows that an error takes precedence
  // over the "No Insomnia data" card.
  for (const auto &c : cases) {
    auto &s = p().onboarding->source_scans().page;
    s.insomnia_scanned = c.scanned;
    s.insomnia_data_found = c.data_found;
    s.insomnia_error = c.error;
    p().redraw();
    // An empty text means that no card may show; the three fragments below cover one card each.
    if (c.shown.empty())
      for (const char *card : {"No Insomnia", "Insomnia's data", "no collections"})
        EXPECT_FALSE(p().contains("import-sources-page", card)) << card;
    else
      EXPECT_TRUE(p().contains("import-sources-page", c.shown)) << c.shown;
  }
  auto &page = p().onboarding->source_scans().page;
  // The last case's error is still set, so the progress line has to appear in spite of it.
  page.insomnia.running = true;
  p().redraw();
  EXPECT_TRUE(p().contains("import-sources-page", "Reading Insomnia's data..."));

  page.insomnia.running = false;
  // Details and badges match the entries by position: "Spec" at 1 takes the "Design document"
  // badge, while "Shop" at 0 has none and is shown as a "Workspace".
  page.insomnia.entries = {{0, "Shop", "wrk_1", 2}, {0, "Spec", "wrk_2", 0}};
  page.extras[3].details = {"2 requests", "Design document \u2022 0 requests"};
  page.extras[3].badges = {std::nullopt, "Design document"};
  page.insomnia.selected = {0};
  p().redraw();
  EXPECT_TRUE(p().contains("insomnia-discovered-item-0", "Workspace"));
  EXPECT_TRUE(p().contains("insomnia-discovered-item-1", "Design document"));
  // An entry with no requests can still be ticked by hand: "Shop" was chosen already, so the count
  // goes from 1 to 2.
  p().click("insomnia-discovered-item-1");
  EXPECT_EQ(p().text("import-selected-insomnia-btn"), "Import (2)");
  // The scan kept no data folder: the step refuses and the ticks stay.
  p().click("import-selected-insomnia-btn");
  EXPECT_EQ(app().status_message,
            "No Insomnia data found \u2014 scan again or import an export file");
  EXPECT_EQ(page.insomnia.selected, (std::set<std::size_t>{0, 1}));
}

// The button's label is worked out from the ticks: folders that can be linked in place count as
// "Link", those taken as a copy count as "Import", and a mix names both.
TEST_F(ImportSourcesPage, BrunoGroupsTicksAndLinksAnOpenCollectionFolder) {
  write("code/ours/opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: Ours\n");
  auto &scan = app().import_scans.bruno;
  scan.entries = {{0, "Ours", (home() / "code/ours").string(), 0},
                  {1, "Api", (home() / "code/api").string(), 3},
                  {2, "Gone", (home() / "code/gone").string(), 0},
                  {3, "Odd", (home() / "code/odd").string(), 0}};
  p().click("import-source-tab-1");
  EXPECT_TRUE(p().contains("import-sources-page", "Bruno Collections (4)"));
  EXPECT_EQ(p().text("link-selected-bruno-btn"), "Link / Import Selected");
  // The header's title, count and note are read as one string with no spaces between them.
  EXPECT_EQ(p().text("bruno-folder-header-2"), "Missing folders1not importable");
  EXPECT_TRUE(p().contains("bruno-discovered-item-1", "Imported as a copy"));

  const struct {
    const char *click;
    const char *label;
  } steps[] = {
      {"bruno-discovered-item-0", "Link (1)"},
      {"bruno-discovered-item-1", "Link & Import (2)"},
      {"bruno-discovered-item-2", "Link & Import (2)"}, // a missing folder takes no tick
      {"bruno-discovered-item-0", "Import (1)"},
      {"import-list-clear", "Link / Import Selected"},
      {"import-list-select-all", "Link & Import (2)"},
      {"import-group-check-1", "Link (1)"},
  };
  // The steps share one selection, so their order matters. Ours gives "Link (1)", adding Api makes
  // 2, and taking Ours away leaves "Import (1)". After a clear, "Select all" takes only Ours and
  // Api of the four entries, and the check of group 1 then drops Api, leaving "Link (1)".
  for (const auto &s : steps) {
    p().click(s.click);
    EXPECT_EQ(p().text("link-selected-bruno-btn"), s.label) << s.click;
  }
  // Folding keeps the header and the selection.
  p().click("bruno-folder-header-0");
  EXPECT_FALSE(p().has("bruno-discovered-item-0"));
  EXPECT_TRUE(p().contains("bruno-folder-header-0", "1 of 1 selected"));
  // Unfolded again so that the row is on the page when its "already linked" text is read below.
  p().click("bruno-folder-header-0");

  // Only Ours is ticked at this point, so a single collection opens.
  p().click("link-selected-bruno-btn");
  EXPECT_EQ(app().status_message, "Opened linked collection from Bruno");
  ASSERT_EQ(app().collections().size(), 1u);
  EXPECT_TRUE(p().contains("bruno-discovered-item-0", "already linked"));
  EXPECT_EQ(p().text("link-selected-bruno-btn"), "Link / Import Selected");
  p().click("import-list-select-all");
  EXPECT_EQ(p().text("link-selected-bruno-btn"), "Import (1)") << "a linked folder takes no tick";

  // An inactive link keeps the pointing hand and takes no press.
  auto cursor = [&](const char *id) { return p().window.cursor_at(p().window.find(id)->center()); };
  EXPECT_EQ(cursor("import-list-select-all"), gui::CursorStyle::pointing_hand);
  // This press is live and drops Api's tick; the second one below finds nothing left to clear.
  p().click("import-list-clear");
  EXPECT_EQ(p().text("link-selected-bruno-btn"), "Link / Import Selected");
  EXPECT_EQ(cursor("import-list-clear"), gui::CursorStyle::pointing_hand);
  p().click("import-list-clear");
  EXPECT_EQ(p().text("link-selected-bruno-btn"), "Link / Import Selected");
}

// Scans two real export files, one collection and one environment, and checks that ticks and
// folding are independent before importing both.
TEST_F(ImportSourcesPage, PostmanItemsGroupFoldAndImport) {
  write(
      "Downloads/shop.postman_collection.json",
      R"({"info":{"name":"Shop","schema":"https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},)"
      R"("item":[{"name":"List","request":{"method":"GET","url":"https://shop.test/items"}},)"
      R"({"name":"Add","request":{"method":"POST","url":"https://shop.test/items"}}]})");
  write(
      "Downloads/stage.postman_environment.json",
      R"({"name":"Stage","values":[{"key":"base","value":"https://stage.test","enabled":true}]})");
  // Covers the whole home, so the last check would notice a change to the exports or a new file
  // beside them.
  const auto before = folder_state(home());
  p().click("scan-postman-btn");
  ASSERT_TRUE(p().has("discovered-postman-items-list"));
  EXPECT_TRUE(p().contains("import-sources-page", "Discovered Items (2)"));
  EXPECT_EQ(p().text("import-selected-postman-btn"), "Import (1)") << "collections are ticked";
  EXPECT_TRUE(p().contains("postman-folder-header-0", "1 of 1 selected"));

  // The check in a group's header switches the whole group: the one environment takes the count
  // from 1 to 2, and a second press takes it back.
  p().click("import-group-check-1");
  EXPECT_EQ(p().text("import-selected-postman-btn"), "Import (2)");
  p().click("import-group-check-1");
  EXPECT_EQ(p().text("import-selected-postman-btn"), "Import (1)");
  EXPECT_EQ(p().window.find_all("postman-discovered-item").size(), 2u);
  p().click("postman-folder-header-1");
  EXPECT_EQ(p().window.find_all("postman-discovered-item").size(), 1u) << "the environment folds";
  EXPECT_EQ(p().text("import-selected-postman-btn"), "Import (1)") << "folding changes no tick";
  p().click("postman-folder-header-1");
  p().click("import-list-select-all");
  p().click("import-selected-postman-btn");
  // The two requests are "List" and "Add" of the one collection; the environment is counted apart
  // and adds no collection to the app.
  EXPECT_EQ(app().status_message,
            "Imported 1 collection(s), 1 environment(s), 2 request(s) from Postman");
  EXPECT_EQ(p().text("import-selected-postman-btn"), "Import Selected");
  EXPECT_EQ(app().collections().size(), 1u);
  // With nothing chosen only "Select all" is live, and only a live link shows the hand.
  auto cursor = [&](const char *id) { return p().window.cursor_at(p().window.find(id)->center()); };
  EXPECT_EQ(cursor("import-list-select-all"), gui::CursorStyle::pointing_hand);
  // Differs from the Bruno list, where an inactive link keeps the hand.
  EXPECT_NE(cursor("import-list-clear"), gui::CursorStyle::pointing_hand);
  // A press on the disabled button does nothing.
  app().status_message = "before";
  // The marker text set above would be overwritten if the press started an import.
  p().click("import-selected-postman-btn");
  EXPECT_EQ(app().status_message, "before");
  EXPECT_EQ(folder_state(home()), before);
}

} // namespace
} // namespace selvor::ui
