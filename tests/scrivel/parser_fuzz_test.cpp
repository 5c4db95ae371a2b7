// Random and mutated scripts through the lexer and parser under the sanitizers: nothing may
// crash, hang or exhaust the stack, and every tree that comes out must survive the tree's own
// walkers. The generator is seeded, so a failure reproduces.

#include "scrivel/ast/debug.h"
#include "scrivel/ast/queries.h"
#include "scrivel/optimizer/optimizer.h"
#include "scrivel/parser/parser.h"
#include "scrivel/types/keyed_hasher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace scrivel {
namespace {

// Each input is parsed four times, three times in feed() and once more for the success count, so
// this number means 80000 parses.
constexpr int fuzz_input_count = 20000;

// random_tokens() joins pieces with nothing between them, so a trailing blank decides whether a
// word stays whole: "let " then "x" gives let x, but "break" then "x" gives breakx. Pieces are
// drawn by index, so adding or reordering entries changes the inputs that a generator seed yields.
const char *const fuzz_pieces[] = {
    "let ",     "const ",   "fn ",
    "private ", "if ",      "else ",
    "switch ",  "do ",      "while ",
    "until ",   "loop ",    "for ",
    "in ",      "!in ",     "break",
    "continue", "return ",  "throw ",
    "try ",     "catch ",   "import ",
    "export ",  "as ",      "this",
    "true",     "false",    "()",
    "(",        ")",        "{",
    "}",        "[",        "]",
    "#{",       "?.",       "?[",
    "??",       "::",       "=>",
    "..",       "..=",      "=",
    "==",       "!=",       "+=",
    "**=",      "<<",       ">>",
    "+",        "-",        "*",
    "/",        "%",        "**",
    "&&",       "||",       "|",
    "&",        "^",        "!",
    "<",        ">",        "<=",
    ">=",       ",",        ";",
    ":",        ".",        "_",
    "x",        "y",        "f",
    "m",        "0",        "1",
    "-1",       "1.5",      "1e3",
    "0x1F",     "'c'",      "\"s\"",
    "`a${",     "`",        "${",
    "\\",       "#\"r\"#",  "//c\n",
    "/*",       "*/",       "\n",
    " ",        "===",      "->",
    "print",    "Fn",       "eval",
    "curry",    "var",      "9223372036854775808",
    "\"\\u{",   "\"\\x4",   "|x|",
    "||",       "x.len()",  "f!(1)",
    "a::b::c",  "\xc3\xa9", "\xff",
    "\t",
};

// Takes each directory entry whole as one seed. A missing directory throws from the iterator; an
// empty one gives an empty vector, which the test rejects before mutate() can index it.
std::vector<std::string> load_seeds() {
  std::vector<std::string> seeds;
  const std::filesystem::path dir = std::filesystem::path(SELVOR_FIXTURES_DIR) / "scrivel/seeds";
  for (const auto &entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    seeds.push_back(text.str());
  }
  return seeds;
}

// Makes one to eight edits, each on the result of the one before. The text is a copy, so the
// loaded seed stays unchanged. seeds must not be empty, because the splice case indexes it.
std::string mutate(std::string text, std::mt19937_64 &rng, const std::vector<std::string> &seeds) {
  // Gives an index from 0 to n - 1. Without the zero check, n - 1 would wrap to the largest
  // size_t.
  auto pick = [&](std::size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  const int steps = 1 + static_cast<int>(pick(8));
  for (int i = 0; i < steps; ++i) {
    const std::size_t at = pick(text.size() + 1);
    switch (pick(6)) {
    case 0:
      text.insert(at, fuzz_pieces[pick(std::size(fuzz_pieces))]);
      break;
    case 1:
      // Erasing at the very end would remove nothing, so the position steps back: with 5
      // characters and at = 5, the last one goes. erase cuts off a count that runs past the end.
      if (!text.empty())
        text.erase(at == text.size() ? at - 1 : at, 1 + pick(8));
      break;
    case 2:
      if (!text.empty())
        text[pick(text.size())] = static_cast<char>(pick(256));
      break;
    case 3: {
      const std::string &other = seeds[pick(seeds.size())];
      const std::size_t from = pick(other.size() + 1);
      text.insert(at, other.substr(from, pick(64)));
      break;
    }
    case 4:
      text.resize(at);
      break;
    default: {
      // A run of one opener, to push nesting.
      const char *openers[] = {"(", "[", "{", "#{a:", "-", "!", "if x {", "|| ", "`${"};
      const std::string opener = openers[pick(std::size(openers))];
      // Up to 199 copies. Inserting all at one position still gives an unbroken run, as the copies
      // are identical.
      for (std::size_t n = pick(200); n > 0; --n)
        text.insert(at, opener);
      break;
    }
    }
  }
  return text;
}

std::string random_tokens(std::mt19937_64 &rng) {
  std::string text;
  const std::size_t n = std::uniform_int_distribution<std::size_t>(1, 120)(rng);
  for (std::size_t i = 0; i < n; ++i)
    text +=
        fuzz_pieces[std::uniform_int_distribution<std::size_t>(0, std::size(fuzz_pieces) - 1)(rng)];
  return text;
}

// Only the debug texts are checked for content. The query results and the digest in h are dropped,
// because what counts is that the calls return.
void walk(const ParsedScript &script) {
  KeyedHasher h;
  for (const Stmt &s : script.statements) {
    EXPECT_FALSE(fmt_debug_stmt(s).empty());
    EXPECT_FALSE(fmt_debug_stmt(s, {true, false}).empty());
    hash_stmt(s, h);
    (void)stmt_is_pure(s);
    (void)stmt_is_internally_pure(s);
    (void)stmt_is_block_dependent(s);
    (void)stmt_position(s);
    (void)stmt_into_block(s.clone());
  }
  for (const auto &fn : script.functions)
    for (const Stmt &s : fn->body.statements)
      hash_stmt(s, h);
}

// A parse error is a normal outcome, so only successful parses are walked. The second pass sets
// small size limits that short literals can reach.
void feed(const std::string &text) {
  if (auto parsed = parse_script(text))
    walk(*parsed);
  ParseOptions strict;
  strict.language_options |= LangOptions::STRICT_VARIABLES;
  strict.expr_depth_limit = 0;
  strict.string_size_limit = 16;
  strict.array_size_limit = 4;
  strict.map_size_limit = 4;
  if (auto parsed = parse_script(text, strict))
    walk(*parsed);
  (void)parse_expression_text(text);
}

TEST(ParserFuzz, RandomAndMutatedScriptsNeverBreakTheParser) {
  const std::vector<std::string> seeds = load_seeds();
  ASSERT_FALSE(seeds.empty());
  std::mt19937_64 rng(0x5C81'7E1);
  int parsed = 0;
  for (int i = 0; i < fuzz_input_count; ++i) {
    const std::string text =
        (i % 3 == 0) ? random_tokens(rng)
                     : mutate(seeds[static_cast<std::size_t>(i) % seeds.size()], rng, seeds);
    feed(text);
    parsed += parse_script(text).has_value() ? 1 : 0;
    // Expectations in walk() do not end the run, so the first failing input is caught here and
    // printed whole.
    if (HasFailure())
      FAIL() << "input " << i << ":\n" << text;
  }
  // Mutations must reach past the first token now and then.
  EXPECT_GT(parsed, 0);
  RecordProperty("inputs", fuzz_input_count);
}

} // namespace
} // namespace scrivel
