#pragma once

#include "scrivel/ast/stmt.h"
#include "scrivel/eval/ir.h"

#include <memory>
#include <vector>

namespace scrivel {

class Stmt;
struct ScriptFnDef;
class ScriptModule;

struct LoweredScript {
  std::unique_ptr<BlockNode> statements;
  std::shared_ptr<ScriptModule> lib;
};

// Turns the parsed tree into the evaluator's tree: variables declared in the script become
// frame slots, others are looked up by name; operators get their fast paths; every function
// definition becomes a ScriptFunction in the script's library.
LoweredScript lower_script(const StmtList &statements,
                           const std::vector<std::shared_ptr<const ScriptFnDef>> &functions);

} // namespace scrivel
