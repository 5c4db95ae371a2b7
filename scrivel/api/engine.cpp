#include "scrivel/api/engine.h"

#include "base/try.h"
#include "scrivel/eval/interp.h"
#include "scrivel/module/module_resolver.h"
#include "scrivel/packages/standard.h"
#include "scrivel/types/fn_ptr.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <new>

namespace scrivel {

std::shared_ptr<const ScriptModule> standard_module() {
  static const std::shared_ptr<const ScriptModule> module = [] {
    auto m = std::make_shared<ScriptModule>();
    build_standard_package(*m);
    m->standard = true;
    m->build_index();
    return std::shared_ptr<const ScriptModule>(std::move(m));
  }();
  return module;
}

void default_print(std::string_view text) {
  // An empty view may hold no pointer at all, which fwrite must not get.
  if (!text.empty())
    std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

void default_debug(std::string_view text, std::string_view source, Position pos) {
  std::string line;
  if (!source.empty()) {
    line += source;
    line += pos.is_none() ? " | " : " @ ";
  }
  if (!pos.is_none())
    line += fmt_position(pos) + " | ";
  line += text;
  default_print(line);
}

Engine::Engine() : on_print(default_print), on_debug(default_debug) {
  global_ = std::make_shared<ScriptModule>();
  base_modules.push_back(global_);
  base_modules.push_back(standard_module());
  resolver_ = std::make_unique<FileModuleResolver>();
}

Engine::~Engine() = default;

ScriptModule &Engine::global_module() {
  global_lent_ = true;
  return *global_;
}

void Engine::register_module(std::string name, std::shared_ptr<ScriptModule> module) {
  module->build_index();
  static_modules.insert_or_assign(std::move(name), std::move(module));
}

void Engine::set_import_resolver(std::unique_ptr<ModuleResolver> resolver) {
  resolver_ = std::move(resolver);
}

std::string Engine::type_display_name(std::string_view full) const {
  for (const auto &m : base_modules)
    if (const std::string *n = m->custom_type_name(full))
      return *n;
  for (const auto &[name, m] : static_modules)
    if (const std::string *n = m->custom_type_name(full))
      return *n;
  return friendly_type_name(full);
}

namespace {

// A version shared by the runs that resolve through the same modules in the same order. The
// table holds those modules, so a function a call site caches outlives every run that can
// find it under the version; a set dropped from the table never gets its version back.
struct SharedVersion {
  std::vector<std::shared_ptr<const ScriptModule>> modules;
  std::uint64_t version = 0;
};
constexpr std::size_t most_shared_versions = 32;

bool same_modules(const SharedVersion &v, std::span<const std::shared_ptr<const ScriptModule>> libs,
                  std::span<const std::shared_ptr<const ScriptModule>> base) {
  if (v.modules.size() != libs.size() + base.size())
    return false;
  return std::equal(libs.begin(), libs.end(), v.modules.begin()) &&
         std::equal(base.begin(), base.end(), v.modules.begin() + libs.size());
}

// Program caches are per thread, and so are the call sites that read these versions.
void take_shared_version(Interp &in, std::span<const std::shared_ptr<const ScriptModule>> base) {
  thread_local std::vector<SharedVersion> table;
  const std::span<const std::shared_ptr<const ScriptModule>> libs(in.libs);
  for (std::size_t i = table.size(); i > 0; --i)
    if (same_modules(table[i - 1], libs, base)) {
      // The newest last: the set dropped first is the one used longest ago.
      std::rotate(table.begin() + static_cast<std::ptrdiff_t>(i - 1),
                  table.begin() + static_cast<std::ptrdiff_t>(i), table.end());
      in.env_version = table.back().version;
      return;
    }
  if (table.size() >= most_shared_versions)
    table.erase(table.begin());
  SharedVersion v;
  v.modules.assign(libs.begin(), libs.end());
  v.modules.insert(v.modules.end(), base.begin(), base.end());
  v.version = in.env_version;
  table.push_back(std::move(v));
}

} // namespace

std::expected<Dynamic, EvalErrorPtr> Engine::run_in(const Program &program, Scope &scope) {
  global_->build_index();
  Interp in(*this, scope);
  in.source = program.source;
  in.libs.push_back(program.lib);
  // An untouched global module holds nothing, so it does not tell sets apart.
  if (fixed_modules && !global_lent_ && static_modules.empty() && !base_modules.empty() &&
      base_modules.front() == global_)
    take_shared_version(in, std::span(base_modules).subspan(1));
  in.base = scope.size();
  in.floor = 0;
  Dynamic value;
  Flow f;
  try {
    f = in.top_level(program.statements.get(), value);
  } catch (const std::bad_alloc &) {
    auto e = EvalError::make(ErrorKind::ErrorSystem);
    e->text = "Out of memory";
    return std::unexpected(std::move(e));
  }
  if (f == Flow::normal)
    return value;
  if (f == Flow::return_value)
    return std::move(in.flow_value);
  EvalErrorPtr e = in.take_error(f, {});
  // The parser refuses a break or continue outside a loop. Should one still get here, it ends
  // this run with its error; it does not stop the whole program.
  if (e->kind == ErrorKind::Exit || e->kind == ErrorKind::Return)
    return std::move(e->value);
  return std::unexpected(std::move(e));
}

std::expected<void, EvalErrorPtr> Engine::run(const Program &program, Scope &scope) {
  SELVOR_TRY(run_in(program, scope));
  return {};
}

std::expected<Dynamic, EvalErrorPtr> Engine::eval_program(const Program &program, Scope &scope) {
  return run_in(program, scope);
}

std::expected<Dynamic, EvalErrorPtr> Engine::eval(std::string_view text, Scope *scope) {
  Scope local;
  Scope &s = scope ? *scope : local;
  auto program = SELVOR_TRY(compile(text, &s));
  return run_in(*program, s);
}

std::optional<Dynamic> Engine::fold_operator(std::string_view op, const Dynamic &a,
                                             const Dynamic &b) {
  BinOp o = binop_from_text(op);
  if (o == BinOp::none || is_compound(o))
    return std::nullopt;
  // With direct operators off, a function registered for the operator and these types runs in
  // place of the built-in form; only an operator that nothing overrides is folded.
  if (!(options & language_options::direct_operators)) {
    Scope scope;
    Interp in(*this, scope);
    Dynamic x = a.clone();
    Dynamic y = b.clone();
    Dynamic *argv[] = {&x, &y};
    if (in.resolve_native(fn_name_hash({}, op, 2), argv))
      return std::nullopt;
  }
  Dynamic out;
  EvalErrorPtr err;
  SizeBounds bounds{limits.string_size_limit ? limits.string_size_limit : ceilings.string_bytes,
                    limits.array_size_limit ? limits.array_size_limit : ceilings.array_items,
                    limits.map_size_limit ? limits.map_size_limit : ceilings.map_entries};
  if (builtin_binary_op(o, a, b, out, err, bounds) == OpOutcome::ok)
    return out;
  return std::nullopt;
}

std::optional<Dynamic> Engine::call_pure_fn(std::string_view name, std::span<Dynamic> args) {
  if (name == "print" || name == "debug" || name == "eval")
    return std::nullopt;
  Scope scope;
  Interp in(*this, scope);
  std::vector<Dynamic *> argv;
  for (Dynamic &a : args)
    argv.push_back(&a);
  std::uint64_t h = fn_name_hash({}, name, args.size());
  auto fn = in.resolve_native(h, argv);
  if (!fn || !fn->native || (fn->flags & fn_flags::volatile_))
    return std::nullopt;
  Dynamic out;
  if (in.run_native(*fn, name, argv, false, {}, out) != Flow::normal)
    return std::nullopt;
  return out;
}

// CallContext

Engine &CallContext::engine() const noexcept { return interp.engine; }
std::string_view CallContext::run_source() const noexcept { return interp.source.view(); }

std::optional<Dynamic> CallContext::find_variable(std::string_view name) const {
  if (auto found = interp.scope.find(name))
    return interp.scope.value(*found).clone();
  for (const auto &m : interp.engine.base_modules)
    if (const Dynamic *value = m->find_var(name))
      return value->clone();
  return std::nullopt;
}

void CallContext::declare_variable(std::string_view name) const {
  if (interp.scope.find(name, interp.floor))
    return;
  interp.scope.push(ImmutableString(name), Dynamic());
  interp.scope_changed = true;
}

NativeResult CallContext::call_by_name(std::string_view name, CallArgs args, bool native_only,
                                       bool first_by_ref, bool is_method_call) const {
  Dynamic out;
  Flow f = interp.call_by_name(name, args, native_only, first_by_ref, is_method_call, pos, out);
  if (f != Flow::normal)
    return std::unexpected(interp.take_error(f, pos));
  return out;
}

NativeResult CallContext::call_fn_ptr(const FnPtr &f, Dynamic *object,
                                      std::span<Dynamic> values) const {
  Dynamic out;
  Flow r = interp.call_fn_ptr(f, object, values, pos, out);
  if (r != Flow::normal)
    return std::unexpected(interp.take_error(r, pos));
  return out;
}

ImmutableString CallContext::value_to_text(std::string_view fn, const Dynamic &v) const {
  return interp.value_to_text(fn, v, pos);
}

} // namespace scrivel
