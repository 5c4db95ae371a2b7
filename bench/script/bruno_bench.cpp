// The library layer of Bruno scripts: schema validation of a 5 MB JSON body, xml2js of a 5 MB
// XML body and a response query over 10^4 items. bench/script/compare_bruno_node.sh times ajv,
// xml2js and the same query in node.
#include "script/bruno/bruno_query.h"
#include "script/node/node_modules.h"
#include "script/run/engine_builder.h"
#include "script/run/event_loop.h"
#include "script/run/value_text.h"
#include "script/schema/json_schema.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace selvor::script;

// Builds a JSON array of at least `bytes` bytes. The size is tested before each item is added, so
// the text overshoots by at most about one item and the closing bracket; 0 bytes gives "[]".
std::string items_json(std::size_t bytes) {
  std::string s = "[";
  for (int i = 0; s.size() < bytes; ++i)
    s += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(i) +
         ",\"name\":\"item\",\"tags\":[\"a\",\"b\"],\"price\":1.5}";
  return s + "]";
}

void BM_SchemaValidationOf5MB(benchmark::State &state) {
  // Both the body and the schema are parsed before the loop, so the timed part is validation
  // alone.
  auto data = parse_json_to_script(items_json(5 << 20), true);
  auto schema = parse_json_to_script(
      R"({"type":"array","items":{"type":"object","required":["id","name"],"properties":{
      "id":{"type":"integer","minimum":0},"name":{"type":"string","maxLength":10},
      "tags":{"type":"array","items":{"type":"string"}},"price":{"type":"number"}}}})",
      true);
  // Each generated item meets the schema (ids count up from 0, "item" has 4 of the 10 characters
  // allowed), so this times the path of a valid body.
  for (auto _ : state)
    benchmark::DoNotOptimize(schema::validate(*data, *schema).errors.size());
}
BENCHMARK(BM_SchemaValidationOf5MB)->Unit(benchmark::kMillisecond);

void BM_Xml2jsOf5MB(benchmark::State &state) {
  std::string xml = "<root>";
  // 5u << 20 is 5,242,880 bytes, reached before the root element is closed.
  for (int i = 0; xml.size() < (5u << 20); ++i)
    xml += "<item id=\"" + std::to_string(i) + "\"><name>item</name><price>1.5</price></item>";
  xml += "</root>";
  for (auto _ : state)
    benchmark::DoNotOptimize(node::xml_to_js_object(xml, scrivel::Dynamic()).has_value());
}
BENCHMARK(BM_Xml2jsOf5MB)->Unit(benchmark::kMillisecond);

void BM_ResponseQueryOver10000Items(benchmark::State &state) {
  std::string body = "{\"data\":{\"items\":[";
  for (int i = 0; i < 10000; ++i)
    body += (i ? "," : "") + std::string("{\"id\":") + std::to_string(i) + ",\"tags\":[\"x\"]}";
  body += "]}}";
  auto handles = std::make_shared<RunHandles>();
  auto setup = std::make_shared<ScriptRunSetup>();
  setup->syntax = selvor::ScriptSyntax::bruno;
  handles->context = std::make_shared<ScriptRunContext>();
  handles->results = std::make_shared<TestResultList>();
  // The loop takes the result list held by the handles, so that list has to exist first.
  handles->loop = std::make_shared<ScriptEventLoop>(handles->results, setup->control);
  handles->setup = setup;
  auto engine = build_script_engine(EngineKind::after_response, handles);
  // Zero turns the operation limit off, so the callback can run over all the items.
  engine->limits.operations_limit = 0;
  scrivel::Scope scope;
  // Parsed once and kept in the scope, which leaves the JSON parse out of the timing.
  scope.push("body", *parse_json_to_script(body, true));
  for (auto _ : state) {
    // The callback keeps even ids, 0 to 9998, so 5,000 of the 10,000 items match.
    auto r = engine->eval(R"(bruno_query(body, "data.items[?]", |i| i.id % 2 == 0).len())", &scope);
    if (!r) {
      state.SkipWithError("the query failed");
      return;
    }
  }
}
BENCHMARK(BM_ResponseQueryOver10000Items)->Unit(benchmark::kMillisecond);

} // namespace
