/*
 * Times the front end of Scrivel in three growing steps on the same generated text: tokens alone,
 * tokens and parse, then parse and optimizer. Each benchmark builds the text before its loop and
 * reports bytes per second, so the cost of a step can be read by comparing it with the one before.
 */
#include "scrivel/optimizer/optimizer.h"
#include "scrivel/parser/parser.h"
#include "scrivel/tokenizer/token_stream.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A test script of the size real collections carry, repeated to about 100 KB.
std::string script_text() {
  const std::string unit = R"(
let status = response.status;
const limit = 10 * 1024;
fn check_header_N(name, expected) {
  let value = response.headers[name] ?? "";
  if value != expected { throw `header ${name} is ${value}, not ${expected}`; }
  value.len()
}
test("status is 200", || { assert(status == 200, "unexpected status"); });
let body = parse_json(response.body);
for (item, i) in body.items {
  if item.id > limit || item.name == "" { continue; }
  set_var("item_" + i, #{ id: item.id, name: item.name, tags: [1, 2, 3] });
}
switch status { 200 | 201 => log("ok"), 400..=499 => log("client"), _ => log("other") }
)";
  // Whole copies are added until the text reaches 102,400 bytes, so it may pass that by less than
  // one copy. The number replaces the N of check_header_N, the only "_N" in the unit: the first
  // copy defines check_header_0, the next check_header_1.
  std::string text;
  for (int n = 0; text.size() < 100 * 1024; ++n) {
    std::string copy = unit;
    copy.replace(copy.find("_N"), 2, "_" + std::to_string(n));
    text += copy;
  }
  return text;
}

void BM_Lex(benchmark::State &state) {
  const std::string text = script_text();
  for (auto _ : state) {
    // Reading uses the stream up, so each iteration starts another one over the same text. The
    // count leaves out the Eof token and only gives the loop a result to keep.
    scrivel::TokenStream tokens(text, {});
    std::size_t n = 0;
    while (!tokens.next().token.is(scrivel::TokenKind::Eof))
      ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Lex);

void BM_Parse(benchmark::State &state) {
  const std::string text = script_text();
  // An error set before the loop makes it run no iterations, so a broken script reports no time.
  if (!scrivel::parse_script(text))
    state.SkipWithError("the benchmark script does not parse");
  for (auto _ : state) {
    auto parsed = scrivel::parse_script(text);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Parse);

void BM_ParseAndOptimize(benchmark::State &state) {
  const std::string text = script_text();
  for (auto _ : state) {
    // Parsed again each time, so the optimizer gets a tree it has not yet worked on.
    auto parsed = scrivel::parse_script(text);
    scrivel::optimize_script(*parsed, 1);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndOptimize);

} // namespace

BENCHMARK_MAIN();
