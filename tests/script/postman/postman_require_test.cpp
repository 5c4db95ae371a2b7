// pm.require: packages of the run's library run once each, in a scope of their own, and give
// the script what they export.
#include "script/run_script.h"

#include "script/postman/pm_classes.h"
#include "script/postman/pm_require.h"
#include "script/run/script_packages.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using selvor::ScriptKind;
using selvor::ScriptSyntax;
using namespace selvor::script;
using scrivel::Dynamic;

// What the tests compare after a run: the printed lines and one error text, reduced from the run's
// own error and its test results.
struct RequireOutcome {
  std::vector<std::string> console;
  // Empty when neither the script nor a test of it failed.
  std::string error;
};

// Runs one script with the given library; a null library means pm has no require at all. The
// library is shared as const, so a run cannot change the sources it was given.
RequireOutcome run_postman(const std::string &code, std::shared_ptr<const ScriptPackages> packages,
                           ScriptKind kind = ScriptKind::before_request) {
  ChainContext chain;
  // A new store for each call, so variables set by one script do not reach the next.
  chain.store = selvor::new_variable_scopes();
  chain.base.packages = std::move(packages);
  std::optional<ExchangeResponse> response;
  // A before_request script runs before there is an answer, so the response stays unset for it;
  // scripts of other kinds get a plain 200.
  if (kind != ScriptKind::before_request) {
    response.emplace();
    response->status = 200;
    response->status_text = "OK";
  }
  selvor::RuntimeScript script{kind, code, ScriptSyntax::postman};
  auto run = run_single_script(script, selvor::RequestState{}, response, chain);
  RequireOutcome out;
  out.console = run.result.console_lines;
  // The script's own error goes first. The loop below fills the text only while it is empty, so of
  // several failed tests the first one is reported.
  if (run.result.error)
    out.error = *run.result.error;
  for (const auto &t : run.result.test_results)
    if (t.error && out.error.empty())
      out.error = *t.error;
  return out;
}

// Builds the library anew at each call. An entry has a source, an error text from loading it, or
// neither; the last two kinds are entered by hand below because add always sets a source.
std::shared_ptr<const ScriptPackages> library() {
  auto p = std::make_shared<ScriptPackages>();
  auto add = [&](std::string name, std::string source) {
    (*p)[std::move(name)] = PackageSource{std::move(source), std::nullopt};
  };
  add("double", "module.exports = function (n) { return n * 2; };");
  add("counted", "console.log('loading counted'); module.exports = {n: 1};");
  add("quiet", "const unused = 1;");
  add("filled", "exports.a = 1; exports.b = 'two';");
  add("filled through module", "module.exports.a = 1; module.exports.b = 'two';");
  // c becomes 1 + 2 = 3 only if both names still mean one object.
  add("mixed", "exports.a = 1; module.exports.b = 2; exports.c = module.exports.a + 2;");
  // c is set on the object that module.exports has already let go of, so only b is delivered.
  add("replaced after filling", "exports.a = 1; module.exports = {b: 2}; exports.c = 3;");
  // The inner require comes while the package is still running and gets {a: 1}; the second
  // assignment then replaces it, which leaves a as 2 and seen as 1.
  add("self", "module.exports = {a: 1}; const me = pm.require('self');\n"
              "module.exports = {a: 2, seen: me.a};");
  // These two form a circle: when first is loaded first, second asks for it before it has exported
  // anything and records "{}", then finishes and gives its name back to first.
  add("first", "module.exports = {second: pm.require('second').name};");
  add("second", "module.exports = {name: 'second', first: JSON.stringify(pm.require('first'))};");
  // Of these three names only this one has text on both sides of the colon, and only this one runs
  // without pm.
  add("team:util", "module.exports = typeof pm;");
  add("team:", "module.exports = typeof pm;");
  add(":lead", "module.exports = typeof pm;");
  add("sandbox", "module.exports = [typeof postman, typeof tests, typeof responseBody, "
                 "typeof CryptoJS, typeof Buffer].join(' ');");
  add("keys", "module.exports = Object.keys(module).join(',');");
  // Neither write may take effect or throw: id still reads 'module' and extra stays undefined.
  add("module", "module.id = 'other'; module.extra = 1;\n"
                "module.exports = {id: module.id, extra: typeof module.extra};");
  // The caller sees a plain Error whose message names the package and then gives 'bad input'; the
  // TypeError's own name is not kept.
  add("throws", "throw new TypeError('bad input');");
  add("undefined name", "module.exports = nothingHere.value;");
  // Never returns by itself, so the run has to be stopped, and the script's catch must not be able
  // to swallow that stop.
  add("spins", "while (true) {}");
  add("empty", "");
  (*p)["unreadable"] = PackageSource{std::nullopt, "the file could not be read"};
  (*p)["absent source"] = PackageSource{std::nullopt, std::nullopt};
  return p;
}

struct Case {
  const char *name;
  const char *code;
  std::vector<std::string> console;
};

TEST(PostmanRequire, PackagesRunOnceInAScopeOfTheirOwn) {
  const Case cases[] = {
      {"exports replaced through module",
       "console.log(pm.require('double')(21));\n"
       "const dbl = pm.require('double'); const {a, b} = pm.require('filled');\n"
       "console.log(dbl(a), b);",
       {"42", "2 two"}},
      {"a second require shares the first load",
       "const a = pm.require('counted'); const b = pm.require('counted');\n"
       "console.log(a.n, b.n);",
       {"loading counted", "1 1"}},
      {"a package that does nothing exports an empty object",
       "console.log(JSON.stringify(pm.require('quiet')), JSON.stringify(pm.require('empty')),\n"
       "  JSON.stringify(pm.require('absent source')));",
       {"{} {} {}"}},
      {"filling exports delivers what was put there",
       "console.log(JSON.stringify(pm.require('filled')), "
       "JSON.stringify(pm.require('filled through module')));",
       {R"({"a":1,"b":"two"} {"a":1,"b":"two"})"}},
      {"exports and module.exports are one object until module.exports is replaced",
       "console.log(JSON.stringify(pm.require('mixed')), "
       "JSON.stringify(pm.require('replaced after filling')));",
       {R"({"a":1,"b":2,"c":3} {"b":2})"}},
      {"a package that requires itself gets its exports as they are then",
       "console.log(JSON.stringify(pm.require('self')));",
       {R"({"a":2,"seen":1})"}},
      {"packages that require each other",
       "const f = pm.require('first'); console.log(f.second, pm.require('second').first);",
       {"second {}"}},
      {"prefix:name runs without pm, a name ending or starting with ':' with it",
       "console.log(pm.require('team:util'), pm.require('team:'), pm.require(':lead'));",
       {"undefined object object"}},
      {"legacy globals are hidden, the sandbox globals are not",
       "console.log(typeof postman, pm.require('sandbox'));",
       {"object undefined undefined undefined undefined function"}},
      {"the module object keeps its id and takes no other member",
       "console.log(JSON.stringify(pm.require('module')));",
       {R"({"id":"module","extra":"undefined"})"}},
      {"a library the translation does not emulate is a function value",
       "const Ajv = require('ajv'); console.log(typeof Ajv);",
       {"function"}},
      {"a missing package",
       "try { pm.require('nope'); } catch (e) { console.log(e.message); }",
       {"Cannot find package 'nope'"}},
      {"names are exact",
       "try { pm.require('Double'); } catch (e) { console.log(String(e)); }",
       {"Error: Cannot find package 'Double'"}},
      {"a package whose loading failed",
       "try { pm.require('unreadable'); } catch (e) { console.log(e.message); }",
       {"Error while loading package 'unreadable': the file could not be read"}},
      {"a failing package is caught with its own message",
       "try { pm.require('throws'); } catch (e) { console.log(String(e)); }\n"
       "try { pm.require('undefined name'); } catch (e) { console.log(e.message); }",
       {"Error: Error in package 'throws': bad input",
        "Error in package 'undefined name': nothingHere is not defined"}},
      {"the failed load stays: a second require does not run it again",
       "try { pm.require('throws'); } catch (e) {}\n"
       "console.log(JSON.stringify(pm.require('throws')));",
       {"{}"}},
  };
  for (const Case &c : cases) {
    // A new run and a new library for each case, so a package loaded by one case is loaded again
    // by the next.
    const RequireOutcome out = run_postman(c.code, library());
    EXPECT_EQ(out.error, "") << c.name;
    // Compares the whole list, not just its end: a second load of 'counted' would add a line and
    // fail the case.
    EXPECT_EQ(out.console, c.console) << c.name;
  }
}

TEST(PostmanRequire, AnUncatchableFailureOfAPackageEndsTheScript) {
  const RequireOutcome out =
      run_postman("try { pm.require('spins'); } catch (e) { console.log('caught'); }", library());
  // An empty console shows that the catch block did not run.
  EXPECT_TRUE(out.console.empty());
  EXPECT_NE(out.error, "");
  // The stop must not be worded as an error of the package, as an ordinary throw inside it is.
  EXPECT_EQ(out.error.find("Error in package"), std::string::npos) << out.error;
}

// Uses a tests script, so the missing require comes from the null library and not from a missing
// response.
TEST(PostmanRequire, WithoutALibraryPmHasNoRequire) {
  const RequireOutcome out =
      run_postman("console.log(typeof pm.require);\n"
                  "try { pm.require('double'); } catch (e) { console.log(String(e)); }",
                  nullptr, ScriptKind::tests);
  EXPECT_EQ(out.error, "");
  EXPECT_EQ(out.console, (std::vector<std::string>{
                             "undefined", "TypeError: Postman.require is not a function"}));
}

TEST(PostmanRequire, RequireIsAKeyOfPmOnlyWithALibrary) {
  for (bool with : {false, true}) {
    // Made inside the loop because build_pm_root takes the input by move.
    postman::PmRunInput input;
    if (with)
      input.packages = library();
    const auto keys = postman::as_pm_object(postman::build_pm_root(std::move(input)))->own_keys();
    const auto at = std::find(keys.begin(), keys.end(), "require");
    // ASSERT, because the check below steps on from this position and must not do so from the end
    // of the list.
    ASSERT_EQ(at != keys.end(), with);
    if (with) {
      // The order of the keys matters as well: require is listed directly before test.
      EXPECT_EQ(*(at + 1), "test");
    }
  }
  // What a package sees as `module`: its id and its exports.
  EXPECT_EQ(run_postman("console.log(pm.require('keys'));", library()).console,
            (std::vector<std::string>{"id,exports"}));
}

// Loading once holds within a run only. Were a load remembered by name past its run, the second
// pass would print nothing.
TEST(PostmanRequire, EachRunLoadsAgain) {
  for (int i = 0; i < 2; ++i) {
    const RequireOutcome out = run_postman("pm.require('counted');", library(), ScriptKind::tests);
    EXPECT_EQ(out.console, (std::vector<std::string>{"loading counted"}));
  }
}

} // namespace
