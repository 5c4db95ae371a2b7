#pragma once

#include "script/postman/pm_object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace selvor::script::postman {

// pm.vault: get, set and unset give settled promises over the run's vault.
PmHandle new_pm_vault();
// pm.visualizer: set checks its arguments and keeps nothing; clear has nothing to clear.
PmHandle new_pm_visualizer();
// pm.execution.location: the names on the way to the request and the current one.
PmHandle new_execution_location(std::vector<std::string> items, std::optional<std::string> current);
// A variable scope's mutations: count() reads the scope's write counter when called.
PmHandle new_mutation_tracker(std::shared_ptr<const std::uint64_t> counter);
// What a legacy cheerio document gives: every read, call and method call gives nothing useful
// instead of failing.
PmHandle new_inert_object();

} // namespace selvor::script::postman
