#pragma once

#include "scrivel/eval/ir.h"
#include "scrivel/types/immutable_string.h"

#include <memory>
#include <vector>

namespace scrivel {

class ScriptModule;
class ScriptMap;

// A function defined by a script, lowered for the evaluator.
struct ScriptFunction {
  ImmutableString name;
  std::vector<ImmutableString> params;
  std::unique_ptr<BlockNode> body;
  // Display name of the receiver type for `fn Type.name()`; empty otherwise.
  ImmutableString this_type;
  bool is_private = false;
  Position pos;
};

// The imports, function libraries and global constants a function's body sees.
struct CapturedEnvironment {
  std::vector<std::pair<ImmutableString, std::shared_ptr<ScriptModule>>> imports;
  std::vector<std::shared_ptr<const ScriptModule>> libraries;
  std::shared_ptr<ScriptMap> constants;
};

} // namespace scrivel
