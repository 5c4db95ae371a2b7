#pragma once

#include "scrivel/api/engine_limits.h"
#include "scrivel/ast/position.h"
#include "scrivel/eval/ir.h"
#include "scrivel/module/script_module.h"
#include "scrivel/parser/custom_syntax.h"
#include "scrivel/types/dynamic.h"
#include "scrivel/types/eval_error.h"
#include "scrivel/types/scope.h"
#include "scrivel/types/string_interner.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scrivel {

class ModuleResolver;
struct ParseError;

// A compiled script: its top-level statements and the library of the functions it defines.
struct Program {
  std::unique_ptr<BlockNode> statements;
  std::shared_ptr<ScriptModule> lib;
  ImmutableString source;
};

using PrintCallback = std::function<void(std::string_view text)>;
using DebugCallback =
    std::function<void(std::string_view text, std::string_view source, Position pos)>;
// Called with the operations count; a value stops the run with ErrorTerminated.
using ProgressCallback = std::function<std::optional<Dynamic>(std::uint64_t ops)>;

// Everything Scrivel compiles and runs goes through an engine: limits, options, the modules
// every call can reach, the import resolver and the print, debug and progress callbacks.
class Engine {
public:
  Engine();
  ~Engine();
  Engine(const Engine &) = delete;
  Engine &operator=(const Engine &) = delete;

  // Compiles a script; the scope's constants are visible to the optimizer.
  std::expected<std::shared_ptr<const Program>, EvalErrorPtr>
  compile(std::string_view text, const Scope *scope = nullptr, int optimization_level = -1);
  // Runs a program in the scope; top-level variables stay in the scope afterwards.
  std::expected<void, EvalErrorPtr> run(const Program &program, Scope &scope);
  // As run, giving the value of the last statement (or of a top-level return).
  std::expected<Dynamic, EvalErrorPtr> eval_program(const Program &program, Scope &scope);
  // Compiles and evaluates a text; a syntax error comes back as ErrorParsing.
  std::expected<Dynamic, EvalErrorPtr> eval(std::string_view text, Scope *scope = nullptr);

  // The module host registrations go into (reachable by plain names everywhere).
  ScriptModule &global_module();
  void register_module(std::string name, std::shared_ptr<ScriptModule> module);
  void set_import_resolver(std::unique_ptr<ModuleResolver> resolver);
  ModuleResolver *import_resolver() const noexcept { return resolver_.get(); }

  // The name of a type as messages show it.
  std::string type_display_name(std::string_view full_name) const;

  // Constant folding for the optimizer: the built-in form of an operator on two constants,
  // or the call of a pure, deterministic native function. None when no such form or function
  // exists, the call fails (the failure then happens at run time), or, with direct operators
  // off, a registered function overrides the operator for these types.
  std::optional<Dynamic> fold_operator(std::string_view op, const Dynamic &a, const Dynamic &b);
  std::optional<Dynamic> call_pure_fn(std::string_view name, std::span<Dynamic> args);

  EngineLimits limits;
  EngineCeilings ceilings;
  std::uint16_t options = language_options::defaults;
  std::uint8_t optimizer_level = 1;
  // Off for a program kept for later runs: their scopes hold other values under the same names.
  bool fold_scope_values = true;
  // Custom syntaxes the parser accepts and the evaluator runs, keyed by their first keyword.
  CustomSyntaxSet custom_syntax;
  // Short names and texts the parser and the evaluator make again and again.
  StringInterner interner;
  PrintCallback on_print;
  DebugCallback on_debug;
  ProgressCallback on_progress;
  Dynamic default_tag;
  // State of the embedding program that its native functions reach through
  // CallContext::engine(); the engine itself never reads it.
  std::shared_ptr<void> host_data;

  // [0] the engine's global module, [1] the shared standard module.
  std::vector<std::shared_ptr<const ScriptModule>> base_modules;
  std::map<std::string, std::shared_ptr<ScriptModule>> static_modules;
  // The host promises that base_modules and what they hold stay as they are for the engine's
  // life. Runs of one program through the same modules, in this engine or another built alike,
  // then keep their call-site caches instead of resolving every call again.
  bool fixed_modules = false;

private:
  std::expected<Dynamic, EvalErrorPtr> run_in(const Program &program, Scope &scope);

  std::shared_ptr<ScriptModule> global_;
  // global_module() was handed out: the global module may have changed since any run.
  bool global_lent_ = false;
  std::unique_ptr<ModuleResolver> resolver_;
};

// The standard module, built once per process and shared by every engine: it never changes once
// indexed, so a module of each engine's own would only repeat its 822 registrations on each run.
std::shared_ptr<const ScriptModule> standard_module();

// Default print: one line to standard output. Output that cannot be written is dropped:
// a windowed program may have no standard output at all.
void default_print(std::string_view text);
void default_debug(std::string_view text, std::string_view source, Position pos);

} // namespace scrivel
