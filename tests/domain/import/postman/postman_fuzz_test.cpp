/*
 * Feeds the importer mutated Postman collections and deeply nested folders. The mutated inputs are
 * built from JSON fragments and the smaller fixtures, and single outcomes are not judged, so a
 * crash or an escaping exception is what fails that loop.
 */
#include "domain/import/import_file.h"

#include "support/fuzz_inputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace selvor;

constexpr int inputs = 20000;

// The fixtures under 40 KB: the large ones cost time and add no shapes of their own.
std::vector<std::string> small_fixtures() {
  std::vector<std::string> texts =
      support::fixture_texts(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "postman", {".json"});
  std::erase_if(texts, [](const std::string &text) { return text.size() > 40000; });
  return texts;
}

TEST(PostmanFuzz, MutatedCollectionsImportOrAreRefusedCleanly) {
  support::FuzzInputs fuzz(
      {R"({"info":{"schema":"https://schema.getpostman.com/json/collection/v2.1.0/"},"item":[)",
       R"({"name":"a","request":)", R"({"name":"f","item":[)",
       R"("auth":{"type":"bearer","bearer":)", R"("url":{"raw":"{{h}}/:id?x=1","query":[)",
       R"("body":{"mode":"formdata","formdata":[)",
       R"("event":[{"listen":"test","script":{"exec":[)", R"({"key":"k","value":)", "]", "}", ",",
       "\"", "null", "5", "[", "{", "\xff", R"("response":[{"code":"200","originalRequest":)"},
      small_fixtures());
  int imported = 0;
  for (int i = 0; i < inputs; ++i) {
    const std::string text = fuzz.next();
    if (auto result = importing::import_file(text))
      ++imported;
  }
  // At least one import must succeed, or the loop would have tested refusals alone.
  EXPECT_GT(imported, 0);
}

TEST(PostmanFuzz, DeepFoldersAreWalkedOrRefused) {
  // Nesting past the JSON reader's limit is refused; up to it, the walk follows.
  for (const int depth : {50, 5000}) {
    // Every opening gets its closing "]}", so the refusal at 5000 comes from nesting, not from
    // broken syntax. Each folder adds an object and an array: 50 folders reach 2 + 50 * 2 = 102
    // levels.
    std::string text = R"({"info":{},"item":[)";
    for (int i = 0; i < depth; ++i)
      text += R"({"name":"f","item":[)";
    for (int i = 0; i < depth; ++i)
      text += "]}";
    text += "]}";
    const auto result = importing::import_file(text);
    if (depth == 50) {
      EXPECT_TRUE(result) << result.error();
    } else {
      EXPECT_FALSE(result);
    }
  }
}

} // namespace
