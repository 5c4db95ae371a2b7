#include "domain/import/importers.h"

#include "domain/json/reader.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace selvor;
using namespace selvor::import;
namespace fs = std::filesystem;

TEST(ImportFile, SniffsEachFormat) {
  using S = ImportSource;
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
  const std::vector<Case> cases = {
      {"swagger 2.0", R"({"swagger":"2.0","info":{}})",
       "Swagger 2.0 — export as OpenAPI 3 and re-import"},
      {"swagger before openapi", R"({"swagger":"2.0","openapi":"3.0.0"})",
       "Swagger 2.0 — export as OpenAPI 3 and re-import"},
      {"a swagger number is ignored", R"({"swagger":2})", unrecognized},
      {"a top-level array", "[1,2]", unrecognized},
      {"YAML that is not an object", "- a\n- b\n", unrecognized},
      {"neither JSON nor YAML", "{\"a\": [1,\n  b: : :", "Not a JSON or YAML file: "},
  };
  for (const Case &c : cases) {
    const ImportAnswer answer = import_file(c.text);
    ASSERT_FALSE(answer) << c.name;
    EXPECT_TRUE(answer.error().starts_with(c.message)) << c.name << ": " << answer.error();
  }
  // An empty file never crashes: a YAML error or the unrecognised message.
  const ImportAnswer empty = import_file("");
  ASSERT_FALSE(empty);
  EXPECT_TRUE(empty.error() == unrecognized || empty.error().starts_with("Not a JSON or YAML"))
      << empty.error();
}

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
  touch(root / "ours" / "opencollection.yml");
  fs::create_directories(root / "fake" / "bruno.json");
  touch(root / "fake" / "x.bru");
  fs::create_directories(root / "linked");
  fs::create_directory_symlink(root / "api" / "users", root / "linked" / "bruno.json");

  const fs::path api = fs::absolute(root / "api");
  EXPECT_EQ(collection_folder_kind(root / "api" / "users" / "get-user.bru"), api);
  EXPECT_EQ(collection_folder_kind(root / "api" / "users"), api);
  EXPECT_EQ(collection_folder_kind(root / "api" / "bruno.json"), api);
  EXPECT_EQ(collection_folder_kind(root / "api" / "users" / "notes.txt"), std::nullopt);
  EXPECT_EQ(collection_folder_kind(root / "ours"), std::nullopt);
  EXPECT_EQ(collection_folder_kind(root / "fake" / "x.bru"), std::nullopt);
  EXPECT_EQ(collection_folder_kind(root / "linked"), std::nullopt);
  EXPECT_EQ(collection_folder_kind("get-user.bru"), std::nullopt);
}

} // namespace
