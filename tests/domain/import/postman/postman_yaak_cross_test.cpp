// Yaak's own importer turned these Postman inputs into its outputs: the requests must come in
// with the same names, order and methods (Yaak writes its own template syntax into URLs, so
// URLs are compared only where neither side has a template).
#include "domain/import/import_file.h"

#include "domain/json/reader.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <variant>

namespace {

using namespace selvor;
using namespace selvor::importing;
namespace fs = std::filesystem;

using Row = std::tuple<std::string, std::string, std::string>;

void walk(const std::vector<CollectionNode> &nodes, std::vector<Row> &out) {
  for (const auto &node : nodes) {
    if (const auto *folder = std::get_if<FolderNode>(&node))
      walk(folder->children, out);
    else {
      const auto &item = std::get<RequestItem>(node);
      out.emplace_back(item.name, item.request.method, item.request.url);
    }
  }
}

bool templated(const std::string &url) {
  return url.find("${[") != std::string::npos || url.find("{{") != std::string::npos;
}

TEST(PostmanYaakCross, SameRequestsAsYaaksOwnImport) {
  const fs::path base = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "import" / "yaak" /
                        "mountain-loop__yaak__importer-postman";
  for (const char *name : {"nested", "params", "auth"}) {
    const auto ours =
        import_file(support::read_text_file(base / (std::string(name) + ".input.json")));
    ASSERT_TRUE(ours) << name << ": " << ours.error();
    std::vector<Row> got;
    walk(ours->collections.at(0).items, got);

    const JsonValue yaak =
        parse_json(support::read_text_file(base / (std::string(name) + ".output.json"))).value();
    std::vector<std::pair<double, Row>> rows;
    for (const JsonValue &r : yaak.find("resources")->find("httpRequests")->items()) {
      const JsonValue *priority = r.find("sortPriority");
      rows.emplace_back(
          priority ? std::stod(priority->text()) : 0.0,
          Row{r.find("name")->text(), r.find("method")->text(), r.find("url")->text()});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    ASSERT_EQ(got.size(), rows.size()) << name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const auto &[yaak_name, yaak_method, yaak_url] = rows[i].second;
      EXPECT_EQ(std::get<0>(got[i]), yaak_name) << name;
      EXPECT_EQ(std::get<1>(got[i]), yaak_method) << name;
      // A URL without a scheme gains "http://" when its query is split off.
      if (!templated(yaak_url) && yaak_url.find("://") != std::string::npos) {
        EXPECT_EQ(std::get<2>(got[i]), yaak_url) << name;
      }
    }
  }
}

} // namespace
