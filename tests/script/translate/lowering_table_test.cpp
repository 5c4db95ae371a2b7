/*
 * Compares the lowering's output with a table of exact expectations, one JavaScript snippet per
 * row. The rows come from cases(), GoogleTest makes a test of each through the LoweringTable
 * fixture, and case_name turns the row's title into the test's name. A test lowers the snippet in
 * the row's mode, compares text and messages, and then puts the same output through two further
 * checks: that the functions it calls are known, and that it compiles. Expected text is thus held
 * to Scrivel's syntax as well, and a row with a typing error in its output cannot pass by agreeing
 * with the lowering alone. Rows share no state.
 */
#include "script/translate/emitted_check.h"
#include "script/translate/lowering/compile_check.h"
#include "script/translate/lowering/lowered_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace selvor::bruno_script;

// One row of the table. The rows fill it by position, so the order of the fields is part of the
// table's format: a new field belongs at the end, where rows that leave it out get its default,
// and swapping javascript and scrivel would still compile because both are strings. The type must
// stay copyable, since GoogleTest keeps its own copies of the rows.
struct Case {
  // A title for people that also becomes part of the test's name. It must not be empty, and it
  // must differ from the other titles even after case_name has replaced spaces and punctuation by
  // underscores: "a b" and "a-b" would both become a_b, and GoogleTest refuses two parameters with
  // one name. The pointer is copied and not the text, so it has to point to something that lasts
  // for the whole run, as the string literals here do.
  const char *name;
  // Chosen per row because the same source can lower differently. "typeof foo;" gives
  // js_typeof(foo) in Bruno mode, while Postman mode first asks is_def_var("foo") and otherwise
  // reads the name with pm_global_get, since an undeclared name may be a Postman global. "this;"
  // at the top level is () in Bruno mode and the object __js_top_this in Postman mode. A rule that
  // holds in both modes needs two rows if both are to be covered.
  LoweringMode mode;
  std::string javascript;
  std::string scrivel;
  std::vector<std::string> diagnostics;
};

// Short names keep the mode from crowding the rows. In this mode an undeclared name stays a plain
// name: "calc(1);" comes out as it went in. A top-level declaration that requires an unavailable
// library, such as cheerio or form-data, ends the script there: the statements before it stay, a
// throw takes its place, and what follows is dropped, so "const y = 1;" after the cheerio line has
// no output. Behind an arrow the same require becomes a throw inside the function, since it fails
// only when called, and it gets a message.
constexpr LoweringMode B = LoweringMode::bruno;
// In this mode a store to an undeclared name goes to a Postman global, and the declarations come
// first, sorted by byte. For counter, Zeta and alpha the order is Zeta, alpha, counter, because
// the capital Z (90) sorts before the small a (97); the assignments after them keep the order of
// the source. A call to an undeclared function goes through js_call_global by name. A require does
// not cut the script: cheerio becomes a call of pm_require_module, and the lines after it are
// still translated.
constexpr LoweringMode P = LoweringMode::postman;

// JavaScript in, the exact Scrivel out, the diagnostics' messages; every output must also
// compile with the engine's parse options.
const std::vector<Case> &cases() {
  // Built on the first call, so it does not depend on the order in which globals are initialised.
  // The finally rows read as follows: the try body sits in a loop that runs once, so a break can
  // leave it early. For "if (b) break; continue;" a true b stores 1 in __bruno_completion_3 and a
  // false b stores 2; both then break out, c() runs, a caught error is thrown again, and after
  // that 1 breaks the outer loop and 2 continues it. The stored code is needed because a direct
  // break or continue would skip c().
  static const std::vector<Case> all = {
      // The driver.
      {"empty script", B, "", "", {}},
      {"implicit globals are declared first, in byte order",
       P,
       "counter = 1;\nZeta = 2;\nalpha = 3;",
       "pm_global_declare(\"Zeta\");\npm_global_declare(\"alpha\");\n"
       "pm_global_declare(\"counter\");\npm_global_set(\"counter\", 1);\n"
       "pm_global_set(\"Zeta\", 2);\npm_global_set(\"alpha\", 3);\n",
       {}},
      {"a require of cheerio stops the script",
       B,
       "const $ = require('cheerio');\nconst y = 1;",
       "throw \"Error: Cannot find module cheerio\";\n",
       {}},
      {"a require behind an arrow is translated",
       B,
       "const f = () => require(\"form-data\");",
       "let f = js_named_fn(\"f\", || ({ throw \"Error: Cannot find module form-data\"; }));\n",
       {"unsupported require('form-data')"}},
      {"statements before the unavailable require stay",
       B,
       "const a = 1;\nconst F = require(\"form-data\");",
       "let a = 1;\nthrow \"Error: Cannot find module form-data\";\n",
       {}},
      {"postman mode does not cut at cheerio",
       P,
       "const $ = require('cheerio');",
       "let __u__S = pm_require_module(\"cheerio\");\n",
       {}},
      {"a function used with new is a class",
       B,
       "function Point(x) { this.x = x; }\nconst p = new Point(1);",
       "let Point = ();\nlet p = ();\nPoint = js_class(#{ \"__js_name\": \"Point\", "
       "\"__js_parent\": (), \"__js_ctor\": js_named_fn(\"Point\", |x| { this.x = x }), "
       "\"__js_fields\": (), \"__js_proto\": #{} });\np = js_new(Point, [1], \"Point\");\n",
       {}},
      {"a function only used with new elsewhere is not",
       B,
       "const p = new Point(1);",
       "let p = js_new(Point, [1], \"Point\");\n",
       {}},

      // Statements.
      {"return with and without a value",
       B,
       "function f(x) {\n  if (x) { return; }\n  return x;\n}",
       "let f = ();\nf = js_named_fn(\"f\", |x| {\n    if js_truthy(x) {\n        return;\n    }\n "
       "   return x;\n});\n",
       {}},
      {"a nested block adds no braces",
       B,
       "function g() { { a(); } b(); }",
       "let g = ();\ng = js_named_fn(\"g\", || {\n    a();\n    b();\n    ()\n});\n",
       {}},
      {"if chains",
       B,
       "if (a) {} else if (b) {} else {}",
       "if js_truthy(a) {\n} else if js_truthy(b) {\n} else {\n}\n",
       {}},
      {"a comparison is its own condition",
       B,
       "if (a === b) f();",
       "if js_strict_eq(a, b) {\n    f();\n}\n",
       {}},
      {"finally runs after the block and after a throw, which goes on",
       B,
       "try { a(); } finally { b(); }",
       "{\n    let __bruno_error_0 = ();\n    let __bruno_thrown_1 = false;\n    loop {\n"
       "        try {\n            a();\n        } catch(__bruno_error_2) {\n"
       "            __bruno_thrown_1 = true;\n            __bruno_error_0 = __bruno_error_2;\n"
       "        }\n        break;\n    }\n    b();\n"
       "    if __bruno_thrown_1 { throw __bruno_error_0; }\n}\n",
       {}},
      {"a return in a try runs the finally, then returns the value it had",
       B,
       "function f() { try { return a(); } finally { b(); } }",
       "let f = ();\nf = js_named_fn(\"f\", || {\n    {\n        let __bruno_error_0 = ();\n       "
       " let __bruno_thrown_1 = false;\n        let __bruno_completion_3 = 0;\n        let "
       "__bruno_returned_4 = ();\n        loop {\n            try {\n                "
       "__bruno_returned_4 = a();\n                __bruno_completion_3 = 1;\n                "
       "break;\n            } catch(__bruno_error_2) {\n                __bruno_thrown_1 = true;\n "
       "               __bruno_error_0 = __bruno_error_2;\n            }\n            break;\n     "
       "   }\n        b();\n        if __bruno_thrown_1 { throw __bruno_error_0; }\n        if "
       "__bruno_completion_3 == 1 {\n            return __bruno_returned_4;\n        }\n    "
       "}\n    ()\n});\n",
       {}},
      {"break and continue in a try run the finally, then leave or go on",
       B,
       "while (a) { try { if (b) break; continue; } finally { c(); } }",
       "while js_truthy(a) {\n    {\n        let __bruno_error_0 = ();\n"
       "        let __bruno_thrown_1 = false;\n        let __bruno_completion_3 = 0;\n"
       "        loop {\n            try {\n                if js_truthy(b) {\n"
       "                    __bruno_completion_3 = 1;\n                    break;\n"
       "                }\n                __bruno_completion_3 = 2;\n                break;\n"
       "            } catch(__bruno_error_2) {\n                __bruno_thrown_1 = true;\n"
       "                __bruno_error_0 = __bruno_error_2;\n            }\n"
       "            break;\n        }\n        c();\n"
       "        if __bruno_thrown_1 { throw __bruno_error_0; }\n"
       "        if __bruno_completion_3 == 1 {\n            break;\n        }\n"
       "        if __bruno_completion_3 == 2 {\n            continue;\n        }\n    }\n}\n",
       {}},
      {"a return from a loop inside the try breaks out level by level",
       B,
       "function f() { try { while (a) { return 1; } } finally { b(); } }",
       "let f = ();\nf = js_named_fn(\"f\", || {\n    {\n        let __bruno_error_0 = ();\n       "
       " let __bruno_thrown_1 = false;\n        let __bruno_completion_3 = 0;\n        let "
       "__bruno_returned_4 = ();\n        loop {\n            try {\n                while "
       "js_truthy(a) {\n                    __bruno_returned_4 = 1;\n                    "
       "__bruno_completion_3 = 1;\n                    break;\n                }\n                "
       "if __bruno_completion_3 != 0 { break; }\n            } catch(__bruno_error_2) {\n          "
       "      __bruno_thrown_1 = true;\n                __bruno_error_0 = __bruno_error_2;\n       "
       "     }\n            break;\n        }\n        b();\n        if __bruno_thrown_1 { throw "
       "__bruno_error_0; }\n        if __bruno_completion_3 == 1 {\n            return "
       "__bruno_returned_4;\n        }\n    }\n    ()\n});\n",
       {}},
      {"a return in a function inside the try is that function's own",
       B,
       "try { h(function () { a(); return 1; }); } finally { b(); }",
       "{\n    let __bruno_error_0 = ();\n    let __bruno_thrown_1 = false;\n    loop {\n"
       "        try {\n            h(|| {\n                a();\n                return 1;\n"
       "            });\n        } catch(__bruno_error_2) {\n"
       "            __bruno_thrown_1 = true;\n            __bruno_error_0 = __bruno_error_2;\n"
       "        }\n        break;\n    }\n    b();\n"
       "    if __bruno_thrown_1 { throw __bruno_error_0; }\n}\n",
       {}},
      {"catch without a parameter",
       B,
       "try { a(); } catch { b(); }",
       "try {\n    a();\n} catch(err) {\n    b();\n}\n",
       {}},
      {"catch with a parameter",
       B,
       "try { a(); } catch (e) { log(e); }",
       "try {\n    a();\n} catch(e) {\n    e = js_caught(e);\n    log(e);\n}\n",
       {}},
      {"a switch compares strictly and falls through",
       B,
       "switch (x) { case 1: a(); break; default: b(); }",
       "{\n    let __sw = x;\n    loop {\n        let __switch_start = -1;\n"
       "        let __switch_active = false;\n"
       "        if __switch_start < 0 && (js_strict_eq(__sw, 1)) { __switch_start = 0; }\n"
       "        if __switch_start < 0 { __switch_start = 1; }\n"
       "        if __switch_start == 0 { __switch_active = true; }\n"
       "        if __switch_active {\n            a();\n            break;\n        }\n"
       "        if __switch_start == 1 { __switch_active = true; }\n"
       "        if __switch_active {\n            b();\n        }\n        break;\n    }\n}\n",
       {}},
      {"continue in a switch in a for loop runs the update first",
       B,
       "for (let i = 0; i < 3; i++) { switch (i) { case 1: continue; } f(i); }",
       "{\n    let i = 0;\n    while js_compare(i, 3, \"<\") {\n        let "
       "__bruno_switch_continue_0 = false;\n"
       "        {\n            let __sw = i;\n            loop {\n"
       "                let __switch_start = -1;\n                let __switch_active = false;\n"
       "                if __switch_start < 0 && (js_strict_eq(__sw, 1)) { __switch_start = 0; }\n"
       "                if __switch_start == 0 { __switch_active = true; }\n"
       "                if __switch_active {\n"
       "                    __bruno_switch_continue_0 = true;\n                    break;\n"
       "                }\n                break;\n            }\n        }\n"
       "        if __bruno_switch_continue_0 { i = i + 1; continue; }\n"
       "        f(i);\n        i = i + 1;\n    }\n}\n",
       {}},
      {"a for loop's body without braces",
       P,
       "const a = [];\nfor (let i = 0; i < 3; i++) a.push(i);",
       "let a = [];\n{\n    let i = 0;\n    while js_compare(i, 3, \"<\") {\n        "
       "a.js_push([i], \"a\");\n"
       "        i = i + 1;\n    }\n}\n",
       {}},
      {"an unknown label",
       B,
       "while (x) { break nosuch; }",
       "while js_truthy(x) {\n    // TODO (script): break nosuch;\n}\n",
       {"unsupported labeled break: break nosuch;"}},
      {"debugger",
       B,
       "debugger;",
       "// TODO (script): debugger;\n",
       {"unsupported statement: debugger;"}},
      {"URLSearchParams changes are stored back",
       B,
       "const params = new URLSearchParams();\nparams.append(\"a\", \"1\");",
       "let params = #{};\nparams = url_params_append(params, \"a\", \"1\");\n",
       {}},
      {"URLSearchParams changes go back to the variable's Scrivel name",
       B,
       "const match = new URLSearchParams();\nmatch.append(\"a\", \"1\");",
       "let match_ = #{};\nmatch_ = url_params_append(match_, \"a\", \"1\");\n",
       {}},

      // Expressions.
      {"arithmetic",
       B,
       "a + b;\na / b;\n2 ** 3;",
       "js_add(a, b);\njs_div(a, b);\njs_math(\"pow\", [2, 3]);\n",
       {}},
      {"literals of known kinds keep the plain +, -0 is a float, a name's - takes it to a number",
       B,
       "1 + 2;\n\"a\" + 1 + `b`;\nx + 1;\n-0;\n-x;\n-1;",
       "1 + 2;\n\"a\" + 1 + \"b\";\njs_add(x, 1);\n-0.0;\njs_neg(x);\n-1;\n",
       {}},
      {"a pattern as a value is a RegExp object; Math functions as values are functions, named "
       "with the engine's text",
       B,
       "const r = /a+/gi;\nxs.map(Math.floor);\nxs.map(Math.max);",
       "let r = js_regexp(#{pattern: \"a+\", flags: \"gi\"});\n({ xs.js_array_method_check("
       "\"xs.map\"); xs.map(js_named_fn(\"floor\", (|x| js_math(\"floor\", [x])), "
       "\"function floor() {\\n    [native code]\\n}\")) });\n({ xs.js_array_method_check("
       "\"xs.map\"); xs.map(js_named_fn(\"max\", (|a, b| js_math(\"max\", [a, b])), "
       "\"function max() {\\n    [native code]\\n}\")) });\n",
       {}},
      {"equality",
       B,
       "a === b;\na != null;",
       "js_strict_eq(a, b);\n!js_loose_eq(a, js_null());\n",
       {}},
      {"an Object static the scripts do not carry fails by its name",
       B,
       "Object.getPrototypeOf(a);",
       "({ throw \"TypeError: Object.getPrototypeOf is not supported in Selvor's scripts\"; () "
       "});\n",
       {}},
      {"Object.create with property descriptors fails by its name",
       B,
       "Object.create(p, d);",
       "({ throw \"TypeError: Object.create with property descriptors is not supported in "
       "Selvor's scripts\"; () });\n",
       {}},
      {"String.fromCodePoint makes a text of its code points",
       B,
       "String.fromCodePoint(65);",
       "js_string_from_code_point([65]);\n",
       {}},
      {"logical operators",
       B,
       "x || y;\n(a > 1) && (b < 2);",
       "({ let __bruno_v_0 = x; if js_truthy(__bruno_v_0) { __bruno_v_0 } else { y } });\n"
       "((js_compare(a, 1, \">\")) && "
       "(js_compare(b, 2, \"<\")));\n",
       {}},
      {"template literals",
       B,
       "`a${b}`;\n`${b}`;\n``;",
       "\"a\" + js_str(b);\n\"\" + js_str(b);\n\"\";\n",
       {}},
      {"array spread",
       B,
       "[1, ...xs, 3];",
       "js_array_push(js_array_extend(js_array_push([], 1), xs, \"xs\"), 3);\n",
       {}},
      {"object spread",
       B,
       "({ a: 1, ...o });",
       "(object_assign(object_assign(#{}, [#{ \"a\": 1 }]), [o]));\n",
       {}},
      {"typeof of an undeclared name in postman mode",
       P,
       "typeof foo;",
       "(if is_def_var(\"foo\") { js_typeof(foo) } else { js_typeof(pm_global_get(\"foo\")) });\n",
       {}},
      {"typeof in bruno mode", B, "typeof foo;", "js_typeof(foo);\n", {}},
      {"updates",
       B,
       "i++;\n--i;\no.n++;\nm.get(k).n--;\ni++, j--;\nx = i++;\nx = --i;\nx = (i++, j--);",
       "i = js_step(1, i);\ni = js_step(-1, i);\no.n = js_step(1, o.n);\n"
       "({ let __bruno_object_0 = m.get(k); __bruno_object_0.n = js_step(-1, __bruno_object_0.n) "
       "});\n"
       "({ i = js_step(1, i); j = js_step(-1, j) });\n"
       "x = ({ let __v = js_step(0, i); i = __v + 1; __v });\n"
       "x = ({ i = js_step(-1, i); i });\n"
       "x = (({ i = js_step(1, i); ({ let __v = js_step(0, j); j = __v + -1; __v }) }));\n",
       {}},
      {"chained assignment", B, "a = b = 1;", "({ let __v = 1; b = __v; a = __v; __v });\n", {}},
      {"nullish assignment",
       B,
       "x ?\?= 5;",
       "({ let __t = x; if !js_nullish(__t) { __t } else { x = 5; x } });\n",
       {}},
      {"constants",
       B,
       "Number.MAX_SAFE_INTEGER;\nMath.PI;",
       "js_number_constant(\"MAX_SAFE_INTEGER\");\njs_math_constant(\"PI\");\n",
       {}},
      {"length and optional members",
       B,
       "arr.length;\na?.b;",
       "js_length(arr);\n({ let __o = a; if !js_nullish(__o) { js_read(__o, [\"b\"]) } else { () "
       "} });\n",
       {}},
      {"new",
       B,
       "new Date();\nnew Set();\nnew Foo(1, 2);\nnew URLSearchParams(q);",
       "js_date_object(now());\njs_set_from(());\njs_new(Foo, [1, "
       "2], \"Foo\");\nurl_search_params(js_string(q));\n",
       {}},
      {"new Map and new Array are the emulation's values",
       B,
       "new Map();\nnew Array(3);",
       "js_map_from(());\njs_array_new([3]);\n",
       {}},
      {"a chain of optional links is one block",
       B,
       "a?.b?.c.d(1)?.[k];",
       "({ let __o = a; let __n = false; if !__n && js_nullish(__o) { __n = true; } if !__n { "
       "__o = js_read(__o, [\"b\"]); } if !__n && js_nullish(__o) { __n = true; } if !__n { __o "
       "= js_read(__o, [\"c\"]); } if !__n { __o = __o.d(1); } if !__n && js_nullish(__o) { __n "
       "= true; } if !__n { __o = js_read(__o, [k], 1); } if __n { () } else { __o } });\n",
       {}},
      {"a bit operator takes JavaScript's 32 bits",
       B,
       "a << 1;\n~a;",
       "js_bits(a, 1, \"<<\");\njs_bit_not(a);\n",
       {}},
      {"a sequence", B, "(a, b);", "(({ a; b }));\n", {}},
      {"numbers in their shortest form",
       B,
       "1.0;\n0x10;\n1e21;\n0.5;",
       "1;\n16;\n1000000000000000000000.0;\n0.5;\n",
       {}},

      // Faults that would make the output fail to compile or run the wrong branch.
      {"compound bit assignments store what the operators give",
       B,
       "x >>>= 1;\ny |= 2;",
       "x = js_bits(x, 1, \">>>\");\ny = js_bits(y, 2, \"|\");\n",
       {}},
      {"Scrivel words after a dot use the index form",
       B,
       "o.private;\no.default;\no.in;\nfunction F() { this.default = 1; }",
       "let F = ();\nF = js_named_fn(\"F\", || { this[\"default\"] = 1 });\njs_read(o, "
       "[\"private\"]);\njs_read(o, [\"default\"]);\njs_read(o, [\"in\"]);\n",
       {}},
      {"names Scrivel cannot spell are encoded",
       B,
       "let $el = 1;\nconst ёлка = $el;",
       "let __u__Sel = 1;\nlet __u__x451__x43b__x43a__x430_ = __u__Sel;\n",
       {}},
      {"a marker cannot end its comment early",
       B,
       "this['*/; print(\"injected\"); () /*'] = 2;",
       "() /* TODO (script): this['* /; print(\"injected\"); () / *'] = 2 */;\n",
       {"unsupported expression: this['*/; print(\"injected\"); () /*'] = 2"}},
      {"a lone carriage return ends a marker's snippet",
       B,
       "with (o) {\rprint(\"injected\");\r}",
       "// TODO (script): with (o) {\n",
       {"unsupported statement: with (o) {"}},
      {"a store on this outside any function is marked",
       B,
       "this.x = 1;",
       "() /* TODO (script): this.x = 1 */;\n",
       {"unsupported expression: this.x = 1"}},

      // Names, lists and for loops.
      {"a const used by a function declared below it",
       B,
       "const c = 1;\nfunction g() { return c; }",
       "let c = ();\nlet g = ();\ng = js_named_fn(\"g\", || c);\nc = 1;\n",
       {}},
      {"an endless for loop",
       B,
       "for (;;) { f(); }",
       "{\n    while true {\n        f();\n    }\n}\n",
       {}},
      {"a getter in an object literal",
       B,
       "({ get total() { return 1; } });",
       "(object_assign(#{}, [#{ \"__js_get_total\": || 1 }]));\n",
       {}},
      {"a postman global with nullish assignment is read once",
       P,
       "g ?\?= 1;",
       "pm_global_declare(\"g\");\n"
       "pm_global_set(\"g\", ({ let __t = pm_global_get(\"g\"); if !js_nullish(__t) { __t } else "
       "{ 1 } }));\n",
       {}},
      {"var names are hoisted",
       B,
       "function f() { var x = 1; }",
       "let f = ();\nf = js_named_fn(\"f\", || {\n    let x = ();\n    x = 1;\n});\n",
       {}},
      {"a declaration without a value", B, "let a, b = 1;", "let a = ();\nlet b = 1;\n", {}},

      // Calls.
      {"timers",
       B,
       "setTimeout(f);\nsetTimeout(f, 10, a, b);\nclearTimeout();",
       "js_set_timeout(f, 0, []);\njs_set_timeout(f, 10, [a, b]);\njs_clear_timer(());\n",
       {}},
      {"a local function named like a timer",
       B,
       "function setTimeout(f) {}\nsetTimeout(g);",
       "let setTimeout = ();\nsetTimeout = js_named_fn(\"setTimeout\", |f| "
       "{\n});\njs_call(setTimeout, [g], \"setTimeout\");\n",
       {}},
      {"console",
       B,
       "console.trace(x);\nconsole.log(...items);",
       "js_console(\"log\", [x]);\njs_console(\"log\", js_array_extend([], items));\n",
       {}},
      {"Math",
       B,
       "Math.max();\nMath.max(1, 2);\nMath.foo(1);",
       "js_math(\"max\", []);\njs_math(\"max\", [1, 2]);\n() /* TODO (script): Math.foo(1) */;\n",
       {"unsupported expression: Math.foo(1)"}},
      {"Number statics and parseInt",
       B,
       "Number.isInteger(x);\nparseInt(s);\nparseInt();",
       "js_number_static(\"isInteger\", [x]);\njs_parse_int(s, ());\n"
       "js_number_constant(\"NaN\");\n",
       {}},
      {"call, apply and bind",
       B,
       "f.call(undefined, 1, 2);\nf.call(obj, 1);\nf.apply(obj);\nf.bind(obj);",
       "({ let __this_arg = (); __this_arg.js_call_with_this(f, [1, 2]) });\n"
       "obj.js_call_with_this(f, [1]);\nobj.js_call_with_this(f, []);\n"
       "({ let __bruno_bound_f_0 = f; let __bruno_bound_this_1 = obj; js_named_fn(\"bound\", "
       "|__rest_bound| { let __this_arg = __bruno_bound_this_1; "
       "__this_arg.js_call_with_this(__bruno_bound_f_0, __rest_bound) }) });\n",
       {}},
      {"string methods",
       B,
       "s.toUpperCase();\ns.trim();\narr.map(g);\ns.replaceAll(a, b);\ns.replace();",
       "s.to_upper();\ns.js_trim();\n({ arr.js_array_method_check(\"arr.map\"); arr.map(g) "
       "});\njs_replace(s, a, b, true);\n"
       "js_replace(s, (), (), false);\n",
       {}},
      {"require in postman mode",
       P,
       "require(\"lodash\");\nrequire(\"crypto-js\");\nrequire(\"chance\");",
       "pm_library_function();\ncrypto_js_library(true);\npm_require_module(\"chance\");\n",
       {"unsupported require('chance')"}},
      {"require in bruno mode",
       B,
       "require(\"chance\");",
       "({ throw \"Error: Cannot find module chance\"; });\n",
       {"unsupported require('chance')"}},
      // Flagged wherever the require stands, not only in a declaration.
      {"a require of fs in a call chain",
       P,
       "require('fs').readFileSync('/etc/passwd');",
       "pm_require_module(\"fs\").readFileSync(\"/etc/passwd\");\n",
       {"unsupported require('fs')"}},
      {"a destructured require of child_process",
       P,
       "var {execSync} = require('child_process');",
       "let execSync = ();\nexecSync = js_index(pm_require_module(\"child_process\"), "
       "\"execSync\");\n",
       {"unsupported require('child_process')"}},
      {"an undeclared function in postman mode",
       P,
       "calc(1);",
       "js_call_global(\"calc\", [1]);\n",
       {}},
      {"an undeclared function in bruno mode", B, "calc(1);", "calc(1);\n", {}},
      {"a computed callee", B, "xs[0](1);", "js_call(js_read(xs, [0], 1), [1]);\n", {}},
      {"a name that lowers to a value is called as a value",
       B,
       "undefined();\nNaN(1);",
       "js_call((), []);\njs_call(js_number_constant(\"NaN\"), [1]);\n",
       {}},
      {"bru's atob and btoa modules are the functions",
       B,
       "const a = require(\"atob\");\nrequire(\"btoa\")(\"hi\");",
       "let a = js_named_fn(\"atob\", |s| atob(js_string(s)));\n"
       "js_call(js_named_fn(\"btoa\", |s| btoa(js_string(s))), [\"hi\"]);\n",
       {}},
      // Reads: past an array's end or of a property a string lacks, JavaScript gives undefined.
      {"reads go the JavaScript way, one call for a run of links",
       B,
       "t[1];\ns.personId;\na.b[0].c;",
       "js_read(t, [1], 1);\njs_read(s, [\"personId\"]);\njs_read(a, [\"b\", 0, \"c\"], 2);\n",
       {}},
      {"a method's receiver and a write stay paths into the variable",
       B,
       "a.b.push(1);\na.b[0] = 2;\na.c.d += 1;",
       "a.b.js_push([1], \"a.b\");\na.b[0] = 2;\na.c.d += 1;\n",
       {}},
      {"a property of this is read directly",
       B,
       "function F() { return this.x.y; }",
       "let F = ();\nF = js_named_fn(\"F\", || js_read(this.x, [\"y\"]));\n",
       {}},
      {"an optional link inside a chain ends the whole chain",
       B,
       "a?.b.c;",
       "({ let __o = a; let __n = false; if !__n && js_nullish(__o) { __n = true; } if !__n { __o "
       "= js_read(__o, [\"b\"]); } if !__n { __o = js_read(__o, [\"c\"]); } if __n { () } else { "
       "__o } });\n",
       {}},
      {"members after a Bruno response's property",
       B,
       "res.body.items[0].id;",
       "js_read(js_read(res.body, [\"items\"]), [0, \"id\"], 1);\n",
       {}},
      {"members after a Postman call",
       P,
       "pm.response.json().data[0];",
       "js_read(pm.response.json(), [\"data\", 0], 2);\n",
       {}},
      {"Object statics",
       B,
       "Object.create();\nObject.hasOwn(o, k);",
       "#{};\njs_in(k, o, true);\n",
       {}},
      {"spread arguments build an array",
       B,
       "new Foo(...xs, 1);",
       "js_new(Foo, js_array_push(js_array_extend([], xs), 1), \"Foo\");\n",
       {}},
      {"a prototype member as a target", B, "obj.prototype.m = 1;", "obj.__js_proto.m = 1;\n", {}},
      {"a regular expression argument keeps its flags",
       B,
       "f(/ab+c/gi);",
       "f(/*rx*/#{pattern: \"ab+c\", flags: \"gi\"});\n",
       {}},

      // Functions.
      {"a function returning an expression",
       B,
       "const f = function (a, b) { return a + b; };",
       "let f = js_named_fn(\"f\", |a, b| js_add(a, b));\n",
       {}},
      {"a function of one call",
       B,
       "const g = function () { h(); };",
       "let g = js_named_fn(\"g\", || { h(); () });\n",
       {}},
      {"a default parameter",
       B,
       "const f = (a, b = 2) => a + b;",
       "let f = js_named_fn(\"f\", |a, b| {     let b = if b != () { b } else { 2 }; js_add(a, b) "
       "});\n",
       {}},
      {"destructured parameters",
       B,
       "const f = ({ a }, [b]) => a + b;",
       "let f = js_named_fn(\"f\", |__param0, __param1| {     let a = js_index(__param0, \"a\");   "
       "  let b = js_at(__param1, 0); js_add(a, b) });\n",
       {}},
      {"a rest parameter",
       B,
       "const f = (...args) => args;",
       "let f = js_named_fn(\"f\", |__rest_args| {     let args = __rest_args; args });\n",
       {}},
      {"this in an arrow inside a method is captured",
       B,
       "const o = { m() { return () => this.x; } };",
       "let o = #{ \"m\": js_named_fn(\"m\", || { let __this = (); try { __this = this; } catch {} "
       "|| __this.x }) };\n",
       {}},
      {"this at the top level", B, "this;", "();\n", {}},
      // One object of the script's own, which what is stored on it stays in.
      {"this at the top level in postman mode",
       P,
       "this;",
       "let __js_top_this = #{};\n__js_top_this;\n",
       {}},
      {"an async generator is a generator",
       B,
       "async function* g() { yield 1; }",
       "let g = ();\ng = js_named_fn(\"g\", || { let __gen = []; js_generator(|| { ({ "
       "__gen.push(1); js_generator_yielded(__gen.len()); () }); () }, || __gen) });\n",
       {}},

      // Loops.
      {"continue in a do-while checks the test first",
       B,
       "do { if (a) continue; f(); } while (b);",
       "{\n    loop {\n        if js_truthy(a) {\n            if !(js_truthy(b)) { break; };\n"
       "            continue;\n        }\n        f();\n        if !(js_truthy(b)) { break; }\n"
       "    }\n}\n",
       {}},
      {"a for-of head that destructures",
       B,
       "for (const [k, v] of Object.entries(o)) { f(k, v); }",
       "for __bruno_item_0 in js_iter(object_entries(o), \"Object.entries is not a function or "
       "its return value\") {\n"
       "    let __bruno_array_destruct_1 = __bruno_item_0;\n"
       "    let k = js_at(__bruno_array_destruct_1, 0);\n"
       "    let v = js_at(__bruno_array_destruct_1, 1);\n    f(k, v);\n}\n",
       {}},
      {"for-in visits keys",
       B,
       "for (const i in xs) f(i);",
       "for i in js_for_in_keys(xs) {\n    f(i);\n}\n",
       {}},

      // Declarations and libraries.
      {"lodash is bound to unit", B, "const _ = require('lodash');", "let __lodash = ();\n", {}},
      {"an unknown module",
       B,
       "const fs = require('fs');",
       "// TODO (script): require('fs') has no Scrivel equivalent\nlet fs = ({ throw \"Error: "
       "Cannot find module fs\"; });\n",
       {"unsupported require('fs')"}},
      {"uuid and nanoid members",
       B,
       "const { v4: uuidv4 } = require('uuid');\nconst { nanoid } = require('nanoid');",
       "let uuidv4 = js_index(#{ \"v4\": || uuid(), \"v1\": || uuid() }, \"v4\");\n"
       "let nanoid = js_index(#{ \"nanoid\": |size| nanoid_id(size) }, \"nanoid\");\n",
       {}},
      {"postman libraries",
       P,
       "const moment = require('moment');\nconst sdk = require('postman-collection');",
       "let moment = pm_library_function();\nlet sdk = "
       "pm_require_module(\"postman-collection\");\n",
       {}},

      // Tests and destructuring.
      {"a test with only a name", B, "test(\"n\");", "test(\"n\", || true);\n", {}},
      {"pm.test without arguments", P, "pm.test();", "pm_test(());\n", {}},
      {"pm.test with only a function", P, "pm.test(() => {});", "pm_test(\"() => {}\");\n", {}},
      {"pm.test with a value", P, "pm.test(\"n\", 5);", "pm_test(\"n\", 5);\n", {}},
      {"test with a value",
       B,
       "test(\"n\", 5);",
       "test(\"n\", || false /* TODO (script): 5 */);\n",
       {"unsupported test body: 5"}},
      {"a test callback's default parameter is bound",
       B,
       "test(\"n\", (x = 1) => {});",
       "test(\"n\", |x| {     let x = if x != () { x } else { 1 }; {\n    ()\n} });\n",
       {}},
      {"array patterns",
       B,
       "const [a] = xs;\nconst [c, d] = ys;",
       "let a = js_at(xs, 0);\nlet __bruno_array_destruct_0 = ys;\n"
       "let c = js_at(__bruno_array_destruct_0, 0);\nlet d = js_at(__bruno_array_destruct_0, 1);\n",
       {}},
      {"an object pattern default reads twice",
       B,
       "const { a = 1 } = o;",
       "let a = (if js_index(o, \"a\") != () { js_index(o, \"a\") } else { 1 });\n",
       {}},
      {"an object rest",
       B,
       "const { a, b, ...rest } = o;",
       "let __bruno_destruct_0 = o;\nlet a = js_index(__bruno_destruct_0, \"a\");\n"
       "let b = js_index(__bruno_destruct_0, \"b\");\n"
       "let rest = js_delete(js_delete(__bruno_destruct_0, \"a\"), \"b\");\n",
       {}},
      {"Scrivel words as names",
       B,
       "let print = 1, _ = 2, Let = 3;",
       "let print_ = 1;\nlet __lodash = 2;\nlet Let = 3;\n",
       {}},
      {"a swap through an array",
       B,
       "[a, b] = [b, a];",
       "{ let __bruno_assign_0 = [b, a]; let __bruno_item_1 = js_at(__bruno_assign_0, 0); a = "
       "__bruno_item_1; let __bruno_item_2 = js_at(__bruno_assign_0, 1); b = __bruno_item_2; };\n",
       {}},

      // Chai chains.
      {"expect without a subject",
       B,
       "expect();",
       "// TODO (script): expect()\n",
       {"unsupported chai matcher: expect()"}},
      {"a computed chai member is marked",
       P,
       "expect(x)[k].equal(1);\npm.expect(x)[k].equal(1);",
       "// TODO (script): expect(x)[k].equal(1)\n"
       "// TODO (script): pm.expect(x)[k].equal(1)\n",
       {"unsupported computed chai member: expect(x)[k].equal(1)",
        "unsupported computed chai member: pm.expect(x)[k].equal(1)"}},
      {"a chain passes through word by word",
       B,
       "expect(x).to.have.property(k).that.equal(1);",
       "chai_expect(x).to.have.property(k).that.equal(1);\n",
       {}},
      {"chai words that Scrivel reserves",
       B,
       "expect(x).to.be.true;\nexpect(x).to.be.null;",
       "chai_expect(x).to.be.true_;\nchai_expect(x).to.be.null_;\n",
       {}},
      {"change takes a closure",
       B,
       "expect(fn).to.change(obj, prop);\nexpect(fn).to.change(getter);",
       "chai_expect(fn_).to.change(|| obj, prop);\nchai_expect(fn_).to.change(getter);\n",
       {}},
      {"pm.expect", P, "pm.expect(1).to.equal(1);", "chai_expect(1).to.equal(1);\n", {}},
      {"pm.response.to",
       P,
       "pm.response.to.have.status(201);",
       "chai_expect(js_member_base(pm.response, \"to\")).to.have.status(201);\n",
       {}},
      {"assert calls",
       B,
       "assert.closeTo(x, 1.5, 0.1);\nassert.isUndefined(v, m);\nassert.equal(a, 1, m);\n"
       "assert.closeTo(x, 1.5);",
       "chai_expect(x).to.be.closeTo(1.5, 0.1);\nchai_expect(v, m).to.equal(());\n"
       "chai_expect(a, m).to.assert_equal_loose(1, false);\nassert.closeTo(x, 1.5);\n",
       {}},
      {"an expect chain as a test body",
       B,
       "test(\"t\", () => expect(res.status).to.equal(200));",
       "test(\"t\", || { chai_expect(res.status).to.equal(200); });\n",
       {}},
      {"an unsupported chain as a test body throws with its text",
       B,
       R"js(test("t", () => expect().to.match(/\d+/));)js",
       R"js(test("t", || { throw "TypeError: unsupported chai assertion: expect().to.match(/\\d+/)"; });)js"
       "\n",
       {R"js(unsupported chai matcher: expect().to.match(/\d+/))js"}},

      // The Bruno objects.
      {"bru variables",
       B,
       "bru.getVar(k);\nbru.setVar(k, v);\nbru.setEnvVar(a, b, c);",
       "bru_get_var(k);\nbru_set_var(k, v);\nbru_set_env_var(a, b, c);\n",
       {}},
      {"a bru call with the wrong count",
       B,
       "bru.getVar();",
       "() /* TODO (script): bru.getVar() */;\n",
       {"unsupported expression: bru.getVar()"}},
      {"bru constants",
       B,
       "bru.getEnvName();\nbru.isSafeMode();\nbru.getProcessEnv(x);",
       "({ let __env_name = get_env_name(info.environmentName); if __env_name == \"\" { () } "
       "else { __env_name } });\ntrue;\n();\n",
       {}},
      {"the runner and iteration data",
       B,
       "bru.runner.skipRequest();\nbru.iterationData.toObject();",
       "skip_request();\ndata_to_map();\n",
       {}},
      {"the rest of a response chain",
       B,
       "res.getBody().items.length;",
       "js_length(js_read(res.getBody(), [\"items\"]));\n",
       {}},
      {"res as a query", B, "res(p);", "bruno_query(res.getBody(), p);\n", {}},
      {"headerList.each writes the context back",
       B,
       "req.headerList.each(f, acc);",
       "acc = req.headerList.each_ctx(f, acc);\n",
       {}},
      {"an unknown response method",
       B,
       "res.foo();",
       "() /* TODO (script): res.foo() */;\n",
       {"unsupported expression: res.foo()"}},
      {"sendRequest",
       B,
       "bru.sendRequest(\"http://x\");\nbru.sendRequest(opts, cb);",
       "http(#{ url: \"http://x\" });\njs_send_request(opts, cb);\n",
       {}},
      {"a variable read as a condition",
       B,
       "if (bru.getEnvVar(\"k\")) f();",
       "if get_env_var(\"k\") != \"\" {\n    f();\n}\n",
       {}},
      {"a plain method on a response value goes on to the call rules",
       B,
       "res.getBody().items.forEach((i) => f(i));",
       "js_array_for_each(js_read(res.getBody(), [\"items\"]), |i| f(i), 1);\n",
       {}},

      // Classes.
      {"an empty class",
       B,
       "class A {}",
       "let A = ();\nA = js_class(#{ \"__js_name\": \"A\", \"__js_parent\": (), \"__js_ctor\": (), "
       "\"__js_fields\": (), \"__js_proto\": #{  } });\n",
       {}},
      {"built-in error parents are named by text",
       B,
       "class E extends Error {}\nclass M extends MyBase {}",
       "let E = ();\nE = js_class(#{ \"__js_name\": \"E\", \"__js_parent\": \"Error\", "
       "\"__js_ctor\": (), "
       "\"__js_fields\": (), \"__js_proto\": #{  } });\n"
       "let M = ();\nM = js_class(#{ \"__js_name\": \"M\", \"__js_parent\": MyBase, \"__js_ctor\": "
       "(), "
       "\"__js_fields\": (), \"__js_proto\": #{  } });\n",
       {}},
      {"accessors, statics and private members",
       B,
       "class S { constructor(v) { this.v = v; } get size() { return 1; } static create() { return "
       "2; } "
       "static count = 0; #secret = 1; #check() { return 3; } }",
       "let S = ();\nS = js_class(#{ \"__js_name\": \"S\", \"__js_parent\": (), \"__js_ctor\": |v| "
       "{ "
       "this.v = v }, \"__js_fields\": || { this.__js_priv_secret = 1; }, \"__js_proto\": #{ "
       "\"__js_get_size\": || 1, \"__js_priv_check\": || 3 }, \"create\": || 2, \"count\": 0 });\n",
       {}},
      {"the iterator method and an unsupported computed key",
       B,
       "class I { [Symbol.iterator]() { return 1; } [key]() { return 2; } }",
       "let I = ();\nI = js_class(#{ \"__js_name\": \"I\", \"__js_parent\": (), \"__js_ctor\": (), "
       "\"__js_fields\": (), \"__js_proto\": #{ \"__js_iterator\": || 1 } });\n",
       {"unsupported class member: [key]() { return 2; }"}},
      {"a field under a computed key is reported",
       B,
       "class C { [k] = 1; }",
       "let C = ();\nC = js_class(#{ \"__js_name\": \"C\", \"__js_parent\": (), \"__js_ctor\": (), "
       "\"__js_fields\": (), \"__js_proto\": #{  } });\n",
       {"unsupported class member: [k] = 1"}},
      {"a field arrow reading this",
       B,
       "class F { h = () => this.x; }",
       "let F = ();\nF = js_class(#{ \"__js_name\": \"F\", \"__js_parent\": (), \"__js_ctor\": (), "
       "\"__js_fields\": || { let __this = this; this.h = || __this.x; }, \"__js_proto\": #{  } "
       "});\n",
       {}},
      {"a static block",
       B,
       "class B { static { f(); } }",
       "let B = ();\nB = js_class(#{ \"__js_name\": \"B\", \"__js_parent\": (), \"__js_ctor\": (), "
       "\"__js_fields\": (), \"__js_proto\": #{  } });\n",
       {"unsupported class member: static { f(); }"}},
      {"an anonymous class expression",
       B,
       "const K = class {};",
       "let K = ({ let __bruno_class_0 = (); __bruno_class_0 = js_class(#{ \"__js_name\": "
       "\"__bruno_class_0\", \"__js_parent\": (), \"__js_ctor\": (), \"__js_fields\": (), "
       "\"__js_proto\": #{  } }); __bruno_class_0 });\n",
       {}},

      // Libraries.
      {"lodash calls",
       B,
       "_.get(o, 'a');\n_.shuffle();\n_.join(xs);\n_.clamp(x, 1, 5);",
       "lodash_call(\"get\", [o, \"a\"]);\nlodash_call(\"shuffle\", []);\njs_join(xs, \",\");\n"
       "lodash_call(\"clamp\", [x, 1, 5]);\n",
       {}},
      {"lodash clamp, range and unknown names run by name",
       B,
       "_.clamp(x, 5);\n_.range(-3);\n_.chunky(x);",
       "lodash_call(\"clamp\", [x, 5]);\nlodash_call(\"range\", [-3]);\n"
       "lodash_call(\"chunky\", [x]);\n",
       {}},
      {"a function lodash gives back is called",
       B,
       "let r = _.negate(f)(2);",
       "let r = js_call(lodash_call(\"negate\", [f]), [2]);\n",
       {}},
      {"lodash unset written back keeps the changed copy",
       B,
       "_.unset(o, 'a');\nlet ok = _.unset(o, 'b');",
       "o = lodash_call(\"unsetCopy\", [o, \"a\"]);\nlet ok = lodash_call(\"unset\", [o, "
       "\"b\"]);\n",
       {}},
      {"lodash changes are written back",
       B,
       "_.set(obj, 'a', 1);\n_.set(res.body, 'a', 1);",
       "obj = lodash_call(\"set\", [obj, \"a\", 1]);\nlodash_call(\"set\", [res.body, \"a\", "
       "1]);\n",
       {}},
      {"moment chains",
       B,
       "moment().add(1, 'days').format('YYYY');\nmoment.unix(5);\nmoment().unix();",
       // unix() rounds down and gives NaN for the invalid date: not an integer division.
       "moment_format(moment_add(moment_from(()), 1, \"days\", 1), \"YYYY\");\n((5) * 1000);\n"
       "unix(moment_from(()));\n",
       {}},
      {"CryptoJS",
       B,
       "CryptoJS.HmacSHA256(m);\nCryptoJS.SHA256(m).toString(CryptoJS.enc.Hex);",
       "crypto_hmac(\"SHA256\", m, \"\");\ncrypto_hash(\"SHA256\", m).to_string(\"Hex\");\n",
       {}},
      {"the assert module",
       B,
       "const assert = require('assert');\nassert(x);\nassert.strictEqual(a, b);\n"
       "assert.throws(f, NotFoundError);\nassert.throws(f, 'boom');\n"
       "assert.throws(f, TypeError);\nassert.throws(f, 'ValidationError');\n"
       "assert.doesNotThrow(f, 'ValidationError');",
       "let assert = library_value((|__p0, __p1| assert_that(truthy(__p0), __p1, \"The expression "
       "evaluated to a falsy value\")), #{ \"ok\": (|__p0, __p1| assert_that(truthy(__p0), "
       "__p1, \"The expression evaluated to a falsy value\")), \"equal\": (|__p0, __p1, "
       "__p2| assert_that(({ let __a = __p0; let __b = __p1; js_loose_eq(__a, __b) || "
       "(!js_strict_eq(__a, "
       "__a) && !js_strict_eq(__b, __b)) }), __p2, to_json(__p0) + \" == \" + to_json(__p1))), "
       "\"notEqual\": (|__p0, __p1, __p2| assert_that(!({ let __a = __p0; let __b = __p1; "
       "js_loose_eq(__a, __b) || (!js_strict_eq(__a, __a) && !js_strict_eq(__b, __b)) }), "
       "__p2, to_json(__p0) + \" != \" + to_json(__p1))), \"strictEqual\": (|__p0, __p1, "
       "__p2| node_assert_strict_equal(__p0, __p1, __p2)), \"notStrictEqual\": (|__p0, __p1, "
       "__p2| assert_that(!chai_equal(__p0, __p1, false), __p2, \"Expected \\\"actual\\\" "
       "to be strictly unequal to: \" + to_json(__p1))), \"deepEqual\": (|__p0, __p1, __p2| "
       "assert_that(chai_equal(__p0, __p1, true), __p2, \"Expected values to be loosely "
       "deep-equal\")), \"deepStrictEqual\": (|__p0, __p1, __p2| assert_that(chai_equal(__p0, "
       "__p1, true), __p2, \"Expected values to be strictly deep-equal\")), \"notDeepEqual\": "
       "(|__p0, __p1, __p2| assert_that(!chai_equal(__p0, __p1, true), __p2, \"Expected "
       "\\\"actual\\\" not to be deep-equal to: \" + to_json(__p1))), \"notDeepStrictEqual\": "
       "(|__p0, __p1, __p2| assert_that(!chai_equal(__p0, __p1, true), __p2, \"Expected "
       "\\\"actual\\\" not to be deep-equal to: \" + to_json(__p1))), \"fail\": (|__p0| "
       "assert_that(false, __p0, \"Failed\")), \"ifError\": (|__p0| assert_that(js_nullish(__p0), "
       "(), \"ifError got unwanted exception: \" + js_string(__p0))), \"throws\": (|__rest_args| "
       "({ throw \"TypeError: assert.throws is not supported in Selvor's scripts\"; () })), "
       "\"doesNotThrow\": (|__rest_args| ({ throw \"TypeError: assert.doesNotThrow is not "
       "supported in Selvor's scripts\"; () })), \"rejects\": (|__rest_args| ({ throw \"TypeError: "
       "assert.rejects is not supported in Selvor's scripts\"; () })), \"doesNotReject\": "
       "(|__rest_args| ({ throw \"TypeError: assert.doesNotReject is not supported in Selvor's "
       "scripts\"; () })), \"match\": (|__rest_args| ({ throw \"TypeError: assert.match "
       "is not supported in Selvor's scripts\"; () })), \"doesNotMatch\": (|__rest_args| "
       "({ throw \"TypeError: assert.doesNotMatch is not supported in Selvor's scripts\"; "
       "() })), \"strict\": (|__rest_args| ({ throw \"TypeError: assert.strict is not supported "
       "in Selvor's scripts\"; () })), \"AssertionError\": (|__rest_args| ({ throw \"TypeError: "
       "assert.AssertionError is not supported in Selvor's scripts\"; () })), \"CallTracker\": "
       "(|__rest_args| ({ throw \"TypeError: assert.CallTracker is not supported in Selvor's "
       "scripts\"; () })) });\n"
       "assert_that(truthy(x), (), \"The expression evaluated to a falsy value\");\n"
       "node_assert_strict_equal(a, b, ());\n"
       "assert_that(chai_throws(f, \"NotFoundError\", ()), (), \"Missing expected exception.\");\n"
       "assert_that(chai_throws(f, (), ()), \"boom\", \"Missing expected exception.\");\n"
       "assert_that(chai_throws(f, \"TypeError\", ()), (), \"Missing expected exception.\");\n"
       "assert_that(chai_throws(f, (), ()), \"ValidationError\", \"Missing expected "
       "exception.\");\n"
       "assert_that(!chai_throws(f, (), ()), \"ValidationError\", \"Got unwanted exception.\");\n",
       {}},
      {"a spread reaches the generic call forms",
       B,
       "(0, f)(...xs, 1);",
       "js_call((({ 0; f })), js_array_push(js_array_extend([], xs), 1));\n",
       {}},
      {"push and concat take a spread",
       B,
       "a.push(...xs);\n[].concat(...ys, 1);",
       "a.js_push(js_array_extend([], xs), \"a\");\njs_concat([], "
       "js_array_push(js_array_extend([], ys), "
       "1));\n",
       {}},
      {"a spread reaches a method and a plain call of bruno",
       B,
       "o.m(...xs, 1);\ng(0, ...xs);",
       "o.js_call_with_this(js_read(o, [\"m\"]), js_array_push(js_array_extend([], xs), 1));\n"
       "js_call(Fn(\"g\"), js_array_extend(js_array_push([], 0), xs));\n",
       {}},
      {"a spread reaches an undeclared global of postman",
       P,
       "g(...xs);",
       "js_call_global(\"g\", js_array_extend([], xs));\n",
       {}},
      {"moment isBetween keeps its unit",
       B,
       "const moment = require(\"moment\");\nmoment(a).isBetween(b, c, \"day\", \"[]\");",
       "let moment = ();\nmoment_between(moment_from(a), moment_from(b), moment_from(c), \"[]\", "
       "\"day\");\n",
       {}},
      {"querystring, uuid and axios",
       B,
       "const qs = require('querystring');\nqs.stringify(o);\nconst uuid = "
       "require('uuid');\nuuid.v4();\n"
       "axios.post(u, d);",
       "let qs = #{ \"parse\": |t, s, e| qs_parse(js_string(t), s, e), \"decode\": |t, s, e| "
       "qs_parse(js_string(t), s, e), \"stringify\": |o, s, e| qs_stringify(o, s, e), "
       "\"encode\": |o, s, e| qs_stringify(o, s, e), \"escape\": |t| qs_escape(t), \"unescape\": "
       "|t| qs_unescape(js_string(t)) };\nqs_stringify(o, (), ());\nlet uuid = ();\nuuid();\n"
       "http(axios_spec(u, \"POST\", d, ()));\n",
       {}},
      {"lodash as a Postman legacy global",
       P,
       "_.get(o, 'a');",
       "({ pm_legacy_use(\"_\"); lodash_call(\"get\", [o, \"a\"]) });\n",
       {}},
  };
  // Returns a reference to the one table, which lives until the program ends. A new row needs no
  // other change: it becomes a test of its own through the instantiation at the end. Its expected
  // text has to meet three demands at once, namely equal the output, call known functions and
  // compile, so a row cannot record output that Scrivel would refuse. A construct the lowering
  // does not support still fits in here, with its marker and its message; a script that does not
  // parse does not, because parsed must be true.
  return all;
}

// Adds nothing to the base class, which supplies GetParam() with the row. GoogleTest makes a fresh
// fixture object for each test, so a row cannot leave anything behind for the next one in a
// member. Case has no printing function, so a failure report shows the parameter as raw bytes; the
// readable clues are the test's name, the differing texts and the streamed output of the compile
// check. A printing function would have to be declared where GoogleTest can find it, beside Case.
class LoweringTable : public ::testing::TestWithParam<Case> {};

// The checks use EXPECT and not ASSERT, so one run shows everything that is wrong with a row. If
// the text differs, the messages, the called functions and the compilation are still examined, and
// they look at the actual output and not at the expected one. That helps when an output changes on
// purpose: a row that fails on its text alone still calls known functions and compiles, while a
// further failure points to a fault in the new output itself.
TEST_P(LoweringTable, TranslatesAndCompiles) {
  // A reference to the row that GoogleTest holds for this test. It stays valid for the whole body,
  // so the strings need no copy.
  const Case &c = GetParam();
  // Each call starts afresh, so generated names count from 0 in each row. One counter serves the
  // different kinds of names: a try with finally takes __bruno_error_0, __bruno_thrown_1 and
  // __bruno_error_2, and a return inside it adds __bruno_completion_3 and __bruno_returned_4. An
  // extra name taken early therefore shifts the later numbers and changes the expected text.
  // Function declarations are printed ahead of other statements: F in the row with "o.private;" is
  // last in the source and first in the output, with its name declared before the function is
  // assigned.
  const LoweredScript lowered = lower_javascript(c.javascript, c.mode);
  // Holds the order of evaluation as well as the spelling. The switch row shows what depends on
  // it: for x = 1 the comparison sets __switch_start to 0, the first block becomes active, a()
  // runs and break leaves the loop. For x = 7 no case matches, __switch_start is still below 0 and
  // becomes 1, so the first block is passed over and b() runs. __switch_active is not reset
  // between blocks, and that is how a case without a break falls through into the next one.
  EXPECT_EQ(lowered.text, c.scrivel);
  // Takes the text out of each diagnostic so that it can be compared with the row's plain strings.
  // The line of a diagnostic is dropped here, so a wrong line does not fail this test.
  std::vector<std::string> messages;
  messages.reserve(lowered.diagnostics.size());
  for (const auto &d : lowered.diagnostics)
    messages.push_back(d.message);
  // Compares number and order too. The row with two computed chai members expects the message for
  // expect(x) before the one for pm.expect(x), as in the source. A construct may have a marker as
  // well as a message, or a message alone: the computed class member "[key]() { return 2; }" is
  // left out of the class and shows up here and nowhere else, so this check is what notices if it
  // is dropped in silence.
  EXPECT_EQ(messages, c.diagnostics);
  // An unsupported construct does not make a script unparsed: "debugger;" has a message and a
  // marker, yet parsed stays true. Only text that the parser cannot read clears it. This also
  // guards the rows themselves, since a slip in a row's JavaScript shows up here and is not
  // mistaken for a fault of the lowering.
  EXPECT_TRUE(lowered.parsed);
  // Every function the output calls is one the runtime is told to provide.
  EXPECT_EQ(test_support::unknown_calls(c.javascript, lowered.text), std::vector<std::string>{});
  // Compiles the lowered text; the source is passed so that a failure can be placed in the
  // JavaScript. Names need not be defined for this: "a + b;" becomes js_add(a, b) with neither
  // name declared, and the row must still compile. It checks syntax and structure, so an output
  // that compiles may still compute the wrong value, which is the part the exact comparison above
  // covers.
  const auto failure = compile_check(c.javascript, lowered);
  // An empty result is the good outcome, so the message is read behind a test for a value. The
  // whole output is added because the failure concerns the translated text, which the compiler's
  // message alone does not show.
  EXPECT_FALSE(failure.has_value()) << (failure ? failure->message : "") << "\n" << lowered.text;
}

// GoogleTest calls this once per row to get the last part of the test's name. It accepts letters,
// digits and underscores there and wants the names to be unique, so the titles cannot be used as
// they are. Without this function the rows would be numbered, and inserting one in the middle
// would rename those after it. The index in info is not used, which leaves the uniqueness of the
// names to the titles.
std::string case_name(const ::testing::TestParamInfo<Case> &info) {
  std::string name;
  // Replaces one byte by one underscore without merging runs: "call, apply and bind" becomes
  // call__apply_and_bind, with two underscores for the comma and the space. The cast is needed
  // because isalnum is undefined for negative values, and char may be signed, so a byte of a
  // non-ASCII letter could be negative. In the default C locale such a byte counts as no letter,
  // so a two-byte letter would give two underscores. The temporary string lives until the loop
  // ends.
  for (const char ch : std::string(info.param.name))
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  // As long as the title and equal to it in its letters and digits, so a failing test can be
  // traced to its row by searching for one of the words.
  return name;
}

INSTANTIATE_TEST_SUITE_P(Parts, LoweringTable, ::testing::ValuesIn(cases()), case_name);

} // namespace
