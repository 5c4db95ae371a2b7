/*
 * Turns script run results into ordered JSON and reads whole files for the probe's script
 * commands. script_result_json builds the full record with the help of test_rows_json and
 * var_type_name. Ordered JSON prints keys as they were inserted, so the order of statements here
 * is the order of the output.
 */
#include "script_common.h"

#include <fstream>
#include <sstream>

namespace probe {

using selvor::script::NextRequest;
using selvor::script::VarType;

std::string var_type_name(VarType t) {
  switch (t) {
  case VarType::number:
    return "number";
  case VarType::boolean:
    return "boolean";
  case VarType::json:
    return "json";
  case VarType::undefined:
    return "undefined";
  case VarType::text:
    break;
  }
  return "text";
}

// Starting from array() makes an empty run print [] rather than null.
nlohmann::ordered_json test_rows_json(const std::vector<selvor::TestResult> &rows) {
  auto out = nlohmann::ordered_json::array();
  for (const auto &t : rows)
    out.push_back(
        {{"name", t.name},
         {"passed", t.passed},
         {"skipped", t.skipped},
         {"error", t.error ? nlohmann::ordered_json(*t.error) : nlohmann::ordered_json()}});
  return out;
}

nlohmann::ordered_json script_result_json(const selvor::script::ScriptRunResult &r) {
  static const char *tiers[] = {"request", "folder", "environment", "collection", "global"};
  nlohmann::ordered_json j;
  j["rows"] = test_rows_json(r.test_results);
  j["console"] = r.console_lines;
  auto changes = nlohmann::ordered_json::array();
  // Scope 1 prints as folder; 5 and above take the global label, which keeps the index inside the
  // five-entry table.
  for (const auto &c : r.change_log)
    changes.push_back(
        {{"tier", c.scope < 5 ? tiers[c.scope] : "global"},
         {"name", c.name},
         {"value", c.value ? nlohmann::ordered_json(*c.value) : nlohmann::ordered_json()},
         {"type", var_type_name(c.value_type)},
         {"unset", c.unset}});
  j["changes"] = changes;
  auto locals = nlohmann::ordered_json::array();
  // A local with no entry in local_types is reported as text.
  for (const auto &[k, v] : r.locals.entries()) {
    auto t = r.local_types.find(k);
    locals.push_back(
        {{"name", k},
         {"value", v},
         {"type", var_type_name(t == r.local_types.end() ? VarType::text : t->second)}});
  }
  j["locals"] = locals;
  nlohmann::ordered_json runner;
  // Cleared becomes null, which keeps it apart from the word untouched.
  switch (r.next.state) {
  case NextRequest::State::untouched:
    runner["next_request"] = "untouched";
    break;
  case NextRequest::State::cleared:
    runner["next_request"] = nullptr;
    break;
  case NextRequest::State::named:
    runner["next_request"] = r.next.name;
    break;
  }
  runner["skip"] = r.skip;
  runner["stop"] = r.stop;
  j["runner"] = runner;
  j["error"] = r.error ? nlohmann::ordered_json(*r.error) : nlohmann::ordered_json();
  return j;
}

// Gives nullopt only when the file can't be opened; an empty file yields an empty string.
std::optional<std::string> read_text_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace probe
