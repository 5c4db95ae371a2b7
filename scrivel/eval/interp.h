#pragma once

#include "scrivel/eval/ir.h"
#include "scrivel/func/builtin_ops.h"
#include "scrivel/func/native_fn.h"
#include "scrivel/types/eval_error.h"
#include "scrivel/types/scope.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace scrivel {

class Engine;
class ScriptModule;
struct ScriptFunction;
struct CapturedEnvironment;
struct ResolvedFn;
struct FnPtr;
struct CustomSyntaxEntry;

// The state of one run: the engine, the scope, imports, libraries, counters and the frame.
// One operations count serves the whole run, native callbacks included.
class Interp {
public:
  Interp(Engine &engine, Scope &scope);

  Flow expr(const Node *n, Dynamic &out) {
    if (n->fast)
      return n->fast(*this, n, out);
    return expr_slow(n, out);
  }
  // An expression that may be absent (a bare `return` or `break`): absent gives unit.
  Flow eval_optional_expr(const Node *n, Dynamic &out) {
    if (!n) {
      out = Dynamic();
      return Flow::normal;
    }
    return expr(n, out);
  }
  Flow stmt(const Node *n, Dynamic &out) {
    if (n->fast) {
      if (n->kind >= NodeKind::Noop)
        return n->fast(*this, n, out);
      Flow f = n->fast(*this, n, out);
      if (f == Flow::normal && out.is_shared())
        out = std::move(out).flatten();
      return f;
    }
    return stmt_slow(n, out);
  }
  Flow expr_slow(const Node *n, Dynamic &out);
  // Evaluates a condition, which must be a bool (directly or in a cell not being written).
  Flow condition(const Node *n, bool &result);
  Flow stmt_slow(const Node *n, Dynamic &out);
  // Room for k operations without reaching the limit or asking the progress callback: fast
  // paths count in bulk only then, so that limits stop at the same node either way.
  bool room_for(std::uint64_t k) const noexcept {
    return !counted || (!has_progress && ops + k <= ops_limit);
  }
  // The same for paths that use the built-in operators.
  bool room_for_operator(std::uint64_t k) const noexcept {
    return plain || (direct_operators && room_for(k));
  }
  [[gnu::always_inline]] Flow block(const BlockNode *b, Dynamic &out) {
    if (b->declares)
      return block_slow(b, out);
    // Nothing in the block adds variables or imports: no rewinding needed.
    Flow f = Flow::normal;
    out.clear();
    ++scope_level;
    for (const NodeP &s : b->stmts) {
      f = stmt(s.get(), out);
      if (f != Flow::normal)
        break;
    }
    --scope_level;
    return f;
  }
  Flow block_slow(const BlockNode *b, Dynamic &out);
  // Statements of a program at the top level, without rewinding the scope.
  Flow top_level(const BlockNode *b, Dynamic &out);

  // Calls by name with resolved arguments (script functions unless native_only).
  Flow call_by_name(std::string_view name, std::span<Dynamic *const> args, bool native_only,
                    bool first_by_ref, bool is_method, Position pos, Dynamic &out);
  Flow call_fn_ptr(const FnPtr &f, Dynamic *object, std::span<Dynamic> values, Position pos,
                   Dynamic &out);
  ImmutableString value_to_text(std::string_view fn, const Dynamic &v, Position pos);

  Flow fail(EvalErrorPtr e) {
    error = std::move(e);
    return Flow::error;
  }
  Flow fail_at(EvalErrorPtr e, Position pos) {
    error = fill_error_position(std::move(e), pos);
    return Flow::error;
  }
  // Counts one operation and asks the progress callback.
  // Without a limit or a progress callback nothing reads the count, so none is kept.
  Flow tick(Position pos) {
    if (__builtin_expect(counted, 0)) {
      ++ops;
      return tick_slow(pos);
    }
    return Flow::normal;
  }
  void count(std::uint64_t k) noexcept {
    if (__builtin_expect(counted, 0))
      ops += k;
  }
  Flow tick_slow(Position pos);
  // Turns a control flow that escaped its construct into its error.
  EvalErrorPtr take_error(Flow f, Position pos);

  Engine &engine;
  Scope &scope;
  // The scope's values; they never move.
  Dynamic *const slots;
  std::vector<ImmutableString> import_names;
  std::vector<std::shared_ptr<ScriptModule>> imports;
  std::vector<std::shared_ptr<const ScriptModule>> libs;
  ImmutableString source;
  std::shared_ptr<ScriptMap> constants;
  std::uint64_t ops = 0;
  std::uint64_t modules_loaded = 0;
  std::uint64_t call_level = 0;
  std::uint64_t scope_level = 0;
  bool scope_changed = false;
  // Identifies the set of libraries and imports that resolution sees; call-site caches are
  // valid while it is unchanged.
  std::uint64_t env_version = 0;
  // Frame: static slots are base + offset; look-ups by name stop at floor.
  std::size_t base = 0;
  std::size_t floor = 0;
  Dynamic *this_ptr = nullptr;
  // A direct call below is ready to take its frames down on a throw (their names are lent).
  bool lent_guarded = false;

  EvalErrorPtr error;
  Dynamic flow_value;
  SizeBounds bounds;
  bool measure_limits = false;
  std::uint64_t ops_limit = 0;
  bool has_progress = false;
  // An operations limit or a progress callback is set.
  bool counted = false;
  bool direct_operators = true;
  // Arrays and maps are reference values (language_options::reference_containers).
  bool reference_containers = false;
  // Built-in operators and nothing to ask per operation: the fast paths' one test.
  bool plain = true;

private:
  friend struct CallContext;
  friend struct FastPaths;
  friend class ChainWalk;
  Flow eval_call(const CallNode *c, Dynamic &out);
  Flow eval_qualified_call(const CallNode *c, Dynamic &out);
  Flow eval_keyword(const CallNode *c, Dynamic &out, bool &handled);
  Flow eval_binop(const BinOpNode *b, Dynamic &out);
  // The operator on evaluated operands (neither in a shared cell).
  Flow binop_values(const BinOpNode *b, Dynamic &lhs, Dynamic &rhs, Dynamic &out);
  Flow eval_unary(const UnaryNode *u, Dynamic &out);
  Flow eval_custom(const UnsupportedNode &node, const CustomSyntaxEntry &def, Dynamic &out);
  Flow eval_chain(const ChainNode *c, Dynamic *assign_value, BinOp op, Dynamic &out,
                  Position op_pos = Position::none());
  Flow eval_interpolated(const ListNode *l, Dynamic &out);
  Flow eval_array(const ListNode *l, Dynamic &out);
  Flow eval_map(const MapLitNode *m, Dynamic &out);
  Flow eval_logic(const ListNode *l, Dynamic &out);
  Flow eval_var(const Node *n, Dynamic &out);
  Flow eval_qualified_var(const QualifiedNode *q, Dynamic &out);
  Flow eval_closure(const ClosureNode *c, Dynamic &out);

  Flow exec_if(const IfNode *n, Dynamic &out);
  Flow exec_switch(const SwitchNode *n, Dynamic &out);
  Flow exec_while(const LoopNode *n, Dynamic &out);
  Flow exec_do(const LoopNode *n, Dynamic &out);
  Flow exec_for(const ForNode *n, Dynamic &out);
  Flow exec_let(const LetNode *n);
  Flow exec_assign(const AssignNode *n);
  Flow exec_try(const TryNode *n, Dynamic &out);
  Flow exec_import(const ImportNode *n);
  Flow exec_export(const ExportNode *n);
  Flow exec_share(const ShareNode *n);

public:
  // Resolution and dispatch.
  Flow call_fn_by_hashes(const CallNode *site, std::string_view name, bool has_script,
                         std::uint64_t script_hash, std::uint64_t native_hash,
                         std::span<Dynamic *const> args, bool first_by_ref, bool is_method,
                         BinOp op, Position pos, Dynamic &out);
  Flow dispatch_native(const CallNode *site, std::string_view name, std::uint64_t native_hash,
                       std::span<Dynamic *const> args, bool first_by_ref, BinOp op, Position pos,
                       Dynamic &out);
  Flow run_native(const ResolvedFn &fn, std::string_view name, std::span<Dynamic *const> args,
                  bool first_by_ref, Position pos, Dynamic &out);
  Flow run_script_fn(const ScriptFunction &fn, const CapturedEnvironment *env,
                     std::span<Dynamic *const> args, Dynamic *this_obj, bool capture_scope,
                     Position pos, Dynamic &out);
  Flow call_failed(const ScriptFunction &fn, const CapturedEnvironment *env, Flow f, Position pos);
  Flow eval_method_call(const CallNode *m, Dynamic &object, bool by_ref, std::span<Dynamic> args,
                        Position pos, Dynamic &out);
  std::shared_ptr<const ResolvedFn> resolve_script(std::uint64_t hash) const;
  // Whether getter `name` ("get$...", `hash` its call hash) finds neither a script function nor
  // a native one for `args`, and so would only fail as a missing getter.
  bool finds_no_getter(std::string_view name, std::uint64_t hash, std::span<Dynamic *const> args,
                       bool first_by_ref) const;
  // The first argument held in a cell being written, which a call refuses; none if no such.
  static std::optional<std::size_t> written_argument(std::span<Dynamic *const> args,
                                                     bool first_by_ref);
  // A property no getter or indexer reads: a host's "get$missing" (receiver, name) answers
  // it where one is registered, else the missing getter's error.
  Flow read_missing_property(std::string_view getter, Dynamic &receiver, bool by_ref, Position pos,
                             Dynamic &out);
  // The failure of getter `name` ("get$...") that no function for the receiver's type answers.
  EvalErrorPtr missing_getter_error(std::string_view name, const Dynamic &receiver,
                                    Position pos) const;
  std::shared_ptr<const ResolvedFn> resolve_native(std::uint64_t native_hash,
                                                   std::span<Dynamic *const> args) const;
  bool has_fn_by_hash(std::uint64_t hash) const;
  const ScriptFunction *find_script_fn_by_name(std::string_view name) const;
  std::shared_ptr<const CapturedEnvironment> capture_environment() const;
  // The environment adds nothing to what the run looks up now: its libraries and imports are
  // the last ones running, in order, with the same constants (a callback where it was made).
  bool environment_is_running(const CapturedEnvironment &env) const noexcept;
  // The same for a callback, remembered: it runs many times under one version.
  bool callback_environment_is_running(const std::shared_ptr<const CapturedEnvironment> &env);
  // The last environment found running (held, so that its address is not reused), and the
  // environment version it was found under.
  std::shared_ptr<const CapturedEnvironment> running_env;
  std::uint64_t running_env_version = 0;
  // The newest import of that name, else the engine's static module of that name.
  std::shared_ptr<ScriptModule> find_namespace_module(const ImmutableString &first) const;
  std::string call_signature(std::string_view name, std::span<Dynamic *const> args) const;
  // The size limits on a value: one just changed in place, or a fresh one (a result).
  EvalErrorPtr check_sizes(const Dynamic &v, bool fresh = false) const;
  [[gnu::always_inline]] Dynamic *local_slot(std::uint32_t offset, const ImmutableString &name) {
    std::size_t i = base + offset;
    if (__builtin_expect(!scope_changed && i < scope.size(), 1))
      return slots + i;
    return local_slot_by_name(name);
  }
  Dynamic *local_slot_by_name(const ImmutableString &name);
  // An operand that needs no copy to be read: a constant, or a local holding a plain number
  // (counted as the evaluation it stands for). Null: evaluate it into a value.
  Flow peek_number(const Node *n, const Dynamic *&out);
  std::string type_name_of(const Dynamic &v) const;
  void push_version();
};

// The table of global constants an evaluation keeps, made empty when first needed.
ScriptMap &global_constants_get_or_create(std::shared_ptr<ScriptMap> &slot);

} // namespace scrivel
