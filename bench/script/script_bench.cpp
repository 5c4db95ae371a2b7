// The script host's costs: building an engine per script kind, a two-scope chain with a
// five-test script, and an after-response script on a 50 MB JSON response (time and the
// peak memory the run adds).
#include "platform/thread_stack.h"
#include "script/run/engine_builder.h"
#include "script/run/event_loop.h"
#include "script/run/script_chain.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <string>

namespace {

using namespace selvor::script;

std::shared_ptr<RunHandles> handles() {
  auto h = std::make_shared<RunHandles>();
  auto setup = std::make_shared<ScriptRunSetup>();
  h->context = std::make_shared<ScriptRunContext>();
  h->results = std::make_shared<TestResultList>();
  h->loop = std::make_shared<ScriptEventLoop>(h->results, setup->control);
  h->setup = setup;
  return h;
}

void BM_EngineConstruction(benchmark::State &state) {
  auto kind = static_cast<EngineKind>(state.range(0));
  for (auto _ : state) {
    auto engine = build_script_engine(kind, handles());
    benchmark::DoNotOptimize(engine.get());
  }
  state.SetLabel(kind == EngineKind::before_request ? "before-request" : "after-response");
}
BENCHMARK(BM_EngineConstruction)->Arg(0)->Arg(1);

ScriptScopeRecord tests_scope() {
  return ScriptScopeRecord{{selvor::RuntimeScript{selvor::ScriptKind::tests, R"(
test("status", res.status == 200);
test("json", res.body.ok == true);
test("size", res.size > 0);
test("header", res.headers["content-type"] == "application/json");
test("var", get_var("seen") == "yes");)",
                                                  selvor::ScriptSyntax::scrivel}},
                           {}};
}

void BM_TwoScopeChain(benchmark::State &state) {
  ExchangeResponse response;
  response.status = 200;
  response.status_text = "OK";
  response.headers = {{"Content-Type", "application/json"}};
  response.body_text = R"({"ok":true,"items":[1,2,3]})";
  response.size = response.body_text.size();
  // The request's scope runs first, then the collection's, which sees its variable.
  std::vector<ScriptScopeRecord> inherited = {tests_scope()};
  ScriptScopeRecord own{
      {selvor::RuntimeScript{selvor::ScriptKind::after_response, R"(set_var("seen", "yes");)",
                             selvor::ScriptSyntax::scrivel}},
      {}};
  for (auto _ : state) {
    ChainContext chain;
    chain.store = selvor::new_variable_scopes();
    auto result = run_post_response_chain(inherited, own, response, selvor::RequestState{}, chain);
    if (result.test_results.size() != 5 || !result.test_results[4].passed) {
      state.SkipWithError("the chain did not pass its five tests");
      return;
    }
  }
}
BENCHMARK(BM_TwoScopeChain)->Unit(benchmark::kMicrosecond);

// Made in one block of its final size, so making it raises the peak no higher than the body
// itself and a copy of the body in a run shows in the peak the run adds.
std::string big_json(std::size_t bytes) {
  std::string s;
  s.reserve(bytes + 256);
  s = "{\"items\":[";
  std::size_t i = 0;
  while (s.size() < bytes) {
    if (i)
      s += ',';
    s += "{\"id\":" + std::to_string(i) + ",\"name\":\"item " + std::to_string(i) +
         "\",\"tags\":[\"a\",\"b\"],\"price\":" + std::to_string(i % 1000) + ".5}";
    ++i;
  }
  s += "]}";
  return s;
}

long peak_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

ExchangeResponse big_json_response(std::size_t bytes = 50u << 20) {
  ExchangeResponse response;
  response.status = 200;
  response.status_text = "OK";
  response.headers = {{"Content-Type", "application/json"}};
  response.body_text = big_json(bytes);
  response.size = response.body_text.size();
  return response;
}

// Runs the script on the body once an iteration, every one of its `rows` tests passing, and
// counts the memory the runs added at their peak. Run such a benchmark alone: the peak is the
// process's.
void run_on_body(benchmark::State &state, const selvor::RuntimeScript &script,
                 const ExchangeResponse &response, std::size_t rows) {
  long before = peak_rss_kb();
  for (auto _ : state) {
    ChainContext chain;
    chain.store = selvor::new_variable_scopes();
    auto out = run_single_script(script, selvor::RequestState{}, response, chain);
    const auto &results = out.result.test_results;
    if (results.size() != rows ||
        !std::all_of(results.begin(), results.end(), [](const auto &r) { return r.passed; })) {
      state.SkipWithError(results.empty() ? "no rows"
                                          : results.back().error.value_or("a test failed").c_str());
      return;
    }
  }
  state.counters["peak_added_MB"] = static_cast<double>(peak_rss_kb() - before) / 1024.0;
}

void BM_AfterResponseOn50MBJson(benchmark::State &state) {
  const ExchangeResponse response = big_json_response();
  selvor::RuntimeScript script{selvor::ScriptKind::after_response,
                               R"(test("count", res.body.items.len() > 100000);
test("first", res.body.items[0].id == 0);)",
                               selvor::ScriptSyntax::scrivel};
  run_on_body(state, script, response, 2);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * response.size));
}
BENCHMARK(BM_AfterResponseOn50MBJson)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same body read by a Postman tests script through each of its readers: the parsed body,
// the text twice and the legacy global. Run it alone: the peak is the process's.
void BM_PostmanReadersOn50MBJson(benchmark::State &state) {
  const ExchangeResponse response = big_json_response();
  const selvor::RuntimeScript script{selvor::ScriptKind::tests,
                                     R"(const items = pm.response.json().items;
pm.test("count", () => { pm.expect(items.length).to.be.above(100000); });
pm.test("text", () => { pm.expect(pm.response.text().length).to.equal(responseBody.length); });
pm.test("again", () => { pm.expect(pm.response.text().startsWith("{")).to.equal(true); });)",
                                     selvor::ScriptSyntax::postman};
  run_on_body(state, script, response, 3);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * response.size));
}
BENCHMARK(BM_PostmanReadersOn50MBJson)->Unit(benchmark::kMillisecond)->Iterations(3);

// The tests scripts of a collection, a folder and a request, each reading pm.response.json()
// of one 5 MB body once, as one chain: the time and the peak the chain adds.
void BM_PostmanJsonInThreeScopes(benchmark::State &state) {
  const ExchangeResponse response = big_json_response(5u << 20);
  auto scope = [] {
    return ScriptScopeRecord{{selvor::RuntimeScript{selvor::ScriptKind::tests,
                                                    R"(const items = pm.response.json().items;
pm.test("count", () => { pm.expect(items.length).to.be.above(10000); });)",
                                                    selvor::ScriptSyntax::postman}},
                             {}};
  };
  const std::vector<ScriptScopeRecord> inherited = {scope(), scope()};
  const ScriptScopeRecord own = scope();
  long before = peak_rss_kb();
  for (auto _ : state) {
    ChainContext chain;
    chain.store = selvor::new_variable_scopes();
    auto result = run_post_response_chain(inherited, own, response, selvor::RequestState{}, chain);
    if (result.test_results.size() != 3 ||
        !std::all_of(result.test_results.begin(), result.test_results.end(),
                     [](const auto &r) { return r.passed; })) {
      state.SkipWithError("a scope's json() test failed");
      return;
    }
  }
  state.counters["peak_added_MB"] = static_cast<double>(peak_rss_kb() - before) / 1024.0;
}
BENCHMARK(BM_PostmanJsonInThreeScopes)->Unit(benchmark::kMillisecond)->Iterations(10);

// Scripts that read the status and the text of the same body, never its parse: Scrivel (arg 0),
// Postman (1) and Bruno (2). Run each alone: the peak is the process's.
void BM_StatusOnlyOn50MBJson(benchmark::State &state) {
  const ExchangeResponse response = big_json_response();
  const selvor::RuntimeScript scripts[] = {
      {selvor::ScriptKind::tests, R"(test("status", res.status == 200 && res.text.len() > 100);)",
       selvor::ScriptSyntax::scrivel},
      {selvor::ScriptKind::tests,
       R"(pm.test("status", () => { pm.response.to.have.status(200); });)",
       selvor::ScriptSyntax::postman},
      {selvor::ScriptKind::tests,
       R"(test("status", () => { expect(res.getStatus()).to.equal(200); });)",
       selvor::ScriptSyntax::bruno}};
  run_on_body(state, scripts[state.range(0)], response, 1);
}
BENCHMARK(BM_StatusOnlyOn50MBJson)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

// A tests script that grows values until the size limits stop it: the memory one such run
// takes at its peak. Run each alone (--benchmark_filter=BM_GrowingValuesPeak/N): the peak is
// the process's.
constexpr const char *growing_scripts[] = {
    R"(let s = "0123456789"; loop { s += s; })",
    R"(let a = []; loop { a.push(a.len()); })",
    R"(let a = []; let s = "0123456789"; for i in 0..20 { s += s; } loop { a.push(s + "x"); })",
    R"(let m = #{}; let i = 0; loop { m[`k${i}`] = i; i += 1; })",
    // The limits bound each value, not the run: five variables hold five values near the limit.
    R"(let s = "0123456789"; for i in 0..22 { s += s; }
let a = s + "1"; let b = s + "2"; let c = s + "3"; let d = s + "4"; let e = s + "5";)",
    // Many arrays, each under its own limits: the run's bound of slots stops them.
    R"(fn grow() { let a = []; a.pad(5000000, 0); a }
let a = grow(); let b = grow(); let c = grow(); let d = grow(); let e = grow(); let f = grow();
let g = grow(); let h = grow();)",
};

void BM_GrowingValuesPeak(benchmark::State &state) {
  const selvor::RuntimeScript script{selvor::ScriptKind::tests, growing_scripts[state.range(0)],
                                     selvor::ScriptSyntax::scrivel};
  ExchangeResponse response;
  response.status = 200;
  response.body_text = "{}";
  long before = peak_rss_kb();
  std::string error;
  for (auto _ : state) {
    ChainContext chain;
    chain.store = selvor::new_variable_scopes();
    auto out = run_single_script(script, selvor::RequestState{}, response, chain);
    error = out.result.test_results.empty() ? out.result.error.value_or("")
                                            : out.result.test_results.back().error.value_or("");
  }
  state.counters["peak_added_MB"] = static_cast<double>(peak_rss_kb() - before) / 1024.0;
  state.SetLabel(error.substr(0, 60));
}
BENCHMARK(BM_GrowingValuesPeak)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);

// The after-response chain of a typical Postman test script on a fixed response: five tests
// over pm.response.json(), as compare_newman.sh runs the same script with newman -n 1000.
constexpr const char *typical_postman_tests =
    R"(pm.test("status", () => { pm.response.to.have.status(200); });
pm.test("json", () => { pm.expect(pm.response.json()).to.be.an("object"); });
pm.test("args", () => { pm.expect(pm.response.json().args).to.eql({ a: "1" }); });
pm.test("url", () => { pm.expect(pm.response.json().url).to.include("/get"); });
pm.test("header", () => { pm.expect(pm.response.json().headers).to.have.property("Host"); });
)";

void BM_PostmanTypicalTests(benchmark::State &state) {
  ExchangeResponse response;
  response.status = 200;
  response.status_text = "OK";
  response.headers = {{"Content-Type", "application/json"}};
  response.body_text = R"({"args":{"a":"1"},"headers":{"Accept":"*/*","Host":"127.0.0.1"},)"
                       R"("origin":"127.0.0.1","url":"http://127.0.0.1/get?a=1"})";
  response.size = response.body_text.size();
  const selvor::RuntimeScript script{selvor::ScriptKind::tests, typical_postman_tests,
                                     selvor::ScriptSyntax::postman};
  for (auto _ : state) {
    ChainContext chain;
    chain.store = selvor::new_variable_scopes();
    auto out = run_single_script(script, selvor::RequestState{}, response, chain);
    const auto &rows = out.result.test_results;
    if (rows.size() != 5 ||
        !std::all_of(rows.begin(), rows.end(), [](const auto &r) { return r.passed; })) {
      state.SkipWithError("a typical Postman test failed");
      return;
    }
  }
}
BENCHMARK(BM_PostmanTypicalTests)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// bench_runner's three checks on each of its responses (nginx's headers, a small JSON body),
// through the after-response chain as a send runs them: the script phase of a checked request.
void BM_RunnerChecksThroughTheChain(benchmark::State &state) {
  ExchangeResponse response;
  response.status = 200;
  response.status_text = "OK";
  response.headers = {{"Server", "nginx/1.22.1"},
                      {"Date", "Fri, 01 Jan 2027 02:00:00 GMT"},
                      {"Content-Type", "application/json"},
                      {"Content-Length", "27"},
                      {"Last-Modified", "Fri, 01 Jan 2027 01:00:00 GMT"},
                      {"Connection", "keep-alive"},
                      {"ETag", "\"6776a0e0-1b\""},
                      {"Accept-Ranges", "bytes"}};
  response.body_text = "{\"ok\":true,\"name\":\"item\"}\n";
  response.size = response.body_text.size();
  const std::optional<ScriptScopeRecord> own = ScriptScopeRecord{
      {selvor::RuntimeScript{
          selvor::ScriptKind::tests,
          "pm.test('status', () => pm.response.to.have.status(200));\n"
          "pm.test('field', () => pm.expect(pm.response.json().ok).to.eql(true));\n"
          "pm.test('header', () => "
          "pm.expect(pm.response.headers.get('Server')).to.include('nginx'));\n",
          selvor::ScriptSyntax::postman}},
      {}};
  const std::vector<ScriptScopeRecord> inherited;
  selvor::RequestState request;
  request.url = "http://127.0.0.1:8080/item.json";
  // On a stack that holds the scripts, as a transfer thread's does: on a smaller one each run
  // would start a thread of its own.
  selvor::platform::StackThread(script_stack_bytes + (std::size_t{8} << 20), [&] {
    for (auto _ : state) {
      ChainContext chain;
      chain.base.info.request_name = "r00001";
      auto result = run_post_response_chain(inherited, own, response, request, chain);
      const auto &rows = result.test_results;
      if (rows.size() != 3 ||
          !std::all_of(rows.begin(), rows.end(), [](const auto &r) { return r.passed; })) {
        state.SkipWithError(rows.empty() ? "no rows"
                                         : rows.back().error.value_or("failed").c_str());
        return;
      }
    }
  }).join();
}
BENCHMARK(BM_RunnerChecksThroughTheChain)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
