/*
 * Runs a module's program inside the importing interpreter and turns what it leaves behind into a
 * ScriptModule. The interpreter's state is saved first, replaced for the run, and put back on
 * success and failure alike, so the importing script goes on as before. The module is built
 * between the run and the restore, because it is read out of the interpreter's scope and imports.
 */
#include "scrivel/module/module_from_script.h"

#include "scrivel/api/engine.h"
#include "scrivel/eval/interp.h"
#include "scrivel/func/script_function.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

namespace scrivel {

void fn_ptrs_set_environ_deep(Dynamic &value,
                              const std::shared_ptr<const CapturedEnvironment> &env) {
  // A stack, not recursion: a script can nest arrays deeper than the thread's stack allows.
  std::vector<Dynamic *> todo{&value};
  while (!todo.empty()) {
    Dynamic &v = *todo.back();
    todo.pop_back();
    switch (v.kind()) {
    case Kind::fn_ptr: {
      FnPtr &f = v.as_fn_ptr();
      f.environment = env;
      // Curried arguments can be function pointers themselves, so they go on the stack too.
      for (Dynamic &c : f.curried)
        todo.push_back(&c);
      break;
    }
    case Kind::array:
      for (Dynamic &item : v.as_array())
        todo.push_back(&item);
      break;
    case Kind::map:
      for (ScriptMap::Entry &e : v.as_map().entries())
        todo.push_back(&e.value);
      break;
    default:
      break;
    }
  }
}

std::expected<std::shared_ptr<ScriptModule>, EvalErrorPtr>
module_from_program(Interp &in, const Program &program, const ImmutableString &id) {
  std::size_t saved_imports = in.imports.size(), saved_libs = in.libs.size();
  std::size_t saved_base = in.base, saved_floor = in.floor;
  std::uint64_t saved_version = in.env_version;
  bool saved_changed = in.scope_changed;
  Dynamic *saved_this = in.this_ptr;
  ImmutableString saved_source = in.source;
  std::shared_ptr<ScriptMap> saved_constants = std::move(in.constants);
  std::size_t start = in.scope.size();

  // With 5 variables already in scope, start is 5: the module's own take slots 5 and up, which the
  // export loop reads and the rewind drops.
  in.base = start;
  in.floor = start;
  in.this_ptr = nullptr;
  in.source = id;
  in.scope_changed = false;
  in.libs.push_back(program.lib);
  in.push_version();
  ++in.call_level;

  Dynamic value;
  Flow f = in.top_level(program.statements.get(), value);
  EvalErrorPtr failure;
  // A top-level return ends the script early but still yields a module; other flows become an
  // error.
  if (f != Flow::normal && f != Flow::return_value)
    failure = in.take_error(f, {});

  std::shared_ptr<ScriptModule> module;
  if (!failure) {
    module = std::make_shared<ScriptModule>();
    module->id = id;
    for (std::size_t i = saved_imports; i < in.imports.size(); ++i)
      module->set_sub_module(in.import_names[i].str(), in.imports[i]);
    // Captured before the restore below, while the module's imports, library and constants are
    // still in place.
    auto env = in.capture_environment();
    for (std::size_t i = start; i < in.scope.size(); ++i)
      if (const auto *aliases = in.scope.aliases(i))
        for (const auto &alias : *aliases) {
          // Each alias gets its own clone, so a variable exported under two names becomes two
          // module variables.
          Dynamic value = in.scope.value(i).clone();
          fn_ptrs_set_environ_deep(value, env);
          module->set_var(alias.str(), std::move(value));
        }
    for (const auto &[hash, entry] : program.lib->functions())
      if (entry.fn->script && !entry.fn->script->is_private)
        module->set_script_fn(entry.fn->script, env);
    module->build_index();
  }

  --in.call_level;
  in.scope.rewind(start);
  in.imports.resize(saved_imports);
  in.import_names.resize(saved_imports);
  in.libs.resize(saved_libs);
  in.base = saved_base;
  in.floor = saved_floor;
  in.this_ptr = saved_this;
  in.source = std::move(saved_source);
  in.constants = std::move(saved_constants);
  in.env_version = saved_version;
  in.scope_changed = saved_changed;
  if (failure)
    return std::unexpected(std::move(failure));
  return module;
}

} // namespace scrivel
