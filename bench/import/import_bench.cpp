// Importing large documents, script tallies included: a Postman collection (generated at start,
// or read from the file named by SELVOR_IMPORT_BENCH_FILE, which compare_jq.sh passes), the
// 1,000-request Insomnia YAML export of the shared fixtures, and a generated 50 MB OpenAPI 3.1
// document of 2,000 paths whose operations share `$ref` components. `--write-openapi=PATH`
// writes that document and exits, so that compare_jq.sh reads the same bytes.
#include "domain/import/import_file.h"
#include "script/script_host.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// 10,000 requests in 100 folders, each with headers, a JSON body and a two-line test.
std::string generate_collection() {
  // Appended as it stands, so its braces are single. The strings given to fmt::format below double
  // each literal brace, and the four around base come out as the two of a Postman variable.
  std::string out =
      R"({"info":{"name":"Bench","schema":"https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},"item":[)";
  for (int folder = 0; folder < 100; ++folder) {
    // The comma goes in front of each element except the first, so the JSON array has no trailing
    // one. The requests below do the same.
    out += fmt::format(R"({}{{"name":"Folder {}","item":[)", folder ? "," : "", folder);
    for (int i = 0; i < 100; ++i) {
      // Numbers the requests across folders: folder 3, request 7 is 307, and the last is 9999. It
      // goes into the name, header, body and URL, so no two requests are alike.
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

// The text is made on the first call and kept. Callers fetch it before their timed loop, so
// neither generating nor reading it is measured. A file that cannot be opened gives an empty text.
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

void import_each(benchmark::State &state, const std::string &text) {
  const selvor::importing::ImportOptions options{selvor::import_script::import_script_measurer()};
  for (auto _ : state) {
    auto result = selvor::importing::import_file(text, options);
    // A result without requests counts as a failure too; otherwise a document that was read but
    // yielded nothing would show up as a very fast import.
    if (!result || result->request_count == 0)
      state.SkipWithError("the document did not import");
    benchmark::DoNotOptimize(result);
  }
  // Lets the report show throughput. The product is taken in 64 bits because a 50 MB document
  // passes the 32-bit range within 100 iterations.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

void BM_ImportPostman(benchmark::State &state) { import_each(state, collection()); }
BENCHMARK(BM_ImportPostman)->Unit(benchmark::kMillisecond);

std::string read_file(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// 2,000 paths of four operations each; bodies, responses and parameters are `$ref`s into 100
// shared schemas of 12 properties (one nested object and one array of another schema each).
std::string generate_openapi() {
  // Filler that gives the document its size: 8,000 operations times 5,850 characters is 46.8 MB of
  // the roughly 50.
  const std::string prose(5850, 'x');
  std::string out = R"({"openapi":"3.1.0","info":{"title":"Bench","version":"1"},)"
                    R"("servers":[{"url":"https://api.example.test/v1"}],"paths":{)";
  for (int i = 0; i < 2000; ++i) {
    // Spreads the paths over the 100 shared schemas, so path 250 uses Schema50 and each schema
    // serves 20 paths.
    const int s = i % 100;
    out += fmt::format(
        R"({}"/things{}/{{id}}":{{"parameters":[{{"name":"id","in":"path","required":true,"schema":{{"type":"string"}}}}],)",
        i ? "," : "", i);
    for (std::string_view method : {"get", "post", "put", "delete"}) {
      // Only "get" goes without a leading comma, because the path's parameters before it already
      // end in one. Method and path number together keep each operationId unique, as in get0 and
      // post0.
      out += fmt::format(
          R"({}"{}":{{"tags":["tag{}"],"operationId":"{}{}","summary":"{} thing {}","description":"{}",)"
          R"("parameters":[{{"$ref":"#/components/parameters/Page"}},{{"$ref":"#/components/parameters/Size"}}],)",
          method == "get" ? "" : ",", method, i % 40, method, i, method, i, prose);
      if (method == "post" || method == "put")
        out += fmt::format(R"("requestBody":{{"$ref":"#/components/requestBodies/Body{}"}},)", s);
      out += fmt::format(
          R"("security":[{{"bearer":[]}}],"responses":{{"200":{{"description":"ok","content":{{"application/json":{{"schema":{{"$ref":"#/components/schemas/Schema{}"}}}}}}}}}}}})",
          s);
    }
    out += "}";
  }
  out +=
      R"(},"components":{"securitySchemes":{"bearer":{"type":"http","scheme":"bearer"}},)"
      R"("parameters":{"Page":{"name":"page","in":"query","schema":{"type":"integer","example":1}},)"
      R"("Size":{"name":"size","in":"query","schema":{"type":"integer","example":20}}},)"
      R"("requestBodies":{)";
  for (int s = 0; s < 100; ++s)
    out += fmt::format(
        R"({}"Body{}":{{"content":{{"application/json":{{"schema":{{"$ref":"#/components/schemas/Schema{}"}}}}}}}})",
        s ? "," : "", s, s);
  out += R"(},"schemas":{)";
  for (int s = 0; s < 100; ++s) {
    out += fmt::format(R"({}"Schema{}":{{"type":"object","properties":{{)", s ? "," : "", s);
    for (int p = 0; p < 10; ++p)
      out += fmt::format(R"("field{}":{{"type":"string","example":"value {}"}},)", p, p);
    // Follows ten fields that each end in a comma, so this part must always be written. The array
    // refers to the next schema and Schema99 back to Schema0, which makes the references a cycle:
    // an importer that expands them has to stop somewhere.
    out += fmt::format(
        R"("nested":{{"type":"object","properties":{{"a":{{"type":"integer"}},"b":{{"type":"boolean"}}}}}},)"
        R"("items":{{"type":"array","items":{{"$ref":"#/components/schemas/Schema{}"}}}}}}}})",
        (s + 1) % 100);
  }
  // Not a format string, so these are three real braces: they close the schemas, the components
  // and the document.
  out += "}}}";
  return out;
}

const std::string &openapi_document() {
  static const std::string text = generate_openapi();
  return text;
}

// The shared fixtures sit beside the checkout, or one level further up for a worktree.
std::filesystem::path insomnia_bench_file() {
  // The variable wins over the search below, and its path is returned without checking that it
  // exists.
  if (const char *path = std::getenv("SELVOR_IMPORT_BENCH_INSOMNIA"))
    return path;
  // Three levels up from this source file, as the compiler was given its path. The search
  // therefore depends on where the program was built, not on where it runs.
  const std::filesystem::path checkout =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
  std::filesystem::path name = "import/bench/Kong__insomnia__collection_1000_requests.yaml";
  for (const auto &shared : {checkout / "../shared/fixtures", checkout / "../../shared/fixtures"})
    if (std::filesystem::exists(shared / name))
      return shared / name;
  // Found in neither place, the bare relative name is returned. If that cannot be opened either,
  // read_file gives an empty text and the check in import_each has to report it.
  return name;
}

void BM_ImportInsomniaYaml(benchmark::State &state) {
  // Static because the library may call this function several times while it settles on an
  // iteration count; the file is read only the first time.
  static const std::string text = read_file(insomnia_bench_file());
  import_each(state, text);
}
BENCHMARK(BM_ImportInsomniaYaml)->Unit(benchmark::kMillisecond);

void BM_ImportOpenApi(benchmark::State &state) { import_each(state, openapi_document()); }
BENCHMARK(BM_ImportOpenApi)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  constexpr std::string_view flag = "--write-openapi=";
  // Looked for before the benchmark library sees the arguments, and the first match ends the
  // program without running a benchmark. The temporary stream is closed at the end of its
  // statement, so the file is complete before the return.
  for (int i = 1; i < argc; ++i)
    if (std::string_view arg = argv[i]; arg.starts_with(flag)) {
      std::ofstream(std::string(arg.substr(flag.size())), std::ios::binary) << openapi_document();
      return 0;
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
