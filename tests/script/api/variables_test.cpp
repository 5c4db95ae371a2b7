// Variables of a script run: every write goes to the run's log, reads see the log first.
#include "script/run_script.h"

#include "script/run/run_variables.h"
#include "script/run/script_chain.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using namespace selvor::script;

// Builds a store already holding what f sets. The pointer is shared, so a test can pass the store
// to a run and read the written-back state from it afterwards.
std::shared_ptr<selvor::VariableStore>
store_with(const std::function<void(selvor::VariableScopes &)> &f) {
  auto store = selvor::new_variable_scopes();
  store->update(f);
  return store;
}

// One script and the console it must produce, with the logged lines joined by "|". An empty line
// therefore shows as nothing after the bar: "false|" is false and then an empty text.
struct ReadCase {
  const char *name;
  const char *script; // logs the values the case checks
  const char *expected_console;
};

TEST(ScriptVariables, ReadsSeeTheRunsOwnWritesInScopeOrder) {
  // The cases lean on the seeds below: "old" is only in the environment, "both" in environment and
  // request, "g" only in the global tier. The order of writes matters: a clear hides the stored
  // "old" but not the "x" set after it. Names are trimmed, and 1.0 comes back as the integer 1. In
  // replace_in, an unknown name and an unclosed brace pair stay as written.
  const ReadCase cases[] = {
      {"env set then get",
       R"(env_set(" token ", "new"); log(env_get("token")); log(env_has("token"));)", "new|true"},
      {"set then unset",
       R"(env_set("a", "1"); env_unset("a"); log(env_has("a")); log(env_get("a"));)", "false|"},
      {"unset then set", R"(env_unset("old"); env_set("old", "2"); log(env_get("old"));)", "2"},
      {"clear keeps later set",
       R"(env_clear(); env_set("x", "9"); log(env_get("x")); log(env_has("old"));)", "9|false"},
      {"store value until written",
       R"(log(env_get("old")); log(get_var("old")); log(get_global_var("g"));)",
       "stored|stored|global"},
      {"run variable hides tiers",
       R"(set_var("old", "mine"); log(get_var("old")); log(env_get("old"));)", "mine|stored"},
      {"request tier before environment", R"(log(get_var("both"));)", "request"},
      {"numbers keep their type",
       R"(env_set("n", 1.0); let n = env_get("n"); log(type_of(n)); log(n + 1);)", "i64|2"},
      {"json values come back",
       R"(collection_set("m", #{a: [1, 2]}); log(collection_get("m").a[1]);)", "2"},
      {"missing reads empty",
       R"(log(get_var("nothing") == ""); log(collection_get("nothing") == "");)", "true|true"},
      {"vars_has sees run variables before the log",
       R"(set_var("old", "r"); unset_env_var("old"); log(vars_has("old")); unset_var("old"); log(vars_has("old"));)",
       "true|false"},
      {"replace_in", R"(set_var("who", "you"); log(replace_in("hi {{ who }} {{missing}} {{who"));)",
       "hi you {{missing}} {{who"},
  };
  for (const auto &c : cases) {
    // Each case gets its own store, since a run writes its changes back and would otherwise alter
    // the seeds of the next case.
    auto store = store_with([](selvor::VariableScopes &s) {
      s.environment.set("old", "stored");
      s.environment.set("both", "env");
      s.request.set("both", "request");
      s.global.set("g", "global");
    });
    auto run = run_script(c.script, selvor::ScriptKind::before_request, store);
    std::string console;
    for (const auto &line : run.result.console_lines)
      console += (console.empty() ? "" : "|") + line;
    // The script's error is added to the message because a script that fails midway shows only as
    // missing console lines.
    EXPECT_EQ(console, c.expected_console) << c.name << ": " << first_error(run);
  }
}

TEST(ScriptVariables, RedirectedTiersLandWhereTheFlagsSay) {
  // The flags chain: with folder_upward and collection_to_global both set, a folder write passes
  // the collection and ends up in the global tier, which is where the script finds "f".
  auto store = store_with([](selvor::VariableScopes &s) {
    s.environment_to_global = true;
    s.folder_upward = true;
    s.collection_to_global = true;
    s.global.set("kept", "yes");
  });
  auto run = run_script(R"(env_clear(); set_folder_var("f", "1");
      log(get_global_var("f")); log(env_has("kept")); log(globals_get("kept"));)",
                        selvor::ScriptKind::before_request, store);
  ASSERT_EQ(run.result.console_lines.size(), 3u) << first_error(run);
  // The clear runs before the folder write, so "f" is read back. "kept" is not seen through the
  // environment, yet it is still there for globals_get.
  EXPECT_EQ(run.result.console_lines[0], "1");
  EXPECT_EQ(run.result.console_lines[1], "false");
  EXPECT_EQ(run.result.console_lines[2], "yes");
  // After the script the redirected clear left the global tier alone.
  auto after = store->snapshot();
  // Reads the store and not the run: "kept" must survive write-back, and "f" must have landed
  // beside it. A clear carried through to the global tier would have removed "kept".
  EXPECT_EQ(*after->global.find("kept"), "yes");
  EXPECT_EQ(*after->global.find("f"), "1");
}

TEST(ScriptVariables, WriteBackAppliesTheLogThenTheRunVariables) {
  auto store = store_with([](selvor::VariableScopes &s) {
    // "r" is placed in the request tier and among the run variables, so the test can tell whether
    // one unset reaches both.
    s.request.set("r", "0");
    s.run.set("r", "0");
    s.environment.set("e", "old");
  });
  auto run = run_script(R"(unset_request_var("r"); env_set("e", true); set_var("local", 5);)",
                        selvor::ScriptKind::before_request, store);
  auto after = store->snapshot();
  // unset_request_var names only the request tier, but the run's copy has to go as well; otherwise
  // a later read could still find the old value.
  EXPECT_FALSE(after->request.contains("r"));
  EXPECT_FALSE(after->run.contains("r"));
  // Stored values are text: the boolean becomes "true" and the number below "5".
  EXPECT_EQ(*after->environment.find("e"), "true");
  // A set_var lands in the request tier as well as among the run variables, so both are checked
  // for the same text.
  EXPECT_EQ(*after->request.find("local"), "5");
  EXPECT_EQ(*after->run.find("local"), "5");
  // The kind is recorded beside the text, which is what lets the "5" be known as a number later.
  // at() throws if no kind was declared, so a missing entry fails the test too.
  EXPECT_EQ(after->declared_kinds.at({selvor::VarTier::request, "local"}),
            selvor::EnvVarKind::number);

  // A script that only reads leaves the store as it was: no copy is made.
  auto before = store->snapshot();
  run_script(R"(log(get_var("local"));)", selvor::ScriptKind::before_request, store);
  // Compares the snapshots themselves and not their contents: an equal copy would fail, since a
  // run without writes must not replace the scopes.
  EXPECT_EQ(store->snapshot(), before);
}

TEST(ScriptVariables, ConsoleFunctionsFormatTheirLines) {
  auto run = run_script(R"(warn("w"); info(1); error(#{a: 1}); debug(()); log(0.1 + 0.2);
      js_console("warn", ["a", 1.5, 2]); js_console("log", []); js_console("log", [(), [1]]);
      debug(1); debug("s"); debug(js_null()); debug(2.0); debug([1, "a"]);)");
  // The level functions put their name in front, log does not. A unit value prints as nothing
  // after "[DEBUG] " but as undefined through js_console, and an empty argument list still makes
  // an empty line. Texts are bare at the top level and quoted inside a list, and 2.0 prints as 2.
  std::vector<std::string> want = {
      "[WARN] w",       "[INFO] 1",  "[ERROR] #{\"a\": 1}", "[DEBUG] ",  "0.30000000000000004",
      "[WARN] a 1.5 2", "",          "undefined [ 1 ]",     "[DEBUG] 1", "[DEBUG] s",
      "[DEBUG] null",   "[DEBUG] 2", "[DEBUG] [1, \"a\"]"};
  EXPECT_EQ(run.result.console_lines, want) << first_error(run);
  // bru prints an undefined argument as null; the other syntaxes as undefined.
  const std::pair<selvor::ScriptSyntax, const char *> undefined_shows[] = {
      {selvor::ScriptSyntax::bruno, "null null null x"},
      {selvor::ScriptSyntax::postman, "undefined undefined null x"}};
  // The same script runs in both syntaxes. notSet is declared without a value, so it has to print
  // just like the literal undefined, while null prints as null in either.
  for (const auto &[syntax, line] : undefined_shows) {
    auto js = run_script(R"(let notSet; console.log(undefined, notSet, null, "x");)",
                         selvor::ScriptKind::before_request, nullptr, {}, syntax);
    EXPECT_EQ(js.result.console_lines, std::vector<std::string>{line}) << first_error(js);
  }
}

// A Date kept in a variable of either syntax reads back as JSON.stringify writes it, inside
// an object too; an invalid one as null.
TEST(ScriptVariables, ADateIsKeptAsItsIsoText) {
  // Each tuple holds a name, the syntax, the script and the joined console. 86400000 ms is exactly
  // one day, hence January 2. The bru case also logs typeof, which shows that the value comes back
  // as a string and not as a Date. Objects and lists are both covered, as the dates sit inside
  // them.
  const std::tuple<const char *, selvor::ScriptSyntax, const char *, const char *> cases[] = {
      {"bru", selvor::ScriptSyntax::bruno,
       R"(bru.setVar("d", new Date(0)); console.log(bru.getVar("d"), typeof bru.getVar("d"));
          bru.setEnvVar("o", { w: new Date(86400000), bad: new Date("nope") });
          console.log(JSON.stringify(bru.getEnvVar("o")));)",
       R"(1970-01-01T00:00:00.000Z string|{"w":"1970-01-02T00:00:00.000Z","bad":null})"},
      {"pm", selvor::ScriptSyntax::postman,
       R"(pm.variables.set("d", new Date(0)); console.log(JSON.stringify(pm.variables.get("d")));
          pm.collectionVariables.set("o", [new Date(86400000)]);
          console.log(JSON.stringify(pm.collectionVariables.get("o")));)",
       R"("1970-01-01T00:00:00.000Z"|["1970-01-02T00:00:00.000Z"])"},
  };
  for (const auto &[name, syntax, code, expected] : cases) {
    // No store is seeded: each script reads only what it wrote itself.
    auto run = run_script(code, selvor::ScriptKind::before_request, nullptr, {}, syntax);
    std::string console;
    for (const auto &line : run.result.console_lines)
      console += (console.empty() ? "" : "|") + line;
    EXPECT_EQ(console, expected) << name << ": " << first_error(run);
  }
}

// A collection variable declared text: a Postman script's write is kept as String() of the
// value and stays declared text (undefined reads "undefined" in its script, "null" after it);
// the other syntaxes give the variable their value's own kind.
TEST(ScriptVariables, AVariableDeclaredTextKeepsAPostmanScriptsWriteAsText) {
  // The last three fields are the console, the text stored for "s" afterwards and its declared
  // kind. Keeping the console apart from the stored text matters for the undefined case, where the
  // two differ.
  const std::tuple<const char *, selvor::ScriptSyntax, const char *, const char *, const char *,
                   std::optional<selvor::EnvVarKind>>
      cases[] = {
          {"pm number", selvor::ScriptSyntax::postman,
           R"(pm.collectionVariables.set("s", 5); const v = pm.variables.get("s");
              console.log(typeof v, v, JSON.stringify(pm.collectionVariables.toObject()));)",
           R"(string 5 {"s":"5"})", "5", selvor::EnvVarKind::text},
          {"pm object", selvor::ScriptSyntax::postman,
           R"(pm.environment.set("e", [1, { a: 1 }]); pm.collectionVariables.set("s", { a: 1 });
              console.log(pm.collectionVariables.get("s"), pm.environment.get("e"));)",
           "[object Object] 1,[object Object]", "[object Object]", selvor::EnvVarKind::text},
          {"pm undefined", selvor::ScriptSyntax::postman,
           R"(pm.collectionVariables.set("s", undefined); const v = pm.collectionVariables.get("s");
              console.log(typeof v, v, pm.collectionVariables.has("s"));)",
           "string undefined true", "null", selvor::EnvVarKind::text},
          {"scrivel", selvor::ScriptSyntax::scrivel, R"(set_collection_var("s", 5);)", "", "5",
           selvor::EnvVarKind::number},
          {"bru", selvor::ScriptSyntax::bruno,
           R"(bru.setCollectionVar("s", true); console.log(typeof bru.getCollectionVar("s"));)",
           "boolean", "true", selvor::EnvVarKind::boolean},
      };
  for (const auto &[name, syntax, code, console, value, kind] : cases) {
    auto store = store_with([](selvor::VariableScopes &s) {
      // "s" and "e" both start as declared text, in two tiers. The pm object case writes to both
      // and so shows that the rule holds for the environment too: the list becomes "1,[object
      // Object]", as String() joins it.
      s.collection.set("s", "a");
      s.declared_kinds[{selvor::VarTier::collection, "s"}] = selvor::EnvVarKind::text;
      s.environment.set("e", "a");
      s.declared_kinds[{selvor::VarTier::environment, "e"}] = selvor::EnvVarKind::text;
    });
    auto run = run_script(code, selvor::ScriptKind::before_request, store, {}, syntax);
    std::string got;
    for (const auto &line : run.result.console_lines)
      got += (got.empty() ? "" : "|") + line;
    EXPECT_EQ(got, console) << name << ": " << first_error(run);
    auto after = store->snapshot();
    EXPECT_EQ(*after->collection.find("s"), value) << name;
    auto it = after->declared_kinds.find({selvor::VarTier::collection, "s"});
    // A missing declaration is turned into nullopt, so losing the kind is reported as a mismatch
    // with the expected one.
    EXPECT_EQ(it == after->declared_kinds.end() ? std::nullopt : std::optional(it->second), kind)
        << name;
  }
}

// Bruno's bru.getVar family reads the run's local variables only: runtime variables of earlier
// scripts and this run's setVar, less what deleteVar removed.
TEST(ScriptVariables, BrunoReadersSeeOnlyTheLocalVariables) {
  // "earlier" and "gone" stand for variables left by earlier scripts. "who" exists in the
  // environment on purpose: the expansion of "{{who}}" must give the script's own "me" and not
  // "env".
  auto store = store_with([](selvor::VariableScopes &s) {
    s.run.set("earlier", "{{who}} was here");
    s.run.set("gone", "1");
    s.environment.set("envonly", "x");
    s.environment.set("who", "env");
  });
  ScriptScopeRecord scope;
  // The script checks itself with test and expect, so each rule gives a named result. The writes
  // come first, because the tests read what they leave: "z" holds null and must count as a
  // variable, and "gone" must be missing from the list of keys.
  scope.scripts.push_back(selvor::RuntimeScript{selvor::ScriptKind::tests, R"(
bru.setVar("who", "me");
bru.setVar("n", 5);
bru.setVar("z", null);
bru.deleteVar("gone");
bru.setEnvVar("clean", { a: undefined, b: [1, undefined], c: { d: undefined } }, { persist: true });
test("earlier, expanded", function () { expect(bru.getVar("earlier")).to.equal("me was here"); });
test("tiers are no locals", function () { expect(bru.hasVar("envonly")).to.equal(false); expect(bru.getVar("envonly")).to.equal(undefined); });
test("types", function () { expect(bru.getVar("n")).to.equal(5); expect(bru.getVar("z")).to.equal(null); });
test("deleted", function () { expect(bru.hasVar("gone")).to.equal(false); });
test("all", function () { expect(Object.keys(bru.getAllVars())).to.eql(["earlier", "who", "n", "z"]); });
)",
                                                selvor::ScriptSyntax::bruno});
  ChainContext chain;
  chain.store = store;
  ExchangeResponse response;
  response.status = 200;
  // Goes through the whole post-response chain and not a single script run, as the test results
  // are collected there.
  auto result = run_post_response_chain({}, scope, response, selvor::RequestState{}, chain);
  std::vector<std::string> rows;
  // Puts a failed test's message into its row, so that a mismatch below shows the reason and not
  // just the name.
  for (const auto &t : result.test_results)
    rows.push_back((t.passed ? "PASS " : "FAIL ") + t.name + (t.error ? ": " + *t.error : ""));
  EXPECT_EQ(rows, (std::vector<std::string>{"PASS earlier, expanded", "PASS tiers are no locals",
                                            "PASS types", "PASS deleted", "PASS all"}));
  // The stored text follows JSON.stringify: an undefined property is dropped, an undefined list
  // entry becomes null, and an object left without properties stays as {}.
  EXPECT_EQ(*store->snapshot()->environment.find("clean"), R"({"b":[1,null],"c":{}})");
}

// The shorthands the help tables list: each acts on its own tier, and what a script removes
// is gone from the store afterwards.
TEST(ScriptVariables, ShorthandsActOnTheirTier) {
  struct Case {
    const char *name;
    const char *script;
    const char *expected_console;
    // Optional check of the store after the run. A nullptr makes an empty function, which the loop
    // tests for before calling.
    std::function<void(const selvor::VariableScopes &)> after;
  };
  // Values keep their kinds in the maps: "d" was seeded as text and stays "2", while k is a real
  // true, and n can be added to. vars_to_map also shows the environment's "env", so clearing the
  // run variables is checked through "a" alone. The collection_clear case guards against a clear
  // that spills into the environment.
  const Case cases[] = {
      {"has_var sees what get_var finds",
       R"(log(has_var(" env ")); log(has_var("none")); set_var("mine", 1); log(has_var("mine"));
          vars_unset("mine"); log(has_var("mine")); unset_env_var("env"); log(has_var("env"));)",
       "true|false|true|false|false",
       [](const auto &s) { EXPECT_FALSE(s.environment.contains("env")); }},
      {"env_to_map", R"(env_set("n", 2); let m = env_to_map(); log(m.env); log(m.n + 1);
          log(m.len());)",
       "e|3|2", nullptr},
      {"globals", R"(globals_set("h", "1"); globals_unset("g"); log(to_json(globals_to_map()));
          globals_clear(); log(to_json(globals_to_map())); log(globals_has("h"));)",
       R"({"h":"1"}|{}|false)", [](const auto &s) { EXPECT_TRUE(s.global.empty()); }},
      {"collection",
       R"(collection_unset("c"); log(to_json(collection_to_map())); collection_set("k", true);
          log(to_json(collection_to_map())); collection_clear(); log(collection_to_map().len());)",
       R"({"d":"2"}|{"d":"2","k":true}|0)",
       [](const auto &s) { EXPECT_TRUE(s.collection.empty()); }},
      {"only the collection is cleared", R"(collection_clear(); log(env_get("env"));)", "e",
       [](const auto &s) { EXPECT_TRUE(s.environment.contains("env")); }},
      {"vars", R"(vars_set("a", "1"); log(vars_to_map().a); log(vars_to_map().env);
          vars_clear(); log(has_var("a")); log(vars_to_map().contains("a"));)",
       "1|e|false|false", nullptr},
  };
  for (const auto &c : cases) {
    auto store = store_with([](selvor::VariableScopes &s) {
      s.environment.set("env", "e");
      s.global.set("g", "x");
      s.collection.set("c", "1");
      s.collection.set("d", "2");
    });
    // Every case runs as a before-request script and as a tests script, since the shorthands must
    // act alike in both.
    for (auto kind : {selvor::ScriptKind::before_request, selvor::ScriptKind::tests}) {
      auto run = run_script(c.script, kind, store);
      std::string console;
      for (const auto &line : run.result.console_lines)
        console += (console.empty() ? "" : "|") + line;
      EXPECT_EQ(console, c.expected_console) << c.name << ": " << first_error(run);
      // Has to come before the seeds are renewed below; afterwards it would look at a fresh store
      // and not at what the script left.
      if (c.after)
        c.after(*store->snapshot());
      // The first run has written its changes back, so the second needs the original seeds again:
      // without them "g" or "c" would already be gone. After the second run nothing more reads the
      // store.
      if (kind == selvor::ScriptKind::before_request)
        store = store_with([](selvor::VariableScopes &s) {
          s.environment.set("env", "e");
          s.global.set("g", "x");
          s.collection.set("c", "1");
          s.collection.set("d", "2");
        });
    }
  }
}

TEST(ScriptVariables, BruNamesOutsideBrunoForwardToThePlainFunctions) {
  struct Case {
    const char *name;
    const char *script;
    selvor::ScriptSyntax syntax;
    // Holds either the joined console or the error text, because a script that fails to resolve a
    // function logs nothing.
    const char *console_or_error;
  };
  // Plain functions bring plain rules: the reader finds "envonly" in the environment, and a name
  // with a space inside is accepted. The white space case uses an ordinary literal, so the script
  // gets the actual characters around "a". With one argument no function matches, and the script
  // fails with the listed error.
  const Case cases[] = {
      {"get reads every tier", R"(log(bru_get_var("envonly")); log(bru_has_var("envonly"));)",
       selvor::ScriptSyntax::scrivel, "x|true"},
      {"names trim Unicode white space", "set_var(\"\u00a0a\u3000\", 1); log(get_var(\"a\"));",
       selvor::ScriptSyntax::scrivel, "1"},
      {"no name check", R"(bru_set_var("my var", 2); log(get_var("my var"));)",
       selvor::ScriptSyntax::scrivel, "2"},
      {"no one-argument form", R"(bru_set_var("x");)", selvor::ScriptSyntax::scrivel,
       "before-request script: Function not found: bru_set_var (&str | ImmutableString | String) "
       "(line 1, position 1)"},
  };
  for (const auto &c : cases) {
    auto store = store_with([](selvor::VariableScopes &s) { s.environment.set("envonly", "x"); });
    auto run = run_script(c.script, selvor::ScriptKind::before_request, store, {}, c.syntax);
    std::string got;
    for (const auto &line : run.result.console_lines)
      got += (got.empty() ? "" : "|") + line;
    // Falls back to the error only when nothing was logged, so an unexpected failure also shows up
    // in the comparison.
    if (got.empty())
      got = first_error(run);
    EXPECT_EQ(got, c.console_or_error) << c.name;
  }
}

// A stored JSON text reads back as a value only within the JSON reader's nesting limit; past
// it the text is kept.
TEST(ScriptVariables, StoredJsonPastTheNestingLimitReadsAsItsText) {
  // The two depths lie on either side of the limit: 1000 levels are still read as a list, 1001 are
  // not. Testing both pins the exact boundary.
  for (const auto &[depth, want] : {std::pair{1000, "array"}, std::pair{1001, "string"}}) {
    auto store = store_with([&](selvor::VariableScopes &s) {
      // Nested empty lists: a depth of 2 would give "[[]]". The text is valid JSON at any depth,
      // so only the nesting can make the reader give up.
      s.environment.set("deep", std::string(depth, '[') + std::string(depth, ']'));
      // Declared as JSON in both rounds, which leaves the depth as the only difference between
      // them.
      s.declared_kinds[{selvor::VarTier::environment, "deep"}] = selvor::EnvVarKind::json;
    });
    auto run = run_script(R"(log(type_of(get_env_var("deep")));)",
                          selvor::ScriptKind::before_request, store);
    EXPECT_EQ(run.result.console_lines, std::vector<std::string>{want})
        << depth << ": " << first_error(run);
  }
}

// The iteration data row: its own readers, and vars_get and vars_has before the tiers, while
// get_var never reads it.
TEST(ScriptVariables, TheDataRowIsReadByItsOwnFunctions) {
  // Uses the chain directly, because the data row is set on its base before the script runs.
  ChainContext chain;
  chain.store = store_with([](selvor::VariableScopes &s) {
    s.environment.set("k", "env");
    s.environment.set("only", "tier");
  });
  // "k" is in the row and in the environment with different values, which shows who reads what:
  // vars_get gives "data", get_var gives "env". "only" is missing from the row, so vars_get goes
  // on to the tier, while data_has answers false.
  chain.base.data_row = {{"row", "1"}, {"k", "data"}};
  selvor::RuntimeScript script{selvor::ScriptKind::before_request, R"(
log(data_get(" row ")); log(data_get("missing") == ""); log(data_has("k ")); log(data_has("only"));
log(to_json(data_to_map())); log(vars_get("k")); log(get_var("k")); log(get_var("row") == "");
log(vars_get("only")); log(vars_has("row")); log(vars_has("only")); log(vars_has("none"));)",
                               selvor::ScriptSyntax::scrivel};
  auto outcome = run_single_script(script, selvor::RequestState{}, std::nullopt, chain);
  // In the order of the log calls. The first and third show that data_get and data_has trim their
  // names. The eighth is true because get_var finds no "row" and reads empty, and the last because
  // vars_has finds "none" neither in the row nor in a tier and so logs false.
  std::vector<std::string> want = {"1",    "true", "true", "false", R"({"row":"1","k":"data"})",
                                   "data", "env",  "true", "tier",  "true",
                                   "true", "false"};
  EXPECT_EQ(outcome.result.console_lines, want) << outcome.result.error.value_or("");
}

} // namespace
