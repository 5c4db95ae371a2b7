// The Postman fixtures imported and sent agree on the wire with newman 6.2.2: the oracle
// tests/tools/postman-oracle/wire.js points each collection at a local httpbin, newman sends
// it, and Selvor imports that same pointed file and sends each request through the send road.
// The echoes agree on method, path and query, body bytes and the request's own headers; the
// client defaults each side adds (User-Agent, Accept, Postman-Token and the like) are left out
// unless the request sets them itself.
#include "domain/import/import_file.h"
#include "domain/json/reader.h"
#include "domain/json/writer.h"
#include "domain/text/ascii.h"
#include "features/request/send/collection_send.h"
#include "support/peers.h"
#include "support/process.h"
#include "tests/features/import/wire_echo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace selvor;

const fs::path modules = fs::path(SELVOR_SOURCE_DIR) / "third_party/newman/node_modules";
const fs::path oracle = fs::path(SELVOR_SOURCE_DIR) / "tests/tools/postman-oracle/wire.js";
const fs::path fixtures = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "postman";

// Headers every client adds by itself; compared only when the request names them.
const std::set<std::string> client_defaults = {
    "accept",      "accept-encoding", "cache-control", "connection", "content-length",
    "host",        "postman-token",   "user-agent",    "expect",     "transfer-encoding",
    "traceparent",
};

using wire_echo::member;
using wire_echo::sorted_text;

// httpbin's echo reduced to what the request itself asked for.
JsonValue reduce(const JsonValue &echo, const std::set<std::string> &own_headers) {
  JsonValue headers = JsonValue::object();
  if (const JsonValue *all = member(echo, "headers"); all && all->is_object())
    for (const JsonMember &h : all->members()) {
      const std::string name = ascii_lower(h.name);
      if (client_defaults.contains(name) && !own_headers.contains(name))
        continue;
      std::string value = h.value.text();
      if (name == "content-type")
        value = value.substr(0, value.find(';'));
      headers.members().push_back({h.name, JsonValue::string(value)});
    }
  return wire_echo::reduced_echo(echo, {"args", "data", "form", "files"}, std::move(headers));
}

// Where the two differ on purpose, set aside only where it is met:
// - GET and HEAD never carry a body in Selvor; newman sends one under disableBodyPruning.
// - Selvor percent-encodes ":" in a query value, newman sends it as is; both mean the same.
// - The import adds "Content-Type: application/json" for a raw body in JSON, even an empty
//   one, and Selvor sends the row; newman sends no Content-Type without a body.
void set_aside_known_differences(const RequestState &request, JsonValue &ours, JsonValue &theirs) {
  if (iequals_ascii(request.method, "GET") || iequals_ascii(request.method, "HEAD"))
    for (std::string_view key : {"data", "form", "files"})
      *theirs.find(key) = *ours.find(key);
  for (JsonValue *echo : {&ours, &theirs}) {
    std::string path = echo->find("path")->text();
    for (std::size_t at = path.find("%3A"); at != std::string::npos; at = path.find("%3A", at))
      path.replace(at, 3, ":");
    *echo->find("path") = JsonValue::string(std::move(path));
  }
  auto &our_headers = ours.find("headers")->members();
  const bool empty_json = request.body.empty() && request.raw_format == RawFormat::json;
  if (empty_json && !theirs.find("headers")->find("Content-Type"))
    std::erase_if(our_headers, [](const JsonMember &h) { return h.name == "Content-Type"; });
}

void collect(const std::vector<CollectionNode> &nodes, std::vector<const RequestItem *> &out) {
  for (const CollectionNode &node : nodes) {
    if (const auto *folder = std::get_if<FolderNode>(&node))
      collect(folder->children, out);
    else
      out.push_back(&std::get<RequestItem>(node));
  }
}

class PostmanWire : public ::testing::TestWithParam<const char *> {};

TEST_P(PostmanWire, ImportedRequestsSendWhatNewmanSent) {
  ASSERT_TRUE(fs::exists(modules / "newman/package.json")) << "run scripts/setup";
  const std::string name = GetParam();
  support::TempDir dir;
  const std::string httpbin = support::HttpbinPeer::shared().url("");
  auto node = support::ChildProcess::spawn(
      {"node", oracle.string(), modules.string(), httpbin,
       (fixtures / (name + ".postman_collection.json")).string(), dir.path().string()},
      dir.path() / "node.log");
  ASSERT_EQ(node.wait(), 0) << support::read_text_file(dir.path() / "node.log");
  const auto echoes = parse_json(support::read_text_file(dir.path() / "echoes.json"));
  ASSERT_TRUE(echoes && echoes->is_array());

  auto imported = importing::import_file(support::read_text_file(dir.path() / "collection.json"));
  ASSERT_TRUE(imported) << imported.error();
  const LibraryCollection &collection = imported->collections.at(0);
  std::vector<const RequestItem *> requests;
  collect(collection.items, requests);
  ASSERT_EQ(requests.size(), echoes->items().size());

  for (std::size_t i = 0; i < requests.size(); ++i) {
    const RequestItem &item = *requests[i];
    const JsonValue &expected = echoes->items()[i];
    if (expected.is_null())
      continue; // newman got no echo (a method httpbin refuses); nothing to compare with
    std::set<std::string> own;
    for (const KeyValue &h : item.request.headers)
      if (h.enabled)
        own.insert(ascii_lower(h.key));
    send::CollectionSendOptions options;
    options.collection_folder = dir.path();
    auto sent = send::send_collection_request(collection, item.id, options);
    ASSERT_TRUE(sent) << item.name << ": " << sent.error().message;
    const auto echo = parse_json(sent->response.raw.value_or(sent->response.body));
    ASSERT_TRUE(echo) << item.name << ": " << sent->response.error.value_or("");
    JsonValue ours = reduce(*echo, own);
    JsonValue theirs = reduce(expected, own);
    set_aside_known_differences(item.request, ours, theirs);
    EXPECT_EQ(sorted_text(ours), sorted_text(theirs)) << name << " / " << item.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PostmanWire,
    ::testing::Values("DannyDainton__All-Things-Postman__Restful_Booker_Collection",
                      "gothinkster__realworld__Conduit",
                      "mkornaszewska__restful-booker-postman__restful-booker",
                      "up1__demo-api-testing-postman__day2",
                      "VNG-Realisatie__gemma-postman-tests__klanten_api_tests",
                      "mojaloop__postman__IaaC_Sanity_Tests",
                      "paypal__postman-collections__PayPal_Checkout_Flows",
                      "Xray-App__xray-postman-collections__Xray_REST_API_v1.0"),
    [](const ::testing::TestParamInfo<const char *> &info) { return std::to_string(info.index); });

} // namespace
