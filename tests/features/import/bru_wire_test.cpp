// A Bruno folder imported and sent agrees on the wire with bru 4.3.0: each request of
// tests/fixtures/import/bru_wire/collection goes to a local httpbin through the send road, and
// the echo, reduced as generate.js reduces bru's (see that folder's README), equals expected/.
#include "domain/import/import_file.h"
#include "domain/json/reader.h"
#include "domain/json/writer.h"
#include "domain/text/base64.h"
#include "features/request/send/collection_send.h"
#include "support/peers.h"
#include "support/process.h"
#include "tests/features/import/wire_echo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;
using namespace selvor;

// Holds both halves of the fixture: collection/, which is imported and sent, and expected/, with
// one JSON file for each request.
const fs::path wire = fs::path(SELVOR_SOURCE_DIR) / "tests/fixtures/import/bru_wire";
// Matched only at the end of an expected header value; what stands before it is kept and compared.
constexpr std::string_view mask = "********";

using wire_echo::member;
using wire_echo::sorted_text;

// httpbin's echo reduced to the request's own parts; header values that bru masked are masked
// here too, after the same scheme word.
JsonValue reduce(const JsonValue &echo, const JsonValue &expected_headers) {
  // Stays an empty object when the echo has no headers object, so such an echo shows up as a
  // difference rather than a crash.
  JsonValue headers = JsonValue::object();
  if (const JsonValue *all = member(echo, "headers"); all && all->is_object())
    for (const JsonMember &h : all->members()) {
      std::string value = h.value.text();
      // Drops parameters such as a multipart boundary, which changes from one send to the next:
      // "multipart/form-data; boundary=x" becomes "multipart/form-data". Without a semicolon find
      // gives npos and the whole value is kept.
      if (h.name == "Content-Type")
        value = value.substr(0, value.find(';'));
      else if (!h.name.starts_with("X-") && h.name != "Authorization")
        continue;
      // With "Bearer ********" expected, the prefix is "Bearer ", so "Bearer folder-token" is
      // replaced by the masked text. "Basic abc" lacks the prefix, stays as sent and fails the
      // comparison.
      if (const JsonValue *want = member(expected_headers, h.name);
          want && want->text().ends_with(mask) &&
          value.starts_with(want->text().substr(0, want->text().size() - mask.size())))
        value = want->text();
      headers.members().push_back({h.name, JsonValue::string(value)});
    }
  return wire_echo::reduced_echo(echo, {"args", "data", "form"}, std::move(headers));
}

// Maps each request's folder path to its id, such as "Team/Post xml". The path has the form of the
// file names under expected/, so the two can be matched. Two requests with the same path would
// share one key, and the later id would win.
void collect(const std::vector<CollectionNode> &nodes, const std::string &prefix,
             std::map<std::string, std::string> &ids) {
  for (const CollectionNode &node : nodes) {
    if (const auto *folder = std::get_if<FolderNode>(&node))
      collect(folder->children, prefix + folder->name + "/", ids);
    else
      ids[prefix + std::get<RequestItem>(node).name] = std::get<RequestItem>(node).id;
  }
}

TEST(BruWire, ImportedRequestsSendWhatBruSent) {
  auto imported = importing::import_bru_folder(wire / "collection", {});
  ASSERT_TRUE(imported) << imported.error();
  LibraryCollection collection = imported->collections.at(0);
  ASSERT_EQ(collection.environments.size(), 1U);
  for (EnvVar &var : collection.environments[0].variables)
    if (var.key == "host")
      var.value = support::HttpbinPeer::shared().url("");
  std::map<std::string, std::string> ids;
  collect(collection.items, "", ids);

  std::size_t compared = 0;
  for (const auto &entry : fs::recursive_directory_iterator(wire / "expected")) {
    if (entry.path().extension() != ".json")
      continue;
    // Turns expected/Team/Post xml.json into "Team/Post xml". generic_string keeps the slash as
    // separator, as collect writes it.
    const std::string name =
        entry.path().lexically_relative(wire / "expected").replace_extension().generic_string();
    // Has to come before ids[name] below: the index operator would add an unknown name with an
    // empty id, and the count at the end would then be off too.
    ASSERT_TRUE(ids.contains(name)) << name;
    const auto expected = parse_json(support::read_text_file(entry.path()));
    ASSERT_TRUE(expected) << name;
    send::CollectionSendOptions options;
    options.environment = "local";
    options.collection_folder = wire / "collection";
    auto sent = send::send_collection_request(collection, ids[name], options);
    ASSERT_TRUE(sent) << name << ": " << sent.error().message;
    ASSERT_EQ(sent->response.status, 200) << name << ": " << sent->response.error.value_or("");
    // The raw text is preferred where the response has one; the body is used only without it.
    const auto echo = parse_json(sent->response.raw.value_or(sent->response.body));
    ASSERT_TRUE(echo) << name;
    EXPECT_EQ(sorted_text(reduce(*echo, *expected->find("headers"))), sorted_text(*expected))
        << name;

    // bru masked the secrets; they are checked against the collection's files here.
    const JsonValue *headers = member(*echo, "headers");
    // reduce accepts whatever follows the scheme word once bru's value is masked, so a wrong token
    // would pass the comparison above. These three are therefore compared in full, from the echo
    // before it was reduced.
    const std::map<std::string, std::pair<std::string, std::string>> secrets = {
        {"Put form", {"Authorization", "Basic " + base64_standard("user:pass word")}},
        {"Team/Delete inherited", {"Authorization", "Bearer folder-token"}},
        {"Team/Post xml", {"X-Api-Key", "k-123"}},
    };
    if (const auto secret = secrets.find(name); secret != secrets.end()) {
      const JsonValue *value = member(*headers, secret->second.first);
      ASSERT_TRUE(value) << name;
      EXPECT_EQ(value->text(), secret->second.second) << name;
    }
    ++compared;
  }
  // Each compared name was found in ids and is distinct, so equal counts mean that no imported
  // request lacks an expected file. It also fails if expected/ yields no file while requests were
  // imported.
  EXPECT_EQ(compared, ids.size());
}

} // namespace
