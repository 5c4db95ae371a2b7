/*
 * Builds random JavaScript programs from a small grammar, damages a copy of each, and lowers both.
 * Generator makes a program by recursive descent, with a depth count that ends the recursion, and
 * mutate edits the finished text without regard to its syntax. A script passes if it has a
 * diagnostic or if its output compiles. Generator and mutations draw from separate random engines
 * with fixed seeds, so changing the edits leaves the generated programs as they were.
 */
#include "script/translate/lowering/compile_check.h"
#include "script/translate/lowering/lowered_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace selvor::bruno_script;

// Small programs from a grammar of the constructs the lowering knows, and some it does not.
class Generator {
public:
  explicit Generator(unsigned seed) : rng_(seed) {}

  std::string program() {
    std::string out;
    // One to six statements, each starting at depth 0, so an early deep statement does not shorten
    // later ones.
    const int count = pick(1, 6);
    for (int i = 0; i < count; ++i)
      out += statement(0) + "\n";
    return out;
  }

private:
  // Advanced by each draw, so adding or removing one draw changes the programs that follow.
  std::mt19937 rng_;

  // Both ends are included.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  // Takes the array by reference so that its length N is known; the last index is N - 1.
  template <std::size_t N> const char *one(const char *const (&items)[N]) {
    return items[pick(0, static_cast<int>(N) - 1)];
  }

  std::string name() {
    // Some of these cannot be declared in JavaScript, such as this and default, so a generated
    // program may hold syntax errors before it is mutated.
    static const char *const names[] = {"a",   "b",     "x",     "_",     "$el",      "res",
                                        "req", "bru",   "pm",    "print", "fn",       "default",
                                        "ёж",  "value", "items", "this",  "undefined"};
    return one(names);
  }

  std::string expression(int depth) {
    // Depths 0 to 2 may nest further and depth 3 gives a literal or x, which bounds the text.
    if (depth > 2)
      return one((const char *const[]){"1", "'s'", "x", "null", "true", "2.5"});
    // 18 equally likely forms: 0 to 16 have a case, and 17 falls to the default.
    switch (pick(0, 17)) {
    case 0:
      // C++ does not fix the order in which the operands of + are evaluated, so one seed may give
      // other programs under another compiler.
      return expression(depth + 1) + " " +
             std::string(
                 one((const char *const[]){"+", "-", "*", "/", "%", "===", "!==", "==", "<", "&&",
                                           "||", "??", "<<", "|", "**", "in", "instanceof"})) +
             " " + expression(depth + 1);
    case 1:
      return name() + "." + name();
    case 2:
      return name() + "?.[" + expression(depth + 1) + "]";
    case 3:
      return name() + "(" + expression(depth + 1) + ", ..." + name() + ")";
    case 4:
      return "`t${" + expression(depth + 1) + "}u`";
    case 5:
      return "[" + expression(depth + 1) + ", , ..." + name() + "]";
    case 6:
      return "{ " + name() + ": " + expression(depth + 1) +
             ", ['k' + 1]: 2, ...o, get g() { return 1; } }";
    case 7:
      return "(" + name() + ") => " + expression(depth + 1);
    case 8:
      return "function (" + name() + " = 1, { p }, ...r) { return " + expression(depth + 1) + "; }";
    case 9:
      return std::string("new ") +
             one((const char *const[]){"Date", "Map", "Set", "Foo", "URL", "Error", "RegExp"}) +
             "(" + expression(depth + 1) + ")";
    case 10:
      return name() + " " +
             std::string(one((const char *const[]){"=", "+=", "?\?=", "||=", ">>>=", "|="})) + " " +
             expression(depth + 1);
    case 11:
      return "typeof " + name();
    case 12:
      return "expect(" + expression(depth + 1) + ").to.have.property('a').that.equal(1)";
    case 13:
      return "res.getBody()." + name() + ".length";
    case 14:
      return "/a\\d+/g.test(" + expression(depth + 1) + ")";
    case 15:
      return expression(depth + 1) + " ? " + expression(depth + 1) + " : " + expression(depth + 1);
    case 16:
      return "await " + expression(depth + 1);
    default:
      return name() + "++";
    }
  }

  std::string statement(int depth) {
    // Statements nest through depth 3. The 3 passed to expression is past its own limit, so it
    // yields a leaf.
    if (depth > 3)
      return expression(3) + ";";
    switch (pick(0, 14)) {
    case 0:
      return "const " + name() + " = " + expression(0) + ";";
    case 1:
      return "var { " + name() + ", b: [c, , d = 1], ...e } = " + expression(0) + ";";
    case 2:
      return "if (" + expression(0) + ") { " + statement(depth + 1) + " } else " +
             statement(depth + 1);
    case 3:
      return "for (let i = 0; i < 3; i++) { " + statement(depth + 1) + " continue; }";
    case 4:
      return "outer: for (const [k, v] of Object.entries(o)) { while (k) { break outer; } " +
             statement(depth + 1) + " }";
    case 5:
      // The continue is valid only if a loop surrounds the switch, which the grammar does not
      // ensure.
      return "switch (" + expression(0) + ") { case 1: " + statement(depth + 1) +
             " break; default: continue; }";
    case 6:
      return "try { " + statement(depth + 1) + " } catch ({ message }) { " + statement(depth + 1) +
             " } finally { f(); }";
    case 7:
      return "function " + name() + "(a, b = 2) { " + statement(depth + 1) + " return a; }";
    case 8:
      return "class K extends Base { #p = 1; static s() {} get v() { return this.#p; } }";
    case 9:
      return "test('t', async () => { " + statement(depth + 1) + " });";
    case 10:
      return "pm.test('t', function () { pm.expect(" + expression(0) + ").to.be.true; });";
    case 11:
      return "do { " + statement(depth + 1) + " } while (" + expression(0) + ");";
    case 12:
      return "function* g() { yield " + expression(0) + "; yield* xs; }";
    case 13:
      return "throw new Error(" + expression(0) + ");";
    default:
      return expression(0) + ";";
    }
  }
};

std::string mutate(std::string text, std::mt19937 &rng) {
  static const char *const pieces[] = {"(",        ")",     "{",     "}",         "[", "]",  ";",
                                       ",",        "=>",    "'",     "\"",        "`", "${", "/*",
                                       "*/",       "//",    "\r",    "\n",        ".", "?.", "...",
                                       "function", "class", "<div>", "\\u{1F600}"};
  const int edits = std::uniform_int_distribution<int>(1, 4)(rng);
  // Erasing can empty the text, and size() - 1 would then wrap around, so the loop stops first.
  for (int i = 0; i < edits && !text.empty(); ++i) {
    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(rng);
    switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
    case 0:
      // Works on bytes: it may cut a UTF-8 character in half. Near the end fewer than the drawn 1
      // to 8 bytes go.
      text.erase(at, std::uniform_int_distribution<std::size_t>(1, 8)(rng));
      break;
    case 1:
      text.insert(
          at, pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(rng)]);
      break;
    default:
      // Repeats up to 16 bytes in place, which doubles brackets or keywords.
      text.insert(at, text.substr(at, std::uniform_int_distribution<std::size_t>(1, 16)(rng)));
      break;
    }
  }
  return text;
}

// Scripts, half generated and half mutated from those: nothing crashes, and each translation
// compiles or carries a diagnostic. SELVOR_LOWERING_FUZZ_SCRIPTS sets how many (2,000 unless
// set; 20,000 for a long run).
TEST(LoweringFuzz, GeneratedAndMutatedScripts) {
  Generator generator(20261226);
  std::mt19937 rng(7);
  int compiled = 0;
  const char *wanted = std::getenv("SELVOR_LOWERING_FUZZ_SCRIPTS");
  // Unset gives 1,000 pairs. A text that is no number reads as 0 and is raised to 2, one pair; 7
  // gives 3 pairs, 6 scripts.
  const int pairs = (wanted != nullptr ? std::max(2, std::atoi(wanted)) : 2000) / 2;
  for (int i = 0; i < pairs; ++i) {
    const std::string program = generator.program();
    for (const std::string &script : {program, mutate(program, rng)}) {
      // Both scripts of a pair share a mode, which alternates from pair to pair.
      const LoweringMode mode = (i % 2 == 0) ? LoweringMode::bruno : LoweringMode::postman;
      const LoweredScript lowered = lower_javascript(script, mode);
      // The lowering compiles its own output and reports what does not compile.
      if (lowered.diagnostics.empty()) {
        // Counts scripts without diagnostics, mutated ones included.
        ++compiled;
        ASSERT_FALSE(compile_check(script, lowered).has_value()) << script << "\n" << lowered.text;
      }
    }
  }
  // Most generated programs are valid JavaScript and come out as valid Scrivel.
  EXPECT_GT(compiled, pairs / 5);
}

} // namespace
