#pragma once

#include "domain/records/runtime.h"
#include "scrivel/api/engine.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::script {

// A host's value for a name a script uses that the scope does not hold yet, made only when a
// script names it; nullopt leaves the name undefined.
struct SuppliedName {
  scrivel::Dynamic value;
  bool constant = false;
};
using NameSupply = std::function<std::optional<SuppliedName>(std::string_view name)>;

// Compiles a translated JavaScript text. A name the script reads but nothing defines is bound
// in the scope to what `supply` gives for it or else to a value whose use raises
// "ReferenceError: 'NAME' is not defined", so the error happens where JavaScript raises it
// (inside a test, say), not before the script starts.
std::expected<std::shared_ptr<const scrivel::Program>, scrivel::EvalErrorPtr>
compile_js_text(scrivel::Engine &engine, std::string_view text, scrivel::Scope &scope,
                bool postman_style, const NameSupply &supply = {});

// The program of a script text for this engine and scope: each distinct text, syntax, option
// set and list of scope names is compiled once per thread (a program's counts and call caches
// are not shared between threads), then taken from the cache with the names it bound pushed
// again, each asked of `supply` again. The scope's values are not folded into the program.
std::expected<std::shared_ptr<const scrivel::Program>, scrivel::EvalErrorPtr>
compile_run_text(scrivel::Engine &engine, std::string_view text, scrivel::Scope &scope,
                 ScriptSyntax syntax, const NameSupply &supply = {});
std::size_t compiled_program_cache_size();

// The names a translated text uses as variables that neither the compile's own names nor
// `known` account for, in the order the compile meets them.
std::vector<std::string> unbound_variable_names(scrivel::Engine &engine, std::string_view text,
                                                const std::function<bool(std::string_view)> &known);

// The stand-in for a name nothing declares: members, calls and writes through it raise
// JavaScript's ReferenceError, worded as each runner words it; typeof reads it as undefined.
scrivel::Dynamic undefined_name_value(std::string name, bool postman_style);

} // namespace selvor::script
