/*
 * Runs mutated Bruno files, Bruno exports and OpenAPI documents through the importers to show that
 * they return an answer whatever the text looks like. Each fuzz test gives FuzzInputs a list of
 * syntax fragments and a list of seed texts, then draws 20000 texts from it. A crash or an
 * escaping exception is what the loops look for; the count checked after each loop shows that the
 * readers did real work. Two tests with fixed input follow, one for names that look like paths and
 * one for YAML aliases that multiply.
 */
#include "domain/import/bru/bru_folder_files.h"
#include "domain/import/bru/bru_request.h"
#include "domain/import/import_file.h"
#include "domain/json/reader.h"
#include "support/fuzz_inputs.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace selvor;
using namespace selvor::importing;

constexpr int inputs = 20000;
// The root comes from a macro that the build must define as a string literal; without it the file
// does not compile.
const fs::path import_fixtures = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "import";

// Drops the seeds above the limit and keeps the order of the rest; a text of exactly at_most_bytes
// stays. The list is taken by value, so it can be filtered in place. Smaller seeds keep 20000
// rounds affordable.
std::vector<std::string> small(std::vector<std::string> texts, std::size_t at_most_bytes) {
  std::erase_if(texts, [&](const std::string &t) { return t.size() > at_most_bytes; });
  return texts;
}

TEST(BruFuzz, MutatedFilesReadWithoutFailing) {
  // The fragments open and close blocks, lists and triple-quoted texts, often without their
  // partner, and add a lone carriage return and a byte that is not valid UTF-8.
  support::FuzzInputs fuzz(
      {"meta {\n",
       "get {\n",
       "}\n",
       "]\n",
       "  url: ",
       "  ~",
       "'''",
       "\n",
       "@description(",
       "'''\n",
       "\"",
       "\\",
       ":",
       "[\n",
       "body:json {\n",
       "vars:secret [\n",
       "auth:oauth2 {\n",
       "@file(",
       "@contentType(",
       "|",
       "\r",
       "\xff",
       "auth:oauth2:additional_params:auth_req:x {\n"},
      small(support::fixture_texts(import_fixtures / "bruno", {".bru"}, 400), 20000));
  std::size_t named = 0;
  for (int i = 0; i < inputs; ++i) {
    const std::string text = fuzz.next();
    const JsonValue item = bru_request_to_json("f", text);
    // The request reader has no way to refuse here: it must give an item with a name for every
    // text, so the count has to equal the number of inputs. The results of the next two calls are
    // ignored, since they only have to return.
    named += item.find("name") ? 1 : 0;
    bru_folder_root_json(text);
    bru_environment_to_json("e", text);
  }
  EXPECT_EQ(named, static_cast<std::size_t>(inputs));
}

TEST(BrunoFuzz, MutatedExportsImportOrAreRefusedCleanly) {
  // The script fragment uses the raw string delimiter x because its text contains a parenthesis
  // followed by a quote, which would end a plain raw string early.
  support::FuzzInputs fuzz(
      {R"({"version":"1","name":"C","items":[)",
       R"({"type":"folder","name":"F","items":[)",
       R"({"type":"http","name":"R","seq":)",
       R"("request":{"method":"get","url":"{{h}}/{id}",)",
       R"("params":[{"name":"id","value":"1","type":"path"}],)",
       R"("body":{"mode":"multipartForm","multipartForm":[{"name":"f","type":"file","value":[)",
       R"("auth":{"mode":"oauth2","oauth2":{"grantType":"password","additionalParameters":{)",
       R"("root":{"request":{"headers":[{"name":"h","value":"v"}],"auth":{"mode":"inherit"}}},)",
       R"("environments":[{"name":"e","variables":[{"name":"s","secret":true}]}],)",
       R"x("script":{"req":"bru.setVar('a', 1)"},)x",
       "]",
       "}",
       ",",
       "\"",
       "null",
       "5",
       "[",
       "{",
       "\xff",
       R"("examples":[{"response":{"status":)"},
      {R"({"version":"1","name":"C","items":[{"type":"folder","name":"F","root":{"request":{)"
       R"("headers":[{"name":"X","value":"1"}]}},"items":[{"type":"http","name":"R","seq":2,)"
       R"("request":{"method":"post","url":"http://h/{id}","params":[{"name":"id","value":"7",)"
       R"("type":"path"}],"body":{"mode":"json","json":"{}"},"auth":{"mode":"bearer","bearer":)"
       R"({"token":"t"}},"vars":{"req":[{"name":"a","value":"b"}]}}}]}],"environments":[)"
       R"({"name":"dev","variables":[{"name":"k","value":"v"}]}]})"});
  int imported = 0;
  for (int i = 0; i < inputs; ++i) {
    auto document = parse_json(fuzz.next());
    // Many mutated texts are no longer JSON. The left side of the && keeps those from being
    // dereferenced, and a refusal by the importer is as acceptable as a result.
    if (document && import_bruno_json(*document, {}))
      ++imported;
  }
  // Without this the test would still pass if no text ever parsed and the importer were never
  // reached.
  EXPECT_GT(imported, 0);
}

TEST(OpenApiFuzz, MutatedDocumentsImportOrAreRefusedCleanly) {
  support::FuzzInputs fuzz(
      {R"({"openapi":"3.1.0","paths":{)",
       R"("/a/{id}":{"get":{"parameters":[)",
       R"({"name":"id","in":"path","schema":{"$ref":"#/components/schemas/A"}})",
       R"("requestBody":{"content":{"application/json":{"schema":)",
       R"({"$ref":"#/x/0"})",
       R"("servers":[{"url":"{s}://h","variables":{"s":{"default":"https"}}}],)",
       R"("security":[{"k":[]},{"o":["a"]}],)",
       "openapi: 3.0.0\n",
       "  get:\n",
       "    - ",
       "*a",
       "&a ",
       "]",
       "}",
       ",",
       "\"",
       "null",
       "5",
       "[",
       "{",
       "\xff"},
      small(support::fixture_texts(import_fixtures / "openapi", {".json", ".yaml"}), 30000));
  // The texts go to import_file unparsed, so the choice between JSON and YAML and the sniffing are
  // exercised along with the OpenAPI importer. The seeds are fixtures in both notations.
  int imported = 0;
  for (int i = 0; i < inputs; ++i)
    if (import_file(fuzz.next()))
      ++imported;
  EXPECT_GT(imported, 0);
}

// Names that are paths elsewhere ("/", "..", NUL) are only names here.
TEST(BrunoImport, HostileNamesStayNames) {
  const std::string nul("a\0b", 3);
  auto document = parse_json(R"({"name":"../up","items":[{"type":"folder","name":"a/b",)"
                             R"("items":[{"type":"http","name":"..","request":{}},)"
                             R"({"type":"http","name":"x\u0000y","request":{}}]}]})");
  ASSERT_TRUE(document);
  auto result = import_bruno_json(*document, {});
  ASSERT_TRUE(result);
  const FolderNode &folder = std::get<FolderNode>(result->collections[0].items[0]);
  EXPECT_EQ(result->collections[0].name, "../up");
  EXPECT_EQ(folder.name, "a/b");
  EXPECT_EQ(std::get<RequestItem>(folder.children[0]).name, "..");
  // The explicit length keeps the NUL and the y in the expected name; built from the literal alone
  // it would stop after the x.
  EXPECT_EQ(std::get<RequestItem>(folder.children[1]).name, std::string("x\0y", 3));
}

// An alias bomb in an OpenAPI document ends with the YAML reader's refusal, not a billion nodes.
TEST(OpenApiImport, AliasBombEnds) {
  std::string text = "openapi: 3.0.0\nx0: &a0 [1, 1, 1, 1, 1, 1, 1, 1, 1, 1]\n";
  // Each list names the one before it five times. The first holds 10 values, so after 11 rounds
  // the last stands for 10 * 5^11 = 488281250 values, from a few hundred bytes of text.
  for (int i = 1; i < 12; ++i)
    text += "x" + std::to_string(i) + ": &a" + std::to_string(i) + " [" + std::string("*a") +
            std::to_string(i - 1) + ", *a" + std::to_string(i - 1) + ", *a" +
            std::to_string(i - 1) + ", *a" + std::to_string(i - 1) + ", *a" +
            std::to_string(i - 1) + "]\n";
  text += "paths: {}\n";
  auto result = import_file(text);
  EXPECT_FALSE(result);
}

} // namespace
