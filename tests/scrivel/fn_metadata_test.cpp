/*
 * Checks what scripts learn about functions from get_fn_metadata_list, and the C++ helpers that
 * build each entry. The script cases run source text through an Engine and compare the debug text
 * of the result. The map tests skip the parser and pass hand-made ScriptFnInfo values to
 * fn_metadata_map and its two filtering forms. The module tests write script files to a temporary
 * directory, give the engine a resolver rooted there, and check the namespaces and order in which
 * imported functions are listed.
 */
#include "scrivel/api/engine.h"
#include "scrivel/module/module_resolver.h"
#include "scrivel/packages/fn_metadata.h"
#include "tests/scrivel/script_case.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace scrivel {
namespace {

using script_test::Case;
using script_test::run;

class FnMetadata : public ::testing::TestWithParam<Case> {};

// The engine is local to the test body, so functions defined by one case cannot turn up in the
// list of another.
TEST_P(FnMetadata, ListsTheVisibleScriptFunctions) {
  Engine engine;
  EXPECT_EQ(run(GetParam().script, engine), GetParam().expected);
}

// A script's own functions have no "namespace" key, and "this_type" appears just for typed
// methods, where int is listed as "i64". Overloads stay apart and in order of definition: b(),
// a(x), b(x, y) give b, a, b. One argument filters by name, a second by parameter count, so
// ("add", 2) over add(a), add(a, b) and other(a, b) leaves the one entry with ["a", "b"]. A filter
// that matches nothing gives an empty array, not an error.
INSTANTIATE_TEST_SUITE_P(
    Lists, FnMetadata,
    ::testing::Values(
        Case{"fn add(a, b) { a + b } get_fn_metadata_list()",
             "[#{\"name\": \"add\", \"access\": \"public\", \"is_anonymous\": false, \"params\": "
             "[\"a\", \"b\"]}]"},
        Case{"fn add(a, b) { a + b } get_fn_metadata_list()[0].keys()",
             "[\"name\", \"access\", \"is_anonymous\", \"params\"]"},
        Case{"private fn p() { } get_fn_metadata_list()",
             "[#{\"name\": \"p\", \"access\": \"private\", \"is_anonymous\": false, \"params\": "
             "[]}]"},
        Case{"fn int.dbl() { this * 2 } get_fn_metadata_list()[0].keys()",
             "[\"name\", \"access\", \"is_anonymous\", \"this_type\", \"params\"]"},
        Case{"fn int.dbl() { this * 2 } get_fn_metadata_list()[0].this_type", "\"i64\""},
        Case{"let f = |x| x; get_fn_metadata_list()[0].is_anonymous", "true"},
        Case{"fn anon() { } get_fn_metadata_list()[0].is_anonymous", "false"},
        Case{"fn b() { } fn a(x) { } fn b(x, y) { } let r = []; for m in get_fn_metadata_list() { "
             "r.push(m.name) } r",
             "[\"b\", \"a\", \"b\"]"},
        Case{"fn f() { get_fn_metadata_list().len() } f()", "1"},
        Case{"get_fn_metadata_list()", "[]"},
        Case{"fn add(a, b) { } get_fn_metadata_list(\"nope\")", "[]"},
        Case{"fn add(a, b) { } get_fn_metadata_list(\"add\", 1)", "[]"},
        Case{"fn add(a) { } fn add(a, b) { } fn other(a, b) { } "
             "let r = []; for m in get_fn_metadata_list(\"add\", 2) { r.push(m.params) } r",
             "[[\"a\", \"b\"]]"},
        Case{"fn add(a) { } fn add(a, b) { } fn other(a) { } "
             "let r = []; for m in get_fn_metadata_list(\"add\") { r.push(m.params.len()) } r",
             "[1, 2]"}));

TEST(FnMetadataMaps, AnonymousOnlyForTheClosurePrefix) {
  Engine engine;
  // The dollar sign is part of the prefix and must follow "anon" at the very start: "anon$" alone
  // is enough, while "anon" lacks the sign and "xanon$y" has the prefix in the wrong place.
  const struct {
    const char *name;
    bool anonymous;
  } cases[] = {{"anon$1f", true}, {"anon$", true}, {"anon", false}, {"xanon$y", false}};
  for (const auto &c : cases) {
    // The fields are namespace, name, public flag, type of this and parameter names.
    auto m = fn_metadata_map(engine, ScriptFnInfo{"", c.name, true, std::nullopt, {}});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->as_map().find("is_anonymous")->as_bool(), c.anonymous) << c.name;
  }
}

// Listing the same functions again hands out the engine's stored strings, not new ones.
TEST(FnMetadataMaps, RepeatedListsShareTheEnginesStrings) {
  Engine engine;
  auto list = [&] {
    auto m = fn_metadata_map(engine, ScriptFnInfo{"m", "f", true, std::nullopt, {"a"}});
    return std::move(*m);
  };
  (void)list();
  // The list made and dropped just before has already put its strings in the engine, so both of
  // these should find them there.
  const Dynamic second = list(), third = list();
  // Equal text would also pass with fresh copies, so the storage blocks are compared instead.
  for (const char *key : {"namespace", "name", "access"})
    EXPECT_TRUE(
        second.as_map().find(key)->as_string().same_block(third.as_map().find(key)->as_string()))
        << key;
  EXPECT_TRUE(second.as_map().find("params")->as_array()[0].as_string().same_block(
      third.as_map().find("params")->as_array()[0].as_string()));
}

TEST(FnMetadataMaps, FiltersCompareTheBareName) {
  Engine engine;
  // A lambda, so that each call below gets its own ScriptFnInfo.
  auto info = [] { return ScriptFnInfo{"m::n", "f", false, "Pt", {"a", "b"}}; };
  auto m = fn_metadata_map_named(engine, "f", info());
  ASSERT_TRUE(m);
  EXPECT_EQ(debug_text(*m), "#{\"namespace\": \"m::n\", \"name\": \"f\", \"access\": \"private\", "
                            "\"is_anonymous\": false, \"this_type\": \"Pt\", \"params\": [\"a\", "
                            "\"b\"]}");
  // The full path does not match, even though it names this very function.
  EXPECT_FALSE(fn_metadata_map_named(engine, "m::n::f", info()));
  EXPECT_TRUE(fn_metadata_map_named_arity(engine, "f", 2, info()));
  // This call and the next each break one condition, first the count and then the name, which
  // shows that both must hold.
  EXPECT_FALSE(fn_metadata_map_named_arity(engine, "f", 1, info()));
  EXPECT_FALSE(fn_metadata_map_named_arity(engine, "g", 2, info()));
}

TEST(FnMetadataModules, CarryTheModulePathAsNamespace) {
  namespace fs = std::filesystem;
  // Declared before the engine and so destroyed after it: the directory outlives whatever reads
  // from it. Each temporary ofstream closes at the end of its statement, so the files are complete
  // before the import.
  support::TempDir temp;
  const fs::path &root = temp.path();
  std::ofstream(root / "inner.scrivel") << "fn deep(x) { x }\n";
  std::ofstream(root / "outer.scrivel") << "import \"inner\" as inner; fn top() { 1 }\n";
  Engine engine;
  auto resolver = std::make_unique<FileModuleResolver>();
  resolver->set_base_directory(root);
  engine.set_import_resolver(std::move(resolver));
  // The namespace is built from import aliases, not file names: outer is imported as o and itself
  // imports inner, which gives "o::inner". The script's own function shows nothing before the
  // slash.
  EXPECT_EQ(
      run("import \"outer\" as o; fn own() { } "
          "let r = []; for m in get_fn_metadata_list() { r.push(`${m.namespace}/${m.name}`) } r",
          engine),
      "[\"/own\", \"o/top\", \"o::inner/deep\"]");
  EXPECT_EQ(run("import \"outer\" as o; get_fn_metadata_list(\"deep\", 1)[0].namespace", engine),
            "\"o::inner\"");
}

// The script's own functions, then the engine's global modules, the imports (latest first),
// then the modules registered under a name, in name order.
TEST(FnMetadataModules, ListTheSourcesInLookupOrder) {
  namespace fs = std::filesystem;
  support::TempDir temp;
  std::ofstream(temp.path() / "first.scrivel") << "fn one() { }\n";
  std::ofstream(temp.path() / "second.scrivel") << "fn two() { }\n";
  Engine engine;
  auto resolver = std::make_unique<FileModuleResolver>();
  resolver->set_base_directory(temp.path());
  engine.set_import_resolver(std::move(resolver));
  auto global = engine.compile("fn shared_fn() { }");
  auto zed = engine.compile("fn z() { }");
  auto alpha = engine.compile("fn a() { }");
  ASSERT_TRUE(global && zed && alpha);
  // Functions of a base module are listed without a namespace, hence "/shared_fn" below.
  engine.base_modules.push_back((*global)->lib);
  // Registered ahead of alpha on purpose of order: the expected list still has alpha first, so
  // name order decides, not order of registration.
  engine.register_module("zed", (*zed)->lib);
  engine.register_module("alpha", (*alpha)->lib);
  EXPECT_EQ(run("import \"first\" as f; import \"second\" as s; fn own() { } let r = []; "
                "for m in get_fn_metadata_list() { r.push(`${m.namespace}/${m.name}`) } r",
                engine),
            "[\"/own\", \"/shared_fn\", \"s/two\", \"f/one\", \"alpha/a\", \"zed/z\"]");
}

} // namespace
} // namespace scrivel
