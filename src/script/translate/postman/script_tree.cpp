/*
 * Converts the stored scripts of a whole request tree in place and tallies the outcome in two
 * counters that are passed by reference down the recursion.
 */
#include "script/translate/postman/script_tree.h"

#include "script/translate/postman/rewrite_script.h"

#include <algorithm>

namespace selvor::postman_script {
namespace {

bool blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  });
}

void convert(std::vector<RuntimeScript> &scripts, ScriptSyntax target, std::uint64_t &converted,
             std::uint64_t &kept) {
  for (RuntimeScript &script : scripts) {
    if (script.syntax == target || script.syntax == ScriptSyntax::scrivel || blank(script.code))
      continue;
    (rewrite_postman_script(script, target) ? converted : kept) += 1;
  }
}

void walk(std::vector<CollectionNode> &nodes, ScriptSyntax target, std::uint64_t &converted,
          std::uint64_t &kept) {
  for (CollectionNode &node : nodes) {
    if (auto *folder = std::get_if<FolderNode>(&node)) {
      convert(folder->runtime.scripts, target, converted, kept);
      walk(folder->children, target, converted, kept);
    } else {
      convert(std::get<RequestItem>(node).request.runtime.scripts, target, converted, kept);
    }
  }
}

} // namespace

// The name speaks of counting, but the nodes are changed: a second call with the same target
// counts just the scripts the first one kept.
std::pair<std::uint64_t, std::uint64_t>
count_script_translation_results(std::vector<CollectionNode> &nodes, ScriptSyntax target) {
  std::uint64_t converted = 0;
  std::uint64_t kept = 0;
  walk(nodes, target, converted, kept);
  return {converted, kept};
}

} // namespace selvor::postman_script
