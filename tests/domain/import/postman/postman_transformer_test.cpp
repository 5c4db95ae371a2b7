// Each Postman v2.1 fixture, turned into v2.0 by the postman-collection-transformer that
// newman 6.2.2 bundles (tests/tools/postman-oracle/to_v20.js), imports to the same result as
// the v2.1 file, ids aside: both versions are read through one path. Where the chain itself
// changed the file, the table says so and only that is set aside: v2.0 as the chain writes it
// lists an item's test script before its pre-request script. (It also writes auth parameters
// as objects instead of arrays of rows and drops empty body options; both read alike.)
#include "domain/import/import_file.h"
#include "domain/import/import_result_json.h"
#include "domain/json/reader.h"
#include "domain/json/writer.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;
using namespace selvor;
using namespace selvor::importing;

const fs::path modules = fs::path(SELVOR_SOURCE_DIR) / "third_party/newman/node_modules";
const fs::path converter = fs::path(SELVOR_SOURCE_DIR) / "tests/tools/postman-oracle/to_v20.js";
const fs::path postman_dir = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "postman";

// The result as JSON without ids; with `events_reordered`, each item's scripts in the order of
// their kinds.
std::string comparable(const ImportResult &result, bool events_reordered) {
  auto parsed = parse_json(import_result_json(result));
  EXPECT_TRUE(parsed);
  std::function<void(JsonValue &)> strip = [&](JsonValue &v) {
    if (v.is_object()) {
      auto &members = v.members();
      std::erase_if(members, [](const JsonMember &m) { return m.name == "id"; });
      for (JsonMember &m : members) {
        if (events_reordered && m.name == "scripts" && m.value.is_array())
          std::stable_sort(m.value.items().begin(), m.value.items().end(),
                           [](const JsonValue &a, const JsonValue &b) {
                             const JsonValue *ka = a.is_object() ? a.find("kind") : nullptr;
                             const JsonValue *kb = b.is_object() ? b.find("kind") : nullptr;
                             return (ka ? ka->text() : "") < (kb ? kb->text() : "");
                           });
        strip(m.value);
      }
    } else if (v.is_array()) {
      for (JsonValue &item : v.items())
        strip(item);
    }
  };
  strip(*parsed);
  JsonWriter writer(JsonLayout::pretty);
  writer.value(*parsed);
  return writer.take();
}

TEST(PostmanTransformer, VersionTwoZeroOfEachFixtureImportsAlike) {
  ASSERT_TRUE(fs::exists(modules / "postman-collection-transformer/package.json"))
      << "run scripts/setup";
  struct Case {
    const char *name;
    // Items with both kinds of script, whose order the chain turned round.
    bool events_reordered;
  };
  const Case cases[] = {
      {"DannyDainton__All-Things-Postman__Restful_Booker_Collection", true},
      {"gothinkster__realworld__Conduit", false},
      {"mkornaszewska__restful-booker-postman__restful-booker", false},
      {"up1__demo-api-testing-postman__day2", false},
      {"VNG-Realisatie__gemma-postman-tests__klanten_api_tests", false},
      {"mojaloop__postman__IaaC_Sanity_Tests", true},
      {"Xray-App__xray-postman-collections__Xray_REST_API_v1.0", false},
  };
  support::TempDir dir;
  std::vector<std::string> argv = {"node", converter.string(), modules.string(),
                                   dir.path().string()};
  for (const Case &c : cases)
    argv.push_back((postman_dir / (std::string(c.name) + ".postman_collection.json")).string());
  auto node = support::ChildProcess::spawn(argv, dir.path() / "node.log");
  ASSERT_EQ(node.wait(), 0) << support::read_text_file(dir.path() / "node.log");

  for (const Case &c : cases) {
    const std::string file = std::string(c.name) + ".postman_collection.json";
    const std::string v20 = support::read_text_file(dir.path() / file);
    ASSERT_NE(v20.find("/collection/v2.0.0/"), std::string::npos) << c.name;
    auto original = import_file(support::read_text_file(postman_dir / file));
    auto converted = import_file(v20);
    ASSERT_TRUE(original) << c.name << ": " << original.error();
    ASSERT_TRUE(converted) << c.name << ": " << converted.error();
    EXPECT_EQ(comparable(*converted, c.events_reordered), comparable(*original, c.events_reordered))
        << c.name;
  }
}

} // namespace
