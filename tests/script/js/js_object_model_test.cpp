// The object model as the translation calls it, in Scrivel.
#include "script/run_script.h"

#include <gtest/gtest.h>

namespace {

using selvor::ScriptKind;
using selvor::ScriptSyntax;

// One script and what its run must leave behind. A row may fill both lines and error: what was
// printed before a throw is still expected, as in the row on static calls.
struct Case {
  const char *name;
  // A std::string and not a literal, because some rows put the shared class declarations in front
  // of their own code.
  std::string code;
  // The printed lines, or the error.
  std::vector<std::string> lines;
  // Looked for as a part of the run's first error, so a row can leave out whatever stands around
  // it. Empty means that the run must report no error.
  std::string error;
};

TEST(JsObjectModel, ClassesCallsAndProperties) {
  // C is declared as () first and assigned after, so that the name already exists when its
  // constructor body mentions it in js_super_init(C, [n]). With js_new(C, [3]) the 3 goes up to
  // become the message and is also kept as n, so "twice" reads 6; setting "twice" to 10 stores 10
  // / 2 = 5 in n. C has no "count" itself, and C.count reads Base's 0.
  const std::string classes = R"(
let Base = js_class(#{ "__js_name": "Base", "__js_parent": "TypeError", "__js_ctor": (),
  "__js_fields": (), "__js_proto": #{ "m": || "base", "who": || "base" }, "count": 0 });
let C = ();
C = js_class(#{ "__js_name": "C", "__js_parent": Base, "__js_ctor": |n| {
    this.js_super_init(C, [n]); this.n = n; },
  "__js_fields": || { this.f = 1 }, "__js_proto": #{ "m": || "child",
  "__js_get_twice": || this.n * 2, "__js_set_twice": |v| { this.n = v / 2 } } });
)";
  // Some results rest on JavaScript's own rules. The emoji has length 2 because length counts
  // UTF-16 units. js_index takes "+1" as element 1 but finds nothing for "1.0" or -1.
  // js_static_call returns a pair, the call's result and the changed class, so a caller has to
  // take the class from r[1] to see n at 2.
  const std::vector<Case> cases = {
      {"names of the chain end in one Error",
       classes + R"(let i = js_new(C, [3]); print(to_json(js_get(i, "__js_class")));
print(i.message); print(i.name); print(i.m()); print(i.who()); print(js_get(i, "twice"));
i.js_set("twice", 10); print(i.n); print(i.f); print(js_instanceof(i, Base));
print(js_instanceof(i, "Error")); print(js_instanceof(i, "RangeError")); print(C.count);)",
       {R"(["C","Base","TypeError","Error"])", "3", "TypeError", "child", "base", "6", "5", "1",
        "true", "true", "false", "0"},
       ""},
      {"a function constructor returns its this unless it returns a map",
       R"(let F = || { this.x = 1; 42 }; let G = || #{ "y": 2 };
print(to_json(js_new(F, []))); print(to_json(js_new(G, [])));)",
       {R"({"x":1})", R"({"y":2})"},
       ""},
      {"a class constructor that returns a map gives that map",
       R"(let K = js_class(#{ "__js_name": "K", "__js_parent": (), "__js_fields": (),
  "__js_proto": #{}, "__js_ctor": || { this.x = 1; #{ "b": 2 } } });
let L = js_class(#{ "__js_name": "L", "__js_parent": (), "__js_fields": (),
  "__js_proto": #{}, "__js_ctor": || { this.x = 1; 5 } });
print(to_json(js_new(K, []))); print(to_json(js_get(js_new(L, []), "x")));)",
       {R"({"b":2})", "1"},
       ""},
      {"a length is the value's own: none for a number or a boolean, a map's member",
       R"(print(type_of(js_length(7))); print(type_of(js_length(true)));
print(js_length(#{ "a": 1, "__js_x": 2 }) == ()); print(js_length(#{ "a": 1, "length": 5 }));
print(js_length("😀"));)",
       {"()", "()", "true", "5", "2"},
       ""},
      {"a number is not a constructor",
       "js_new(42, []);",
       {},
       "TypeError: 42 is not a constructor"},
      {"a text is not a function", R"(js_call("s", []);)", {}, "TypeError: s is not a function"},
      {"a class is not called without new",
       classes + "js_call(C, []);",
       {},
       "TypeError: Class constructor cannot be invoked without 'new'"},
      {"super outside a class",
       "let o = #{}; o.js_super_init(5, []);",
       {},
       "'super' outside of a class"},
      {"destructuring reads",
       R"(let a = [10, 20];
print(js_index(a, 1)); print(js_index(a, "+1")); print(type_of(js_index(a, -1)));
print(type_of(js_index(a, "1.0"))); print(js_index(#{ "k": 3 }, "k"));)",
       {"20", "20", "()", "()", "3"},
       ""},
      {"destructuring undefined",
       R"(js_index((), "a");)",
       {},
       "TypeError: Cannot destructure property 'a' of undefined"},
      {"keys, integrity, sets and maps",
       R"(print(to_json(js_object_keys("abc")));
print(to_json(js_object_keys(42))); let f = js_object_integrity(#{ "a": 1 }, "frozen");
print(js_object_is(f, "frozen")); print(js_object_is(f, "extensible"));
print(js_object_is(5, "frozen")); print(js_object_is(js_object_integrity(#{}, "extensible"), "sealed"));
print(to_json(js_array_from(js_set_from([1, 1.0, "1", 1]))));
print(to_json(js_array_from(js_map_from([["a", 1], ["b"], ["a", 2]])))); js_map_from([5]))",
       {R"(["0","1","2"])", "[]", "true", "false", "true", "true", R"([1,"1"])",
        R"([["a",2],["b",null]])"},
       "TypeError: Iterator value 5 is not an entry object"},
      {"static calls hand back what they changed",
       R"(let K = js_class(#{ "__js_name": "K", "__js_parent": (), "__js_ctor": (), "__js_fields": (),
  "__js_proto": #{}, "n": 1, "bump": || { this.n += 1; this.n } });
let r = js_static_call(K, "bump", []); print(r[0]); print(to_json(r[1]));
print(to_json(js_static_call(K, "n", [])));)",
       {"2", R"({"n":2})"},
       "TypeError: n is not a function"},
      {"an instance's own entries leave its class's methods out",
       R"(let P = js_class(#{ "__js_name": "P", "__js_parent": (), "__js_fields": (),
  "__js_proto": #{ "m": || 2 }, "__js_ctor": || { this.x = 1 } });
let p = js_new(P, []); print(to_json(object_entries(p))); print(to_json(object_values(p)));
print(to_json(object_entries(#{ "f": || 1, "y": 2 })));)",
       {R"([["x",1]])", "[1]", R"([["f",null],["y",2]])"},
       ""},
      // What node gives for "1" == 1, 0.1 + 0.2 == 0.3, "1.0" == 1, "true" == true,
      // null == undefined and true == 1.
      {"js_eq is JavaScript's ==",
       R"(print(js_eq("1", 1)); print(js_eq(0.1 + 0.2, 0.3)); print(js_eq("1.0", 1));
print(js_eq("true", true)); print(js_eq(js_null(), ())); print(js_eq(true, 1));)",
       {"true", "false", "true", "false", "true", "true"},
       ""},
      {"a pattern that does not compile is a SyntaxError, never a silent miss",
       R"(js_string_match("x", "a{2,1}", "");)",
       {},
       "SyntaxError: Invalid regular expression: /a{2,1}/: "},
      {"a pattern literal that does not compile",
       R"(js_regexp(#{ "pattern": "(", "flags": "g" });)",
       {},
       "SyntaxError: Invalid regular expression: /(/g: "},
  };
  // Each row gets a run of its own, so the K declared in one script cannot meet the K of another.
  for (const Case &c : cases) {
    // The rows are Scrivel already, calling the js_ functions by name, so the syntax is given as
    // scrivel and not as one of the JavaScript ones.
    const ScriptRun run = run_script(c.code, ScriptKind::tests, nullptr, {}, ScriptSyntax::scrivel);
    // The empty case needs its own branch: a search for an empty text succeeds in any string, so
    // the find below would pass whatever error the run had.
    if (c.error.empty())
      EXPECT_EQ(first_error(run), "") << c.name;
    else
      EXPECT_NE(first_error(run).find(c.error), std::string::npos)
          << c.name << ": " << first_error(run);
    // Compared for failing rows too, which pins how far the script got: an empty list means that
    // it stopped before printing anything.
    EXPECT_EQ(run.result.console_lines, c.lines) << c.name;
  }
}

// Names the engine's packages register too: the JavaScript body is the one every script gets.
TEST(JsObjectModel, TheJavaScriptBodyWinsForRepeatedNames) {
  // The first row shows three rules at once: the integer key "2" moves ahead of "b", the undefined
  // "u" is dropped, and so is the "__js_x" member. Inside an array () keeps its place as null,
  // while to_json of a bare () gives () and no text. toFixed gives 1.00 because the double nearest
  // to 1.005 lies just below it.
  const struct {
    const char *code;
    const char *line;
  } rows[] = {
      {R"(print(to_json(#{ "b": 1, "2": 2, "u": (), "__js_x": 3 }));)", R"({"2":2,"b":1})"},
      {R"(print(to_json([1, (), 2]));)", "[1,null,2]"},
      {R"(print(type_of(to_json(())));)", "()"},
      {R"(print(to_json(parse_json("{\"a\": [1.5, \"x\"]}")));)", R"({"a":[1.5,"x"]})"},
      {R"(print(toFixed(1.005, 2));)", "1.00"},
      {R"(print(truthy(0.0));)", "false"},
  };
  for (const auto &row : rows) {
    const ScriptRun run = run_script(row.code, ScriptKind::tests);
    EXPECT_EQ(first_error(run), "") << row.code;
    // The whole list is compared with a single line, so a script that printed anything more would
    // fail as well.
    EXPECT_EQ(run.result.console_lines, std::vector<std::string>{row.line}) << row.code;
  }
}

TEST(JsObjectModel, AGeneratorStoppedAtItsCapSaysSoInsteadOfEnding) {
  // Both closures share __gen: the first pushes values and reports the new count, the second hands
  // the list over. The loop has no exit of its own, so only the cap can stop it. Each value is the
  // length before the push, which makes the first value 0 and the thousandth 999.
  const std::string make = R"(let __gen = [];
let g = js_generator(|| { loop { __gen.push(__gen.len()); js_generator_yielded(__gen.len()); } }, || __gen);
)";
  // A for loop over js_iter(g) receives 1000 values and then finishes without an error. The
  // RangeError shows up when the generator is stepped by hand, as below.
  auto counted = run_script(make + "let n = 0; for x in js_iter(g) { n += 1; } print(n);",
                            ScriptKind::tests, nullptr, {}, ScriptSyntax::scrivel);
  EXPECT_EQ(first_error(counted), "");
  EXPECT_EQ(counted.result.console_lines, std::vector<std::string>{"1000"});
  // The range 0..1000 makes exactly 1000 calls, all within the cap, and the extra call after it is
  // number 1001, the one that must throw. Printing last before that call keeps the evidence that
  // the thousandth value still arrived.
  auto stepped = run_script(
      make + "let last = (); for i in 0..1000 { last = g.js_generator_next().value; } print(last);"
             "g.js_generator_next();",
      ScriptKind::tests, nullptr, {}, ScriptSyntax::scrivel);
  EXPECT_EQ(stepped.result.console_lines, std::vector<std::string>{"999"});
  EXPECT_NE(first_error(stepped).find("RangeError: a generator yields at most 1000 values here"),
            std::string::npos)
      << first_error(stepped);
  // A body that ends by itself, for contrast. The pushed 1 comes first with done false, then the
  // body's result "r" with done true. After that there is no value left, and to_json drops the
  // undefined member, leaving only done.
  auto finite = run_script(R"(let __gen = [];
let g = js_generator(|| { __gen.push(1); js_generator_yielded(__gen.len()); "r" }, || __gen);
print(to_json(g.js_generator_next())); print(to_json(g.js_generator_next()));
print(to_json(g.js_generator_next()));)",
                           ScriptKind::tests, nullptr, {}, ScriptSyntax::scrivel);
  EXPECT_EQ(first_error(finite), "");
  EXPECT_EQ(finite.result.console_lines,
            (std::vector<std::string>{R"({"value":1,"done":false})", R"({"value":"r","done":true})",
                                      R"({"done":true})"}));
}

// Postman's SDK objects are objects: extensible, neither frozen nor sealed, as in the sandbox.
TEST(JsObjectModel, PostmanObjectsAreExtensible) {
  // Needs the postman syntax for require("postman-collection") and pm. The last script line covers
  // primitives, which JavaScript counts as frozen and not extensible.
  const ScriptRun run = run_script(R"(const { Url } = require("postman-collection");
const u = new Url("http://a.example/p");
console.log(Object.isExtensible(u), Object.isFrozen(u), Object.isSealed(u));
console.log(Object.isExtensible(pm.request), Object.isFrozen(pm.request), Object.isSealed(pm.request));
console.log(Object.isFrozen(5), Object.isExtensible("s"));)",
                                   ScriptKind::tests, nullptr, {}, ScriptSyntax::postman);
  EXPECT_EQ(first_error(run), "");
  EXPECT_EQ(run.result.console_lines,
            (std::vector<std::string>{"true false false", "true false false", "true false"}));
}

} // namespace
