/*
 * Runs an import statement: evaluates the path, asks the engine's resolver for the module and
 * appends it, with its alias, to the interpreter's imports.
 */
#include "scrivel/api/engine.h"
#include "scrivel/eval/interp.h"
#include "scrivel/module/module_resolver.h"

namespace scrivel {

Flow Interp::exec_import(const ImportNode *n) {
  // Once modules_loaded is 3 under a limit of 3, the next import fails before its path is
  // evaluated.
  if (modules_loaded >= engine.limits.modules_limit)
    return fail(EvalError::make(ErrorKind::ErrorTooManyModules, n->pos));
  Dynamic path;
  TRY_FLOW(expr(n->path.get(), path));
  path = std::move(path).flatten();
  Position at = n->path->pos;
  if (!path.is_string())
    return fail(err_mismatch("string", type_name_of(path), at));
  ModuleResolver *resolver = engine.import_resolver();
  if (!resolver)
    return fail(EvalError::with_text(ErrorKind::ErrorModuleNotFound, path.as_string().str(), at));
  auto module = resolver->resolve(*this, source.view(), path.as_string().view(), at);
  if (!module) {
    EvalErrorPtr e = std::move(module.error());
    if (e->kind == ErrorKind::ErrorModuleNotFound)
      e = EvalError::with_text(ErrorKind::ErrorModuleNotFound, path.as_string().str(), at);
    return fail_at(std::move(e), at);
  }
  std::shared_ptr<ScriptModule> m = std::move(*module);
  if (!m->indexed())
    m->build_index();
  // Names and modules are pushed as a pair, after the last check that can fail, so a failed
  // resolve adds neither.
  import_names.push_back(n->alias);
  imports.push_back(std::move(m));
  ++modules_loaded;
  push_version();
  return Flow::normal;
}

} // namespace scrivel
