// The emulated libraries in scripts: CryptoJS's PBKDF2 with its default 250,000 rounds (Bruno's
// CryptoJS; Postman's older one derives with one round), moment formatting dates, and lodash
// sortBy and groupBy over 10^4 objects (with the loop that builds them timed alone).
// BM_OpenSslPbkdf2 is OpenSSL's own PBKDF2 on the same input; bench/script/compare_libraries.sh
// times the npm libraries in node. A test script may take 100,000 operations: too few for a loop
// over 10^5 dates, so a run formats 2,000 (fifty runs are the 10^5).
#include "script/run/script_chain.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <string>

namespace {

using namespace selvor::script;

// The objects come as the response body: a loop that builds 10^4 of them passes the operation
// bound by itself.
constexpr const char *items = R"(const _ = require("lodash");
const items = pm.response.json();
)";

std::string items_body() {
  std::string s = "[";
  for (int i = 0; i < 10000; ++i)
    s += (i ? "," : "") + std::string("{\"id\":") + std::to_string((i * 7919) % 10000) +
         ",\"group\":\"g" + std::to_string(i % 100) + "\"}";
  return s + "]";
}

void run_script(benchmark::State &state, const std::string &text,
                selvor::ScriptSyntax syntax = selvor::ScriptSyntax::postman) {
  const selvor::RuntimeScript script{selvor::ScriptKind::tests, text, syntax};
  static const std::string body = items_body();
  ExchangeResponse response;
  response.status = 200;
  response.headers = {{"Content-Type", "application/json"}};
  response.body_text = body;
  response.size = body.size();
  for (auto _ : state) {
    ChainContext chain;
    chain.store = selvor::new_variable_scopes();
    auto out = run_single_script(script, selvor::RequestState{}, response, chain);
    if (out.result.error) {
      state.SkipWithError(out.result.error->c_str());
      return;
    }
    const auto &rows = out.result.test_results;
    if (rows.empty() ||
        !std::all_of(rows.begin(), rows.end(), [](const auto &r) { return r.passed; })) {
      state.SkipWithError(rows.empty() ? "no test ran"
                                       : rows.front().error.value_or("a test failed").c_str());
      return;
    }
  }
}

void BM_CryptoJsPbkdf2DefaultRounds(benchmark::State &state) {
  run_script(state, R"(const CryptoJS = require("crypto-js");
const key = CryptoJS.PBKDF2("secret", "salt").toString();
test("key", () => expect(key).to.equal("0334cf45f48d84cd457a9dbc6c6d3cc5"));
)",
             selvor::ScriptSyntax::bruno);
}
BENCHMARK(BM_CryptoJsPbkdf2DefaultRounds)->Unit(benchmark::kMillisecond);

void BM_OpenSslPbkdf2(benchmark::State &state) {
  unsigned char out[16];
  for (auto _ : state) {
    PKCS5_PBKDF2_HMAC("secret", 6, reinterpret_cast<const unsigned char *>("salt"), 4, 250000,
                      EVP_sha256(), sizeof out, out);
    benchmark::DoNotOptimize(out[0]);
  }
}
BENCHMARK(BM_OpenSslPbkdf2)->Unit(benchmark::kMillisecond);

void BM_MomentFormatOf2000Dates(benchmark::State &state) {
  run_script(state, R"(const moment = require("moment");
let n = 0;
for (let i = 0; i < 2000; i++) n += moment.utc(1700000000000 + i * 60000).format("YYYY-MM-DD HH:mm:ss").length;
pm.test("n", () => pm.expect(n).to.equal(38000));
)");
}
BENCHMARK(BM_MomentFormatOf2000Dates)->Unit(benchmark::kMillisecond);

void BM_Read10000Objects(benchmark::State &state) {
  run_script(state, std::string(items) +
                        R"(pm.test("n", () => pm.expect(items.length).to.equal(10000));)");
}
BENCHMARK(BM_Read10000Objects)->Unit(benchmark::kMillisecond);

void BM_LodashSortByOf10000Objects(benchmark::State &state) {
  run_script(state, std::string(items) + R"(const sorted = _.sortBy(items, "id");
pm.test("sorted", () => pm.expect(sorted[9999].id).to.equal(9999));)");
}
BENCHMARK(BM_LodashSortByOf10000Objects)->Unit(benchmark::kMillisecond);

void BM_LodashGroupByOf10000Objects(benchmark::State &state) {
  run_script(state, std::string(items) + R"(const groups = _.groupBy(items, "group");
pm.test("groups", () => pm.expect(Object.keys(groups).length).to.equal(100));)");
}
BENCHMARK(BM_LodashGroupByOf10000Objects)->Unit(benchmark::kMillisecond);

} // namespace
