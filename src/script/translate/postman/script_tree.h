#pragma once

#include "domain/records/library_collection.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace selvor::postman_script {

// Converts every script of a request tree to `target`, folders before their children; gives
// (converted, kept). Scrivel, blank and already-converted scripts are not counted.
std::pair<std::uint64_t, std::uint64_t>
count_script_translation_results(std::vector<CollectionNode> &nodes, ScriptSyntax target);

// A Postman item's events become stored scripts in the Postman importer (`postman_scripts`),
// which the script host's measurer tells what needs attention: the domain cannot translate.

} // namespace selvor::postman_script
