// The theme list built from the built-in families and 100 user families (each a copy of a
// built-in document under another name), beside reading the same files' bytes and nothing more.
#include "domain/themes/theme_list.h"
#include "features/themes/app_themes.h"
#include "support/process.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

constexpr int family_count = 100;

const fs::path &user_folder() {
  static const support::TempDir base;
  static const fs::path root = [] {
    fs::path dir = base.path() / "themes";
    fs::create_directories(dir);
    const auto docs = selvor::embedded_theme_documents();
    for (int i = 0; i < family_count; ++i) {
      std::string text(docs[static_cast<std::size_t>(i) % docs.size()]);
      for (std::size_t at = 0; (at = text.find("\"name\": \"", at)) != std::string::npos;) {
        at += 9;
        text.insert(at, fmt::format("User {} ", i));
      }
      std::ofstream(dir / fmt::format("family-{:03}.json", i), std::ios::binary) << text;
    }
    return dir;
  }();
  return root;
}

void BM_ThemeListWithUserFamilies(benchmark::State &state) {
  const std::vector<fs::path> folders{user_folder()};
  const auto docs = selvor::embedded_theme_documents();
  for (auto _ : state) {
    auto list = selvor::builtin_theme_families(docs, folders);
    benchmark::DoNotOptimize(list.entries.data());
  }
}
BENCHMARK(BM_ThemeListWithUserFamilies)->Unit(benchmark::kMillisecond);

void BM_ThemeListBuiltInsOnly(benchmark::State &state) {
  const auto docs = selvor::embedded_theme_documents();
  for (auto _ : state) {
    auto list = selvor::builtin_theme_families(docs, {});
    benchmark::DoNotOptimize(list.entries.data());
  }
}
BENCHMARK(BM_ThemeListBuiltInsOnly)->Unit(benchmark::kMillisecond);

// What `cat` of the same files costs: every byte read, nothing parsed.
void BM_ReadTheSameFiles(benchmark::State &state) {
  const fs::path &dir = user_folder();
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const auto &e : fs::directory_iterator(dir)) {
      std::ifstream in(e.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      bytes += text.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_ReadTheSameFiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
