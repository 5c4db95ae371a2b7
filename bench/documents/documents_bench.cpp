// Reading and writing the session document that start-up and every save handle: 200 open tabs
// with headers, a body, scripts and an OAuth 2.0 token each; beside it a plain parse of the same
// text into values, the floor any record reader pays.
#include "domain/documents/session_document.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace {

// Measures the session document in both directions over one generated session. The two reading
// benchmarks share a text that is written once, so the full read and the bare JSON parse see the
// same bytes; the writing benchmark builds its own session before timing. Speeds are reported as
// bytes of document text. The generated headers hold quotes and a non-ASCII letter, so that
// strings are not all plain ASCII.
selvor::SessionDocument big_session() {
  selvor::SessionDocument session;
  for (int i = 0; i < 200; ++i) {
    selvor::SessionTab tab;
    tab.id = fmt::format("request-tab-{}", i);
    tab.collection_id = "c1";
    tab.request.method = "POST";
    tab.request.url = fmt::format("https://api.example.com/items/{}?q={{{{query}}}}", i);
    for (int h = 0; h < 10; ++h)
      tab.request.headers.push_back(
          {fmt::format("X-Header-{}", h), "value é \"quoted\"", "", true});
    tab.request.body = std::string(2000, 'b');
    tab.request.runtime.scripts.push_back({selvor::ScriptKind::tests,
                                           "test(\"ok\", || assert(res.status == 200));",
                                           selvor::ScriptSyntax::scrivel});
    tab.request.auth.oauth2.token.access_token = std::string(800, 't');
    tab.request.auth.oauth2.token.expires_at = 1700000000;
    session.tabs.push_back(std::move(tab));
  }
  return session;
}

// Built on the first call and kept; callers fetch it before their loop, so making the text is not
// timed.
const std::string &session_text() {
  static const std::string text = selvor::write_session_document(big_session());
  return text;
}

void BM_ReadSession(benchmark::State &state) {
  const std::string &text = session_text();
  for (auto _ : state)
    benchmark::DoNotOptimize(selvor::read_session_document_text(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ParseSessionValue(benchmark::State &state) {
  const std::string &text = session_text();
  for (auto _ : state)
    benchmark::DoNotOptimize(selvor::parse_json(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Adds up the size of each text as it is written, so the total already covers all rounds and is
// not multiplied by the iterations as in the reading benchmarks.
void BM_WriteSession(benchmark::State &state) {
  const selvor::SessionDocument session = big_session();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = selvor::write_session_document(session);
    bytes += text.size();
    // Passing the pointer to the text keeps the compiler from dropping the write as unused.
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

BENCHMARK(BM_ReadSession)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSessionValue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSession)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
