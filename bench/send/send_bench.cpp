// 1,000 sequential GETs to a local nginx through the default client, beside the same 1,000
// requests made by the curl command line in one process.
#include "core/transport/http_client.h"

#include "support/peers.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>

namespace {

// Shared by both benchmarks, so their items per second count the same work.
constexpr int requests_per_run = 1000;

// The static is made on the first call and kept for the process, so both benchmarks use one
// server. small.json is written before a caller can get its URL.
support::NginxPeer &nginx() {
  static auto peer = [] {
    auto p = support::NginxPeer::start();
    support::write_text_file(p->www() / "small.json", "{\"ok\":true}\n");
    return p;
  }();
  return *peer;
}

void BM_SelvorSequentialGets(benchmark::State &state) {
  // One client serves all iterations, so its construction is not timed.
  auto client = selvor::transport::HttpClient::default_client();
  std::string url = nginx().http_url("/small.json");
  for (auto _ : state) {
    for (int i = 0; i < requests_per_run; ++i) {
      auto r = client.send({"GET", url, {}, std::nullopt, 0});
      if (!r || r->status != 200) {
        state.SkipWithError("a request failed");
        return;
      }
      benchmark::DoNotOptimize(r->body.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * requests_per_run);
}
// Wall time, because much of a request is spent waiting for the server, which CPU time would leave
// out.
BENCHMARK(BM_SelvorSequentialGets)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlCommandLineSequentialGets(benchmark::State &state) {
  // Must live as long as the loop: curl reads urls.txt from it again on each iteration.
  support::TempDir dir;
  std::string urls;
  std::string url = nginx().http_url("/small.json");
  // Each url line is paired with an output line of its own, which throws that body away.
  for (int i = 0; i < requests_per_run; ++i)
    urls += fmt::format("url = \"{}\"\noutput = \"/dev/null\"\n", url);
  support::write_text_file(dir.path() / "urls.txt", urls);
  // -Z with --parallel-max 1 keeps to one transfer at a time.
  std::string command =
      fmt::format("curl -s --no-progress-meter -Z --parallel-max 1 -K {} > /dev/null 2>&1",
                  (dir.path() / "urls.txt").string());
  for (auto _ : state) {
    // The measured time includes starting the shell and curl, once per 1,000 requests.
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("curl failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * requests_per_run);
}
// curl runs in a child process, whose CPU time is not counted here; only wall time shows what it
// took.
BENCHMARK(BM_CurlCommandLineSequentialGets)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
