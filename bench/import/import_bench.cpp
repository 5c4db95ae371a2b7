// Importing a large Postman collection, script tallies included. The collection is generated
// at start, or read from the file named by SELVOR_IMPORT_BENCH_FILE (compare_jq.sh passes the
// file it gives jq).
#include "domain/import/importers.h"
#include "script/script_host.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// 10,000 requests in 100 folders, each with headers, a JSON body and a two-line test.
std::string generate_collection() {
  std::string out =
      R"({"info":{"name":"Bench","schema":"https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},"item":[)";
  for (int folder = 0; folder < 100; ++folder) {
    out += fmt::format(R"({}{{"name":"Folder {}","item":[)", folder ? "," : "", folder);
    for (int i = 0; i < 100; ++i) {
      const int n = folder * 100 + i;
      out += fmt::format(
          R"({}{{"name":"Request {}","event":[{{"listen":"test","script":{{"type":"text/javascript","exec":["pm.test(\"status\", () => pm.response.to.have.status(200));","pm.environment.set(\"last\", pm.response.json().id);"]}}}}],)"
          R"("request":{{"method":"POST","header":[{{"key":"Content-Type","value":"application/json"}},{{"key":"X-Request","value":"{}"}}],)"
          R"("body":{{"mode":"raw","raw":"{{\"id\": {}, \"name\": \"item {}\", \"tags\": [\"a\", \"b\"]}}","options":{{"raw":{{"language":"json"}}}}}},)"
          R"("url":{{"raw":"{{{{base}}}}/items/{}?page=1&size=20","host":["{{{{base}}}}"],"path":["items","{}"],"query":[{{"key":"page","value":"1"}},{{"key":"size","value":"20"}}]}}}},"response":[]}})",
          i ? "," : "", n, n, n, n, n, n);
    }
    out += "]}";
  }
  out += "]}";
  return out;
}

const std::string &collection() {
  static const std::string text = [] {
    if (const char *path = std::getenv("SELVOR_IMPORT_BENCH_FILE")) {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }
    return generate_collection();
  }();
  return text;
}

void BM_ImportPostman(benchmark::State &state) {
  const std::string &text = collection();
  const selvor::import::ImportOptions options{selvor::import_script::import_script_measurer()};
  for (auto _ : state) {
    auto result = selvor::import::import_file(text, options);
    if (!result || result->request_count == 0)
      state.SkipWithError("the collection did not import");
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ImportPostman)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
