/*
 * Checks how Insomnia's local data is found, read, listed and exported, both as NeDB files with
 * one JSON document a line and as a project folder with one file a document. The fixture's store
 * method writes a small set of linked documents, and most tests follow parentId through it from
 * requests up to workspaces. The last test also covers how Insomnia and Yaak stores are told
 * apart. Results depend on the environment set by DiscoverHome.
 */
#include "discover_home.h"

#include "domain/import/import_file.h"
#include "domain/json/reader.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using namespace selvor::onboarding;
using discover_test::folder_state;
namespace fs = std::filesystem;

// Reduces a collection to "id=name" texts in its own order, with nothing after the sign when a
// document has no name.
std::vector<std::string> names(const InsomniaCollection &collection) {
  std::vector<std::string> out;
  for (const auto &[id, document] : collection)
    out.push_back(id + "=" + (document.find("name") ? document.find("name")->text() : ""));
  return out;
}

TEST(InsomniaNedb, TheLastLineOfAnIdIsItsState) {
  // Later lines replace earlier ones, so a ends as "second", and the $$deleted line removes c.
  // Deleting an id that was not there does no harm. Lines that are no JSON object or lack a text
  // _id are skipped without ending the read, trailing blanks and a carriage return are accepted,
  // and the last line needs no line feed.
  const auto parsed = parse_nedb_text("{\"_id\":\"a\",\"name\":\"first\"}\n"
                                      "{\"_id\":\"b\",\"name\":\"bee\"}   \r\n"
                                      "\n"
                                      "not json\n"
                                      "[1,2]\n"
                                      "{\"name\":\"no id\"}\n"
                                      "{\"_id\":7,\"name\":\"number id\"}\n"
                                      "{\"$$indexCreated\":{\"fieldName\":\"parentId\"}}\n"
                                      "{\"_id\":\"a\",\"name\":\"second\"}\n"
                                      "{\"_id\":\"c\",\"name\":\"sea\"}\n"
                                      "{\"$$deleted\":true,\"_id\":\"c\"}\n"
                                      "{\"$$deleted\":true,\"_id\":\"never\"}");
  EXPECT_EQ(names(parsed), (std::vector<std::string>{"a=second", "b=bee"}));
}

class InsomniaDiscover : public discover_test::DiscoverHome {
protected:
  fs::path data() const { return home() / ".config/Insomnia"; }
  // The folder comes in as a full path, while write takes one relative to home, so it is converted
  // first. It must therefore lie under home().
  void nedb(const fs::path &folder, std::string_view collection, const std::string &lines) const {
    write(fs::relative(folder, home()) / ("insomnia." + std::string(collection) + ".db"), lines);
  }
  // Fills a folder with documents whose links matter to the tests. wrk_c owns fld_1, which holds
  // req_1 and greq_1, and it owns greq_2 directly. The mock-server workspace wrk_m is there to be
  // left out of the list, and wrk_a has a blank name and no parent.
  void store(const fs::path &folder) const {
    nedb(folder, "Workspace",
         "{\"_id\":\"wrk_c\",\"name\":\"charlie\",\"parentId\":\"proj_b\",\"scope\":\"collection\"}"
         "\n"
         "{\"_id\":\"wrk_a\",\"name\":\"  \",\"parentId\":null,\"scope\":\"collection\"}\n"
         "{\"_id\":\"wrk_b\",\"name\":\"Bravo\",\"parentId\":\"proj_a\",\"scope\":\"design\"}\n"
         "{\"_id\":\"wrk_m\",\"name\":\"Mock\",\"scope\":\"mock-server\"}\n"
         "{\"_id\":\"wrk_e\",\"name\":\"Alpha\",\"parentId\":\"proj_b\",\"scope\":\"environment\"}"
         "\n");
    nedb(folder, "Project",
         "{\"_id\":\"proj_a\",\"name\":\"apis\"}\n{\"_id\":\"proj_b\",\"name\":\"Backend\"}\n");
    // fld_loop is its own parent, so a walk up from it must notice the loop or it would not end.
    // req_2 sits inside and therefore belongs to no workspace.
    nedb(
        folder, "RequestGroup",
        "{\"_id\":\"fld_1\",\"parentId\":\"wrk_c\",\"name\":\"Folder\",\"type\":\"RequestGroup\"}\n"
        "{\"_id\":\"fld_loop\",\"parentId\":\"fld_loop\",\"name\":\"Loop\"}\n");
    nedb(folder, "Request",
         "{\"_id\":\"req_1\",\"parentId\":\"fld_1\",\"name\":\"Get\",\"method\":\"GET\","
         "\"url\":\"https://example.test/get\",\"type\":\"Request\"}\n"
         "{\"_id\":\"req_2\",\"parentId\":\"fld_loop\",\"name\":\"Lost\",\"method\":\"GET\","
         "\"url\":\"https://example.test/lost\"}\n");
    nedb(folder, "GrpcRequest",
         "{\"_id\":\"greq_1\",\"parentId\":\"fld_1\",\"name\":\"G1\"}\n"
         "{\"_id\":\"greq_2\",\"parentId\":\"wrk_c\",\"name\":\"G2\"}\n");
    nedb(folder, "Environment",
         "{\"_id\":\"env_1\",\"parentId\":\"wrk_c\",\"name\":\"Base\",\"data\":{\"host\":"
         "\"example.test\"}}\n");
    nedb(folder, "CookieJar", "{\"_id\":\"jar_1\",\"parentId\":\"wrk_c\",\"name\":\"Jar\"}\n");
    // uts_2 belongs to wrk_b and has to stay out of an export of wrk_c.
    nedb(folder, "UnitTestSuite",
         "{\"_id\":\"uts_1\",\"parentId\":\"wrk_c\",\"name\":\"Suite\"}\n"
         "{\"_id\":\"uts_2\",\"parentId\":\"wrk_b\",\"name\":\"Other\"}\n");
    nedb(folder, "UnitTest", "{\"_id\":\"ut_1\",\"parentId\":\"uts_1\",\"name\":\"Test\"}\n");
  }
};

TEST_F(InsomniaDiscover, ListsWorkspacesSortedWithTheirSummaries) {
  store(data());
  const auto before = folder_state(data());
  const auto scan = scan_insomnia_store();
  EXPECT_TRUE(scan.installed);
  EXPECT_EQ(scan.install_note, "Found Insomnia data at " + data().string());
  EXPECT_EQ(scan.data_folder, data());
  EXPECT_EQ(scan.error, std::nullopt);
  std::vector<std::tuple<std::string, std::string, std::optional<std::string>, std::string>> got;
  got.reserve(scan.workspaces.size());
  for (const auto &w : scan.workspaces)
    got.emplace_back(w.id, w.name, w.project, w.summary);
  // The workspace without a project comes first, then projects in byte order, where the capital B
  // of Backend precedes the small a of apis, and names within a project. For wrk_c the one request
  // is req_1, reached through its folder, and the two skipped are greq_1 and greq_2. The
  // environment workspace shows a fixed text and no count.
  const decltype(got) expected{
      {"wrk_a", "Untitled workspace", std::nullopt, "0 requests"},
      {"wrk_e", "Alpha", "Backend", "Global environments"},
      {"wrk_c", "charlie", "Backend", "1 request \u2022 2 gRPC/WebSocket/other (skipped)"},
      {"wrk_b", "Bravo", "apis", "Design document \u2022 0 requests"},
  };
  EXPECT_EQ(got, expected);
  // Scanning must leave names, sizes and modification times in the store as they were.
  EXPECT_EQ(folder_state(data()), before);
}

TEST_F(InsomniaDiscover, ExportHoldsWhatDescendsFromTheWorkspace) {
  store(data());
  const auto read = read_insomnia_store(data());
  ASSERT_TRUE(read) << read.error();
  auto document = build_insomnia_export(*read, "wrk_c");
  ASSERT_TRUE(document) << document.error();
  EXPECT_EQ(document->find("__export_format")->text(), "4");
  // Just the ending is fixed here, so the text before it may change without breaking the test.
  EXPECT_TRUE(document->find("__export_source")->text().ends_with(" (local data)"));
  std::vector<std::string> got;
  for (const auto &resource : document->find("resources")->items()) {
    // The store's own type field must be gone, as on fld_1 and req_1, because the export names the
    // kind in _type.
    EXPECT_EQ(resource.find("type"), nullptr);
    got.push_back(resource.find("_type")->text() + ":" + resource.find("_id")->text());
  }
  // Parents come before what they hold: the workspace, then its direct children, then the test in
  // the suite and the two requests in the folder. req_2 and uts_2 do not descend from wrk_c and
  // are absent.
  EXPECT_EQ(got, (std::vector<std::string>{
                     "workspace:wrk_c", "request_group:fld_1", "environment:env_1",
                     "cookie_jar:jar_1", "unit_test_suite:uts_1", "grpc_request:greq_2",
                     "unit_test:ut_1", "request:req_1", "grpc_request:greq_1"}));
  EXPECT_EQ(build_insomnia_export(*read, "wrk_gone").error(),
            "That Insomnia workspace no longer exists");

  // The export has to be readable by the importer as well. It counts one request although three
  // request documents went in, since the two gRPC ones are not counted.
  auto imported = importing::import_insomnia_export(*document, {});
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_EQ(imported->request_count, 1u);
}

TEST_F(InsomniaDiscover, TheDataPathVariableComesFirst) {
  store(data());
  const auto other = home() / "elsewhere";
  store(other);
  setenv("INSOMNIA_DATA_PATH", other.c_str(), 1);
  // The folder from the variable leads, but the usual one stays in the list behind it.
  EXPECT_EQ(insomnia_data_folders(), (std::vector<fs::path>{other, data()}));
  EXPECT_EQ(detect_insomnia_install().detail, "Found Insomnia data at " + other.string());
  // Now the variable names the usual folder, which must not appear a second time.
  setenv("INSOMNIA_DATA_PATH", data().c_str(), 1);
  EXPECT_EQ(insomnia_data_folders().size(), 1u) << "one folder named twice is listed once";
}

TEST_F(InsomniaDiscover, WithoutAWorkspaceFileNothingIsListed) {
  // A request file alone does not make a folder a store, since the workspace file is what
  // identifies one. The scan reports no data folder, whereas listing the folder directly gives an
  // error that names the file.
  write(".config/Insomnia/insomnia.Request.db", "{\"_id\":\"req_1\"}\n");
  const auto scan = scan_insomnia_store();
  EXPECT_FALSE(scan.data_folder);
  EXPECT_TRUE(scan.workspaces.empty());
  EXPECT_EQ(list_insomnia_workspaces(data()).error(),
            "Could not read " + (data() / "insomnia.Workspace.db").string() + ": not found");
}

TEST_F(InsomniaDiscover, AProjectKeptInGit) {
  // Writes documents in the three accepted spellings, .yaml, .yml and .json. The broken YAML file
  // is passed over without failing the read, and notes.txt is ignored for its extension although
  // its contents would fit.
  write("project/.insomnia/Workspace/wrk_1.yaml",
        "_id: wrk_1\ntype: Workspace\nname: Kept\nscope: collection\n");
  write("project/.insomnia/Request/req_1.yml",
        "_id: req_1\nparentId: wrk_1\nname: One\nmethod: GET\nurl: https://example.test/one\n");
  write("project/.insomnia/Request/no-id.json",
        "{\"parentId\":\"wrk_1\",\"name\":\"Two\",\"method\":\"POST\",\"url\":\"https://e.test\"}");
  write("project/.insomnia/Request/broken.yaml", "a: [unclosed\n");
  write("project/.insomnia/Request/notes.txt", "_id: x\nparentId: wrk_1\n");
  const auto project = home() / "project";
  // Both the project and its .insomnia folder are recognised, but not a folder that merely has
  // such a project below it.
  EXPECT_TRUE(is_insomnia_document_folder(project));
  EXPECT_TRUE(is_insomnia_document_folder(project / ".insomnia"));
  EXPECT_FALSE(is_insomnia_document_folder(home()));
  const auto requests = read_insomnia_collection(project, "Request");
  ASSERT_TRUE(requests);
  // A document without _id takes its file name without the extension, here no-id.
  EXPECT_EQ(names(*requests), (std::vector<std::string>{"no-id=Two", "req_1=One"}));
  auto listed = list_insomnia_workspaces(project);
  ASSERT_TRUE(listed) << listed.error();
  ASSERT_EQ(listed->size(), 1u);
  // The request without an _id counts too, since its parentId names the workspace.
  EXPECT_EQ((*listed)[0].summary, "2 requests");
}

TEST_F(InsomniaDiscover, NativeStoreDetectionAndMerge) {
  store(data());
  const auto project = home() / "project";
  write("project/.insomnia/Workspace/wrk_1.yaml", "_id: wrk_1\nname: Kept\n");
  // Three folders down is still found, while the next one, five down, is not; the search depth is
  // limited. The copy under node_modules is not found at any depth.
  write("yaak/sub/a/b/yaak.wk_1.yaml", "model: workspace\nid: wk_1\nname: Synced\n");
  write("deep/1/2/3/4/5/yaak.wk_1.yaml", "model: workspace\nid: wk_1\n");
  write("mods/node_modules/yaak.wk_1.yaml", "model: workspace\nid: wk_1\n");
  write("loose/yaak.fl_1.yml", "model: folder\nid: fl_1\n");
  // Both kinds of store are present in this folder, and the Insomnia file decides.
  write("both/insomnia.Workspace.db", "");
  write("both/db.sqlite", "");
  write("files/store.SQLITE3", "");
  write("files/other.db", "");
  using K = importing::NativeStoreKind;
  // Pairs a chosen path with the store it stands for, or nullopt. A file inside an Insomnia store
  // leads back to the folder that holds the store, even from .insomnia/Workspace up to the
  // project. The SQLITE3 extension counts in capitals too, but a .db file with another name is not
  // taken for a store.
  const std::vector<std::pair<fs::path, std::optional<importing::NativeStore>>> cases{
      {data(), importing::NativeStore{K::InsomniaData, data()}},
      {data() / "insomnia.Request.db", importing::NativeStore{K::InsomniaData, data()}},
      {project, importing::NativeStore{K::InsomniaData, project}},
      {project / ".insomnia/Workspace/wrk_1.yaml",
       importing::NativeStore{K::InsomniaData, project}},
      {home() / "both", importing::NativeStore{K::InsomniaData, home() / "both"}},
      {home() / "yaak", importing::NativeStore{K::YaakWorkspaceFolder, home() / "yaak"}},
      {home() / "deep", std::nullopt},
      {home() / "mods", std::nullopt},
      {home() / "loose/yaak.fl_1.yml",
       importing::NativeStore{K::YaakWorkspaceFolder, home() / "loose"}},
      {home() / "files/store.SQLITE3",
       importing::NativeStore{K::YaakDatabase, home() / "files/store.SQLITE3"}},
      {home() / "files/other.db", std::nullopt},
  };
  for (const auto &[path, expected] : cases)
    EXPECT_EQ(importing::detect_native_store(path), expected) << path;

  auto merged = importing::import_native_store(data(), {});
  ASSERT_TRUE(merged) << merged.error();
  EXPECT_EQ(merged->source, importing::ImportSource::Insomnia);
  // The workspaces of the store are merged into one result. req_2 is not in it, as it hangs on the
  // looping folder and has no workspace.
  EXPECT_EQ(merged->request_count, 1u);
  // Detection accepts this path by its file name alone. Importing needs a workspace file in the
  // folder, and the folder holds just a yaak.fl_ one, so the error appears at this later step.
  EXPECT_EQ(importing::import_native_store(home() / "loose/yaak.fl_1.yml", {}).error(),
            "No Yaak workspace file (yaak.<id>.yaml) found in this folder");
  auto synced = importing::import_native_store(home() / "yaak", {});
  ASSERT_TRUE(synced) << synced.error();
  ASSERT_EQ(synced->collections.size(), 1u);
  // The name comes from the workspace file three folders further down, so the import searches as
  // deep as the detection did.
  EXPECT_EQ(synced->collections[0].name, "Synced");
}

} // namespace
