/*
 * Pins the ready-made requests and the playground collection that the sample builders return. The
 * first test checks single requests, one of them through request_to_curl, so that it is judged by
 * what would be sent. The second compares separate builds to show that ids are new each time. The
 * third walks the playground's entries in order and checks their names, URLs and numbers of
 * scripts and assertions.
 */
#include "domain/codegen/sample_requests.h"

#include "domain/codegen/curl_text.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace selvor;

TEST(SampleRequests, TheFirstTabAsCurlHasAPlaceholderKeyAndNoBody) {
  EXPECT_EQ(request_to_curl(sample_tab_request()),
            "curl -X 'GET' 'https://api.example.com/v1/users/me' -H 'Authorization: Bearer "
            "YOUR-API-KEY' -H 'Accept: application/json'");
  const RequestState r = sample_get_request("{{baseUrl}}/x");
  ASSERT_EQ(r.headers.size(), 1u);
  EXPECT_EQ(r.headers[0], (KeyValue{"Accept", "application/json", "", true}));
  // The variable stays in the URL as typed; building the request does not resolve it.
  EXPECT_EQ(r.url, "{{baseUrl}}/x");
}

TEST(SampleRequests, EntriesAndPlaygroundsGetFreshIds) {
  // Both calls get the same arguments, so equal ids could only come from the builder.
  const RequestItem a = sample_request_entry("n", sample_get_request("u"), {}, {});
  const RequestItem b = sample_request_entry("n", sample_get_request("u"), {}, {});
  EXPECT_NE(a.id, b.id);
  EXPECT_EQ(a.id.size(), 36u);
  EXPECT_EQ(a.saved_at_ms, 0u);

  const LibraryCollection one = build_playground_collection("http://127.0.0.1:1");
  const LibraryCollection two = build_playground_collection("http://127.0.0.1:1");
  EXPECT_NE(one.id, two.id);
  std::set<std::string> ids;
  // std::get throws if a node is not a RequestItem, so this also requires the playground to have
  // no folders.
  for (const auto *c : {&one, &two})
    for (const auto &node : c->items)
      ids.insert(std::get<RequestItem>(node).id);
  // Two collections of six requests each: the set drops duplicates, so 12 is reached only if no id
  // repeats within a collection or between them.
  EXPECT_EQ(ids.size(), 12u);
}

TEST(SampleRequests, ThePlaygroundsRequestsInOrder) {
  const LibraryCollection c = build_playground_collection("http://127.0.0.1:1");
  EXPECT_EQ(c.name, "Selvor Playground");
  ASSERT_EQ(c.variables.size(), 2u);
  EXPECT_EQ(c.variables[0].key, "baseUrl");
  EXPECT_EQ(c.variables[0].value, "http://127.0.0.1:1");
  EXPECT_EQ(c.variables[1].key, "tip");
  EXPECT_EQ(c.variables[1].value, "1");
  EXPECT_TRUE(c.linked_path.empty());
  struct Row {
    std::string name, url;
    std::size_t scripts, checks;
  };
  // Order matters beyond the loop: the checks after it pick entries 3, 5 and 1 by position, so
  // moving a row means changing those too.
  const std::vector<Row> rows = {
      {"Thirukkural", "{{baseUrl}}/playground/kural", 2, 0},
      {"About Selvor", "{{baseUrl}}/playground/about", 0, 1},
      {"Docs", "{{baseUrl}}/playground/docs", 0, 1},
      {"Next tip", "{{baseUrl}}/playground/tips/:n", 2, 0},
      {"Features", "{{baseUrl}}/playground/features", 1, 0},
      {"Hoot", "{{baseUrl}}/playground/hoot", 0, 1},
  };
  // This has to stop the test on a mismatch, because the loop indexes c.items up to rows.size()
  // and would run past the end of a shorter list.
  ASSERT_EQ(c.items.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto &item = std::get<RequestItem>(c.items[i]);
    EXPECT_EQ(item.name, rows[i].name);
    EXPECT_EQ(item.request.url, rows[i].url);
    EXPECT_EQ(item.request.runtime.scripts.size(), rows[i].scripts) << rows[i].name;
    EXPECT_EQ(item.request.runtime.assertions.size(), rows[i].checks) << rows[i].name;
    for (const auto &s : item.request.runtime.scripts)
      EXPECT_FALSE(s.code.ends_with('\n')) << rows[i].name;
  }
  const auto &tip = std::get<RequestItem>(c.items[3]).request;
  // The :n in the path takes its value from the collection variable tip, which starts at 1, so the
  // first request resolves to /playground/tips/1.
  EXPECT_EQ(tip.path_params, (std::vector<KeyValue>{{"n", "{{tip}}", "", true}}));
  const auto &hoot = std::get<RequestItem>(c.items[5]).request;
  EXPECT_EQ(hoot.headers, (std::vector<KeyValue>{{"Accept", "text/plain", "", true}}));
  EXPECT_EQ(hoot.params, (std::vector<KeyValue>{{"times", "9", "", false}}));
  // The disabled row is not sent until it is enabled.
  EXPECT_EQ(request_to_curl(hoot).find("times"), std::string::npos);
  EXPECT_EQ(std::get<RequestItem>(c.items[1]).request.runtime.assertions[0],
            (RuntimeAssertion{"res.body.name", "eq", "Selvor", "it knows its name", false}));
}

} // namespace
