/*
 * Lays out small .bru collection folders in temporary directories, imports them from disk and
 * compares the result with expected text. write() and request_text() prepare the input,
 * import_folder() runs the importer, and tree(), issues() and count() flatten its result so that
 * order and nesting show up in one comparison. The tests share no mutable state, so they can run
 * in any order. The last one reads fixture collections instead of building its own and checks
 * totals rather than exact trees.
 */
#include "domain/import/bru/bru_folder_import.h"
#include "domain/import/import_file.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace selvor;
using namespace selvor::importing;
namespace fs = std::filesystem;

// SELVOR_SHARED_FIXTURES_DIR must be defined as a string by the build, or this does not compile.
const fs::path bruno_fixtures = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "import" / "bruno";

// Creating the parent folders here lets a test name a nested path such as "sub/dist/d.bru" in one
// call.
void write(const fs::path &path, const std::string &text) {
  fs::create_directories(path.parent_path());
  support::write_text_file(path, text);
}

// The name goes into both the meta block and the URL. Requests written without an explicit seq
// share seq 1, so a test that cares about order has to pass its own.
std::string request_text(const std::string &name, int seq = 1) {
  return "meta {\n  name: " + name + "\n  seq: " + std::to_string(seq) +
         "\n}\n\nget {\n  url: " + "http://h/" + name + "\n}\n";
}

// A failed import is recorded with EXPECT_ because gtest's ASSERT_ macros need a function
// returning void. The caller then gets an empty result.
ImportResult import_folder(const fs::path &path) {
  auto result = import_bru_folder(path, {});
  EXPECT_TRUE(result) << (result ? "" : result.error());
  return result ? *result : ImportResult{};
}

// "[folder: children]" and "request" names, in tree order.
std::string tree(const std::vector<CollectionNode> &nodes) {
  std::string out;
  for (const CollectionNode &node : nodes) {
    // The space goes before every node but the first, so one folder holding one request reads
    // "[own:Own]" and an empty folder reads "[name:]".
    if (!out.empty())
      out += " ";
    if (const auto *folder = std::get_if<FolderNode>(&node))
      out += "[" + folder->name + ":" + tree(folder->children) + "]";
    else
      out += std::get<RequestItem>(node).name;
  }
  return out;
}

// One line per issue, "S " for Skipped and "W " for any other kind. Comparing the whole text pins
// the order and number of issues as well as their wording.
std::string issues(const ImportResult &result) {
  std::string out;
  for (const ImportIssue &issue : result.issues)
    out += std::string(issue.kind == ImportIssueKind::Skipped ? "S " : "W ") + issue.subject +
           ": " + issue.message + "\n";
  return out;
}

struct Counts {
  std::size_t requests = 0;
  std::size_t folders = 0;
};

// Works from the leaves up. For A holding B holding one request, the call for B's children gives 1
// request and 0 folders, the one for A's children adds B, and the outermost adds A: 1 request, 2
// folders.
Counts count(const std::vector<CollectionNode> &nodes) {
  Counts c;
  for (const CollectionNode &node : nodes) {
    if (const auto *folder = std::get_if<FolderNode>(&node)) {
      const Counts inner = count(folder->children);
      // As the sources count them: folders above a request (".scripts" holds none).
      if (inner.requests > 0)
        ++c.folders;
      c.requests += inner.requests;
      c.folders += inner.folders;
    } else {
      ++c.requests;
    }
  }
  return c;
}

// Each refusal is an error result, not an empty import with issues. A path that does not exist
// gets its own message, separate from a folder that lacks its settings file.
TEST(BruFolderImport, Refusals) {
  support::TempDir dir;
  EXPECT_EQ(import_bru_folder(dir.path() / "missing", {}).error(), "Path is not a folder");
  EXPECT_EQ(import_bru_folder(dir.path(), {}).error(),
            "Not a Bruno collection folder (missing bruno.json)");
  // Something called bruno.json is not enough: a directory of that name counts as missing.
  fs::create_directory(dir.path() / "bruno.json");
  EXPECT_EQ(import_bru_folder(dir.path(), {}).error(),
            "Not a Bruno collection folder (missing bruno.json)");
}

// The collection name comes from bruno.json first, then from the meta block of collection.bru,
// then from the folder itself. Names are trimmed, and one that is blank after trimming falls
// through to the next source.
TEST(BruFolderImport, NamesAndSettings) {
  struct Case {
    const char *config;
    const char *collection_bru;
    const char *name;
  };
  const std::vector<Case> cases = {
      {R"({"name":"  Shop  "})", "meta {\n  name: Other\n}\n", "Shop"},
      {R"({})", "meta {\n  name: Other \n}\n", "Other"},
      {R"({})", "meta {\n  name:   \n}\n", "folder-name"},
      {"not json", "", "folder-name"},
  };
  for (const Case &c : cases) {
    support::TempDir dir;
    // The root is a subfolder with a fixed name, because the last two cases expect the folder's
    // own name as the fallback.
    const fs::path root = dir.path() / "folder-name";
    write(root / "bruno.json", c.config);
    write(root / "collection.bru", c.collection_bru);
    const ImportResult result = import_folder(root);
    ASSERT_EQ(result.collections.size(), 1U);
    EXPECT_EQ(result.collections[0].name, c.name) << c.config;
    EXPECT_EQ(result.source, ImportSource::BrunoFolder);
  }

  // A settings file that does not parse costs a warning, not the import. With no ignore list to
  // read from it, dist is imported like any other folder.
  support::TempDir dir;
  write(dir.path() / "bruno.json", "{oops");
  write(dir.path() / "dist/r.bru", request_text("dist"));
  const ImportResult broken = import_folder(dir.path());
  ASSERT_FALSE(broken.issues.empty());
  EXPECT_EQ(broken.issues[0].subject, "bruno.json");
  // Only the start is compared, since the parser's own text follows inside the parentheses.
  EXPECT_TRUE(broken.issues[0].message.starts_with("bruno.json is not valid JSON ("))
      << broken.issues[0].message;
  EXPECT_EQ(tree(broken.collections[0].items), "[dist:dist]");
}

TEST(BruFolderImport, WhichFilesAreRead) {
  support::TempDir dir;
  const fs::path &root = dir.path();
  // The ignore entry "dist" applies at any depth here: both dist/d.bru and sub/dist/d.bru are
  // missing from the expected tree.
  write(root / "bruno.json", R"({"name":"C","ignore":["dist"]})");
  write(root / "collection.bru", "docs {\n  about\n}\n");
  write(root / "b.bru", request_text("B", 2));
  // With no meta block the request is named after its file, less the last extension: "a.b.bru"
  // becomes "a.b".
  write(root / "a.b.bru", "get {\n  url: x\n}\n");
  write(root / "notes.md", "# no");
  // Neither a bare ".bru" nor the upper-case suffix below counts as a request file. Both are
  // passed over without an issue line.
  write(root / ".bru", request_text("Hidden"));
  write(root / "UPPER.BRU", request_text("Upper"));
  write(root / "dist/d.bru", request_text("D"));
  write(root / "sub/dist/d.bru", request_text("D"));
  write(root / "node_modules/n.bru", request_text("N"));
  write(root / ".git/g.bru", request_text("G"));
  write(root / "sub/folder.bru", "meta {\n  name: Sub Folder\n  seq: 4\n}\n");
  // collection.bru holds settings at the root only. In a subfolder it is read as an ordinary
  // request, and a nested environments folder is an ordinary folder.
  write(root / "sub/collection.bru", request_text("Inner collection file"));
  write(root / "sub/environments/e.bru", request_text("Nested env"));
  write(root / "environments/dev.bru", "vars {\n  host: h\n}\n");
  // A .local.bru file adds its variables to the environment of the same base name and marks them
  // local. Without a base file, as with only.local.bru, no environment is made.
  write(root / "environments/dev.local.bru", "vars {\n  token: t\n}\n");
  write(root / "environments/only.local.bru", "vars {\n  x: y\n}\n");
  const ImportResult result = import_folder(root);
  ASSERT_EQ(result.collections.size(), 1U);
  const LibraryCollection &c = result.collections[0];
  // Folders come before requests, so Sub Folder leads in spite of its seq of 4. Among the
  // requests, "a.b" has no seq and takes 1, which puts it ahead of B with 2.
  EXPECT_EQ(tree(c.items), "[Sub Folder:[environments:Nested env] Inner collection file] a.b B");
  ASSERT_EQ(c.environments.size(), 1U);
  EXPECT_EQ(c.environments[0].name, "dev");
  ASSERT_EQ(c.environments[0].variables.size(), 2U);
  EXPECT_FALSE(c.environments[0].variables[0].local);
  EXPECT_EQ(c.environments[0].variables[1].key, "token");
  EXPECT_TRUE(c.environments[0].variables[1].local);
  // Folder lines come first, then the export importer's.
  EXPECT_EQ(issues(result), "W C: Documentation not imported — Selvor has no docs pane yet\n");
}

// Nothing outside the chosen folder is read through a link, settings files included; each link
// that stood for a request, folder, settings or environment file is named.
TEST(BruFolderImport, LinksAreNotFollowed) {
  support::TempDir outside;
  write(outside.path() / "secret.bru", request_text("Secret"));
  write(outside.path() / "folder/x.bru", request_text("Outside"));
  write(outside.path() / "folder.bru", "meta {\n  name: Stolen\n}\n");
  write(outside.path() / "bruno.json", R"({"name":"Linked"})");

  support::TempDir dir;
  write(dir.path() / "bruno.json", R"({"name":"C"})");
  write(dir.path() / "own/r.bru", request_text("Own"));
  // readme.md links to a file that is no request, so the expected issue lines do not mention it.
  write(dir.path() / "notes.md", "");
  fs::create_symlink(dir.path() / "notes.md", dir.path() / "readme.md");
  fs::create_symlink(outside.path() / "secret.bru", dir.path() / "secret.bru");
  fs::create_symlink(outside.path() / "folder", dir.path() / "linked");
  // This link would rename the folder if it were read. The tree below still says "own", not
  // "Stolen".
  fs::create_symlink(outside.path() / "folder.bru", dir.path() / "own" / "folder.bru");
  fs::create_directory(dir.path() / "environments");
  fs::create_symlink(outside.path() / "secret.bru", dir.path() / "environments" / "prod.bru");
  // A fifo would block a read for good.
  ASSERT_EQ(std::system(("mkfifo '" + (dir.path() / "pipe.bru").string() + "'").c_str()), 0);
  // The fifo yields neither a request nor an issue line, unlike the links.
  const ImportResult result = import_folder(dir.path());
  EXPECT_EQ(tree(result.collections[0].items), "[own:Own]");
  EXPECT_TRUE(result.collections[0].environments.empty());
  const std::string link = ": Skipped: a link: links are not followed\n";
  // The walk reports subfolders first, then the files beside them, and the environments folder
  // last.
  EXPECT_EQ(issues(result), "S C / linked" + link + "S C / own / folder.bru" + link +
                                "S C / secret.bru" + link + "S C / environments / prod.bru" + link);

  // A linked bruno.json is as good as none: the whole import is refused, although the target is a
  // valid settings file.
  support::TempDir linked_config;
  write(linked_config.path() / "r.bru", request_text("R"));
  fs::create_symlink(outside.path() / "bruno.json", linked_config.path() / "bruno.json");
  EXPECT_FALSE(import_bru_folder(linked_config.path(), {}));
}

TEST(BruFolderImport, DeepChainsStopAtTheLimit) {
  support::TempDir dir;
  write(dir.path() / "bruno.json", R"({"name":"C"})");
  fs::path at = dir.path();
  // Every level gets a request of its own, so the number of requests shows exactly where reading
  // stopped.
  for (int level = 1; level <= 40; ++level) {
    at /= "d" + std::to_string(level);
    write(at / "r.bru", request_text("r" + std::to_string(level)));
  }
  const ImportResult result = import_folder(dir.path());
  const std::vector<CollectionNode> *level = &result.collections[0].items;
  int depth = 0;
  // Folders sort before requests, so front() is the subfolder whenever a level has one. The loop
  // ends at a level that is empty or holds requests alone.
  while (!level->empty() && std::holds_alternative<FolderNode>(level->front())) {
    level = &std::get<FolderNode>(level->front()).children;
    ++depth;
  }
  // The folder at level 33 stays in the tree but is left empty. Requests r1 to r32 are kept, and
  // the cut is reported once, not once for each of the levels below it.
  EXPECT_EQ(depth, 33);
  EXPECT_TRUE(level->empty());
  EXPECT_EQ(count(result.collections[0].items).requests, 32U);
  ASSERT_EQ(result.issues.size(), 1U);
  EXPECT_EQ(result.issues[0].kind, ImportIssueKind::Skipped);
  EXPECT_EQ(result.issues[0].message, "Skipped folder: nested more than 32 levels deep");
}

TEST(BruFolderImport, UnreadableFiles) {
  support::TempDir dir;
  write(dir.path() / "bruno.json", R"({"name":"C"})");
  write(dir.path() / "r.bru", request_text("R"));
  write(dir.path() / "environments/dev.bru", "vars {\n}\n");
  write(dir.path() / "environments/prod.bru", "vars {\n  a: 1\n}\n");
  write(dir.path() / "environments/prod.local.bru", "vars {\n  token: s\n}\n");
  // Permissions are removed after all files are written. The folders keep theirs, so the files can
  // still be listed and fail only when opened.
  fs::permissions(dir.path() / "r.bru", fs::perms::none);
  fs::permissions(dir.path() / "environments/dev.bru", fs::perms::none);
  fs::permissions(dir.path() / "environments/prod.local.bru", fs::perms::none);
  // A user such as root can open files whatever their permission bits say, and then there is no
  // failure to test.
  if (std::ifstream(dir.path() / "r.bru").good())
    GTEST_SKIP() << "this user reads every file";
  const ImportResult result = import_folder(dir.path());
  ASSERT_EQ(result.issues.size(), 3U);
  EXPECT_EQ(result.issues[0].subject, "C / r.bru");
  EXPECT_TRUE(result.issues[0].message.starts_with("Skipped: can't read file: "));
  EXPECT_EQ(result.issues[1].subject, "C / environments / dev.bru");
  // The local values (secrets among them) are said to be missing, not dropped unseen.
  EXPECT_EQ(result.issues[2].subject, "C / environments / prod.bru");
  EXPECT_EQ(result.issues[2].kind, ImportIssueKind::Warning);
  EXPECT_TRUE(result.issues[2].message.starts_with(
      "Local values not imported: can't read prod.local.bru: "));
  // prod survives with the one variable from its readable base file, while dev is dropped because
  // its base file could not be opened.
  ASSERT_EQ(result.collections.at(0).environments.size(), 1U);
  EXPECT_EQ(result.collections[0].environments[0].variables.size(), 1U);
}

// The real folders import with the counts their sources give.
TEST(BruFolderImport, RealCollectionFolders) {
  struct Case {
    const char *folder;
    std::size_t requests;
    std::size_t folders;
    std::size_t environments;
  };
  // The numbers are requests, folders that have a request somewhere below them, and environments.
  const std::vector<Case> cases = {
      {"Altinn__dialogporten-bruno", 77, 33, 6},
      {"davidbmaier__nadeo-api-bruno", 72, 4, 1},
      {"educredentials__bruno-oid4vc-test-flow", 7, 3, 0},
      {"GarciaDan__bruno-cli-ci-example", 3, 1, 1},
  };
  for (const Case &c : cases) {
    const ImportResult result = import_folder(bruno_fixtures / c.folder);
    ASSERT_EQ(result.collections.size(), 1U) << c.folder;
    const Counts counts = count(result.collections[0].items);
    EXPECT_EQ(counts.requests, c.requests) << c.folder;
    // request_count is the importer's own total, checked here against the same number as the
    // independent count over the tree.
    EXPECT_EQ(result.request_count, c.requests) << c.folder;
    EXPECT_EQ(counts.folders, c.folders) << c.folder;
    EXPECT_EQ(result.collections[0].environments.size(), c.environments) << c.folder;
    // Warnings are allowed in these collections, but a Skipped issue would mean that something was
    // left out.
    for (const ImportIssue &issue : result.issues)
      EXPECT_NE(issue.kind, ImportIssueKind::Skipped) << c.folder << ": " << issue.message;
  }
}

} // namespace
