// A request script imports only from its collection's folder: a module inside works; one
// outside, reached by an absolute path, through `..` or through a symbolic link, is refused.
#include "script/run/script_chain.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace selvor::script;

// What the tests compare after a run; `error` is empty when the script ended without one.
struct ImportRun {
  std::vector<std::string> console;
  std::string error;
};

// Builds a new chain and variable store for each call, so nothing carries over between the imports
// of one test. The collection root is the only setting that tells the run which folder modules may
// come from.
ImportRun run_in(const fs::path &collection, const std::string &code) {
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  chain.base.collection_root = collection;
  selvor::RuntimeScript script{selvor::ScriptKind::before_request, code,
                               selvor::ScriptSyntax::scrivel};
  auto outcome = run_single_script(script, selvor::RequestState{}, std::nullopt, chain);
  return {outcome.result.console_lines, outcome.result.error.value_or("")};
}

// Lays out a collection with modules inside it and others beside it. Inside, `answer` gives 42;
// outside it gives -1 or -2, so a module loaded by mistake shows in the console which file it was.
class ScriptImports : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(collection / "lib");
    support::write_text_file(collection / "helpers.scrivel", "fn answer() { 42 }\n");
    // This module sits in `lib` but imports "helpers" without `..`, and `lib` has no such file:
    // the name is looked up from the collection's root.
    support::write_text_file(collection / "lib" / "deeper.scrivel",
                             "import \"helpers\" as h;\nfn twice() { h::answer() * 2 }\n");
    support::write_text_file(dir.path() / "outside.scrivel", "fn answer() { -1 }\n");
    fs::create_directories(dir.path() / "elsewhere");
    support::write_text_file(dir.path() / "elsewhere" / "far.scrivel", "fn answer() { -2 }\n");
    // Both links lie inside the collection and point out of it, so a check of the path's text
    // alone would let them through.
    fs::create_symlink(dir.path() / "outside.scrivel", collection / "linked.scrivel");
    fs::create_directory_symlink(dir.path() / "elsewhere", collection / "linked_dir");
  }

  support::TempDir dir;
  // Initialised from `dir`, so it must stay declared after it: members are initialised in
  // declaration order.
  fs::path collection = dir.path() / "collection";
};

TEST_F(ScriptImports, AModuleInsideTheCollectionIsImported) {
  auto run = run_in(collection, "import \"helpers\" as h;\nlog(h::answer());");
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.console, std::vector<std::string>{"42"});
  // 84 is 42 * 2, which proves that the inner import ran too.
  auto nested = run_in(collection, "import \"lib/deeper\" as d;\nlog(d::twice());");
  EXPECT_EQ(nested.error, "");
  EXPECT_EQ(nested.console, std::vector<std::string>{"84"});
  // A `..` that stays within the collection is allowed; what counts is where the path ends.
  auto dotted = run_in(collection, "import \"lib/../helpers\" as h;\nlog(h::answer());");
  EXPECT_EQ(dotted.console, std::vector<std::string>{"42"}) << dotted.error;
}

TEST_F(ScriptImports, AModuleOutsideTheCollectionIsRefused) {
  const std::string outside = (dir.path() / "outside").string();
  const std::string refused[] = {
      "../outside", outside, "lib/../../outside", "linked", "linked_dir/far",
  };
  for (const std::string &path : refused) {
    auto run = run_in(collection, "import \"" + path + "\" as m;\nlog(m::answer());");
    // No output means that `answer` was never reached, not merely that an error was reported as
    // well.
    EXPECT_TRUE(run.console.empty()) << path;
    EXPECT_NE(run.error.find("Module not found"), std::string::npos) << path << ": " << run.error;
  }
}

// The path names a file that exists and imports well when a root is set, so the refusal comes from
// the missing root alone.
TEST_F(ScriptImports, WithoutACollectionFolderEveryImportIsRefused) {
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  selvor::RuntimeScript script{selvor::ScriptKind::before_request,
                               "import \"" + (collection / "helpers").string() + "\" as h;",
                               selvor::ScriptSyntax::scrivel};
  auto outcome = run_single_script(script, selvor::RequestState{}, std::nullopt, chain);
  ASSERT_TRUE(outcome.result.error);
  EXPECT_NE(outcome.result.error->find("Module not found"), std::string::npos);
}

} // namespace
