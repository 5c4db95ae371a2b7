/*
 * Times the stages of script translation on real scripts taken from YAML fixtures: the bare
 * tree-sitter parse, parse_javascript, lowering, and the preparation of each script by itself. The
 * fixtures are looked up on disk, their scripts gathered into a list, and the list joined into one
 * large text; the list and the text are each built once, on first use, and kept for the whole
 * process. The three megabyte benchmarks read that same text, so their times can be compared. When
 * no fixtures are found, both are empty and the "bytes" and "scripts" counters read 0.
 */
#include "domain/yaml/yaml_json.h"
#include "script/translate/javascript/js_parser.h"
#include "script/translate/lowering/lowered_script.h"
#include "script/translate/lowering/prepare_script.h"

#include <benchmark/benchmark.h>
#include <tree_sitter/api.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern "C" const TSLanguage *tree_sitter_javascript(void);

namespace {

namespace fs = std::filesystem;
using namespace selvor::bruno_script;

// Beside the checkout, or one level further up for a worktree. __FILE__ may be relative to the
// build folder, so the program's own place (build/<preset>/bin) is tried too.
fs::path shared_fixtures() {
  std::error_code ec;
  // Three steps up from the program's folder: /w/app/build/release/bin leads to /w/app. With the
  // error code, a failed lookup gives an empty path instead of an exception.
  const fs::path checkout = fs::canonical("/proc/self/exe", ec).parent_path() / "../../..";
  for (const fs::path &root : {fs::path(__FILE__).parent_path() / "../..", checkout})
    for (const fs::path &candidate : {root / "../shared/fixtures", root / "../../shared/fixtures"})
      if (fs::is_directory(candidate))
        return candidate;
  return {};
}

std::string read_text(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void collect(const selvor::JsonValue &node, std::set<std::string> &out) {
  if (node.is_object()) {
    if (const auto *scripts = node.find("scripts"); scripts && scripts->is_array())
      for (const auto &s : scripts->items())
        if (const auto *code = s.find("code"); code && code->is_string())
          out.insert(code->text());
    // This walks into "scripts" again and into nested items; the set absorbs whatever is met
    // twice.
    for (const auto &member : node.members())
      collect(member.value, out);
  } else if (node.is_array()) {
    for (const auto &v : node.items())
      collect(v, out);
  }
}

// The distinct scripts of the shared collection fixtures.
const std::vector<std::string> &fixture_scripts() {
  static const std::vector<std::string> scripts = [] {
    // Directory iteration has no fixed order, so the sorted set also makes the joined text the
    // same on each run.
    std::set<std::string> found;
    const fs::path root = shared_fixtures() / "opencollection";
    if (fs::is_directory(root))
      for (const auto &entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".yml")
          if (auto json = selvor::yaml::parse_yaml_as_json(read_text(entry.path())))
            collect(*json, found);
    return std::vector<std::string>(found.begin(), found.end());
  }();
  return scripts;
}

// The fixture scripts, each in a block of its own, repeated to just over 1 MiB.
const std::string &megabyte() {
  static const std::string text = [] {
    std::string out;
    const auto &scripts = fixture_scripts();
    // The size is tested before appending, so the text ends past 1,048,576 bytes by at most one
    // wrapped script. The empty test guards the modulo and an endless loop. The newline before the
    // closing brace keeps a final line comment from swallowing it.
    for (std::size_t i = 0; !scripts.empty() && out.size() < (1u << 20); ++i)
      out += "{\n" + scripts[i % scripts.size()] + "\n}\n";
    return out;
  }();
  return text;
}

void report_peak(benchmark::State &state) {
  // Linux gives ru_maxrss in KiB, so 204800 reads as 200. It is the peak of the whole process and
  // never falls: a benchmark run after a heavier one shows the earlier peak.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["bytes"] = static_cast<double>(megabyte().size());
}

void BM_TreeSitterParseMegabyte(benchmark::State &state) {
  TSParser *parser = ts_parser_new();
  ts_parser_set_language(parser, tree_sitter_javascript());
  const std::string &text = megabyte();
  for (auto _ : state) {
    // No old tree is passed, so each iteration parses in full, not incrementally.
    TSTree *tree = ts_parser_parse_string(parser, nullptr, text.data(),
                                          static_cast<std::uint32_t>(text.size()));
    benchmark::DoNotOptimize(tree);
    // Freed inside the loop, so the time includes the release and memory does not pile up over
    // iterations.
    ts_tree_delete(tree);
  }
  ts_parser_delete(parser);
  report_peak(state);
}
BENCHMARK(BM_TreeSitterParseMegabyte)->Unit(benchmark::kMillisecond);

void BM_ReadTreeMegabyte(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(selvor::js::parse_javascript(megabyte()));
  report_peak(state);
}
BENCHMARK(BM_ReadTreeMegabyte)->Unit(benchmark::kMillisecond);

void BM_LowerMegabyte(benchmark::State &state) {
  const LoweringMode mode = state.range(0) == 0 ? LoweringMode::bruno : LoweringMode::postman;
  for (auto _ : state)
    benchmark::DoNotOptimize(lower_javascript(megabyte(), mode));
  state.SetLabel(mode == LoweringMode::bruno ? "bruno" : "postman");
  report_peak(state);
}
BENCHMARK(BM_LowerMegabyte)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PrepareEachFixtureScript(benchmark::State &state) {
  const selvor::ScriptSyntax syntax =
      state.range(0) == 0 ? selvor::ScriptSyntax::bruno : selvor::ScriptSyntax::postman;
  // One iteration covers the whole list: 5,000 us with 50 scripts means 100 us a script on
  // average.
  for (auto _ : state)
    for (const std::string &script : fixture_scripts())
      benchmark::DoNotOptimize(prepare_script_text(syntax, script));
  state.SetLabel(syntax == selvor::ScriptSyntax::bruno ? "bruno" : "postman");
  state.counters["scripts"] = static_cast<double>(fixture_scripts().size());
}
BENCHMARK(BM_PrepareEachFixtureScript)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
