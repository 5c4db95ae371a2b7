// The JavaScript runtime's registration map (tests/fixtures/script/runtime_map.txt): every row
// is registered in the engines with exactly those parameter kinds, and no signature is
// registered twice, so no body wins by the order of the tables.
#include "script/js/runtime_map.h"
#include "script/run/engine_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using selvor::script::EngineKind;
using selvor::script::registration_signature;
namespace T = scrivel::type_ids;

std::vector<std::string> listing(EngineKind kind, selvor::ScriptSyntax syntax) {
  std::vector<std::string> out;
  for (const auto &d : selvor::script::host_registrations(kind, true, syntax))
    out.push_back(registration_signature(d));
  return out;
}

struct MapRow {
  int step;
  std::string row;
};

// The rows of the map that name a registration, in order.
std::vector<MapRow> map_rows() {
  std::ifstream in(std::string(SELVOR_FIXTURES_DIR) + "/script/runtime_map.txt");
  std::vector<MapRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    const std::string row = line.substr(line.find(' ') + 1);
    if (!row.starts_with("call "))
      rows.push_back({std::stoi(line), row});
  }
  return rows;
}

// The engine's keyword function answers these before any native of the name is looked up.
const std::set<std::string, std::less<>> engine_keywords = {"type_of(any)"};

TEST(RuntimeMap, EveryRowIsRegisteredWithItsKinds) {
  const std::vector<MapRow> rows = map_rows();
  ASSERT_GT(rows.size(), 100u);
  std::set<std::string, std::less<>> registered;
  for (EngineKind kind : {EngineKind::before_request, EngineKind::after_response})
    for (const std::string &sig : listing(kind, selvor::ScriptSyntax::postman))
      registered.insert(sig);
  for (const MapRow &r : rows) {
    if (engine_keywords.contains(r.row))
      EXPECT_FALSE(registered.contains(r.row)) << r.row << " is the engine's keyword";
    else
      EXPECT_TRUE(registered.contains(r.row)) << r.row << " is in the map but not registered";
  }
}

// The listing follows the map: its rows in their order, and the Postman-only rows (steps 19
// to 38) only in a Postman script's engines.
TEST(RuntimeMap, RowsAreRegisteredInTheMapsOrderAndGatedBySyntax) {
  const std::vector<MapRow> rows = map_rows();
  for (auto syntax :
       {selvor::ScriptSyntax::postman, selvor::ScriptSyntax::bruno, selvor::ScriptSyntax::scrivel})
    for (EngineKind kind : {EngineKind::before_request, EngineKind::after_response}) {
      const std::vector<std::string> list = listing(kind, syntax);
      std::size_t last = 0;
      std::string last_row = "(start)";
      for (const MapRow &r : rows) {
        const auto at = std::find(list.begin(), list.end(), r.row);
        const bool gated = r.step >= 19 && r.step <= 38 && syntax != selvor::ScriptSyntax::postman;
        if (gated) {
          EXPECT_EQ(at, list.end()) << r.row << " is registered outside Postman scripts";
          continue;
        }
        if (at == list.end())
          continue;
        const auto pos = static_cast<std::size_t>(at - list.begin());
        EXPECT_GT(pos, last) << r.row << " comes before " << last_row;
        last = pos;
        last_row = r.row;
      }
    }
}

// The ordering on small tables: a named row is placed at its step wherever its table is, a
// family at its registrar's step, the rest keeps its place around them.
TEST(RuntimeMap, OrderingPlacesRowsAndFamiliesByStep) {
  using selvor::script::FunctionTable;
  using selvor::script::RuntimeFamily;
  auto none = [](const scrivel::CallContext &, scrivel::CallArgs) -> scrivel::NativeResult {
    return scrivel::Dynamic();
  };
  const scrivel::NativeFnDesc host[] = {{"set_header", none, 0, 2, {T::string, T::string}},
                                        {"js_null", none, 0, 0, {}}};
  const scrivel::NativeFnDesc cookies[] = {{"cookie_get", none, 0, 1, {T::string}}};
  const scrivel::NativeFnDesc extra[] = {{"isEven", none, 0, 1, {T::integer}},
                                         {"js_extra", none, 0, 1, {T::any}},
                                         {"js_strict_eq", none, 0, 2, {T::any, T::any}}};
  const scrivel::NativeFnDesc loop[] = {{"set_timeout", none, 0, 2, {T::fn_ptr, T::any}}};
  const FunctionTable before[] = {host};
  const RuntimeFamily families[] = {{"register_cookie_api", {cookies}},
                                    {"register_not_in_the_map", {loop}}};
  const FunctionTable extras[] = {extra};
  const FunctionTable after[] = {loop};
  auto order = [&](bool postman) {
    std::vector<std::string> out;
    for (const auto &d :
         selvor::script::registrations_in_map_order(before, families, extras, after, postman))
      out.push_back(registration_signature(d));
    return out;
  };
  EXPECT_EQ(order(true), (std::vector<std::string>{"set_header(string, string)", "js_null()",
                                                   "js_strict_eq(any, any)", "isEven(int)",
                                                   "cookie_get(string)", "set_timeout(fn, any)",
                                                   "js_extra(any)", "set_timeout(fn, any)"}));
  EXPECT_EQ(order(false), (std::vector<std::string>{"set_header(string, string)", "js_null()",
                                                    "js_strict_eq(any, any)", "cookie_get(string)",
                                                    "set_timeout(fn, any)", "js_extra(any)",
                                                    "set_timeout(fn, any)"}));
}

TEST(RuntimeMap, NoSignatureIsRegisteredTwice) {
  for (EngineKind kind : {EngineKind::before_request, EngineKind::after_response}) {
    std::map<std::string, int> seen;
    for (const std::string &sig : listing(kind, selvor::ScriptSyntax::postman))
      ++seen[sig];
    std::vector<std::string> twice;
    for (const auto &[sig, n] : seen)
      if (n > 1)
        twice.push_back(sig);
    EXPECT_EQ(twice, std::vector<std::string>{}) << static_cast<int>(kind);
  }
}

} // namespace
