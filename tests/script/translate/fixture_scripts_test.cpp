/*
 * Gathers every script found in the shared fixtures and checks that the translation handles it.
 * One path reads YAML collections and the other Postman JSON; both walk the parsed tree
 * recursively into a flat list of FixtureScript, which the tests then consume. Two tests prepare
 * each script in its own syntax and compile the result, while the third wraps the Postman scripts
 * in request items and checks the conversion counts. The tests share no state: each reads the
 * fixtures from disk again.
 */
#include "domain/yaml/yaml_json.h"
#include "script/translate/emitted_check.h"
#include "script/translate/lowering/compile_check.h"
#include "script/translate/lowering/prepare_script.h"
#include "script/translate/postman/script_tree.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace selvor::bruno_script;

// `where` only labels failure messages: a path relative to the fixture root for collections, a
// bare file name for Postman.
struct FixtureScript {
  std::string where;
  std::string code;
};

// Binary mode keeps line endings as stored. A file that cannot be opened yields an empty string
// rather than an error.
std::string read_text(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void collect_yaml_scripts(const selvor::JsonValue &node, const std::string &where,
                          std::vector<FixtureScript> &out) {
  if (node.is_object()) {
    if (const auto *scripts = node.find("scripts"); scripts && scripts->is_array())
      for (const auto &script : scripts->items())
        if (const auto *code = script.find("code"); code && code->is_string())
          out.push_back({where, code->text()});
    // Descends through every member whatever its key, so scripts are found at any depth. `where`
    // stays the file's label all the way down.
    for (const auto &member : node.members())
      collect_yaml_scripts(member.value, where, out);
  } else if (node.is_array()) {
    for (const auto &value : node.items())
      collect_yaml_scripts(value, where, out);
  }
}

void collect_postman_scripts(const nlohmann::json &node, const std::string &where,
                             std::vector<FixtureScript> &out) {
  if (node.is_object()) {
    if (auto it = node.find("event"); it != node.end() && it->is_array())
      for (const auto &event : *it) {
        const auto script = event.value("script", nlohmann::json::object());
        // The empty-object default above matters here: `value()` throws on a null, so an event
        // without a script must still give an object. A missing `exec` becomes null and leaves
        // `code` empty.
        const auto exec = script.value("exec", nlohmann::json());
        std::string code;
        if (exec.is_array()) {
          // Lines are joined with a newline between them and none at the end: ["a", "b"] gives
          // "a\nb". An element that is not a string throws.
          for (std::size_t i = 0; i < exec.size(); ++i)
            code += (i == 0 ? "" : "\n") + exec[i].get<std::string>();
        } else if (exec.is_string()) {
          code = exec.get<std::string>();
        }
        // Drops empty and whitespace-only scripts, so they count neither as fixtures nor as
        // conversions.
        if (code.find_first_not_of(" \t\r\n") != std::string::npos)
          out.push_back({where, code});
      }
    for (const auto &[key, value] : node.items())
      collect_postman_scripts(value, where, out);
  } else if (node.is_array()) {
    for (const auto &value : node)
      collect_postman_scripts(value, where, out);
  }
}

std::vector<FixtureScript> collection_scripts() {
  std::vector<FixtureScript> out;
  const fs::path root = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection";
  for (const auto &entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".yml")
      continue;
    const auto json = selvor::yaml::parse_yaml_as_json(read_text(entry.path()));
    // A file that does not parse is skipped without a failure here; the exact counts in the
    // collection test are what reveal the loss.
    if (json)
      collect_yaml_scripts(*json, fs::relative(entry.path(), root).string(), out);
  }
  return out;
}

std::vector<FixtureScript> postman_scripts() {
  std::vector<FixtureScript> out;
  const fs::path root = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "postman";
  // Unlike the collection walk, this does not enter subfolders. Invalid JSON throws and fails the
  // calling test.
  for (const auto &entry : fs::directory_iterator(root))
    if (entry.path().extension() == ".json")
      collect_postman_scripts(nlohmann::json::parse(read_text(entry.path())),
                              entry.path().filename().string(), out);
  return out;
}

// Each script translates with no diagnostic and no marker, and the translation compiles.
void expect_clean(const std::vector<FixtureScript> &scripts, selvor::ScriptSyntax syntax) {
  // The checks are non-fatal, so one run reports problems for all scripts instead of stopping at
  // the first.
  for (const FixtureScript &script : scripts) {
    const PreparedScript prepared = prepare_script_text(syntax, script.code);
    for (const auto &d : prepared.diagnostics)
      ADD_FAILURE() << script.where << ": " << d.message;
    EXPECT_EQ(prepared.text.find("TODO (script)"), std::string::npos) << script.where;
    // The original script goes first and its translation second; both are strings, so a swap would
    // still compile.
    EXPECT_EQ(test_support::unknown_calls(script.code, prepared.text), std::vector<std::string>{})
        << script.where;
    LoweredScript lowered;
    lowered.text = prepared.text;
    lowered.line_origins = prepared.line_origins;
    const auto failure = compile_check(script.code, lowered);
    EXPECT_FALSE(failure.has_value()) << script.where << ": " << (failure ? failure->message : "");
  }
}

TEST(FixtureScripts, CollectionScriptsTranslateAsBruno) {
  const std::vector<FixtureScript> scripts = collection_scripts();
  // The shared fixtures hold 51 scripts, 32 of them distinct: a reader that finds fewer has
  // lost some.
  std::set<std::string> distinct;
  for (const auto &s : scripts)
    distinct.insert(s.code);
  // A new fixture script raises this count; the distinct one rises only if its exact text is new.
  EXPECT_EQ(scripts.size(), 51u);
  EXPECT_EQ(distinct.size(), 32u);
  expect_clean(scripts, selvor::ScriptSyntax::bruno);
}

TEST(FixtureScripts, PostmanCollectionScriptsTranslateAsPostman) {
  const std::vector<FixtureScript> scripts = postman_scripts();
  // With an empty list the loop in expect_clean would check nothing and pass.
  EXPECT_FALSE(scripts.empty());
  expect_clean(scripts, selvor::ScriptSyntax::postman);
}

// The Postman fixtures as a request tree: each script converts to Bruno or is kept, and the
// counts cover every script.
TEST(FixtureScripts, PostmanTreeConvertsOrKeepsEveryScript) {
  const std::vector<FixtureScript> scripts = postman_scripts();
  for (const selvor::ScriptSyntax target :
       {selvor::ScriptSyntax::bruno, selvor::ScriptSyntax::scrivel}) {
    std::vector<selvor::CollectionNode> nodes;
    for (const FixtureScript &script : scripts) {
      // Each script gets its own request and is stored as a tests script, whichever event it came
      // from.
      selvor::RequestItem item;
      selvor::RuntimeScript stored;
      stored.kind = selvor::ScriptKind::tests;
      stored.syntax = selvor::ScriptSyntax::postman;
      stored.code = script.code;
      item.request.runtime.scripts.push_back(std::move(stored));
      nodes.emplace_back(std::move(item));
    }
    const auto [converted, kept] =
        selvor::postman_script::count_script_translation_results(nodes, target);
    EXPECT_EQ(converted + kept, scripts.size());
    // Every fixture reads pm.response or pm.environment, which a Scrivel script has no object
    // for: those stay as written rather than convert into a script that fails.
    if (target == selvor::ScriptSyntax::bruno) {
      EXPECT_GT(converted, 0u);
    }
    std::printf("postman fixtures to %s: %llu converted, %llu kept\n",
                target == selvor::ScriptSyntax::bruno ? "bruno" : "scrivel",
                static_cast<unsigned long long>(converted), static_cast<unsigned long long>(kept));
  }
}

} // namespace
