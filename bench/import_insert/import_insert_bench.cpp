// Inserting a large scripted import: the background half (fresh ids, scripts converted to the
// user's syntax, storage ids) and the main-thread step (folders, the library), which should
// stay within one frame (16 ms).
#include "app/selvor_app.h"
#include "features/import/import_insert.h"
#include "support/process.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <memory>

namespace {

using namespace selvor;

constexpr int folders = 100;
constexpr int per_folder = 100;

importing::ImportResult scripted_import() {
  importing::ImportResult r =
      importing::empty_import_result(importing::ImportKind::PostmanCollection);
  LibraryCollection c;
  c.id = "import-collection-1";
  c.name = "Large";
  for (int f = 0; f < folders; ++f) {
    FolderNode folder;
    // Ids follow from the loop indexes, so each run starts from the same input. They are
    // placeholders that reassign_import_ids replaces.
    folder.id = fmt::format("import-folder-{}", f);
    folder.name = fmt::format("Folder {}", f);
    for (int i = 0; i < per_folder; ++i) {
      RequestItem item;
      item.id = fmt::format("import-request-{}-{}", f, i);
      item.name = fmt::format("Get item {}", i);
      item.request.method = "GET";
      // The doubled braces leave a variable in the text: folder 3, item 7 becomes
      // {{baseUrl}}/folders/3/items/7.
      item.request.url = fmt::format("{{{{baseUrl}}}}/folders/{}/items/{}", f, i);
      // Two Postman scripts per request give the conversion 20,000 scripts to work through.
      item.request.runtime.scripts = {
          {ScriptKind::before_request, "pm.environment.set('stamp', Date.now());",
           ScriptSyntax::postman},
          {ScriptKind::tests,
           "pm.test('status is 200', function () {\n"
           "  pm.response.to.have.status(200);\n"
           "  pm.expect(pm.response.json().id).to.eql(pm.variables.get('id'));\n"
           "});",
           ScriptSyntax::postman}};
      folder.children.emplace_back(std::move(item));
    }
    c.items.emplace_back(std::move(folder));
  }
  r.collections.push_back(std::move(c));
  // Set by hand, so it has to stay equal to the number of requests the loops above create.
  r.request_count = folders * per_folder;
  return r;
}

void BM_ImportBackgroundHalf(benchmark::State &state) {
  const importing::ImportResult source = scripted_import();
  for (auto _ : state) {
    state.PauseTiming();
    // The import is moved into the next step and used up, so each pass needs its own copy, made
    // while the clock is stopped.
    importing::ImportResult copy = source;
    state.ResumeTiming();
    importing::ImportResult fresh = reassign_import_ids(std::move(copy), {});
    prepare_import_result(fresh, ScriptSyntax::bruno);
    benchmark::DoNotOptimize(fresh);
  }
  state.counters["requests"] = folders * per_folder;
}
BENCHMARK(BM_ImportBackgroundHalf)->Unit(benchmark::kMillisecond)->Iterations(1);

// The longest main-thread step of the flow: everything after the background half.
void BM_ImportMainThreadStep(benchmark::State &state) {
  support::TempDir dir;
  // Prepared once, since the background half is no part of this measurement.
  importing::ImportResult ready = reassign_import_ids(scripted_import(), {});
  prepare_import_result(ready, ScriptSyntax::bruno);
  for (auto _ : state) {
    state.PauseTiming();
    // A new app for each pass, so the insert always meets the same starting library instead of one
    // that grows with the iterations.
    auto app = std::make_unique<SelvorApp>();
    app->data_folder = dir.path();
    importing::ImportResult copy = ready;
    state.ResumeTiming();
    ImportSummary summary = insert_imported_collections(*app, std::move(copy));
    // Tearing the library down again is no part of the step.
    state.PauseTiming();
    benchmark::DoNotOptimize(summary);
    // Destroys the app while the clock is stopped. Timing then resumes because the next pass
    // begins by pausing it again.
    app.reset();
    state.ResumeTiming();
  }
  state.counters["requests"] = folders * per_folder;
}
BENCHMARK(BM_ImportMainThreadStep)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
