#pragma once

#include "script/translate/javascript/js_syntax_tree.h"

#include <cstdint>
#include <functional>
#include <span>

namespace selvor::postman_script {

// How a node is used where it sits: read as a value, declared as a name, or assigned to.
enum class Slot : std::uint8_t { value, binding, assigned };

struct WalkHooks {
  // Before a node's children; false skips them (and its `leave`).
  std::function<bool(std::uint32_t id, Slot slot)> enter;
  // After a node's children.
  std::function<void(std::uint32_t id)> leave;
};

// Visits every node under `roots`, each before its children. Names that are not variables
// (properties after a dot, object keys, method names, labels, import lists) are not visited.
// The walk keeps its own stack, so a deep tree does not deepen the C++ stack.
void walk_tree(const js::JsTree &tree, std::span<const std::uint32_t> roots,
               const WalkHooks &hooks);

} // namespace selvor::postman_script
