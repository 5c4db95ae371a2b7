// Formatting a large JSON body for display. The body is generated at start, or read from the
// file named by SELVOR_JSON_BENCH_FILE (compare_jq.sh passes the file it gives jq).
#include "domain/response/body_view.h"
#include "domain/response/json_pretty.h"
#include "platform/process_memory.h"
#include "support/process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string generate_body(std::size_t target_bytes) {
  std::string out = "[";
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  const auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  for (std::size_t i = 0; out.size() < target_bytes; ++i) {
    if (i > 0)
      out += ',';
    out += "{\"id\":" + std::to_string(i) + ",\"name\":\"user-" + std::to_string(next() % 100000) +
           "\",\"email\":\"u" + std::to_string(next() % 1000000) +
           "@example.com\",\"score\":" + std::to_string(next() % 10000) + "." +
           std::to_string(next() % 100) + ",\"active\":" + (next() % 2 ? "true" : "false") +
           ",\"tags\":[\"alpha\",\"beta\",\"gamma\"],\"address\":{\"city\":\"Lisbon\","
           "\"zip\":\"" +
           std::to_string(10000 + next() % 89999) +
           "\",\"geo\":[38.7223,-9.1393]},\"note\":null,\"bio\":\"Lorem ipsum dolor sit amet, "
           "consectetur adipiscing elit \\u00e9\\n\"}";
  }
  out += "]";
  return out;
}

const std::string &body() {
  static const std::string text = [] {
    if (const char *path = std::getenv("SELVOR_JSON_BENCH_FILE")) {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }
    return generate_body(100u << 20);
  }();
  return text;
}

void BM_PrettyPrint(benchmark::State &state) {
  const std::string &text = body();
  for (auto _ : state) {
    auto out = selvor::pretty_print_json(text);
    if (!out)
      state.SkipWithError("the body is not JSON");
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PrettyPrint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrettyPrintAndIndex(benchmark::State &state) {
  const std::string &text = body();
  for (auto _ : state) {
    auto out = selvor::pretty_print_json(text);
    auto index = selvor::index_body_text(*out);
    benchmark::DoNotOptimize(index);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PrettyPrintAndIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

// The window's formatting of a large body: its lines kept as where they come from in the body,
// with the row index and the folds (what the view swaps in after the last byte). Arg: at most
// so many parts on as many threads, 0 for as many as the machine and the body call for; the
// counter: the most memory it adds at its peak, as a multiple of the body.
void BM_FormatLinesForTheView(benchmark::State &state) {
  const std::string &text = body();
  double peak = 0;
  for (auto _ : state) {
    const std::size_t before = selvor::platform::resident_set_bytes();
    support::reset_peak_resident();
    auto formatted = selvor::format_large_json(text, static_cast<std::size_t>(state.range(0)));
    if (!formatted)
      state.SkipWithError("the body is not JSON");
    benchmark::DoNotOptimize(formatted);
    peak = std::max(peak, static_cast<double>(support::peak_resident_bytes() - before) /
                              static_cast<double>(text.size()));
  }
  state.counters["peak_x_body"] = peak;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FormatLinesForTheView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 1 GiB body (ten copies of the body in one array): the memory formatting adds at its peak
// and what the result holds, as multiples of the body (the body itself is not counted).
void BM_PrettyPrintOneGiB(benchmark::State &state) {
  std::string text = "[";
  while (text.size() < (std::size_t{1} << 30))
    text.append(text.size() > 1 ? "," : "").append(body());
  text += "]";
  double peak = 0, held = 0;
  for (auto _ : state) {
    const std::size_t before = selvor::platform::resident_set_bytes();
    support::reset_peak_resident();
    auto out = selvor::pretty_print_json(text);
    if (!out)
      state.SkipWithError("the body is not JSON");
    const auto body_bytes = static_cast<double>(text.size());
    peak = static_cast<double>(support::peak_resident_bytes() - before) / body_bytes;
    held = static_cast<double>(selvor::platform::resident_set_bytes() - before) / body_bytes;
  }
  state.counters["peak_x_body"] = peak;
  state.counters["held_x_body"] = held;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PrettyPrintOneGiB)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
