// Imported results made part of the library: names on disk, storage ids, fresh ids, scripts,
// environments and the status line.
#include "features/import/import_insert.h"

#include "features/import/import_state.h"

#include "app/selvor_app.h"
#include "app/startup/recording_storage.h"
#include "domain/import/import_file.h"
#include "domain/uuid/uuid.h"
#include "features/environments/env_editing.h"
#include "support/process.h"
#include "support/uuid_text.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace selvor {
namespace {

namespace fs = std::filesystem;

// The steps of an import's end on one thread: fresh ids, prepared, inserted.
ImportSummary insert_import_result(SelvorApp &app, importing::ImportResult result) {
  // Used ids are gathered from the app as it stands at this call, so a second insertion in one
  // test is checked against what the first one added.
  importing::ImportResult fresh = reassign_import_ids(std::move(result), collect_used_ids(app));
  // This step works in place and is where tree nodes get their storage ids: the Bruno folder test
  // below stops after it and already reads them.
  prepare_import_result(fresh, app.settings.script_syntax);
  return insert_imported_collections(app, std::move(fresh));
}

// Replacing comes before trimming. In "\"*<>|\\" each character turns into a dash, and as leading
// dashes are dropped nothing is left. Trailing dashes stay, so "a/b: c?" keeps its last one, while
// dots and spaces go from the end but leading dots stay: "...x..." gives "...x".
TEST(SanitizeFileName, NamesBecomeSafeFileNames) {
  // One byte a letter, so 300 bytes are cut to 200 letters.
  const std::string letters(300, 'a');
  // Each of the 150 accents takes two bytes in UTF-8, 300 in all. The limit counts bytes, so 100
  // whole characters remain. As 200 is even, no character is split here; the check after the loop
  // covers one that straddles the limit at bytes 200 and 201.
  std::string accents;
  for (int i = 0; i < 150; ++i)
    accents += "\u00e9";
  const struct {
    std::string in, out;
  } cases[] = {
      {"a/b: c?", "a-b- c-"},
      {"\"*<>|\\", ""},
      {"  \u00a0--x", "x"},
      {"tab\there\x7f", "tab-here-"},
      {"\u0085lead", "lead"},
      {"\u0090bytes", "bytes"},
      {"...x...", "...x"},
      {"   ", ""},
      {"- - -", ""},
      {"trail . \u3000", "trail"},
      {letters, std::string(200, 'a')},
      {accents, accents.substr(0, 200)},
      {"caf\u00e9 \U0001F600", "caf\u00e9 \U0001F600"},
      // Bidirectional controls, which make a listing show another name than the file's.
      {"photo\u202egpj.exe", "photo-gpj.exe"},
      {"\u200f\u2067a\u2069\u061c\u200e\u202a\u202d", "a-----"},
      {"\u200dzwj \u2060wj", "\u200dzwj \u2060wj"},
      // Zero-width spaces and byte order marks, anywhere.
      {"a\u200bb\ufeffc", "abc"},
      {"\u200b\ufeff x\u200b.\u200b", "x"},
      {"\u200b\u200b", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(sanitize_file_name(c.in), c.out) << c.in;
  // A character that would pass 200 bytes goes with everything after it.
  EXPECT_EQ(sanitize_file_name(std::string(199, 'a') + "\u00e9z"), std::string(199, 'a'));
}

// The id stays empty, so an id seen in a test later was given by the code under test.
RequestItem request(std::string name) {
  RequestItem item;
  item.name = std::move(name);
  return item;
}

FolderNode folder(std::string name, std::vector<CollectionNode> children = {}) {
  FolderNode f;
  f.name = std::move(name);
  f.children = std::move(children);
  return f;
}

// Depth first, a folder's id ahead of its children's, so an expected list reads in the same order
// as the tree is written down.
std::vector<std::string> ids_of(const std::vector<CollectionNode> &nodes) {
  std::vector<std::string> out;
  for (const auto &node : nodes) {
    if (const auto *f = std::get_if<FolderNode>(&node)) {
      out.push_back(f->id);
      // The vector returned by the recursive call is kept alive by the range-for until the loop
      // ends, so the references into it hold.
      for (auto &id : ids_of(f->children))
        out.push_back(id);
    } else {
      // A node that is not a folder must be a request; std::get throws if it holds anything else.
      out.push_back(std::get<RequestItem>(node).id);
    }
  }
  return out;
}

// Names are compared without regard to case, and the later sibling takes the number. A folder and
// a request may share a name, as "Users" does, because the request's file ends in ".yml". Some
// names are numbered with no sibling of that name: "opencollection", "Folder" and "secrets.local"
// as requests, "environments" and "node_modules" as folders. ".git" and ".selvor" lose their dot
// instead and need no number.
TEST(AssignTreeStorageIds, SiblingsGetUniqueFileNamesClearOfTheReadersOwn) {
  std::vector<CollectionNode> tree = {
      request("Get user"),
      request("get user"),
      request("\u00dcber"),
      request("\u00fcber"),
      folder("Users", {folder("admin", {request("get-user")})}),
      request("Users"),
      request("a/b: c?"),
      request(" - . "),
      folder("..."),
      request("opencollection"),
      request("Folder"),
      request("secrets.local"),
      folder("environments", {request("x")}),
      folder("node_modules"),
      folder(".git"),
      folder(".selvor"),
  };
  assign_tree_storage_ids(tree, "");
  // A child's id is built from its parent's name on disk, not the name shown: "x" sits under
  // "environments 1". Folder ids carry "oc-folder-" before the path, request ids just "oc-". A
  // name with nothing usable in it falls back to "request" or "folder".
  EXPECT_EQ(ids_of(tree), (std::vector<std::string>{
                              "oc-Get user.yml",
                              "oc-get user 1.yml",
                              "oc-\u00dcber.yml",
                              // Case beyond ASCII too: one file on a case-insensitive disk.
                              "oc-\u00fcber 1.yml",
                              "oc-folder-Users",
                              "oc-folder-Users/admin",
                              "oc-Users/admin/get-user.yml",
                              "oc-Users.yml",
                              "oc-a-b- c-.yml",
                              "oc-request.yml",
                              "oc-folder-folder",
                              "oc-opencollection 1.yml",
                              "oc-Folder 1.yml",
                              "oc-secrets.local 1.yml",
                              "oc-folder-environments 1",
                              "oc-environments 1/x.yml",
                              "oc-folder-node_modules 1",
                              "oc-folder-git",
                              "oc-folder-selvor",
                          }));
  // Siblings keep the order they came in.
  EXPECT_EQ(std::get<RequestItem>(tree[1]).order, 2);
  // Order counts from 1, with folders and requests in one sequence: index 4 gets 5.
  EXPECT_EQ(std::get<FolderNode>(tree[4]).order, 5);
}

// A Bruno folder's scripts name requests by their files: the collection folder keeps the
// `.bru` files' stems and the directories' names where the names shown differ.
TEST(AssignTreeStorageIds, ABrunoFolderKeepsItsFileNames) {
  support::TempDir dir;
  const fs::path root = dir.path() / "shop";
  auto write = [&](const fs::path &at, const std::string &text) {
    fs::create_directories((root / at).parent_path());
    support::write_text_file(root / at, text);
  };
  write("bruno.json", R"({"version": "1", "name": "Shop"})");
  // The directory is CSRF while folder.bru names it otherwise, so the id and the name shown can be
  // told apart further down. The request after it does the same with its file stem.
  write("scripts/CSRF/folder.bru", "meta {\n  name: Cross-site requests\n}\n");
  write("scripts/CSRF/Auth_CreateTokenCSRF.bru",
        "meta {\n  name: Auth - CreateToken - CSRF\n}\n\npost {\n  url: http://h/auth\n}\n");
  write("core/Login.bru", "get {\n  url: http://h/login\n}\n");
  // Differs from the file before it in case alone, so the expected list needs a disk on which both
  // can exist.
  write("core/login.bru", "meta {\n  name: Login\n}\n\nget {\n  url: http://h/login\n}\n");
  auto imported = importing::import_bru_folder(root, {});
  // Stops the test on failure, as the next lines dereference the result.
  ASSERT_TRUE(imported) << imported.error();
  // Called without fresh ids or an insertion, since storage ids are all this test needs. Only the
  // `.bru` file names and directories go into them.
  prepare_import_result(*imported, ScriptSyntax::scrivel);
  const auto &items = imported->collections.at(0).items;
  // "core" precedes "scripts" although it was written later: the order does not follow that of the
  // writes.
  EXPECT_EQ(ids_of(items), (std::vector<std::string>{
                               "oc-folder-core",
                               "oc-core/Login.yml",
                               // Apart on a disk that tells case apart, one where none does.
                               "oc-core/login 1.yml",
                               "oc-folder-scripts",
                               "oc-folder-scripts/CSRF",
                               "oc-scripts/CSRF/Auth_CreateTokenCSRF.yml",
                           }));
  // The names shown stay the requests' and folders' own.
  const auto &csrf = std::get<FolderNode>(std::get<FolderNode>(items.at(1)).children.at(0));
  EXPECT_EQ(csrf.name, "Cross-site requests");
  EXPECT_EQ(std::get<RequestItem>(csrf.children.at(0)).name, "Auth - CreateToken - CSRF");
}

// Everything that can clash does: both collections share a name and an id, and their environments
// share an id with the workspace one. The linked path is a leftover that an import must not keep.
importing::ImportResult two_collections() {
  importing::ImportResult r =
      importing::empty_import_result(importing::ImportKind::PostmanCollection);
  for (const char *name : {"API", "API"}) {
    LibraryCollection c;
    c.id = "import-collection-1";
    c.name = name;
    c.linked_path = "/elsewhere";
    c.items = {request("List"), folder("Orders", {request("Get")})};
    c.environments = {{"import-environment-1", "Dev", {}, 0}};
    r.collections.push_back(c);
  }
  r.environments = {{"import-environment-1", "Shop env", {}, 0}};
  // Two requests in each of two collections, "List" and the "Get" inside "Orders". The count is
  // set by hand here, and the status line reports it.
  r.request_count = 4;
  return r;
}

TEST(ReassignImportIds, EveryCollectionAndEnvironmentGetsAFreshUuid) {
  const std::string taken = uuid_v7();
  importing::ImportResult fresh = reassign_import_ids(two_collections(), {taken, "c-old"});
  // Starts with the id already in use, so handing that one out again fails just as a repeat among
  // the new ones does.
  IdSet seen{taken};
  auto check = [&](const std::string &id) {
    EXPECT_TRUE(testing::is_uuid_text(id)) << id;
    // In the 8-4-4-4-12 layout, index 14 is the first digit of the third group, which holds the
    // UUID version.
    EXPECT_EQ(id[14], '7') << id;
    EXPECT_TRUE(seen.insert(id).second) << id;
  };
  // Collections and their environments go through the same set, so an id must be unique across
  // both kinds, not only within one.
  for (const auto &c : fresh.collections) {
    check(c.id);
    EXPECT_TRUE(c.linked_path.empty());
    for (const auto &env : c.environments)
      check(env.id);
    // Tree ids are the insertion's.
    EXPECT_EQ(std::get<RequestItem>(c.items[0]).id, "");
  }
  check(fresh.environments[0].id);
}

// Each test starts with one collection in the library, so imported ones begin at index 1 and, its
// order being 4, at order 5. The storage records calls, which lets a test count saves.
class InsertTest : public ::testing::Test {
protected:
  void SetUp() override {
    app.services.storage = storage;
    app.data_folder = dir.path();
    LibraryCollection old;
    old.id = "c-old";
    old.order = 4;
    // This folder is never created on disk. The name "Shop" is taken only because a collection
    // links to it, which the test with a chosen environment relies on.
    old.linked_path = (dir.path() / "imported-collections" / "Shop").string();
    collections_mut(app).push_back(old);
  }
  support::TempDir dir;
  SelvorApp app;
  std::shared_ptr<testing::RecordingStorage> storage =
      std::make_shared<testing::RecordingStorage>();
};

TEST_F(InsertTest, ACollectionFolderIsNamedAsItsFilesAre) {
  const std::pair<std::string, std::string> cases[] = {
      {"\u00a0Ops\u0085", "Ops-"}, // a leading no-break space goes, a C1 control is a dash
      {"...", "collection"},
      {"a/b: c?", "a-b- c-"},
  };
  // The three cases run on one app, one after another. Their folder names differ, so none gets a
  // number, and back() is the collection just added.
  const fs::path base = dir.path() / "imported-collections";
  for (const auto &[name, folder] : cases) {
    importing::ImportResult r =
        importing::empty_import_result(importing::ImportKind::PostmanCollection);
    LibraryCollection c;
    c.name = name;
    r.collections.push_back(c);
    (void)insert_import_result(app, std::move(r));
    EXPECT_EQ(fs::path(app.collections().back().linked_path), base / folder) << name;
  }
}

TEST_F(InsertTest, CollectionsGetFoldersOfTheirOwnAndShowOpened) {
  // A folder on disk that no collection uses is taken all the same.
  fs::create_directories(dir.path() / "imported-collections" / "API");
  // The sidebar is set to another view and collapsed first, so that the checks below prove the
  // insertion changes both.
  app.sidebar_view = SidebarView::history;
  app.layout.sidebar_collapsed = true;
  const ImportSummary s = insert_import_result(app, two_collections());
  ASSERT_EQ(app.collections().size(), 3u);
  // References are taken after the insertion, which adds to this list. Index 0 is the fixture's
  // collection.
  const auto &a = app.collections()[1], &b = app.collections()[2];
  const fs::path base = dir.path() / "imported-collections";
  // "API" is taken by the folder on disk, so the first collection gets 1. The second gets 2
  // although "API 1" does not exist on disk: the first one's linked path is enough to claim it.
  EXPECT_EQ(fs::path(a.linked_path), base / "API 1");
  EXPECT_EQ(fs::path(b.linked_path), base / "API 2");
  EXPECT_EQ(a.order, 5);
  EXPECT_EQ(b.order, 6);
  EXPECT_NE(a.id, b.id);
  // Ids are relative to the collection's own folder and hold nothing of its name or number.
  EXPECT_EQ(ids_of(a.items),
            (std::vector<std::string>{"oc-List.yml", "oc-folder-Orders", "oc-Orders/Get.yml"}));
  // Environment ids are the ones the folder reads back; the first is chosen.
  ASSERT_EQ(a.environments.size(), 1u);
  // The plain UUID given when ids were reassigned is replaced here by one under the collection's
  // id.
  EXPECT_TRUE(a.environments[0].id.starts_with(a.id + "/")) << a.environments[0].id;
  EXPECT_EQ(a.selected_environment_id, a.environments[0].id);
  EXPECT_TRUE(app.expanded_collections.contains(a.id));
  EXPECT_TRUE(app.expanded_collections.contains(b.id));
  EXPECT_EQ(app.sidebar_view, SidebarView::collections);
  EXPECT_FALSE(app.layout.sidebar_collapsed);
  // One save covers both collections and the workspace environment.
  EXPECT_EQ(storage->saves(), 1);
  // Nothing is created on disk by the insertion itself.
  EXPECT_FALSE(fs::exists(base / "API 1"));
  // No workspace environment was chosen: the imported one is.
  ASSERT_EQ(app.environments.size(), 1u);
  EXPECT_EQ(app.active_environment_id, app.environments[0].id);
  // With the global tab open, the environment being edited is the one just made active.
  app.env_panel_tab = EnvPanelTab::global;
  EXPECT_EQ(sidebar::env_editing_id(app), app.environments[0].id);
  // The first collection names the import. Only the workspace environment is counted; the "Dev" in
  // each of the two collections is not, or this would say 3.
  EXPECT_EQ(s.status, "Imported \"API\": 4 requests, 1 environment");
  EXPECT_EQ(s.environment_count, 1u);
}

// A count of zero is left out of the line as long as the other one has something to report. With
// neither, "0 requests" is shown, and the name falls back to "Import".
TEST_F(InsertTest, StatusLines) {
  auto only_env = importing::empty_import_result(importing::ImportKind::PostmanEnvironment);
  only_env.environments = {{"e", "Dev", {}, 0}};
  auto nothing = importing::empty_import_result(importing::ImportKind::Unrecognized);
  auto skipped = importing::empty_import_result(importing::ImportKind::BrunoCollection);
  LibraryCollection c;
  c.name = "";
  skipped.collections = {c};
  skipped.request_count = 1;
  importing::add_skipped(skipped, "a", "no URL");
  importing::add_skipped(skipped, "b", "no URL");
  // A warning does not count as skipped: with the two lines above it the status still says 2.
  importing::add_warning(skipped, "c", "auth");
  const struct {
    importing::ImportResult result;
    std::string status;
  } cases[] = {
      {only_env, "Imported \"Dev\": 1 environment"},
      {nothing, "Imported \"Import\": 0 requests"},
      {skipped, "Imported \"\": 1 request (2 skipped)"},
  };
  // Order matters: the first two rows add no collection, and the last one adds the collection that
  // back() returns after the loop.
  for (const auto &k : cases)
    EXPECT_EQ(insert_import_result(app, k.result).status, k.status);
  // A collection without a usable name is kept in the folder "collection".
  EXPECT_EQ(fs::path(app.collections().back().linked_path).filename(), "collection");
}

// The counterpart of the test in which no environment was chosen: here the active one must stay,
// and the user is told so twice, at the end of the status line and in an issue.
TEST_F(InsertTest, AChosenEnvironmentStaysAndTheImportSaysHowToUseTheNewOne) {
  app.environments = {{"env-live", "Live", {}, 0}};
  app.active_environment_id = "env-live";
  app.globals = {{"host", "kept", true, false, false, std::nullopt}};
  auto r = importing::empty_import_result(importing::ImportKind::PostmanCollection);
  LibraryCollection c;
  c.name = "Shop";
  r.collections = {c};
  // The collection has no items, so the 12 in the status line comes from this field and not from
  // walking the tree.
  r.request_count = 12;
  r.environments = {{"e", "Shop env", {}, 0}};
  // "host" is set in the workspace already and "token" is not, so one is left as it is and the
  // other added: two globals at the end, not three.
  r.globals = Environment{"g",
                          "Globals",
                          {{"host", "new", true, false, false, std::nullopt},
                           {"token", "t", true, false, false, std::nullopt}}};
  const ImportSummary s = insert_import_result(app, r);
  EXPECT_EQ(s.status, "Imported \"Shop\": 12 requests, 1 environment \u2014 select environment "
                      "\"Shop env\" to use it");
  EXPECT_EQ(app.active_environment_id, "env-live");
  // The notice is labelled with the collection's name, not the environment's, and is a warning, as
  // nothing was left out.
  ASSERT_EQ(s.issues.size(), 1u);
  EXPECT_EQ(s.issues[0].label, "Shop");
  EXPECT_FALSE(s.issues[0].skipped);
  EXPECT_EQ(s.issues[0].message,
            "Imported environment \"Shop env\" is not the active one \u2014 an import never "
            "re-points existing requests, so select it to resolve the variables this "
            "collection uses");
  // The second collection of that name goes beside the first.
  EXPECT_EQ(fs::path(app.collections().back().linked_path).filename(), "Shop 1");
  ASSERT_EQ(app.globals.size(), 2u);
  EXPECT_EQ(app.globals[0].value, "kept");
  EXPECT_EQ(app.globals[1].key, "token");
}

TEST(ConvertImportScripts, OnlyForeignScriptsWithCodeChangeSyntax) {
  auto r = importing::empty_import_result(importing::ImportKind::PostmanCollection);
  LibraryCollection c;
  // One script for each path: foreign with code, already in the app's own syntax, foreign but
  // blank, and already in Bruno's. Only the first may change below.
  c.runtime.scripts = {
      {ScriptKind::after_response, "pm.test('ok', () => {});", ScriptSyntax::postman},
      {ScriptKind::after_response, "test(\"ok\", fn() {})", ScriptSyntax::scrivel},
      {ScriptKind::after_response, "  \n ", ScriptSyntax::postman},
      {ScriptKind::after_response, "bru.setVar('a', 1);", ScriptSyntax::bruno}};
  RequestItem item;
  item.request.runtime.scripts = {
      {ScriptKind::after_response, "pm.test('ok', () => {});", ScriptSyntax::postman}};
  c.items = {item};
  r.collections = {c};
  // The copy is converted first, so r serves as the untouched original to compare with and is
  // still unconverted for the second half.
  importing::ImportResult scrivel = r;
  convert_import_scripts(scrivel, ScriptSyntax::scrivel);
  EXPECT_EQ(scrivel, r);

  // Now r itself changes, while c keeps the scripts as they were.
  convert_import_scripts(r, ScriptSyntax::bruno);
  const auto &s = r.collections[0].runtime.scripts;
  EXPECT_EQ(s[0].syntax, ScriptSyntax::bruno);
  EXPECT_NE(s[0].code.find("test("), std::string::npos) << s[0].code;
  EXPECT_EQ(s[1], c.runtime.scripts[1]);
  // Blank code is passed over altogether, its syntax mark included: it still says Postman.
  EXPECT_EQ(s[2], c.runtime.scripts[2]);
  EXPECT_EQ(s[3], c.runtime.scripts[3]);
  EXPECT_EQ(std::get<RequestItem>(r.collections[0].items[0]).request.runtime.scripts[0].syntax,
            ScriptSyntax::bruno);
}

// The source's name goes in front of a label unless the label starts with it already: "Orders"
// becomes "Shop / Orders", and "Shop / Orders" is not given a second "Shop". Entries already in
// the list are left alone.
TEST(AppendIssues, LabelsGoUnderTheSourcesName) {
  std::vector<ImportIssue> into{{"first", "m", true}};
  append_issues(into, "Shop",
                {{"", "a", false}, {"Shop / Orders", "b", true}, {"Orders", "c", false}});
  EXPECT_EQ(into.size(), 4u);
  EXPECT_EQ(into[1].label, "Shop");
  EXPECT_EQ(into[2].label, "Shop / Orders");
  EXPECT_EQ(into[3].label, "Shop / Orders");
  std::vector<ScriptTranslation> stats;
  append_script_stats(stats, "Shop", {{"Login", 2, 0}});
  EXPECT_EQ(stats[0].label, "Shop / Login");
}

// Counts follow the status line's rule, with a zero left out unless both are zero, and 1 takes the
// singular. An unrecognized kind drops out together with its separator.
TEST(ImportSourceLabel, NameKindAndCounts) {
  const struct {
    importing::ImportKind kind;
    std::uint64_t requests, environments;
    std::string label;
  } cases[] = {
      {importing::ImportKind::PostmanCollection, 12, 1,
       "\"Shop\" \u00b7 Postman collection \u00b7 12 requests, 1 environment"},
      {importing::ImportKind::Insomnia, 1, 0, "\"Shop\" \u00b7 Insomnia \u00b7 1 request"},
      {importing::ImportKind::PostmanEnvironment, 0, 2,
       "\"Shop\" \u00b7 Postman environment \u00b7 2 environments"},
      {importing::ImportKind::Unrecognized, 0, 0, "\"Shop\" \u00b7 0 requests"},
  };
  for (const auto &c : cases) {
    ImportSummary s;
    s.name = "Shop";
    s.kind = c.kind;
    s.request_count = c.requests;
    s.environment_count = c.environments;
    EXPECT_EQ(import_source_label(s), c.label);
  }
}

// One summary grows over three calls on the same app and state, and each call replaces the report.
// A plain import keeps its report but leaves the dialog closed.
TEST(ApplyImportSummary, SkippedLinesFirstAndTheDialogOpensWhereItHelps) {
  SelvorApp app;
  ImportState state;
  ImportSummary s;
  s.name = "Shop";
  s.status = "Imported \"Shop\": 1 request";
  s.kind = importing::ImportKind::PostmanCollection;
  s.request_count = 1;
  apply_import_summary(app, state, s);
  EXPECT_FALSE(app.shell.overlays.import_report_open);
  EXPECT_EQ(app.status_message, s.status);
  ASSERT_TRUE(state.report);
  EXPECT_EQ(state.report->source_label, "\"Shop\" \u00b7 Postman collection \u00b7 1 request");

  // Script statistics alone, without an issue, are enough to open the dialog.
  s.script_stats = {{"Login", 1, 0}};
  apply_import_summary(app, state, s);
  EXPECT_TRUE(app.shell.overlays.import_report_open);
  EXPECT_EQ(app.shell.import_report_filter, 3);

  // The statistics are still in the summary, so the filter going from 3 to 0 shows that issues
  // take precedence over them.
  s.issues = {{"w", "warn", false}, {"s1", "skip", true}, {"s2", "skip", true}};
  apply_import_summary(app, state, s);
  EXPECT_EQ(app.shell.import_report_filter, 0);
  // Taken after the last call, since the earlier reports have been replaced. Skipped entries move
  // ahead of the warning and keep their own order, s1 before s2.
  const auto &issues = state.report->issues;
  EXPECT_EQ(issues[0].label, "s1");
  EXPECT_EQ(issues[1].label, "s2");
  EXPECT_EQ(issues[2].label, "w");
}

TEST(OpencollectionFolderFor, OurFoldersAndTheirManifests) {
  support::TempDir dir;
  // "ours" gets both manifests, to show that its own decides even with a bruno.json beside it;
  // "bruno" has just the one.
  const fs::path ours = dir.path() / "ours", bruno = dir.path() / "bruno";
  support::write_text_file(ours / "opencollection.yml", "opencollection: 1.0.0\n");
  support::write_text_file(ours / "bruno.json", "{}");
  support::write_text_file(bruno / "bruno.json", R"({"name":"b","version":"1"})");
  EXPECT_EQ(opencollection_folder_for(ours), ours);
  EXPECT_EQ(opencollection_folder_for(ours / "opencollection.yml"), ours);
  // A bare file name has an empty parent path, which comes back as the current folder.
  EXPECT_EQ(opencollection_folder_for(fs::path("opencollection.yml")), fs::path("."));
  EXPECT_EQ(opencollection_folder_for(bruno), std::nullopt);
  const fs::path plain = dir.path() / "plain";
  fs::create_directories(plain);
  fs::create_directories(bruno / "requests");
  EXPECT_EQ(opencollection_folder_for(bruno / "requests"), std::nullopt) << "inside a Bruno folder";
  EXPECT_EQ(opencollection_folder_for(plain), plain) << "read as ours, which names what it lacks";
  EXPECT_EQ(opencollection_folder_for(dir.path() / "Opencollection.yml"), std::nullopt);
  // Naming the Bruno manifest itself asks for a Bruno import, even though its folder given as a
  // folder counts as ours.
  EXPECT_EQ(opencollection_folder_for(ours / "bruno.json"), std::nullopt);
  EXPECT_EQ(path_or_dot(""), fs::path("."));
}

} // namespace
} // namespace selvor
