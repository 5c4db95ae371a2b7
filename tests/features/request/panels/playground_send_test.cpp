// The starter collection's six requests, scripts and checks against a local stand-in for the
// playground service.
#include "domain/codegen/sample_requests.h"
#include "features/request/send/collection_send.h"
#include "support/scripted_server.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;

// Searches the top level of the collection only, and the first item of that name wins. An entry of
// another kind gives a null pointer and is skipped. The result points into `c`, so `c` must
// outlive it.
const RequestItem &item_named(const LibraryCollection &c, std::string_view name) {
  for (const auto &node : c.items)
    if (const auto *item = std::get_if<RequestItem>(&node); item && item->name == name)
      return *item;
  throw std::runtime_error("no request " + std::string(name));
}

// A send that gives no result throws, which ends the test at once. A result that carries its own
// `error` is still returned, for the caller to check.
send::CollectionSend send(const LibraryCollection &c, std::string_view name) {
  auto sent = send::send_collection_request(c, item_named(c, name).id, {});
  if (!sent)
    throw std::runtime_error(sent.error().message);
  return std::move(*sent);
}

TEST(PlaygroundSend, EveryRequestPassesItsChecksAndTheTipMovesOn) {
  // One answer holds what every path's scripts and checks read.
  support::ScriptedServer service(
      200, "application/json",
      R"({"translation": "Learning is wealth.", "number": 1, "name": "Selvor", "n": 1,
          "of": 3, "next": 2, "tip": "Press Send again.", "count": 4})");
  LibraryCollection c = build_playground_collection(service.url(""));

  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Thirukkural", "/playground/kural"}, {"About Selvor", "/playground/about"},
      {"Docs", "/playground/docs"},         {"Next tip", "/playground/tips/1"},
      {"Features", "/playground/features"}, {"Hoot", "/playground/hoot"},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto sent = send(c, expected[i].first);
    EXPECT_FALSE(sent.error) << expected[i].first << ": " << sent.error.value_or("");
    // Each send must make exactly one request, so the count after send i is i + 1. It also guards
    // the `back()` below.
    ASSERT_EQ(service.requests().size(), i + 1);
    // The disabled `times` row of "Hoot" stays out.
    EXPECT_EQ(service.requests().back().target, expected[i].second);
    // With no results the loop below would pass without checking anything.
    EXPECT_FALSE(sent.response.test_results.empty()) << expected[i].first;
    for (const auto &t : sent.response.test_results)
      EXPECT_TRUE(t.passed) << expected[i].first << ": " << t.name << " " << t.error.value_or("");
  }
  // "Hoot" is last in the table, so the newest request is its own.
  EXPECT_EQ(service.requests().back().header("Accept"), "text/plain");

  // The after-response script keeps the answer's `next` for the following send.
  const auto tip = send(c, "Next tip");
  const std::string *next = tip.store->snapshot()->collection.find("tip");
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, "2");
  // `send` takes the collection as const, so the new value stands only in the store it returned.
  // Copying it into the variable by hand is what moves the next path from tips/1 to tips/2.
  for (auto &v : c.variables)
    if (v.key == "tip")
      v.value = *next;
  (void)send(c, "Next tip");
  EXPECT_EQ(service.requests().back().target, "/playground/tips/2");
}

} // namespace
