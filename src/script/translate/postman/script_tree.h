#pragma once

#include "domain/records/library_collection.h"
#include "script/translate/lowering/lowered_script.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace selvor::postman_script {

// Converts every script of a request tree to `target`, folders before their children; gives
// (converted, kept). Scrivel, blank and already-converted scripts are not counted.
std::pair<std::uint64_t, std::uint64_t>
count_script_translation_results(std::vector<CollectionNode> &nodes, ScriptSyntax target);

struct PostmanEvent {
  std::string listen;
  std::string script;
};

struct TranslatedEvents {
  RequestRuntime runtime;
  std::uint64_t script_count = 0;
  std::uint64_t attention_count = 0;
  std::vector<bruno_script::ScriptDiagnostic> diagnostics;
};

// A Postman item's events as stored scripts, kept in their Postman text; the translation is
// tried only to count what needs attention.
TranslatedEvents translate_postman_events(const std::vector<PostmanEvent> &events);

} // namespace selvor::postman_script
