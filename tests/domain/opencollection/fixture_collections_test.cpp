/*
 * Reads real collection folders, writes them back and checks that only what was edited changes on
 * disk. Tests that write work on a `TempCopy`, so the shared fixtures stay as they are, and
 * `snapshot` before and after shows which files differ. The usual path is read, edit through a
 * pointer into the tree, write, compare the files, then read again and compare the values. The
 * parameterised tests run once for each entry of `fixtures`, while the others pick one folder or
 * use plain text.
 */
#include "domain/opencollection/collection_folder.h"
#include "domain/opencollection/collection_write.h"
#include "domain/opencollection/environments.h"
#include "domain/opencollection/runtime_block.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace selvor::opencollection {
namespace {

namespace fs = std::filesystem;

// The folder name below the shared directory and the number of requests and environments a read
// must find in it. Adding a fixture means adding its counts as well, or the reading test fails.
struct Fixture {
  const char *folder;
  std::size_t requests;
  std::size_t environments;
};

// Collection folders written by another client; counts from their SOURCES.md.
const Fixture fixtures[] = {
    {"usebruno__bruno", 5, 2},
    {"NaomiMiyake__restful-booker-bruno", 33, 1},
    {"MatthiasOs__renault-api-bruno", 8, 1},
    {"Exxi235__pogoda-kirov", 2, 0},
    {"DerfingTest__TestCollection", 2, 0},
    {"DEFRA__waste-regulator-case-management", 10, 2},
    {"JoeriCappelaereCLP__API_Collections", 8, 2},
};

// The path is that of the shared original, so use it directly only for reading and wrap it in a
// `TempCopy` before any write.
fs::path fixture_path(const char *folder) {
  return fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection" / folder;
}

class FixtureCollection : public ::testing::TestWithParam<Fixture> {};

TEST_P(FixtureCollection, ReadsWithoutError) {
  auto contents = read_collection_folder(fixture_path(GetParam().folder));
  ASSERT_TRUE(contents) << contents.error();
  EXPECT_EQ(contents->request_count, GetParam().requests);
  // An empty skip list matters besides the counts: it shows that no file was left out of the read.
  EXPECT_TRUE(contents->skipped.empty());
  ASSERT_EQ(contents->collections.size(), 1u);
  EXPECT_EQ(contents->collections[0].environments.size(), GetParam().environments);
}

// Maps each regular file's path, relative to the root, to its full content. Comparing two maps
// therefore catches changed, added and removed files, while a directory without files leaves no
// trace.
std::map<fs::path, std::string> snapshot(const fs::path &root) {
  std::map<fs::path, std::string> files;
  for (const auto &entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[entry.path().lexically_relative(root)] = *read_utf8_file(entry.path());
    }
  }
  return files;
}

// A copy of a fixture folder in a fresh temporary folder, removed afterwards.
struct TempCopy {
  // `base` has to stay declared before `folder`: members are initialised in the order of
  // declaration, and `folder` is built from the path of `base`.
  support::TempDir base;
  fs::path folder;
  explicit TempCopy(const fs::path &source) : folder(base.path() / source.filename()) {
    fs::copy(source, folder, fs::copy_options::recursive);
  }
};

TEST_P(FixtureCollection, WritesBackByteForByte) {
  TempCopy copy(fixture_path(GetParam().folder));
  const auto before = snapshot(copy.folder);
  auto contents = read_collection_folder(copy.folder);
  ASSERT_TRUE(contents) << contents.error();
  // Checked before the write, so that a change made by the read is not blamed on the writer.
  EXPECT_EQ(snapshot(copy.folder), before) << "reading changed the folder";
  auto written = write_collection_folder(copy.folder, contents->collections[0]);
  ASSERT_TRUE(written) << written.error();
  // An empty list means that no file was written at all, which is stricter than the equal contents
  // checked next, since rewriting the same bytes would pass those.
  EXPECT_TRUE(written->empty());
  EXPECT_EQ(snapshot(copy.folder), before);
}

// Goes depth first, in list order, into folders as it meets them, and gives null when the tree has
// no request. The pointer refers into the caller's tree, so an edit through it is what gets
// written, and it lasts only while those lists are not resized.
RequestItem *first_request(std::vector<CollectionNode> &nodes) {
  for (auto &node : nodes) {
    if (auto *request = std::get_if<RequestItem>(&node)) {
      return request;
    }
    if (auto *found = first_request(std::get<FolderNode>(node).children)) {
      return found;
    }
  }
  return nullptr;
}

// Splits at line feeds and drops them. Text after the last one is not returned, so "a\nb" gives
// only "a", and a carriage return stays at the end of its line.
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

TEST_P(FixtureCollection, ChangingOneFieldChangesOnlyItsLines) {
  TempCopy copy(fixture_path(GetParam().folder));
  const auto before = snapshot(copy.folder);
  auto contents = read_collection_folder(copy.folder);
  ASSERT_TRUE(contents) << contents.error();
  RequestItem *request = first_request(contents->collections[0].items);
  ASSERT_NE(request, nullptr);
  request->request.url = "https://example.test/changed";
  auto written = write_collection_folder(copy.folder, contents->collections[0]);
  ASSERT_TRUE(written) << written.error();
  ASSERT_EQ(written->size(), 1u);
  // Made relative to the copy so that it serves as a key in both snapshots.
  const fs::path relative = written->front().lexically_relative(copy.folder);
  const auto old_lines = lines_of(before.at(relative));
  const auto new_lines = lines_of(snapshot(copy.folder).at(relative));
  // The loop below pairs lines by index, which only makes sense if no line was added or removed.
  ASSERT_EQ(old_lines.size(), new_lines.size());
  // A file whose rows said another query than its URL was read as the URL says: its rows are
  // written as they were read.
  const bool rows_healed = std::ranges::any_of(contents->warnings, [&](const SkippedFile &w) {
    return w.query_taken && fs::path(w.path).lexically_relative(copy.folder) == relative;
  });
  for (std::size_t i = 0; i < old_lines.size(); ++i) {
    // Only lines that hold a row's value at this depth, before and after, are let through. Any
    // other difference must still be the address line.
    if (rows_healed && old_lines[i].starts_with("      value: ") &&
        new_lines[i].starts_with("      value: "))
      continue;
    if (old_lines[i] != new_lines[i]) {
      // The 5 below is the length of "url: ". For `  url: "x"` the match is at 2, so the character
      // at 7 is the quote, and the new address must stand between the same quotes. An empty
      // address has nothing there and counts as unquoted.
      const std::size_t at = old_lines[i].find("url: ");
      ASSERT_NE(at, std::string::npos) << old_lines[i];
      // The new address in the file's own quoting.
      const char quote = old_lines[i].size() > at + 5 ? old_lines[i][at + 5] : ' ';
      const std::string q = quote == '"' || quote == '\'' ? std::string(1, quote) : "";
      std::string want = "  url: ";
      want += q;
      want += "https://example.test/changed";
      want += q;
      EXPECT_EQ(new_lines[i], want);
    }
  }
  auto again = read_collection_folder(copy.folder);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(first_request(again->collections[0].items)->request, request->request);
}

// Gathers pointers to the scripts of requests and folders in tree order, a folder's own before
// those of its children. They point into the tree, so adding a script to a list can leave them
// dangling.
void collect_scripts(std::vector<CollectionNode> &nodes, std::vector<RuntimeScript *> &out) {
  for (auto &node : nodes) {
    if (auto *request = std::get_if<RequestItem>(&node)) {
      for (auto &script : request->request.runtime.scripts)
        out.push_back(&script);
      continue;
    }
    auto &folder = std::get<FolderNode>(node);
    for (auto &script : folder.runtime.scripts)
      out.push_back(&script);
    collect_scripts(folder.children, out);
  }
}

// The first match in depth-first order wins, and null means that no request has this name. Folders
// are searched but their own names are not compared.
RequestItem *request_named(std::vector<CollectionNode> &nodes, std::string_view name) {
  for (auto &node : nodes) {
    if (auto *request = std::get_if<RequestItem>(&node); request && request->name == name)
      return request;
    if (auto *folder = std::get_if<FolderNode>(&node))
      if (auto *found = request_named(folder->children, name))
        return found;
  }
  return nullptr;
}

// Another client's folder has no `selvor` entry under `extensions`: its scripts without a
// `syntax` are its own JavaScript, and keep that meaning through a save.
TEST(UnmarkedFolder, ScriptsWithoutSyntaxAreBrunoThroughSaveAndReopen) {
  TempCopy copy(fixture_path("NaomiMiyake__restful-booker-bruno"));
  auto contents = read_collection_folder(copy.folder);
  ASSERT_TRUE(contents) << contents.error();
  LibraryCollection &collection = contents->collections[0];
  std::vector<RuntimeScript *> scripts;
  collect_scripts(collection.items, scripts);
  ASSERT_EQ(scripts.size(), 32u);
  for (const RuntimeScript *script : scripts)
    EXPECT_EQ(script->syntax, ScriptSyntax::bruno) << script->code.substr(0, 40);

  RequestItem *token = request_named(collection.items, "API-004 Auth token");
  ASSERT_NE(token, nullptr);
  ASSERT_EQ(token->request.runtime.scripts.size(), 1u);
  token->request.runtime.scripts[0].code += "\n// checked\n";
  // Growing this list may move its scripts, so the pointers in `scripts` are not used from here
  // on, and the check after reopening collects them anew.
  token->request.runtime.scripts.push_back(
      {ScriptKind::before_request, "let n = 1\n", ScriptSyntax::scrivel});
  auto written = write_collection_folder(copy.folder, collection);
  ASSERT_TRUE(written) << written.error();
  ASSERT_FALSE(written->empty());
  const std::string text = *read_utf8_file(copy.folder / "API-004 Auth token.yml");
  // The edited Bruno script says no more than before; the new Scrivel one says what it is.
  EXPECT_EQ(text.find("syntax: bruno"), std::string::npos) << text;
  EXPECT_NE(text.find("syntax: scrivel"), std::string::npos) << text;

  auto again = read_collection_folder(copy.folder);
  ASSERT_TRUE(again) << again.error();
  RequestItem *reread = request_named(again->collections[0].items, "API-004 Auth token");
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->request.runtime, token->request.runtime);
  std::vector<RuntimeScript *> all;
  collect_scripts(again->collections[0].items, all);
  // The appended script is the 33rd and is read as Scrivel, so the count of Bruno scripts must
  // still be the 32 found at the start.
  EXPECT_EQ(std::count_if(all.begin(), all.end(),
                          [](const RuntimeScript *s) { return s->syntax == ScriptSyntax::bruno; }),
            32);
}

TEST(UnmarkedFolder, TheSystemsOwnMarkerKeepsScrivelTheDefault) {
  EXPECT_EQ(unstated_script_syntax("info:\n  name: x\nextensions:\n  selvor:\n    id: c1\n"),
            ScriptSyntax::scrivel);
  // Everything but a filled `selvor` entry gives Bruno: an empty text, no extensions, another
  // tool's entry, a null entry, and text that is not valid YAML, which must not fail.
  for (const char *root : {"", "info:\n  name: x\n", "extensions:\n  bruno:\n    ignore: []\n",
                           "extensions:\n  selvor: ~\n", "[unclosed"})
    EXPECT_EQ(unstated_script_syntax(root), ScriptSyntax::bruno) << root;
}

TEST(WriteCollectionFolder, RefusesIdsThatLeaveTheFolder) {
  TempCopy copy(fixture_path("DerfingTest__TestCollection"));
  const auto before = snapshot(copy.folder);
  // What follows `oc-` in an id is used as a path inside the folder. The first id climbs out with
  // `..`, the second is absolute, and the third has no prefix at all.
  for (const char *id : {"oc-../outside.yml", "oc-/etc/x.yml", "x"}) {
    LibraryCollection collection;
    collection.name = "TestCollection";
    RequestItem request;
    request.id = id;
    request.name = "r";
    collection.items.push_back(request);
    auto written = write_collection_folder(copy.folder, collection);
    EXPECT_FALSE(written) << id;
  }
  // This is where `../outside.yml` would end up, one level above the copied folder and so out of
  // the snapshot's sight.
  EXPECT_FALSE(fs::exists(copy.base.path() / "outside.yml"));
  EXPECT_EQ(snapshot(copy.folder), before);
}

INSTANTIATE_TEST_SUITE_P(Shared, FixtureCollection, ::testing::ValuesIn(fixtures),
                         [](const auto &info) {
                           std::string name = info.param.folder;
                           for (char &c : name) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so restful-booker becomes restful_booker. The cast is needed
                             // because `isalnum` is undefined for negative values of `char`.
                             if (!std::isalnum(static_cast<unsigned char>(c))) {
                               c = '_';
                             }
                           }
                           return name;
                         });

} // namespace
} // namespace selvor::opencollection
