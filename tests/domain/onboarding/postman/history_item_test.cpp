#include "domain/json/fields.h"
#include "domain/json/reader.h"
#include "domain/onboarding/postman/history_item.h"
#include "domain/text/ascii.h"
#include "domain/yaml/yaml_parse.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using namespace selvor::onboarding;

JsonValue json(std::string_view text) {
  auto v = parse_json(text);
  EXPECT_TRUE(v) << text;
  return v ? *v : JsonValue();
}

std::string item_text(std::string_view entry) {
  auto item = history_entry_to_item(json(entry), 42, "new-id");
  return item ? compact_text(*item) : "<skipped>";
}

TEST(HistoryItem, EntriesBecomeCollectionItems) {
  struct Case {
    const char *name;
    const char *entry;
    const char *item;
  };
  const std::vector<Case> cases = {
      {"a full entry",
       R"({"id":"h1","createdAt":"2024-03-01T10:00:00.250+01:00","url":" https://a.test/x ",
           "method":"post","headerData":[{"key":"A","value":"1","enabled":false,"extra":1}],
           "queryParams":[{"key":"q","value":"2"}],"dataMode":"raw","data":"{}",
           "dataOptions":{"raw":{"language":"json"}},"auth":{"type":"noauth"}})",
       R"({"id":"h1","name":"https://a.test/x","time":1709283600250,"request":{"method":"POST",)"
       R"("url":{"raw":"https://a.test/x","query":[{"key":"q","value":"2"}],"variable":[]},)"
       R"("header":[{"key":"A","value":"1","disabled":true}],"body":{"mode":"raw","raw":"{}",)"
       R"("options":{"raw":{"language":"json"}}},"auth":{"type":"noauth"}}})"},
      {"raw without options and with a number; an empty method stays",
       R"({"createdAt":"1969-12-31T23:59:59Z","url":"u","method":"","headerData":null,
           "dataMode":"raw","data":5})",
       R"({"id":"new-id","name":"u","time":0,"request":{"method":"",)"
       R"("url":{"raw":"u","query":[],"variable":[]},"header":[],)"
       R"("body":{"mode":"raw","raw":"","options":null}}})"},
      {"params become formdata; an unreadable time is now",
       R"({"createdAt":"yesterday","url":"u","method":"GET","headerData":[],
           "dataMode":"params","data":[{"key":"f","value":"v"}]})",
       R"({"id":"new-id","name":"u","time":42,"request":{"method":"GET",)"
       R"("url":{"raw":"u","query":[],"variable":[]},"header":[],)"
       R"("body":{"mode":"formdata","formdata":[{"key":"f","value":"v"}]}}})"},
      {"raw mode without data has no body",
       R"({"createdAt":"2024-01-01T00:00:00Z","url":"u","method":"GET","headerData":[],
           "dataMode":"raw"})",
       R"({"id":"new-id","name":"u","time":1704067200000,"request":{"method":"GET",)"
       R"("url":{"raw":"u","query":[],"variable":[]},"header":[]}})"},
      {"null row members and a description that is no text are left out; auth only as object",
       R"({"createdAt":"2024-01-01T00:00:00Z","url":"u","method":"GET","auth":"basic",
           "headerData":[{"key":"A","value":null,"src":null,"type":null,"description":3,
                          "enabled":false}, "not a row"]})",
       R"({"id":"new-id","name":"u","time":1704067200000,"request":{"method":"GET",)"
       R"("url":{"raw":"u","query":[],"variable":[]},"header":[{"key":"A","disabled":true}]}})"},
      {"blank URL", R"({"createdAt":"x","url":"  ","method":"GET","headerData":[]})", "<skipped>"},
      {"no headerData", R"({"createdAt":"x","url":"u","method":"GET"})", "<skipped>"},
      {"not an object", R"([1])", "<skipped>"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(item_text(c.entry), c.item) << c.name;
}

TEST(HistoryItem, EntriesWithoutIdGetFreshIds) {
  const JsonValue entry = json(R"({"createdAt":"x","url":"u","method":"GET","headerData":[]})");
  const auto a = history_entry_to_item(entry), b = history_entry_to_item(entry);
  ASSERT_TRUE(a && b);
  const std::string id = a->find("id")->text();
  ASSERT_EQ(id.size(), 36u);
  EXPECT_EQ(id[14], '7') << id << ": a time-ordered id, as the collection's other new ids";
  EXPECT_EQ(id, ascii_lower(id));
  EXPECT_NE(id, b->find("id")->text());
}

TEST(HistoryItem, Rfc3339Times) {
  EXPECT_EQ(rfc3339_millis("2024-02-29T12:00:00Z"), 1709208000000);
  EXPECT_EQ(rfc3339_millis("2024-02-29t12:00:00.5-00:30"), 1709209800500);
  EXPECT_FALSE(rfc3339_millis("2023-02-29T12:00:00Z"));
  EXPECT_FALSE(rfc3339_millis("2024-02-29T12:00:00"));
  EXPECT_FALSE(rfc3339_millis("2024-02-29"));
}

TEST(WorkspaceCollectionEntry, NamesAndFolders) {
  auto doc = yaml::parse_yaml_text("collections:\n"
                                   "  - {name: ' API ', path: apis/main}\n"
                                   "  - {name: Abs, path: /srv/c}\n"
                                   "  - {name: '  ', path: x}\n"
                                   "  - {name: NoPath}\n"
                                   "  - just text\n");
  ASSERT_TRUE(doc);
  std::vector<std::pair<std::string, std::filesystem::path>> got;
  for (const auto &e : doc->find("collections")->items)
    if (auto r = workspace_collection_entry(e, "/home/u/ws"))
      got.push_back(*r);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::filesystem::path>>{
                     {"API", "/home/u/ws/apis/main"}, {"Abs", "/srv/c"}}));
}

} // namespace
