// The JavaScript emulation's costs with the operation limit off: a 300-line Postman test
// script prepared once and run from the cache, JSON.parse and JSON.stringify of a 5 MB body, a
// comparator sort of 10^4 objects, member reads over them and a forEach that changes each. node
// runs the same files for comparison (bench/script/compare_node.sh).
#include "script/run/engine_builder.h"
#include "script/run/event_loop.h"
#include "script/run/script_cache.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace selvor::script;

std::shared_ptr<RunHandles> js_handles() {
  auto h = std::make_shared<RunHandles>();
  auto setup = std::make_shared<ScriptRunSetup>();
  setup->syntax = selvor::ScriptSyntax::postman;
  h->context = std::make_shared<ScriptRunContext>();
  h->results = std::make_shared<TestResultList>();
  h->loop = std::make_shared<ScriptEventLoop>(h->results, setup->control);
  h->setup = setup;
  return h;
}

// Runs a Postman script through the cache in a fresh after-response engine without limits.
// With `copies`, objects and arrays are copied on assignment as Scrivel's own values are, the
// way scripts ran before they were shared: the cost of sharing is the difference.
bool run_js(benchmark::State &state, const std::string &js, bool copies = false) {
  auto prepared =
      compiled_script_cache(selvor::ScriptSyntax::postman, selvor::ScriptKind::tests, js);
  auto engine = build_script_engine(EngineKind::after_response, js_handles());
  engine->limits.operations_limit = 0;
  if (copies)
    engine->options &= static_cast<std::uint16_t>(~scrivel::language_options::reference_containers);
  auto r = engine->eval(prepared->text);
  if (!r) {
    state.SkipWithError("the script failed");
    return false;
  }
  return true;
}

std::string test_script(int lines) {
  std::string js;
  for (int i = 0; js.size() < 1 || i < lines / 3; ++i)
    js += "const v" + std::to_string(i) + " = { id: " + std::to_string(i) + ", name: \"n" +
          std::to_string(i) +
          "\" };\n"
          "if (JSON.stringify(v" +
          std::to_string(i) +
          ").length === 0) throw new Error(\"x\");\n"
          "const s" +
          std::to_string(i) + " = String(v" + std::to_string(i) + ".id) + \"!\";\n";
  return js;
}

// Arg 1: objects shared (as scripts run); arg 0: copied, as before they were shared.
void BM_PreparedPostmanScriptFromTheCache(benchmark::State &state) {
  const std::string js = test_script(300);
  for (auto _ : state)
    if (!run_js(state, js, state.range(0) == 0))
      return;
}
BENCHMARK(BM_PreparedPostmanScriptFromTheCache)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

std::string body_of(std::size_t bytes) {
  std::string s = "[";
  for (std::size_t i = 0; s.size() < bytes; ++i)
    s += (i ? "," : "") + std::string("{\"id\":") + std::to_string(i) +
         ",\"name\":\"item\",\"tags\":[\"a\",\"b\"],\"price\":1.5}";
  return s + "]";
}

void BM_JsonParseAndStringify5MB(benchmark::State &state) {
  const std::string body = body_of(5u << 20);
  const std::string js = "const text = " + std::string("`") + body +
                         "`;\n"
                         "const value = JSON.parse(text);\n"
                         "if (JSON.stringify(value).length < 1000) throw new Error(\"short\");\n";
  for (auto _ : state)
    if (!run_js(state, js))
      return;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_JsonParseAndStringify5MB)->Unit(benchmark::kMillisecond);

void BM_ComparatorSortOf10000Objects(benchmark::State &state) {
  const std::string js = R"(const items = [];
for (let i = 0; i < 10000; i++) {
  items.push({ id: (i * 7919) % 10000 });
}
items.sort((a, b) => a.id - b.id);
if (items[0].id !== 0) throw new Error("unsorted");
)";
  for (auto _ : state)
    if (!run_js(state, js, state.range(0) == 0))
      return;
}
BENCHMARK(BM_ComparatorSortOf10000Objects)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Member reads inside a loop over a large array: `.length` and each `items[i].x` read the
// array by reference and copy only what they end on.
void BM_MemberReadsOverAnArrayOf10000Objects(benchmark::State &state) {
  const std::string js = R"(const items = [];
for (let i = 0; i < 10000; i++) {
  items.push({ id: i, tags: ["a", "b"] });
}
let sum = 0;
for (let i = 0; i < items.length; i++) {
  sum += items[i].id + items[i].tags.length;
}
if (sum !== 50015000 || items[10000] !== undefined) throw new Error("wrong sum");
)";
  for (auto _ : state)
    if (!run_js(state, js, state.range(0) == 0))
      return;
}
BENCHMARK(BM_MemberReadsOverAnArrayOf10000Objects)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A forEach over 10^4 objects that changes each one through the callback's argument, which is
// the array's own object (node runs the same program in compare_node.sh). Copied (arg 0), the
// change is lost, so only the shared run checks it.
void BM_ForEachMutationOver10000Objects(benchmark::State &state) {
  const bool copies = state.range(0) == 0;
  const std::string js = std::string(R"(const items = [];
for (let i = 0; i < 10000; i++) {
  items.push({ n: i });
}
items.forEach((o) => { o.n *= 10; });
)") + (copies ? "" : "if (items[9999].n !== 99990) throw new Error(\"not changed\");\n");
  for (auto _ : state)
    if (!run_js(state, js, copies))
      return;
}
BENCHMARK(BM_ForEachMutationOver10000Objects)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A Map of 10^4 keys set and then each got (node runs the same program in compare_map_node.sh).
constexpr const char *map_program = R"(const m = new Map();
for (let i = 0; i < 10000; i++) m.set("k" + i, i);
let sum = 0;
for (let i = 0; i < 10000; i++) sum += m.get("k" + i);
if (sum !== 49995000) throw new Error("wrong sum");
if (m.size !== 10000) throw new Error("wrong size");
)";

void BM_MapOf10000KeysSetAndGot(benchmark::State &state) {
  for (auto _ : state)
    if (!run_js(state, map_program))
      return;
}
BENCHMARK(BM_MapOf10000KeysSetAndGot)->Unit(benchmark::kMillisecond);

// A loop over 10^4 items whose body makes a closure over its let variable (each iteration
// keeps its own copy; arg 1), beside the same loop over a var (one variable; arg 0).
void BM_LoopClosuresOver10000Items(benchmark::State &state) {
  const std::string binding = state.range(0) == 0 ? "var" : "let";
  const std::string js =
      "const fs = [];\nfor (" + binding + R"( i = 0; i < 10000; i++) fs.push(() => i);
if (fs.length !== 10000) throw new Error("wrong");
)";
  for (auto _ : state)
    if (!run_js(state, js))
      return;
}
BENCHMARK(BM_LoopClosuresOver10000Items)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Counters kept by ++ and -- in a loop's body, the value dropped (arg 0) and read (arg 1); the
// loop's own counter beside them is a for loop's.
void BM_CounterUpdatesInALoop(benchmark::State &state) {
  const std::string js = state.range(0) == 0 ? R"(let c = 0;
let i = 0;
while (i < 100000) {
  c++;
  i++;
}
for (let j = 0; j < 100000; j++) --c;
if (c !== 0 || i !== 100000) throw new Error("wrong count");
)"
                                             : R"(let c = 0;
let sum = 0;
for (let j = 0; j < 100000; j++) sum += c++;
if (c !== 100000 || sum !== 4999950000) throw new Error("wrong count");
)";
  for (auto _ : state)
    if (!run_js(state, js))
      return;
}
BENCHMARK(BM_CounterUpdatesInALoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Patterns over a body of 2,000 lines, as tests pick ids out of a text: match with g, replace,
// split and an exec loop with lastIndex. Arg 0: an ASCII body; arg 1: an emoji on each line.
void BM_PatternsOverABodyOf2000Lines(benchmark::State &state) {
  const std::string mark = state.range(0) == 0 ? "" : "\U0001F600";
  const std::string js = "const line = \"id=123 name=item" + mark + R"( ok\n";
const body = line.repeat(2000);
const ids = body.match(/id=\d+/g);
const plain = body.replace(/name=(\w+)/g, "[$1]");
const rows = body.split(/\n/);
const scan = /ok/g;
let found = 0;
while (scan.exec(body) !== null) found++;
if (ids.length !== 2000 || rows.length !== 2001 || found !== 2000 || plain.length === 0)
  throw new Error("wrong");
)";
  for (auto _ : state)
    if (!run_js(state, js))
      return;
}
BENCHMARK(BM_PatternsOverABodyOf2000Lines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
