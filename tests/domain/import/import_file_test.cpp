/*
 * Checks how imported text and paths are classified, and how deep the Postman and Bruno importers
 * follow nested folders. The first two tests are tables: parsed JSON goes to sniff_import_format,
 * raw text goes to import_file, which answers with a result or an error message. The folder test
 * builds a real tree in a temporary directory and for a moment changes the working directory of
 * the whole process. The depth test skips sniffing and calls two importers directly on generated
 * documents.
 */
#include "domain/import/import_file.h"

#include "domain/json/reader.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace selvor;
using namespace selvor::importing;
namespace fs = std::filesystem;

TEST(ImportFile, SniffsEachFormat) {
  using S = ImportSource;
  // Several rows carry the marks of two formats and so pin which one wins: an openapi string beats
  // a wrapped collection, and yaakSchema with an array of resources falls through to Postman once
  // item and info are there. A mark with the wrong JSON type does not count, so {"openapi":3} is
  // unrecognized while {"openapi":"3.1.0"} is not.
  const std::vector<std::pair<const char *, S>> rows = {
      {R"([1])", S::Unrecognized},
      {R"("text")", S::Unrecognized},
      {R"({"openapi":"3.1.0"})", S::OpenApi},
      {R"({"openapi":3})", S::Unrecognized},
      {R"({"yaakSchema":4,"resources":{}})", S::YaakWorkspace},
      {R"({"yaakSchema":4,"resources":[]})", S::Unrecognized},
      {R"({"yaakSchema":4,"resources":[],"item":[],"info":1})", S::PostmanCollection},
      {R"({"type":"collection.insomnia.rest/5.0"})", S::Insomnia},
      {R"({"_type":"export","resources":[]})", S::Insomnia},
      {R"({"__export_format":4,"resources":[]})", S::Insomnia},
      {R"({"_type":"exports","resources":[]})", S::Unrecognized},
      {R"({"collection":{"info":{"schema":"x"},"item":[]}})", S::PostmanCollection},
      {R"({"collection":5})", S::Unrecognized},
      {R"({"collection":{"values":[]},"openapi":"3.0.0"})", S::OpenApi},
      {R"({"info":{"schema":"x"}})", S::PostmanCollection},
      {R"({"info":{},"item":[]})", S::PostmanCollection},
      {R"({"item":[]})", S::Unrecognized},
      {R"({"values":[],"variables":[]})", S::PostmanEnvironment},
      {R"({"name":"dev","variables":[]})", S::BrunoEnvironment},
      {R"({"items":[]})", S::BrunoCollection},
      {R"({})", S::Unrecognized},
  };
  for (const auto &[json, source] : rows)
    EXPECT_EQ(sniff_import_format(parse_json(json).value()), source) << json;
}

TEST(ImportFile, RefusalsAndParsing) {
  const std::string unrecognized = "Unrecognized file: expected a Postman, Bruno, Insomnia, or "
                                   "Yaak export, or an OpenAPI specification";
  struct Case {
    const char *name;
    std::string text;
    std::string message; // the start of the message
  };
  const auto lines_then = [](const std::string &last, int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
      text += "- \"x\"\n";
    return text + last;
  };
  // A swagger string is looked at before openapi, so a document with both gets the Swagger advice;
  // a swagger number is passed over and ends as unrecognized. A curl text is told by its first
  // command, after any shebang, blank or comment lines, and a path before the word curl is
  // allowed.
  const std::vector<Case> cases = {
      {"swagger 2.0", R"({"swagger":"2.0","info":{}})",
       "Swagger 2.0 — export as OpenAPI 3 and re-import"},
      {"swagger before openapi", R"({"swagger":"2.0","openapi":"3.0.0"})",
       "Swagger 2.0 — export as OpenAPI 3 and re-import"},
      {"a swagger number is ignored", R"({"swagger":2})", unrecognized},
      {"a top-level array", "[1,2]", unrecognized},
      {"YAML that is not an object", "- a\n- b\n", unrecognized},
      {"neither JSON nor YAML", "{\"a\": [1,\n  b: : :", "Not a JSON or YAML file: "},
      // Curl enters by paste; a saved terminal session or script says so.
      {"curl commands",
       "curl -X POST https://api.io/users \\\n  -H 'Content-Type: application/json' \\\n"
       "  -d '{\"name\": \"a\"}'\ncurl https://api.io/users\n",
       std::string(curl_file_message)},
      {"a script of curl commands", "#!/bin/sh\n\n# users\n/usr/bin/curl https://api.io\n",
       std::string(curl_file_message)},
      {"a YAML key named curl", "curl: [1,\n  b: : :", "Not a JSON or YAML file: "},
      // A byte that is not UTF-8 is placed where it stands, not at the start.
      {"a bad byte far down", lines_then("- \"x\xff\"\n", 499),
       "Not a JSON or YAML file: invalid leading UTF-8 octet #xFF at line 500 column 5"},
  };
  for (const Case &c : cases) {
    const ImportAnswer answer = import_file(c.text);
    // error() may be read only on a refusal, so an accepted case has to end the test here instead
    // of reaching the next line.
    ASSERT_FALSE(answer) << c.name;
    // Only the start is compared because the parser's own detail follows the fixed words "Not a
    // JSON or YAML file: ".
    EXPECT_TRUE(answer.error().message.starts_with(c.message)) << c.name << ": " << answer.error();
  }
  // An empty file never crashes: a YAML error or the unrecognised message.
  const ImportAnswer empty = import_file("");
  ASSERT_FALSE(empty);
  EXPECT_TRUE(empty.error() == unrecognized ||
              empty.error().message.starts_with("Not a JSON or YAML"))
      << empty.error();
}

// The parent folders come first because an ofstream does not create them. The stream is a
// temporary, so the file is written and closed by the end of the statement and is on disk for the
// next lookup.
void touch(const fs::path &path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "{}";
}

TEST(ImportFile, CollectionFolderKind) {
  const support::TempDir dir;
  const fs::path &root = dir.path();
  touch(root / "api" / "bruno.json");
  touch(root / "api" / "users" / "get-user.bru");
  touch(root / "api" / "users" / "notes.txt");
  touch(root / "ours" / "bruno.json");
  // With both marker files in one folder the answer is nullopt, so bruno.json alone is not enough
  // to decide.
  touch(root / "ours" / "opencollection.yml");
  // A directory that bears the marker's name must not pass for the marker file; the symlink to a
  // directory below checks the same through a link.
  fs::create_directories(root / "fake" / "bruno.json");
  touch(root / "fake" / "x.bru");
  fs::create_directories(root / "linked");
  fs::create_directory_symlink(root / "api" / "users", root / "linked" / "bruno.json");

  // The expected answers are absolute paths to the collection root, not to the file or subfolder
  // that was asked about.
  const fs::path api = fs::absolute(root / "api");
  // The users folder has no bruno.json of its own, so this answer is found by climbing from the
  // file to api. The notes.txt beside it gets nullopt, which shows that lying inside a collection
  // is not enough for a file.
  EXPECT_EQ(collection_folder_kind(root / "api" / "users" / "get-user.bru"), api);
  EXPECT_EQ(collection_folder_kind(root / "api" / "users"), api);
  EXPECT_EQ(collection_folder_kind(root / "api" / "bruno.json"), api);
  EXPECT_EQ(collection_folder_kind(root / "api" / "users" / "notes.txt"), std::nullopt);
  EXPECT_EQ(collection_folder_kind(root / "ours"), std::nullopt);
  EXPECT_EQ(collection_folder_kind(root / "fake" / "x.bru"), std::nullopt);
  EXPECT_EQ(collection_folder_kind(root / "linked"), std::nullopt);

  // A bare file name lies in the working folder.
  const fs::path previous = fs::current_path();
  // The working directory belongs to the whole process, so both answers are stored and the old
  // directory is put back before anything is checked.
  fs::current_path(root / "api" / "users");
  const auto bare = collection_folder_kind("get-user.bru");
  const auto bare_text = collection_folder_kind("notes.txt");
  fs::current_path(previous);
  // The path here is built from the current directory, which the system may report with symlinks
  // resolved, so the expected path is made canonical as well.
  EXPECT_EQ(bare, fs::canonical(api));
  EXPECT_EQ(bare_text, std::nullopt);
}

// Folders nested in the document itself: 40 deep, a request at the bottom. The 33 levels a
// Bruno folder on disk keeps are kept; the next folder goes with the six below it and the
// request.
TEST(ImportFile, JsonWalksStopAtTheFolderDepthLimit) {
  struct Case {
    const char *format;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    std::string (*folder)(const std::string &inside);
    const char *request;
    const char *document;
    ImportAnswer (*import)(const JsonValue &, const ImportOptions &);
  };
  const Case cases[] = {
      {"Postman",
       [](const std::string &inside) { return R"({"name":"F","item":[)" + inside + "]}"; },
       R"({"name":"R","request":"http://h/"})", R"({"info":{"name":"C","schema":""},"item":[{}]})",
       import_postman_collection},
      {"Bruno",
       [](const std::string &inside) {
         return R"({"type":"folder","name":"F","items":[)" + inside + "]}";
       },
       R"({"type":"http","name":"R","request":{"url":"http://h/"}})",
       R"({"name":"C","items":[{}]})", import_bruno_json},
  };
  for (const Case &c : cases) {
    std::string nested = c.request;
    for (int i = 0; i < 40; ++i)
      nested = c.folder(nested);
    std::string text = c.document;
    // Each document holds a single "{}", the placeholder item, so the first match is the place for
    // the nested folders. An empty object added earlier in a document would be replaced instead.
    text.replace(text.find("{}"), 2, nested);
    auto document = parse_json(text);
    ASSERT_TRUE(document) << c.format;
    auto result = c.import(*document, {});
    ASSERT_TRUE(result) << c.format;
    // The only request lies inside the fortieth folder, below the cut, so none is counted as
    // imported.
    EXPECT_EQ(result->request_count, 0u) << c.format;
    std::size_t kept = 0;
    // Each level holds one folder, so looking at the front is enough, and the walk ends at the
    // first folder without children. Of 40 folders 33 are kept, one is named as skipped and 6 are
    // counted inside it: 33 + 1 + 6 = 40.
    for (const auto *level = &result->collections.at(0).items; !level->empty();
         level = &std::get<FolderNode>(level->front()).children)
      ++kept;
    EXPECT_EQ(kept, 33u) << c.format;
    // One issue covers the whole dropped subtree; the size has to be asserted before the element
    // is read.
    ASSERT_EQ(result->issues.size(), 1u) << c.format;
    EXPECT_EQ(result->issues[0].kind, ImportIssueKind::Skipped) << c.format;
    EXPECT_EQ(result->issues[0].message,
              "Skipped: folder nested deeper than 32 levels, with the 6 folder(s) and 1 "
              "request(s) inside it")
        << c.format;
  }
}

} // namespace
