#pragma once

#include "scrivel/module/script_module.h"
#include "scrivel/types/eval_error.h"

#include <expected>
#include <memory>

namespace scrivel {

class Interp;
struct Program;

// Gives every function pointer inside a value (in arrays, map values and curried arguments)
// the environment env in place of the one it captured; other values are left alone.
void fn_ptrs_set_environ_deep(Dynamic &value,
                              const std::shared_ptr<const CapturedEnvironment> &env);

// Runs a module's script once in a scope of its own and builds the module: what it imported
// becomes sub-modules, exported variables its variables, public functions its functions.
std::expected<std::shared_ptr<ScriptModule>, EvalErrorPtr>
module_from_program(Interp &interp, const Program &program, const ImmutableString &id);

} // namespace scrivel
