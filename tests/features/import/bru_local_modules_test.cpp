// A .bru folder's scripts that require a file of the collection ("./.scripts/login") find it,
// as the Bruno runner does: the runner itself is run on the same folder and what it sent is
// what the imported collection sends.
#include "domain/import/bru/bru_local_modules.h"
#include "domain/import/import_file.h"
#include "features/request/send/collection_send.h"
#include "support/process.h"
#include "support/run_command.h"
#include "support/scripted_server.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace selvor;

// The commands below change into the collection's folder before they start the runner, so this
// path has to be absolute to be found from there.
const fs::path bru = fs::path(SELVOR_SOURCE_DIR) / "third_party/bruno/node_modules/.bin/bru";

// Searches depth first and gives the id of the first request with that name in tree order. An
// empty string means not found, so a folder without a match does not end the search and the next
// sibling is tried. Folder names are not compared, and two requests of one name would give the
// first.
std::string request_id(const std::vector<CollectionNode> &nodes, const std::string &name) {
  for (const CollectionNode &node : nodes) {
    if (const auto *folder = std::get_if<FolderNode>(&node)) {
      if (auto id = request_id(folder->children, name); !id.empty())
        return id;
    } else if (std::get<RequestItem>(node).name == name) {
      return std::get<RequestItem>(node).id;
    }
  }
  return {};
}

// Looks for the text as a substring of each issue's message, not its label, so a test can say that
// a kind of complaint is absent without knowing the full wording.
bool mentions(const importing::ImportResult &result, std::string_view text) {
  for (const auto &issue : result.issues)
    if (issue.message.find(text) != std::string::npos)
      return true;
  return false;
}

// A collection script takes a module that takes another from its own folder; the modules'
// folder holds no request and a link out of the collection is not followed.
TEST(BruLocalModules, TheImportSendsWhatTheBrunoRunnerSends) {
  support::TempDir dir;
  const fs::path c = dir.path() / "tags";
  support::write_text_file(c / "bruno.json",
                           R"({"version":"1","name":"Tags","type":"collection"})");
  support::write_text_file(c / "collection.bru", "script:pre-request {\n"
                                                 "  const tag = require(\"./.scripts/tag\");\n"
                                                 "  req.setHeader(\"X-Tag\", tag(\"a\"));\n"
                                                 "}\n");
  // './prefix' is resolved from .scripts, where tag.js lies, not from the collection's root. With
  // prefix "t-" and the argument "a" the header becomes "t-a".
  support::write_text_file(c / ".scripts/tag.js", "const prefix = require('./prefix');\n"
                                                  "module.exports = (s) => prefix + s;\n");
  support::write_text_file(c / ".scripts/prefix.js", "module.exports = \"t-\";\n");
  support::write_text_file(c / "environments/local.bru", "vars {\n  host: http://x\n}\n");
  support::write_text_file(c / "get.bru", "meta {\n  name: get\n  type: http\n  seq: 1\n}\n\n"
                                          "get {\n  url: {{host}}/get\n  body: none\n"
                                          "  auth: none\n}\n");
  // The runner and the import each get a server of their own, so each count of requests stands for
  // one side only.
  support::ScriptedServer runner_side(200, "application/json", "{}");
  // The runner is started inside the collection so that get.bru and the environment resolve there.
  // 2>&1 puts its error output into run.out, which the assertions print.
  const auto run = support::run_command(
      "cd '" + c.string() + "' && '" + bru.string() +
      "' run get.bru --env local --env-var host=" + runner_side.url("") + " 2>&1");
  // Has to stop the test on failure, since the next line indexes the first request.
  ASSERT_EQ(runner_side.requests().size(), 1u) << run.out;
  const std::string runner_tag = runner_side.requests()[0].header("X-Tag");
  // Pins the runner's own result first; otherwise two missing headers would compare equal at the
  // end and the test would pass without any module having run.
  ASSERT_EQ(runner_tag, "t-a") << run.out;

  auto imported = importing::import_bru_folder(c, {});
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_FALSE(mentions(*imported, "Cannot find module"));
  EXPECT_FALSE(mentions(*imported, "unsupported require"));
  // Taken as a copy, because the environment's host is changed before sending. at(0) throws if the
  // import gave no collection.
  LibraryCollection collection = imported->collections.at(0);
  support::ScriptedServer ours(200, "application/json", "{}");
  for (EnvVar &var : collection.environments.at(0).variables)
    if (var.key == "host")
      var.value = ours.url("");
  send::CollectionSendOptions options;
  options.environment = "local";
  options.collection_folder = c;
  auto sent =
      send::send_collection_request(collection, request_id(collection.items, "get"), options);
  ASSERT_TRUE(sent) << sent.error().message;
  ASSERT_EQ(ours.requests().size(), 1u) << sent->response.error.value_or("");
  EXPECT_EQ(ours.requests()[0].header("X-Tag"), runner_tag);
}

// with_local_modules gives a script back unchanged when it takes nothing, so comparing output with
// input tells whether the file was taken. The refused cases are thus also checked to come back
// exactly as written.
TEST(BruLocalModules, OnlyFilesInsideTheCollectionAreTaken) {
  support::TempDir dir;
  const fs::path c = dir.path() / "c";
  support::write_text_file(c / "lib/a.js", "module.exports = 1;");
  support::write_text_file(c / "lib/index.js", "module.exports = 2;");
  support::write_text_file(c / "lib/loop.js", "module.exports = require('./loop');");
  support::write_text_file(dir.path() / "outside.js", "module.exports = 3;");
  // c/out leads back to the parent folder, so './out/outside' names an existing file whose path
  // looks as if it were inside the collection while its real place is not.
  fs::create_directory_symlink(dir.path(), c / "out");
  // './lib/a' needs the .js added and './lib' means its index.js. '../outside' exists but lies
  // above the root, './lib/none' exists nowhere and 'axios' is a package name. A method called
  // require on another object and a template literal are left as they are.
  const struct {
    const char *script;
    bool taken;
  } cases[] = {
      {"require('./lib/a')", true},        {"require(\"./lib/a.js\")", true},
      {"require('./lib')", true},          {"require('../outside')", false},
      {"require('./out/outside')", false}, {"require('./lib/none')", false},
      {"require('axios')", false},         {"x.require('./lib/a')", false},
      {"require(`./lib/a`)", false},
  };
  for (const auto &k : cases) {
    const std::string out = importing::with_local_modules(k.script, c, c);
    EXPECT_EQ(out != k.script, k.taken) << k.script << " gave " << out;
  }
  // The script itself says './lib/loop', so the text './loop' can only come from the body of
  // loop.js: the module was taken in, and its call to itself was left standing instead of being
  // expanded without end.
  const std::string loop = importing::with_local_modules("require('./lib/loop')", c, c);
  EXPECT_NE(loop.find("require('./loop')"), std::string::npos)
      << "a module that requires itself is taken once";
}

// The real collection whose collection script logs in through ./.scripts/login: the runner
// finds the module and fails inside it, at axios.request, which its sandbox lacks; the
// imported collection gets as far.
TEST(BruLocalModules, TheRealCollectionsLoginModuleIsFound) {
  support::TempDir dir;
  const fs::path source = dir.path() / "ci-example";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "import" / "bruno" /
               "GarciaDan__bruno-cli-ci-example",
           source, fs::copy_options::recursive);
  // Both the runner and the import are pointed at this one server, so the last check, that it got
  // no request, covers the two of them.
  support::ScriptedServer server(200, "application/json", R"({"user":{"token":"tok-1"}})");
  const auto run = support::run_command(
      "cd '" + source.string() + "' && '" + bru.string() +
      "' run articles/create-article.bru --env brunotestuser --env-var baseUrl=" +
      server.url("/api") + " 2>&1");
  // A precondition for the comparison: the stack names login, so the runner did load the module
  // and failed within it. If the runner stops failing this way, the test ends here and its
  // expectation for the import has to be thought over.
  ASSERT_NE(run.out.find("TypeError: not a function\n    at login"), std::string::npos) << run.out;

  auto imported = importing::import_bru_folder(source, {});
  ASSERT_TRUE(imported) << imported.error();
  EXPECT_FALSE(mentions(*imported, "Cannot find module")) << "./.scripts/login is there";
  EXPECT_EQ(imported->request_count, 3u);
  LibraryCollection collection = imported->collections.at(0);
  for (EnvVar &var : collection.environments.at(0).variables)
    if (var.key == "baseUrl")
      var.value = server.url("/api");
  send::CollectionSendOptions options;
  options.environment = "brunotestuser";
  options.collection_folder = source;
  auto sent = send::send_collection_request(
      collection, request_id(collection.items, "create-article"), options);
  // A script that fails is not an error of the call: the call still gives a result, and the
  // script's message is in sent->error, read next.
  ASSERT_TRUE(sent) << sent.error().message;
  EXPECT_NE(sent->error.value_or("").find("axios.request"), std::string::npos)
      << sent->error.value_or("sent");
  EXPECT_TRUE(server.requests().empty()) << "neither sends the request after a failed script";
}

} // namespace
