/*
 * Runs scripts against real files in a temporary folder to check how modules are found, loaded
 * once, named in errors and kept inside a folder, and how script files are read and compiled. The
 * fixture writes files below `root_`, points the engine's resolver at the `collection` folder
 * there and turns results into text. Tests that look at error kinds call the engine directly,
 * since the text alone does not show how errors are nested. The last test needs no files: it
 * registers native functions from a table and calls them from a script and from C++.
 */
#include "scrivel/api/engine.h"
#include "scrivel/api/script_file.h"
#include "scrivel/module/module_resolver.h"
#include "scrivel/types/display.h"
#include "scrivel/types/scope.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace scrivel {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder of its
// own and file names can be reused between tests.
class Modules : public ::testing::Test {
protected:
  // Creates the base folder up front, so it exists before a resolver is pointed at it.
  void SetUp() override { fs::create_directories(root_ / "collection" / "lib"); }

  // `rel` counts from `root_`, not from the folder imports resolve in: a module to import needs
  // "collection/" in front. An existing file is overwritten.
  void write(const fs::path &rel, const std::string &text) {
    fs::create_directories((root_ / rel).parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // script reads it.
    std::ofstream(root_ / rel) << text;
  }

  // Imports resolve in the collection folder.
  void resolve_in_collection(Engine &engine) {
    auto resolver = std::make_unique<FileModuleResolver>();
    resolver->set_base_directory(root_ / "collection");
    // The engine takes ownership here, so the base directory has to be set before the move.
    engine.set_import_resolver(std::move(resolver));
  }

  // Gives a value as debug text, where strings keep their quotes, and a failure as its message
  // behind "error: ", so one comparison covers both.
  std::string run(Engine &engine, const std::string &script) {
    auto r = engine.eval(script);
    if (!r)
      return "error: " + fmt_eval_error(*r.error());
    return debug_text(*r);
  }

  // Must stay declared ahead of `root_`, which is initialized from its path; members are
  // initialized in the order of declaration.
  support::TempDir temp_;
  fs::path root_ = temp_.path();
};

TEST_F(Modules, ImportRunsTheFileOnceAndSharesIt) {
  write("collection/lib/math.scrivel",
        "export const answer = 42; let hidden = 1; fn twice(x) { x * 2 } private fn p() { 0 }\n"
        "print(\"loaded\");");
  Engine engine;
  auto resolver = std::make_unique<FileModuleResolver>();
  resolver->set_base_directory(root_ / "collection");
  engine.set_import_resolver(std::move(resolver));
  int loads = 0;
  // The module prints while its body runs, so counting prints counts loads.
  engine.on_print = [&](std::string_view) { ++loads; };
  // The second import writes another extension but still reaches math.scrivel. Both names share
  // one loaded module, hence the single print.
  EXPECT_EQ(run(engine, "import \"lib/math\" as m; import \"lib/math.txt\" as n; "
                        "[m::answer, m::twice(4), n::twice(1)]"),
            "[42, 8, 2]");
  EXPECT_EQ(loads, 1);
  // A plain `let` stays inside the module; only an exported variable can be read through the
  // alias.
  EXPECT_EQ(run(engine, "import \"lib/math\" as m; m::hidden"),
            "error: Variable not found: m::hidden (line 1, position 25)");
  // 25 is the length of the expected text, so the rest of the message is not compared.
  EXPECT_EQ(run(engine, "import \"lib/math\" as m; m::p()").substr(0, 25),
            "error: Function not found");
}

// A built-in's callback error names the script being run, as the evaluator's own errors do.
TEST_F(Modules, ACallbackErrorNamesTheScriptBeingRun) {
  const char *scripts[] = {
      "[1].filter(Fn(\"nosuch\"))",
      "#{a: 1}.filter(Fn(\"nosuch\"))",
      "[1].for_each(Fn(\"nosuch\"))",
  };
  Engine engine;
  for (const char *script : scripts) {
    write("cb.scrivel", script);
    const fs::path file = root_ / "cb.scrivel";
    auto program = compile_script_file(engine, file);
    // Compiling succeeds although the function does not exist: the name is looked up when the
    // callback is called.
    ASSERT_TRUE(program) << script;
    Scope scope;
    auto r = engine.eval_program(**program, scope);
    ASSERT_FALSE(r) << script;
    EXPECT_EQ(r.error()->kind, ErrorKind::ErrorInFunctionCall) << script;
    EXPECT_NE(fmt_eval_error(*r.error()).find("' (from '" + file.string() + "')"),
              std::string::npos)
        << fmt_eval_error(*r.error());
  }
}

// A file read straight (not through an import) fails with the reason; a folder is no script.
TEST_F(Modules, AScriptFileThatCannotBeReadSaysWhy) {
  fs::create_directories(root_ / "folder.scrivel");
  // The byte E9 opens a three-byte UTF-8 sequence, but a quote follows it, so the text is not
  // valid UTF-8.
  write("latin1.scrivel", "let s = \"\xe9\";");
  write("fine.scrivel", "40 + 2");
  // A null `message` marks a file that must compile and give 42; in the others "{}" stands for the
  // full path of the file.
  struct Case {
    const char *file;
    const char *message;
  };
  const Case cases[] = {
      {"folder.scrivel", "Cannot read script file '{}': Is a directory"},
      {"absent.scrivel", "Cannot open script file '{}': No such file or directory"},
      {"latin1.scrivel", "Cannot read script file '{}'"},
      {"fine.scrivel", nullptr},
  };
  Engine engine;
  for (const Case &c : cases) {
    const fs::path file = root_ / c.file;
    auto program = compile_script_file(engine, file);
    if (!c.message) {
      ASSERT_TRUE(program) << c.file;
      Scope scope;
      auto value = engine.eval_program(**program, scope);
      ASSERT_TRUE(value);
      EXPECT_EQ(debug_text(*value), "42");
      continue;
    }
    ASSERT_FALSE(program) << c.file;
    EXPECT_EQ(program.error()->kind, ErrorKind::ErrorSystem) << c.file;
    std::string want = c.message;
    // Each message needs its "{}": without one `find` gives npos and `replace` throws.
    want.replace(want.find("{}"), 2, file.string());
    EXPECT_EQ(fmt_eval_error(*program.error()), want);
  }
}

// A "#!" first line is dropped but its line feed kept, so errors keep their line numbers.
TEST_F(Modules, AScriptFileMayStartWithAnInterpreterLine) {
  write("error.scrivel", "#!/usr/bin/env selvor\n\nlet a = ;");
  write("value.scrivel", "#! x\n40 + 2");
  write("only.scrivel", "#!only");
  Engine engine;
  auto broken = compile_script_file(engine, root_ / "error.scrivel");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error()->kind, ErrorKind::ErrorParsing);
  EXPECT_EQ(broken.error()->pos.line, 3);
  // A file that is nothing but an interpreter line, without a line feed, is an empty program and
  // gives unit.
  for (auto [file, value] : {std::pair{"value.scrivel", "42"}, std::pair{"only.scrivel", "()"}}) {
    auto program = compile_script_file(engine, root_ / file);
    ASSERT_TRUE(program) << file;
    Scope scope;
    auto r = engine.eval_program(**program, scope);
    ASSERT_TRUE(r) << file;
    EXPECT_EQ(debug_text(*r), value) << file;
  }
}

// Separates two failures: a module that cannot be found or read is ErrorModuleNotFound and carries
// the path as the import wrote it, while one that is read but does not parse, or throws as it
// runs, is ErrorInModule.
TEST_F(Modules, MissingFilesAndBrokenModules) {
  write("collection/broken.scrivel", "let = ;");
  write("collection/fails.scrivel", "throw \"no\";");
  Engine engine;
  auto resolver = std::make_unique<FileModuleResolver>();
  resolver->set_base_directory(root_ / "collection");
  engine.set_import_resolver(std::move(resolver));
  // A file that is not UTF-8 text cannot be read, as one that is not there.
  write("collection/latin1.scrivel", "export const v = \"caf\xe9\";");
  // These bytes have the shape of a three-byte sequence but encode a surrogate, which UTF-8 does
  // not allow.
  write("collection/surrogate.scrivel", "export const v = \"\xed\xa0\x80\";");
  for (const char *path : {"nothing", "latin1", "surrogate"}) {
    auto missing = engine.eval(std::string("import \"") + path + "\" as x;");
    ASSERT_FALSE(missing.has_value()) << path;
    EXPECT_EQ(missing.error()->kind, ErrorKind::ErrorModuleNotFound) << path;
    EXPECT_EQ(missing.error()->text, path);
  }
  write("collection/utf8.scrivel", "export const v = \"caf\xc3\xa9 \xf0\x9f\x98\x80\";");
  // `len` counts characters, not bytes: the text has 6 characters in 10 bytes.
  EXPECT_EQ(run(engine, "import \"utf8\" as u; u::v.len()"), "6");
  for (const char *path : {"broken", "fails"}) {
    auto r = engine.eval(std::string("import \"") + path + "\" as x;");
    ASSERT_FALSE(r.has_value()) << path;
    EXPECT_EQ(r.error()->kind, ErrorKind::ErrorInModule) << path;
  }
}

// A module is cached only once it is built, so a cycle of imports must stop on its own.
TEST_F(Modules, AnImportCycleStopsAtTheCallDepth) {
  write("collection/self.scrivel", "import \"self\" as me;");
  write("collection/a.scrivel", "import \"b\" as b;");
  write("collection/b.scrivel", "import \"a\" as a;");
  // Two depths show that the stop follows the configured limit, for a module that imports itself
  // as well as for two that import each other.
  for (std::uint64_t depth : {8u, 64u}) {
    Engine engine;
    engine.limits.call_depth_limit = depth;
    resolve_in_collection(engine);
    for (const char *script : {"import \"self\" as s; 1", "import \"a\" as a; 1"}) {
      auto r = engine.eval(script);
      ASSERT_FALSE(r.has_value()) << script;
      EXPECT_EQ(r.error()->kind, ErrorKind::ErrorInModule) << script;
      // The import wraps what went wrong inside the module, so the overflow is found as the
      // innermost error, below the ErrorInModule checked above.
      EXPECT_EQ(innermost_eval_error(*r.error()).kind, ErrorKind::ErrorStackOverflow) << script;
    }
    // Nothing was cached, and a module that imports nothing still loads.
    write("collection/plain.scrivel", "export const v = 3;");
    EXPECT_EQ(run(engine, "import \"plain\" as p; p::v"), "3");
  }
}

// Every message names a module by the path its import wrote, never by the file it came from.
TEST_F(Modules, AModuleIsNamedByItsImportPath) {
  write("collection/lib/fail.scrivel", "fn f() { throw \"in f\" } fn g() { f() }\n"
                                       "fn h() { [1].map(|x| f()) } g();");
  write("collection/lib/ok.scrivel", "fn f() { throw \"in f\" } fn g() { f() }");
  Engine engine;
  resolve_in_collection(engine);
  // The error arises in three places: while the module's own body runs, in a function reached
  // through another one of the module, and in a function the script calls directly.
  for (const char *script : {"import \"lib/fail\" as l;", "import \"lib/ok\" as l; l::g()",
                             "import \"lib/ok\" as l; l::f()"}) {
    const std::string message = run(engine, script);
    EXPECT_TRUE(message.starts_with("error: ")) << message;
    EXPECT_EQ(message.find(root_.string()), std::string::npos) << message;
    EXPECT_EQ(message.find(".scrivel"), std::string::npos) << message;
    EXPECT_NE(message.find("'lib/"), std::string::npos) << message;
  }
}

TEST_F(Modules, AConfinedResolverRefusesFilesOutsideItsFolder) {
  write("secret.scrivel", "export const key = \"s3cret\";");
  write("collection/ok.scrivel", "export const v = 1;");
  // Makes escape/secret a path that lies inside the folder by its text but leads out of it once
  // the link is followed.
  fs::create_directory_symlink(root_, root_ / "collection" / "escape");
  Engine engine;
  auto resolver = std::make_unique<FileModuleResolver>();
  resolver->set_base_directory(root_ / "collection");
  // The base directory says where relative paths start; this call sets the folder that files may
  // not lie outside of.
  resolver->confine_to(root_ / "collection");
  engine.set_import_resolver(std::move(resolver));
  EXPECT_EQ(run(engine, "import \"ok\" as o; o::v"), "1");
  // Three ways out: a parent step, an absolute path and the link. Each is reported like a file
  // that does not exist, though the file is there.
  for (const std::string &path :
       {std::string("../secret"), (root_ / "secret").string(), std::string("escape/secret")}) {
    auto r = engine.eval("import \"" + path + "\" as s; s::key");
    ASSERT_FALSE(r.has_value()) << path;
    EXPECT_EQ(r.error()->kind, ErrorKind::ErrorModuleNotFound) << path;
  }
}

// A callback made in a module sees the module's functions wherever a native calls it back;
// one made in the script sees the script's.
TEST_F(Modules, CallbacksFindTheFunctionsOfWhereTheyWereMade) {
  write("collection/order.scrivel", "fn weight(x) { x % 10 }\n"
                                    "fn by_weight() { |a, b| weight(a) < weight(b) }\n"
                                    "fn failing() { |a| missing(a) }");
  Engine engine;
  resolve_in_collection(engine);
  // The two `weight` functions order the same numbers differently. The module's takes the last
  // digit, so 21, 13, 5, 9 sort by 1, 3, 5, 9; the script's negates, which sorts from high to low.
  // A callback that found the wrong one would give the other order.
  EXPECT_EQ(run(engine, "import \"order\" as o; fn weight(x) { -x } let a = [13, 21, 9, 5]; "
                        "a.sort(o::by_weight()); let b = [13, 21, 9, 5]; "
                        "b.sort(|p, q| weight(p) < weight(q)); [a, b]"),
            "[[21, 13, 5, 9], [21, 13, 9, 5]]");
  EXPECT_EQ(run(engine, "fn twice(x) { x * 2 } [1, 2].map(|x| twice(x))"), "[2, 4]");
  // Making the callback works; the unknown function inside it fails when `map` calls it, and the
  // message has to name it.
  const std::string failed = run(engine, "import \"order\" as o; [2, 1].map(o::failing())");
  EXPECT_TRUE(failed.starts_with("error: ")) << failed;
  EXPECT_NE(failed.find("missing"), std::string::npos) << failed;
}

TEST_F(Modules, ImportsInABlockEndWithIt) {
  write("collection/m.scrivel", "fn f() { 7 }");
  Engine engine;
  auto resolver = std::make_unique<FileModuleResolver>();
  resolver->set_base_directory(root_ / "collection");
  engine.set_import_resolver(std::move(resolver));
  // The block's last expression is its value, so the alias is used while it still exists; the next
  // script uses it after the closing brace, where it is unknown.
  EXPECT_EQ(run(engine, "{ import \"m\" as m; m::f() }"), "7");
  EXPECT_EQ(run(engine, "{ import \"m\" as m; } m::f()"),
            "error: Module not found: m (line 1, position 22)");
}

// A module's closure called from the script sees the module's functions first, for a call
// and for the function read as a value alike.
TEST_F(Modules, AFunctionReadAsAValueIsTheOneACallFinds) {
  write("collection/m.scrivel",
        "fn f() { \"module\" }\nfn maker() { || { let g = f; [f(), g.call()] } }\n");
  Engine engine;
  resolve_in_collection(engine);
  // The script has an `f` of its own that returns "main", and the closure is called from the
  // script. Both the direct call and the value held in `g` must still reach the module's `f`.
  EXPECT_EQ(run(engine, "import \"m\" as m; fn f() { \"main\" } let c = m::maker(); c.call()"),
            "[\"module\", \"module\"]");
}

// An import in a block runs its module at every optimizer level, whether or not anything
// in the block reads it.
TEST_F(Modules, AnImportInABlockRunsAtEveryLevel) {
  write("collection/side.scrivel", "print(\"loaded\");");
  int loads = 0;
  // `gives` is the value or error text and `loads` the number of prints expected. Both must be the
  // same at every level, so an optimizer that dropped an import would lose either the error or the
  // print.
  const struct {
    const char *script;
    const char *gives;
    int loads;
  } rows[] = {
      {"if true { import \"nope\" as a; } 1", "error: Module not found: nope (line 1, position 18)",
       0},
      {"{ import \"nope\" as a; } 1", "error: Module not found: nope (line 1, position 10)", 0},
      {"{ import \"side\" as a; } 1", "1", 1},
      {"if true { import \"side\" as a; }", "()", 1},
      {"fn f() { { import \"side\" as a; } 2 } f()", "2", 1},
  };
  for (const auto &row : rows)
    for (int level : {0, 1, 2}) {
      // A fresh engine each time: a module is loaded once per engine.
      Engine fresh;
      resolve_in_collection(fresh);
      // Reset together with the new engine, so that each level is counted on its own.
      loads = 0;
      fresh.on_print = [&](std::string_view) { ++loads; };
      std::string got;
      if (auto program = fresh.compile(row.script, nullptr, level); !program) {
        // The different prefix keeps a compile failure from passing as one of the run-time errors
        // in the table.
        got = "compile error: " + fmt_eval_error(*program.error());
      } else {
        Scope scope;
        auto value = fresh.eval_program(**program, scope);
        got = value ? debug_text(*value) : "error: " + fmt_eval_error(*value.error());
      }
      EXPECT_EQ(got, row.gives) << row.script << " at level " << level;
      EXPECT_EQ(loads, row.loads) << row.script << " at level " << level;
    }
}

TEST(Registration, HostFunctionsFromATable) {
  Engine engine;
  // An entry holds the script name, the function, its flags, the number of parameters and their
  // types. The lambdas capture nothing, which is what lets them convert to plain function pointers
  // in a constexpr table.
  static constexpr NativeFnDesc table[] = {
      {"triple",
       [](const CallContext &, CallArgs a) -> NativeResult {
         // Reads the argument without a check, relying on the entry below it, which declares one
         // integer parameter.
         return Dynamic::from_int(a[0]->as_int() * 3);
       },
       fn_flags::pure | fn_flags::global_ns,
       1,
       {type_ids::integer}},
      {"describe",
       [](const CallContext &ctx, CallArgs a) -> NativeResult {
         // Converts through the engine's own `to_string`, so one function registered for any type
         // handles a float and an array alike.
         return Dynamic::from_string(ctx.value_to_text("to_string", *a[0]));
       },
       fn_flags::pure | fn_flags::global_ns,
       1,
       {type_ids::any}},
  };
  engine.global_module().register_natives(table);
  auto r = engine.eval("[triple(14), describe(1.5), describe([1])]");
  ASSERT_TRUE(r.has_value()) << fmt_eval_error(*r.error());
  EXPECT_EQ(debug_text(*r), "[42, \"1.5\", \"[1]\"]");
  // With no argument the call must give no value; running `triple` here would read a[0] from an
  // empty list.
  auto folded = engine.call_pure_fn("triple", std::span<Dynamic>());
  EXPECT_FALSE(folded.has_value());
  Dynamic arg = Dynamic::from_int(2);
  auto six = engine.call_pure_fn("triple", std::span<Dynamic>(&arg, 1));
  ASSERT_TRUE(six.has_value());
  EXPECT_EQ(six->as_int(), 6);
  auto sum = engine.fold_operator("+", Dynamic::from_int(1), Dynamic::from_int(2));
  ASSERT_TRUE(sum.has_value());
  EXPECT_EQ(sum->as_int(), 3);
  // Division by zero has no result to fold, so nothing comes back in place of a value.
  EXPECT_FALSE(engine.fold_operator("/", Dynamic::from_int(1), Dynamic::from_int(0)).has_value());
}

} // namespace
} // namespace scrivel
