#pragma once

#include "script/run/script_chain.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace probe {

// The JSON the script commands print for a run's outcome.
nlohmann::ordered_json script_result_json(const selvor::script::ScriptRunResult &r);
nlohmann::ordered_json test_rows_json(const std::vector<selvor::TestResult> &rows);
std::optional<std::string> read_text_file(const std::string &path);
std::string var_type_name(selvor::script::VarType t);

} // namespace probe
