// Yaak's own importer tests pair a Postman or Insomnia input with Yaak's export of it: ours of
// the input and ours of Yaak's export give the same tree of names, methods and URLs.
#include "domain/import/import_file.h"

#include "domain/json/reader.h"
#include "domain/url/request_url.h"
#include "domain/yaml/yaml_json.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <variant>

namespace {

using namespace selvor;
using namespace selvor::importing;
namespace fs = std::filesystem;

JsonValue document(const fs::path &path) {
  const std::string text = support::read_text_file(path);
  if (path.extension() == ".json") {
    auto v = parse_json(text);
    EXPECT_TRUE(v) << path;
    return v ? *v : JsonValue();
  }
  auto v = yaml::parse_yaml_as_json(text);
  EXPECT_TRUE(v) << path;
  return v ? *v : JsonValue();
}

// One line per folder and request, depth first: the path of names, then the method and URL
// with its query rows.
void lines_of(const std::vector<CollectionNode> &nodes, const std::string &path,
              std::vector<std::string> &out) {
  for (const CollectionNode &node : nodes) {
    if (const auto *folder = std::get_if<FolderNode>(&node)) {
      out.push_back(path + folder->name + "/");
      lines_of(folder->children, path + folder->name + "/", out);
      continue;
    }
    const RequestItem &item = std::get<RequestItem>(node);
    out.push_back(path + item.name + " " + item.request.method + " " +
                  request_url_with_query(item.request));
  }
}

std::vector<std::string> tree_of(const ImportAnswer &answer) {
  std::vector<std::string> out;
  EXPECT_TRUE(answer) << (answer ? "" : answer.error());
  if (answer)
    for (const LibraryCollection &c : answer->collections)
      lines_of(c.items, c.name + ": ", out);
  return out;
}

struct Pair {
  const char *folder;
  const char *input;
  const char *output;
};

const Pair pairs[] = {
    {"importer-postman", "nested.input.json", "nested.output.json"},
    {"importer-postman", "params.input.json", "params.output.json"},
    {"importer-postman", "auth.input.json", "auth.output.json"},
    {"importer-insomnia", "basic.input.json", "basic.output.json"},
    {"importer-insomnia", "version-5.input.yaml", "version-5.output.json"},
    {"importer-insomnia", "version-5-minimal.input.yaml", "version-5-minimal.output.json"},
};

class YaakCrossCheck : public ::testing::TestWithParam<Pair> {};

TEST_P(YaakCrossCheck, BothRoadsGiveOneTree) {
  const Pair &p = GetParam();
  const fs::path dir = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "import" / "yaak" /
                       (std::string("mountain-loop__yaak__") + p.folder);
  const JsonValue input = document(dir / p.input);
  JsonValue output = document(dir / p.output);
  // Yaak's tests leave the schema out; its exports carry it.
  output.members().push_back({"yaakSchema", JsonValue::number("4")});
  ASSERT_EQ(sniff_import_format(output), ImportSource::YaakWorkspace);
  const ImportAnswer ours = std::string_view(p.folder) == "importer-postman"
                                ? import_postman_collection(input, {})
                                : import_insomnia_export(input, {});
  std::vector<std::string> ours_tree = tree_of(ours);
  // Yaak's importer drops the "vault:" of Postman's vault placeholders; ours keeps them.
  for (std::string &line : ours_tree)
    for (std::size_t at; (at = line.find("{{vault:")) != std::string::npos;)
      line.erase(at + 2, 6);
  EXPECT_EQ(ours_tree, tree_of(import_yaak_export(output, {})));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, YaakCrossCheck, ::testing::ValuesIn(pairs));

} // namespace
