// Real collection folders from other clients, linked into a workspace: every one loads, a save
// that changes nothing renames, adds or removes none of their files and reads back equal, and
// secrets set in the window come back at the next start from the machine's overlays, never
// from the shared files.
#include "core/storage/apply_plan.h"
#include "core/storage/tree_read/workspace_reader.h"
#include "domain/opencollection/collection_folder.h"
#include "domain/opencollection/environments.h"
#include "domain/opencollection/item_names.h"
#include "domain/persistence/data_layout.h"
#include "domain/persistence/profile_tree_writer.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {

using namespace selvor;
using namespace selvor::storage;

const fs::path fixtures = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection";

std::map<fs::path, std::string> files_of(const fs::path &folder) {
  std::map<fs::path, std::string> out;
  for (const auto &e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file())
      out[e.path().lexically_relative(folder)] = support::read_text_file(e.path());
  return out;
}

std::size_t request_count(const std::vector<CollectionNode> &nodes) {
  std::size_t n = 0;
  for (const auto &node : nodes)
    n += std::holds_alternative<RequestItem>(node)
             ? 1
             : request_count(std::get<FolderNode>(node).children);
  return n;
}

RequestItem *first_request(std::vector<CollectionNode> &nodes) {
  for (auto &node : nodes) {
    if (auto *item = std::get_if<RequestItem>(&node))
      return item;
    if (auto *inner = first_request(std::get<FolderNode>(node).children))
      return inner;
  }
  return nullptr;
}

class LinkedFixtures : public ::testing::Test {
protected:
  void SetUp() override {
    std::string links;
    for (const auto &entry : fs::directory_iterator(fixtures)) {
      if (!entry.is_directory())
        continue;
      const fs::path copy = dir.path() / "linked" / entry.path().filename();
      fs::create_directories(copy);
      fs::copy(entry.path(), copy, fs::copy_options::recursive);
      folders.push_back(copy);
    }
    std::sort(folders.begin(), folders.end());
    for (std::size_t i = 0; i < folders.size(); ++i)
      links += std::string(i ? "," : "") + R"({"id":"lnk-)" + std::to_string(i) + R"(","path":")" +
               folders[i].string() + R"("})";
    const fs::path ws = persistence::workspace_folder_path(root(), "w");
    fs::create_directories(ws);
    std::ofstream(ws / "workspace.json")
        << R"({"kind":"selvor-workspace","schema_version":1,"id":"w","name":"W","order":1000,)"
        << R"("linked_collections":[)" << links << "]}";
  }
  fs::path root() const { return dir.path() / "data"; }
  std::vector<LibraryCollection> load(LoadFailures &failures) {
    const fs::path ws = persistence::workspace_folder_path(root(), "w");
    return load_linked_collections(ws, read_secret_overlays(root(), failures), failures);
  }
  void save(const std::vector<LibraryCollection> &collections) {
    persistence::ProfileTreeSnapshot s;
    s.active_workspace_id = "w";
    s.collections = collections;
    std::set<fs::path> aside;
    auto applied =
        apply_tree_write_plan(persistence::write_profile_tree(root(), s, {{"w", "W"}}), aside);
    ASSERT_FALSE(applied.error) << *applied.error;
  }

  support::TempDir dir;
  std::vector<fs::path> folders;
};

TEST_F(LinkedFixtures, EveryFolderLoadsAndAnUnchangedSaveLeavesItAsItWas) {
  ASSERT_EQ(folders.size(), 7u);
  LoadFailures failures;
  auto collections = load(failures);
  ASSERT_EQ(collections.size(), folders.size());
  for (std::size_t i = 0; i < folders.size(); ++i) {
    SCOPED_TRACE(folders[i].filename().string());
    auto direct = opencollection::read_collection_folder(folders[i]);
    ASSERT_TRUE(direct);
    EXPECT_FALSE(collections[i].placeholder);
    EXPECT_EQ(collections[i].id, "lnk-" + std::to_string(i));
    EXPECT_EQ(collections[i].linked_path, folders[i].string());
    EXPECT_EQ(request_count(collections[i].items), direct->request_count);
    EXPECT_EQ(collections[i].name, direct->collections.front().name);
  }
  std::map<fs::path, std::map<fs::path, std::string>> before;
  for (const auto &f : folders)
    before[f] = files_of(f);
  save(collections);
  for (const auto &f : folders) {
    SCOPED_TRACE(f.filename().string());
    const auto after = files_of(f);
    // No file of the user's is renamed, added or removed by a save that changes nothing.
    std::vector<fs::path> paths_before, paths_after;
    for (const auto &[path, _] : before[f])
      paths_before.push_back(path);
    for (const auto &[path, _] : after)
      paths_after.push_back(path);
    EXPECT_EQ(paths_after, paths_before);
    // Not one byte changes: a secret header that names a variable ("token={{token}}") holds
    // no secret and stays in the shared file.
    for (const auto &[path, text] : after)
      EXPECT_EQ(text, before[f][path]) << path;
  }
  // And everything reads back as it was.
  LoadFailures again;
  EXPECT_EQ(load(again), collections);
}

TEST_F(LinkedFixtures, SecretsSetInTheWindowComeBackFromTheOverlaysOnly) {
  LoadFailures failures;
  auto collections = load(failures);
  LibraryCollection &c = collections.front();
  ASSERT_FALSE(c.environments.empty()) << c.name;
  RequestItem *request = first_request(c.items);
  ASSERT_TRUE(request);
  request->request.auth.kind = AuthKind::bearer;
  request->request.auth.token = "LINKED-REQUEST-SECRET";
  c.environments.front().variables.push_back(
      EnvVar{"api_key", "LINKED-ENV-SECRET", true, true, false, std::nullopt});
  c.variables.push_back(EnvVar{"root_key", "LINKED-ROOT-SECRET", true, true, false, std::nullopt});
  const std::string request_id = request->id;
  save(collections);

  for (const auto &[path, text] : files_of(folders.front()))
    for (const char *secret : {"LINKED-REQUEST-SECRET", "LINKED-ENV-SECRET", "LINKED-ROOT-SECRET"})
      EXPECT_EQ(text.find(secret), std::string::npos) << path << " holds " << secret;

  LoadFailures again;
  auto reloaded = load(again);
  // A fixture's file read otherwise than written is told, not failed.
  std::erase_if(again, [](const auto &f) { return f.notice; });
  EXPECT_TRUE(again.empty()) << again.front().path << ": " << again.front().error;
  LibraryCollection &back = reloaded.front();
  RequestItem *restored = first_request(back.items);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->id, request_id);
  EXPECT_EQ(restored->request.auth.token, "LINKED-REQUEST-SECRET");
  EXPECT_EQ(back.environments.front().variables.back().value, "LINKED-ENV-SECRET");
  EXPECT_EQ(back.variables.back().value, "LINKED-ROOT-SECRET");
}

// The folder below the nodes whose directory is `dir` ("MasterData/GET"), if any.
FolderNode *folder_at(std::vector<CollectionNode> &nodes, const std::string &dir) {
  for (auto &node : nodes)
    if (auto *f = std::get_if<FolderNode>(&node)) {
      if (f->id == "oc-folder-" + dir)
        return f;
      if (auto *inner = folder_at(f->children, dir))
        return inner;
    }
  return nullptr;
}

// What the sidebar's rename does to a linked folder: the name, and every id below it follows
// the directory of the name's slug.
void rename_folder(FolderNode &folder, const std::string &name) {
  const std::string from = folder.id.substr(10);
  const auto slash = from.rfind('/');
  const std::string parent = slash == std::string::npos ? "" : from.substr(0, slash);
  const std::string to =
      opencollection::unique_folder_path(parent, opencollection::slugify(name), {});
  folder.name = name;
  std::function<void(std::vector<CollectionNode> &)> follow = [&](auto &nodes) {
    for (auto &n : nodes) {
      auto *f = std::get_if<FolderNode>(&n);
      std::string &id = f ? f->id : std::get<RequestItem>(n).id;
      const std::size_t prefix = f ? 10 : 3;
      id.replace(prefix, from.size(), to);
      if (f)
        follow(f->children);
    }
  };
  folder.id = "oc-folder-" + to;
  follow(folder.children);
}

// Takes the request with the id out of the tree.
std::optional<RequestItem> take_request(std::vector<CollectionNode> &nodes, const std::string &id) {
  for (auto it = nodes.begin(); it != nodes.end(); ++it) {
    if (auto *r = std::get_if<RequestItem>(&*it); r && r->id == id) {
      RequestItem out = std::move(*r);
      nodes.erase(it);
      return out;
    }
    if (auto *f = std::get_if<FolderNode>(&*it))
      if (auto found = take_request(f->children, id))
        return found;
  }
  return std::nullopt;
}

// Lines of `after` that `before` does not have at the same place.
std::vector<std::string> changed_lines(const std::string &before, const std::string &after) {
  std::istringstream a(before), b(after);
  std::string la, lb;
  std::vector<std::string> out;
  while (true) {
    const bool more_a = static_cast<bool>(std::getline(a, la));
    const bool more_b = static_cast<bool>(std::getline(b, lb));
    if (!more_a && !more_b)
      break;
    if (!more_a || !more_b || la != lb)
      out.push_back(more_b ? lb : "<gone: " + la + ">");
  }
  return out;
}

struct MoveCase {
  const char *what;
  const char *fixture;
  // Applies the move to the collection.
  std::function<void(LibraryCollection &)> move;
  // Old relative path -> new one of each file that moves; every other file but `renamed`
  // stays byte for byte.
  std::map<fs::path, fs::path> moved;
  // The one file whose `name:` line alone may change, at its new place (or that the new name
  // makes, where the folder had no folder.yml).
  std::optional<fs::path> renamed;
};

// A rename or a move takes the user's files along as they are: a moved request file keeps
// every byte (its `seq`, its quotes), a renamed node's file changes only in its name line,
// and nothing else is written.
TEST_F(LinkedFixtures, AMoveCarriesTheFilesAlongByteForByte) {
  const std::vector<MoveCase> cases{
      {"folder renamed",
       "JoeriCappelaereCLP__API_Collections",
       [](LibraryCollection &c) {
         rename_folder(*folder_at(c.items, "MasterData"), "Master Files");
       },
       {{"MasterData/GET/KNA1.yml", "master-files/GET/KNA1.yml"},
        {"MasterData/GET/KNVP.yml", "master-files/GET/KNVP.yml"},
        {"MasterData/GET/Material Classfications.yml",
         "master-files/GET/Material Classfications.yml"},
        {"MasterData/GET/MaterialGroups.yml", "master-files/GET/MaterialGroups.yml"},
        {"MasterData/POST/Sales Org 1 & 2 and Purchasing.yml",
         "master-files/POST/Sales Org 1 & 2 and Purchasing.yml"},
        {"MasterData/POST/Token.yml", "master-files/POST/Token.yml"},
        {"MasterData/folder.yml", "master-files/folder.yml"}},
       fs::path("master-files/folder.yml")},
      {"folder without a folder.yml renamed below another",
       "JoeriCappelaereCLP__API_Collections",
       [](LibraryCollection &c) { rename_folder(*folder_at(c.items, "MasterData/GET"), "Reads"); },
       {{"MasterData/GET/KNA1.yml", "MasterData/reads/KNA1.yml"},
        {"MasterData/GET/KNVP.yml", "MasterData/reads/KNVP.yml"},
        {"MasterData/GET/Material Classfications.yml",
         "MasterData/reads/Material Classfications.yml"},
        {"MasterData/GET/MaterialGroups.yml", "MasterData/reads/MaterialGroups.yml"}},
       fs::path("MasterData/reads/folder.yml")},
      {"request moved to another folder",
       "NaomiMiyake__restful-booker-bruno",
       [](LibraryCollection &c) {
         auto item = take_request(
             c.items, "oc-S009-Booking-Update-Nonexistent/API-014 Update nonexistent booking.yml");
         ASSERT_TRUE(item);
         item->id = "oc-S003-Booking-Delete-Negative/API-014 Update nonexistent booking.yml";
         folder_at(c.items, "S003-Booking-Delete-Negative")->children.push_back(*item);
       },
       {{"S009-Booking-Update-Nonexistent/API-014 Update nonexistent booking.yml",
         "S003-Booking-Delete-Negative/API-014 Update nonexistent booking.yml"}},
       std::nullopt},
      {"request renamed",
       "JoeriCappelaereCLP__API_Collections",
       [](LibraryCollection &c) {
         for (auto &n : folder_at(c.items, "POST")->children)
           if (auto *r = std::get_if<RequestItem>(&n); r && r->id == "oc-POST/Token.yml")
             r->name = "Fetch Token";
       },
       {},
       fs::path("POST/Token.yml")},
      {"collection renamed",
       "DerfingTest__TestCollection",
       [](LibraryCollection &c) { c.name = "Books Renamed"; },
       {},
       fs::path("opencollection.yml")},
  };
  LoadFailures failures;
  const auto loaded = load(failures);
  for (const auto &move : cases) {
    SCOPED_TRACE(move.what);
    const auto at = std::find_if(folders.begin(), folders.end(),
                                 [&](const fs::path &f) { return f.filename() == move.fixture; });
    ASSERT_NE(at, folders.end());
    const fs::path folder = *at;
    // Each case starts from the fixture as it came.
    fs::remove_all(folder);
    fs::copy(fixtures / move.fixture, folder, fs::copy_options::recursive);
    std::vector<LibraryCollection> collections = loaded;
    LibraryCollection &c = collections[static_cast<std::size_t>(at - folders.begin())];
    move.move(c);
    const auto before = files_of(folder);
    save(collections);
    const auto after = files_of(folder);
    std::map<fs::path, std::string> expected;
    for (const auto &[path, text] : before) {
      const auto to = move.moved.find(path);
      expected[to == move.moved.end() ? path : to->second] = text;
    }
    std::vector<fs::path> want_paths, got_paths;
    if (move.renamed && !expected.contains(*move.renamed))
      expected[*move.renamed] = "";
    for (const auto &[path, _] : expected)
      want_paths.push_back(path);
    for (const auto &[path, _] : after)
      got_paths.push_back(path);
    EXPECT_EQ(got_paths, want_paths);
    for (const auto &[path, text] : after) {
      if (!expected.contains(path))
        continue;
      if (move.renamed && path == *move.renamed) {
        if (expected[path].empty()) {
          EXPECT_NE(text.find("name: Reads"), std::string::npos) << text;
          continue;
        }
        const auto lines = changed_lines(expected[path], text);
        ASSERT_EQ(lines.size(), 1u) << path << ":\n" << text;
        EXPECT_TRUE(lines[0].find("name: ") != std::string::npos) << lines[0];
        continue;
      }
      EXPECT_EQ(text, expected[path]) << path;
    }
    // And it reads back as moved.
    LoadFailures again;
    const auto back = load(again);
    EXPECT_EQ(back[static_cast<std::size_t>(at - folders.begin())].items, c.items);
  }
}

// One variable edited in an environment of each folder: its file changes in that row's lines
// only, and its typed values keep their types.
TEST_F(LinkedFixtures, AnEnvironmentEditChangesThatRowOnly) {
  LoadFailures failures;
  auto collections = load(failures);
  std::size_t edited = 0;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    auto &c = collections[i];
    if (c.environments.empty() || c.environments.front().variables.empty())
      continue;
    c.environments.front().variables.front().value = "edited-value";
    ++edited;
  }
  ASSERT_GE(edited, 4u);
  std::map<fs::path, std::map<fs::path, std::string>> before;
  for (const auto &f : folders)
    before[f] = files_of(f);
  save(collections);
  for (const auto &f : folders) {
    SCOPED_TRACE(f.filename().string());
    for (const auto &[path, text] : files_of(f)) {
      const std::string &old = before[f][path];
      if (text == old)
        continue;
      EXPECT_EQ(path.parent_path(), "environments") << path;
      // Line by line, the file differs in one line: the edited value.
      std::istringstream a(old), b(text);
      std::string la, lb;
      int differing = 0;
      while (true) {
        const bool more_a = static_cast<bool>(std::getline(a, la));
        const bool more_b = static_cast<bool>(std::getline(b, lb));
        if (!more_a || !more_b) {
          EXPECT_EQ(more_a, more_b) << path;
          break;
        }
        if (la != lb) {
          ++differing;
          EXPECT_NE(lb.find("edited-value"), std::string::npos) << path << ": " << lb;
        }
      }
      EXPECT_EQ(differing, 1) << path;
    }
  }
  LoadFailures again;
  EXPECT_EQ(load(again), collections);
}

} // namespace

namespace {

// A folder that does not read leaves one problem (its path as the workspace wrote it) and a
// placeholder in its place; the folders around it still load, under the links' ids.
TEST(LinkedFolderCollections, AMissingFolderLeavesOneProblemAndItsPlaceholder) {
  support::TempDir dir;
  for (const char *name : {"one", "three"}) {
    const fs::path folder = dir.path() / name;
    fs::create_directories(folder);
    std::ofstream(folder / "opencollection.yml")
        << "opencollection: 1.0.0\ninfo:\n  name: " << name << "\n";
    std::ofstream(folder / "ping.yml")
        << "info:\n  name: Ping\n  type: http\nhttp:\n  method: GET\n  url: http://127.0.0.1:9/\n";
  }
  const std::string missing = (dir.path() / "one" / ".." / "two").string();
  const std::vector<LinkedCollection> links = {
      {"lnk-1", (dir.path() / "one").string()},
      {"lnk-2", missing},
      {"lnk-3", (dir.path() / "three").string()},
  };
  LoadFailures failures;
  const auto collections = linked_folder_collections(links, {}, failures);
  ASSERT_EQ(collections.size(), 3u);
  const std::vector<std::pair<std::string, bool>> expected = {
      {"lnk-1", false}, {"lnk-2", true}, {"lnk-3", false}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(collections[i].id, expected[i].first);
    EXPECT_EQ(collections[i].placeholder, expected[i].second) << i;
    EXPECT_EQ(collections[i].linked_path, links[i].path);
  }
  EXPECT_EQ(collections[0].name, "one");
  EXPECT_EQ(collections[2].name, "three");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].path, missing);
  // A folder that reads but passed over one of its files still loads, and that file is told.
  std::ofstream(dir.path() / "three" / "broken.yml") << "http: [\n";
  LoadFailures passed_over;
  const auto again = linked_folder_collections({links[2]}, {}, passed_over);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_FALSE(again[0].placeholder);
  ASSERT_EQ(passed_over.size(), 1u);
  EXPECT_EQ(fs::path(passed_over[0].path).filename(), "broken.yml");
}

// An unreadable link is named after its folder's last component: a trailing separator or "."
// does not hide it; a path that ends in ".." or is a root has none.
TEST(LinkedCollectionLabel, NamesThePlaceholderAfterTheFoldersLastComponent) {
  const std::pair<const char *, const char *> cases[] = {
      {"/data/Gone", "Gone (unreachable)"},
      {"/data/Gone/", "Gone (unreachable)"},
      {"/data/Gone//", "Gone (unreachable)"},
      {"/data/Gone/.", "Gone (unreachable)"},
      {"relative/Shop", "Shop (unreachable)"},
      {"/data/one/../two", "two (unreachable)"},
      {"/data/Gone/..", "Linked collection (unreachable)"},
      {"/", "Linked collection (unreachable)"},
      {"", "Linked collection (unreachable)"},
      {"/data/\xff", "Linked collection (unreachable)"}, // not UTF-8
  };
  for (const auto &[path, name] : cases) {
    const LibraryCollection c = linked_collection_label({"lnk", path});
    EXPECT_EQ(c.name, name) << path;
    EXPECT_EQ(c.id, "lnk");
    EXPECT_EQ(c.linked_path, path);
    EXPECT_TRUE(c.placeholder);
  }
}

// Two linked folders with a request at the same path keep their secrets apart; an entry of an
// older save, keyed by the request's path alone, is still read where the collection has none.
TEST(LinkedRequestSecrets, EachCollectionKeepsItsOwnAndOlderEntriesStillRead) {
  support::TempDir dir;
  std::vector<LinkedCollection> links;
  for (const char *name : {"one", "two"}) {
    const fs::path folder = dir.path() / name;
    fs::create_directories(folder);
    std::ofstream(folder / "opencollection.yml")
        << "opencollection: 1.0.0\ninfo:\n  name: " << name << "\n";
    std::ofstream(folder / "ping.yml")
        << "info:\n  name: Ping\n  type: http\nhttp:\n  method: GET\n  url: http://127.0.0.1:9/\n"
           "  headers:\n    - name: Authorization\n      value: ''\n";
    links.push_back({std::string("lnk-") + name, folder.string()});
  }
  const fs::path root = dir.path() / "data";
  LoadFailures failures;
  auto collections = linked_folder_collections(links, {}, failures);
  ASSERT_EQ(collections.size(), 2u);
  const char *secrets[] = {"Bearer ONE-SECRET", "Bearer TWO-SECRET"};
  for (std::size_t i = 0; i < 2; ++i) {
    RequestItem *request = first_request(collections[i].items);
    ASSERT_TRUE(request);
    request->request.headers.at(0).value = secrets[i];
  }
  persistence::ProfileTreeSnapshot s;
  s.active_workspace_id = "w";
  s.collections = collections;
  std::set<fs::path> aside;
  auto applied =
      apply_tree_write_plan(persistence::write_profile_tree(root, s, {{"w", "W"}}), aside, root);
  ASSERT_FALSE(applied.error) << *applied.error;
  auto back = linked_folder_collections(links, read_secret_overlays(root, failures), failures);
  ASSERT_EQ(back.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_EQ(first_request(back[i].items)->request.headers.at(0).value, secrets[i]) << i;

  // A secret kept before the keys named the collection.
  SecretOverlayMaps older;
  older.requests = {{"request/oc-ping.yml.headers[0].value", "Bearer OLDER"}};
  back = linked_folder_collections(links, older, failures);
  for (auto &c : back)
    EXPECT_EQ(first_request(c.items)->request.headers.at(0).value, "Bearer OLDER");
}

} // namespace

// An edit of a linked collection's environment in the window rewrites only the lines of what was
// edited: the other lines keep their bytes (indentation, quotes, comments), and the file keeps
// its mode, whatever layout the user's file has.
namespace {

// Rows indented deeper than the writer indents them, values in double quotes.
constexpr const char *layout_env_file = "name: Local\n"
                                        "\n"
                                        "variables:\n"
                                        "    - name: host\n"
                                        "      value: \"http://localhost:8080\"\n"
                                        "    - name: timeout\n"
                                        "      value:\n"
                                        "        type: number\n"
                                        "        data: \"300\"\n"
                                        "    - name: user\n"
                                        "      value: \"admin\"\n"
                                        "\n"
                                        "# kept for the team\n";

std::string with_replaced(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

struct EnvEditCase {
  const char *name;
  std::function<void(CollectionEnvironment &)> edit;
  const char *file; // where the environment is after the save
  std::string after;
};

TEST(LinkedEnvironmentEdits, OnlyTheEditedLinesChangeAndTheModeStays) {
  const EnvEditCase cases[] = {
      {"a variable added as the panel adds one",
       [](auto &env) {
         EnvVar row;
         row.enabled = true;
         env.variables.push_back(row);
       },
       "Local.yml", std::string(layout_env_file)},
      {"a named variable added",
       [](auto &env) {
         EnvVar row;
         row.key = "extra";
         row.value = "1";
         env.variables.push_back(row);
       },
       "Local.yml",
       with_replaced(layout_env_file, "\"admin\"\n",
                     "\"admin\"\n    - name: extra\n      value: '1'\n")},
      {"a value edited keeps its quotes",
       [](auto &env) { env.variables[0].value = "http://box:1"; }, "Local.yml",
       with_replaced(layout_env_file, "localhost:8080", "box:1")},
      {"a typed value edited keeps its quotes", [](auto &env) { env.variables[1].value = "301"; },
       "Local.yml", with_replaced(layout_env_file, "\"300\"", "\"301\"")},
      {"a variable deleted takes only its lines",
       [](auto &env) { env.variables.erase(env.variables.begin()); }, "Local.yml",
       with_replaced(layout_env_file,
                     "    - name: host\n"
                     "      value: \"http://localhost:8080\"\n",
                     "")},
      {"a variable renamed", [](auto &env) { env.variables[2].key = "login"; }, "Local.yml",
       with_replaced(layout_env_file, "name: user", "name: login")},
      {"the environment renamed", [](auto &env) { env.name = "Staging"; }, "Staging.yml",
       with_replaced(layout_env_file, "name: Local", "name: Staging")},
  };
  for (const EnvEditCase &c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir dir;
    const fs::path linked = dir.path() / "linked";
    const fs::path envs = linked / "environments";
    fs::create_directories(envs);
    std::ofstream(linked / "opencollection.yml") << "opencollection: 1.0.0\ninfo:\n  name: L\n";
    std::ofstream(envs / "Local.yml", std::ios::binary) << layout_env_file;
    const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(envs / "Local.yml", mode);

    std::vector<opencollection::SkippedFile> skipped;
    LibraryCollection collection;
    collection.id = "l1";
    collection.name = "L";
    collection.linked_path = linked.string();
    collection.environments = opencollection::read_environments(linked, skipped);
    ASSERT_EQ(collection.environments.size(), 1u);
    ASSERT_EQ(collection.environments[0].variables.size(), 3u);
    c.edit(collection.environments[0]);
    persistence::ProfileTreeSnapshot snapshot;
    snapshot.collections = {collection};
    const fs::path root = dir.path() / "data";
    std::set<fs::path> aside;
    const auto applied = storage::apply_tree_write_plan(
        persistence::write_profile_tree(root, snapshot, {{"w", "Work"}}), aside, root);
    ASSERT_FALSE(applied.error) << *applied.error;

    const fs::path saved = envs / c.file;
    EXPECT_EQ(support::read_text_file(saved), c.after);
    EXPECT_EQ(fs::status(saved).permissions() & fs::perms::all, mode);
    const auto back = opencollection::read_environments(linked, skipped);
    ASSERT_EQ(back.size(), 1u);
    // A row not named yet is kept only in the window.
    auto rows = collection.environments[0].variables;
    std::erase_if(rows, [](const EnvVar &row) { return row.key.empty(); });
    EXPECT_EQ(back[0].variables, rows);
  }
}

} // namespace
