/*
 * Evaluates the lowered node tree: expr_slow dispatches on expression kinds, stmt_slow on
 * statement kinds, and each hands the kinds it has no case for to the other. A value travels back
 * through the out parameter, while the returned Flow tells how evaluation ended. An error waits in
 * the member error and the value of a break or return in flow_value, so whoever handles such a
 * flow must collect it from there. Variables live in one scope shared by nested blocks; a
 * rewinding block cuts scope and imports back to their old length on every exit. Operators and
 * names try direct roads first and fall back to resolution by hash or name.
 */
#include "scrivel/eval/interp.h"

#include <algorithm>
#include <atomic>

#include "scrivel/api/engine.h"
#include "scrivel/eval/data_sizes.h"
#include "scrivel/eval/fast_paths.h"
#include "scrivel/eval/int_ops.h"
#include "scrivel/func/script_function.h"
#include "scrivel/module/script_module.h"
#include "scrivel/types/display.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/keyed_hasher.h"
#include "scrivel/types/reference_cells.h"
#include "scrivel/types/script_map.h"
#include "scrivel/types/value_hash.h"

namespace scrivel {

Interp::Interp(Engine &e, Scope &s) : engine(e), scope(s), slots(s.slots()) {
  // Zero means no limit on either side, otherwise the smaller one counts: limit 0 with ceiling
  // 1000 gives 1000, 500 with 1000 gives 500, and two zeros give 0, which check_sizes takes as
  // unbounded.
  auto effective = [](std::uint64_t limit, std::uint64_t ceiling) {
    return limit == 0 ? ceiling : (ceiling == 0 ? limit : std::min(limit, ceiling));
  };
  bounds.string_bytes = effective(e.limits.string_size_limit, e.ceilings.string_bytes);
  bounds.array_items = effective(e.limits.array_size_limit, e.ceilings.array_items);
  bounds.map_entries = effective(e.limits.map_size_limit, e.ceilings.map_entries);
  // Ceilings alone do not set this: they are compared with the outer value's own size, while
  // nested totals are added up just when the host configured a limit.
  measure_limits =
      e.limits.string_size_limit || e.limits.array_size_limit || e.limits.map_size_limit;
  ops_limit = e.limits.operations_limit;
  has_progress = static_cast<bool>(e.on_progress);
  counted = ops_limit != 0 || has_progress;
  direct_operators = (e.options & language_options::direct_operators) != 0;
  reference_containers = (e.options & language_options::reference_containers) != 0;
  // Both conditions matter: with operators open to replacement, or with operations being counted,
  // a shortcut could skip a call or a count that the script or host would notice.
  plain = direct_operators && !counted;
  // Gives this interpreter a version of its own before any environment is compared with the
  // running one.
  push_version();
}

Flow Interp::tick_slow(Position pos) {
  // A count equal to the limit still passes: with a limit of 100, operation 101 is the first to
  // fail. The limit is tested before the progress callback, which is therefore not called for that
  // operation.
  if (ops_limit && ops > ops_limit)
    return fail(EvalError::make(ErrorKind::ErrorTooManyOperations, pos));
  if (has_progress) {
    // An empty result from the callback means go on; a value stops the script and travels to the
    // host inside the error.
    if (auto stop = engine.on_progress(ops)) {
      auto e = EvalError::make(ErrorKind::ErrorTerminated, pos);
      e->value = std::move(*stop);
      return fail(std::move(e));
    }
  }
  return Flow::normal;
}

// Turns a flow into an error object for callers that report by pointer, such as InputContext. It
// moves the pending error or flow_value out, so it can be called once for each flow; a normal flow
// gives null.
EvalErrorPtr Interp::take_error(Flow f, Position pos) {
  switch (f) {
  case Flow::error:
    return std::move(error);
  case Flow::break_loop:
  case Flow::continue_loop: {
    auto e = EvalError::make(ErrorKind::LoopBreak, pos);
    // Break and continue share one error kind, and this flag tells them apart.
    e->is_break = f == Flow::break_loop;
    e->value = std::move(flow_value);
    return e;
  }
  case Flow::return_value: {
    auto e = EvalError::make(ErrorKind::Return, pos);
    e->value = std::move(flow_value);
    return e;
  }
  default:
    return nullptr;
  }
}

namespace {
// Shared by all interpreters in the process, so two of them do not draw the same version. Relaxed
// order is enough because the number must be unique but publishes no other data.
std::atomic<std::uint64_t> versions{0};
}

// fetch_add returns the old count, so the first version is 1 and the initial 0 is not handed out.
void Interp::push_version() { env_version = versions.fetch_add(1, std::memory_order_relaxed) + 1; }

std::string Interp::type_name_of(const Dynamic &v) const {
  return engine.type_display_name(v.type_name());
}

// Returns null when the value fits. fresh selects a full measure of the value; otherwise the
// measure builds on the last one taken.
EvalErrorPtr Interp::check_sizes(const Dynamic &v, bool fresh) const {
  // Strings never change in place; a fresh value holds nothing measured before.
  if (v.is_scalar())
    return nullptr;
  const LastMeasure last = fresh || v.is(Kind::string) ? LastMeasure{} : take_last_measure();
  // Cheap ceilings on the value itself; the full measure only when the host set a limit.
  const Dynamic *x = &v;
  if (x->is_shared()) {
    // A cell whose content cannot be peeked at just now passes unmeasured.
    x = x->peek_shared();
    if (!x)
      return nullptr;
  }
  switch (x->kind()) {
  case Kind::string:
    // A bound of 0 switches the test off, and a size equal to the bound is still accepted. The
    // same holds for the array, blob and map cases.
    if (bounds.string_bytes && x->as_string().size() > bounds.string_bytes)
      return err_data_too_large("Length of string");
    break;
  case Kind::array:
    if (bounds.array_items && x->as_array().size() > bounds.array_items)
      return err_data_too_large("Size of array/BLOB");
    break;
  case Kind::blob:
    if (bounds.array_items && x->as_blob().size() > bounds.array_items)
      return err_data_too_large("Size of array/BLOB");
    break;
  case Kind::map:
    if (bounds.map_entries && x->as_map().size() > bounds.map_entries)
      return err_data_too_large("Size of object map");
    break;
  default:
    break;
  }
  // Without host limits the check ends at the outer size: under a ceiling of 1000 items, an array
  // holding ten arrays of 900 items passes here.
  if (!measure_limits)
    return nullptr;
  return check_data_sizes(engine.limits, fresh ? calc_data_sizes(v) : measure_changed(v, last));
}

Dynamic *Interp::local_slot_by_name(const ImmutableString &name) {
  auto found = scope.find(name.view(), floor);
  return found ? &scope.value(*found) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Expressions

Flow Interp::expr_slow(const Node *n, Dynamic &out) {
  // Counts the node before any work, so a script over its limit stops before the node has an
  // effect.
  TRY_FLOW(tick(n->pos));
  switch (n->kind) {
  case NodeKind::Const:
    // The node keeps its constant for the next evaluation, so the result must be a clone and not a
    // move.
    out = static_cast<const ConstNode *>(n)->value.clone();
    if (reference_containers && (out.is(Kind::array) || out.is(Kind::map)))
      adopt_references(out);
    return Flow::normal;
  case NodeKind::Closure:
    return eval_closure(static_cast<const ClosureNode *>(n), out);
  case NodeKind::Local: {
    auto *l = static_cast<const LocalNode *>(n);
    Dynamic *slot = local_slot(l->offset, l->name);
    if (!slot)
      return fail(EvalError::with_text(ErrorKind::ErrorVariableNotFound, l->name.str(), n->pos));
    // Reading a shared cell in the middle of a write would see a half-made change, so it is an
    // error; cells marked as references are exempt.
    if (slot->is_shared() && slot->as_shared().writing() && !slot->as_shared().reference)
      return fail(EvalError::make(ErrorKind::ErrorDataRace));
    out = slot->clone();
    return Flow::normal;
  }
  case NodeKind::Named:
    return eval_var(n, out);
  case NodeKind::Qualified:
    return eval_qualified_var(static_cast<const QualifiedNode *>(n), out);
  case NodeKind::This:
    if (!this_ptr)
      return fail(EvalError::make(ErrorKind::ErrorUnboundThis, n->pos));
    out = this_ptr->clone();
    return Flow::normal;
  case NodeKind::Interpolated:
    return eval_interpolated(static_cast<const ListNode *>(n), out);
  case NodeKind::ArrayLit:
    return eval_array(static_cast<const ListNode *>(n), out);
  case NodeKind::MapLit:
    return eval_map(static_cast<const MapLitNode *>(n), out);
  case NodeKind::And:
  case NodeKind::Or:
  case NodeKind::Coalesce:
    return eval_logic(static_cast<const ListNode *>(n), out);
  case NodeKind::BlockExpr:
    return block(static_cast<const BlockNode *>(n), out);
  case NodeKind::Call:
    return eval_call(static_cast<const CallNode *>(n), out);
  case NodeKind::BinOp:
    return eval_binop(static_cast<const BinOpNode *>(n), out);
  case NodeKind::Unary:
    return eval_unary(static_cast<const UnaryNode *>(n), out);
  case NodeKind::Chain:
    return eval_chain(static_cast<const ChainNode *>(n), nullptr, BinOp::none, out);
  case NodeKind::Unsupported: {
    auto *u = static_cast<const UnsupportedNode *>(n);
    // The first token is the key to the registered syntax. Without an entry that has an evaluator,
    // the node ends in the error below, which carries all its tokens.
    if (u->custom && !u->tokens.empty())
      if (const CustomSyntaxEntry *def = engine.custom_syntax.find(u->tokens[0]); def && def->eval)
        return eval_custom(*u, *def, out);
    auto e = EvalError::with_text(ErrorKind::ErrorCustomSyntax, u->what, n->pos);
    e->tokens = u->tokens;
    return fail(std::move(e));
  }
  default:
    return stmt(n, out);
  }
}

namespace {

// Lets a custom syntax evaluate its inputs by index, as often and in whatever order it likes. It
// holds references to the interpreter and the node, so it must not be kept beyond the eval_custom
// call that made it.
class InputContext final : public CustomEvalContext {
public:
  InputContext(Interp &in, const UnsupportedNode &node) : in_(in), node_(node) {}
  std::size_t input_count() const noexcept override { return node_.inputs.size(); }
  bool eval_input(std::size_t i, Dynamic &out, EvalErrorPtr &error) override {
    if (i >= node_.inputs.size()) {
      error = EvalError::with_text(ErrorKind::ErrorCustomSyntax, "no such input", node_.pos);
      return false;
    }
    Flow f = in_.expr(node_.inputs[i].get(), out);
    if (f == Flow::normal)
      return true;
    // The bool result has no room for a Flow, so a break or return inside an input also becomes an
    // error object here, of kind LoopBreak or Return.
    error = in_.take_error(f, node_.pos);
    return false;
  }

private:
  Interp &in_;
  const UnsupportedNode &node_;
};

} // namespace

// The syntax's own evaluation; its value is measured like any other.
Flow Interp::eval_custom(const UnsupportedNode &node, const CustomSyntaxEntry &def, Dynamic &out) {
  InputContext ctx(*this, node);
  EvalErrorPtr error;
  // An evaluator may report failure without supplying an error; a generic one then takes its
  // place, so fail_at does not get a null pointer.
  if (!def.eval(ctx, node.state.get(), out, error))
    return fail_at(error ? std::move(error) : make_runtime_error("custom syntax failed"), node.pos);
  if (EvalErrorPtr e = check_sizes(out, true))
    return fail_at(std::move(e), node.pos);
  return Flow::normal;
}

// Looks a name up in a fixed order: script functions, then variables, then the variables of the
// engine's base modules, the first module that has it winning.
Flow Interp::eval_var(const Node *n, Dynamic &out) {
  auto *v = static_cast<const NamedNode *>(n);
  // While scope_changed is false, a script function hides a variable of the same name; once it is
  // set, functions are not considered here at all.
  if (!scope_changed) {
    if (const ScriptFunction *fn = find_script_fn_by_name(v->name.view())) {
      FnPtr f;
      f.fn_name = fn->name;
      // Finds the library entry that owns fn by comparing pointers, because the body and
      // environment are held there. The search does not stop at a match, so the last one is kept;
      // with no match the pointer carries just the name. A function without an environment of its
      // own gets the running one.
      for (const auto &lib : libs)
        for (const auto &[hash, entry] : lib->functions())
          if (entry.fn->script.get() == fn) {
            f.script_body = entry.fn->script;
            f.environment = entry.fn->env ? entry.fn->env : capture_environment();
          }
      out = Dynamic::from_fn_ptr(std::move(f));
      return Flow::normal;
    }
  }
  if (auto found = scope.find(v->name.view(), floor)) {
    Dynamic &slot = scope.value(*found);
    if (slot.is_shared() && slot.as_shared().writing() && !slot.as_shared().reference)
      return fail(EvalError::make(ErrorKind::ErrorDataRace));
    out = slot.clone();
    return Flow::normal;
  }
  for (const auto &m : engine.base_modules)
    if (const Dynamic *value = m->find_var(v->name.view())) {
      out = value->clone();
      return Flow::normal;
    }
  return fail(EvalError::with_text(ErrorKind::ErrorVariableNotFound, v->name.str(), n->pos));
}

Flow Interp::eval_qualified_var(const QualifiedNode *q, Dynamic &out) {
  // The joined path serves the error messages: segments a and b give "a::b", and a missing
  // variable x in it is reported as "a::b::x".
  std::string path;
  for (std::size_t i = 0; i < q->path.size(); ++i)
    path += (i ? "::" : "") + q->path[i].str();
  // The first segment alone picks the module; the look-up inside it goes by the hash stored in the
  // node.
  std::shared_ptr<ScriptModule> module = find_namespace_module(q->path[0]);
  if (module) {
    if (const Dynamic *v = module->find_indexed_var(q->hash)) {
      out = v->clone();
      // The clone is marked read-only so that the module's variable keeps its constant nature in
      // the script's copy.
      out.set_access_mode(ValueAccess::read_only);
      return Flow::normal;
    }
    return fail(EvalError::with_text(ErrorKind::ErrorVariableNotFound, path + "::" + q->name.str(),
                                     q->path_pos));
  }
  // Reached when no module answers to the first segment, so an import or static module called
  // global takes precedence over the script's global constants.
  if (q->path.size() == 1 && q->path[0] == "global") {
    if (constants)
      if (const Dynamic *v = constants->find(q->name.view())) {
        out = v->clone();
        out.set_access_mode(ValueAccess::read_only);
        return Flow::normal;
      }
    return fail(EvalError::with_text(ErrorKind::ErrorVariableNotFound, "global::" + q->name.str(),
                                     q->path_pos));
  }
  return fail(EvalError::with_text(ErrorKind::ErrorModuleNotFound, path, q->path_pos));
}

// imports and import_names are parallel lists and must grow and shrink together, as block_slow
// does when it cuts them; an index into one is used on the other. Static modules come last, so an
// import can hide one of them.
std::shared_ptr<ScriptModule> Interp::find_namespace_module(const ImmutableString &first) const {
  // By name, newest first: a later import under the same alias hides an earlier one.
  for (std::size_t i = imports.size(); i > 0; --i)
    if (import_names[i - 1] == first)
      return imports[i - 1];
  auto it = engine.static_modules.find(first.str());
  return it != engine.static_modules.end() ? it->second : nullptr;
}

Flow Interp::eval_closure(const ClosureNode *c, Dynamic &out) {
  out = c->value.clone();
  if (out.is(Kind::fn_ptr) && (!libs.empty() || !imports.empty() || constants)) {
    // Libraries that are all empty do not count as content: with no imports or constants either,
    // the closure keeps the environment it was lowered with and the cost of a capture is saved.
    bool has_content = !imports.empty() || constants;
    for (const auto &l : libs)
      if (!l->empty())
        has_content = true;
    if (has_content)
      out.as_fn_ptr().environment = capture_environment();
  }
  return Flow::normal;
}

// A closure's call appends its environment's libraries and imports to the running ones, so a
// closure made inside such a call would capture them twice: repeats are dropped, keeping each
// one's last place (look-ups search from the back, so they find what they found before). Without
// this, recursion through closures doubled the lists at every level.
std::shared_ptr<const CapturedEnvironment> Interp::capture_environment() const {
  auto env = std::make_shared<CapturedEnvironment>();
  const std::size_t n_imports = std::min(imports.size(), import_names.size());
  // A repeat means the same module under the same alias: A, B, A is stored as B, A, while one
  // module imported under two aliases keeps both entries.
  for (std::size_t i = 0; i < n_imports; ++i) {
    bool later = false;
    for (std::size_t j = i + 1; j < n_imports && !later; ++j)
      later = imports[j] == imports[i] && import_names[j] == import_names[i];
    if (!later)
      env->imports.emplace_back(import_names[i], imports[i]);
  }
  // Libraries are compared by identity, not by content: L1, L2, L1 becomes L2, L1.
  for (std::size_t i = 0; i < libs.size(); ++i)
    if (std::find(libs.begin() + static_cast<std::ptrdiff_t>(i) + 1, libs.end(), libs[i]) ==
        libs.end())
      env->libraries.push_back(libs[i]);
  // The map itself is shared, so constants added to it later are visible to the closure. If no map
  // exists yet, the closure stays without one.
  env->constants = constants;
  return env;
}

// Remembers the last environment that matched, so repeated callbacks skip the list comparison.
// This relies on env_version changing whenever libraries, imports or constants change; otherwise
// an old answer would be reused. A negative answer is not remembered.
bool Interp::callback_environment_is_running(
    const std::shared_ptr<const CapturedEnvironment> &env) {
  if (env == running_env && env_version == running_env_version)
    return true;
  if (!environment_is_running(*env))
    return false;
  // Holding the pointer keeps the environment alive, so a new one cannot appear at the same
  // address and pass for it.
  running_env = env;
  running_env_version = env_version;
  return true;
}

// True when the environment's lists are the tails of the running ones, since a closure's call
// appends them there. With A, B, C running, B, C matches but A, B does not. Empty lists match any
// running list, provided the constants are the same map.
bool Interp::environment_is_running(const CapturedEnvironment &env) const noexcept {
  // The size tests must come first: the steps below subtract these sizes, which would otherwise
  // point before the start of a list or wrap around.
  if (env.constants != constants || env.libraries.size() > libs.size() ||
      env.imports.size() > imports.size() || imports.size() > import_names.size())
    return false;
  if (!std::equal(env.libraries.begin(), env.libraries.end(),
                  libs.end() - static_cast<std::ptrdiff_t>(env.libraries.size())))
    return false;
  const std::size_t from = imports.size() - env.imports.size();
  for (std::size_t i = 0; i < env.imports.size(); ++i)
    if (env.imports[i].second != imports[from + i] ||
        env.imports[i].first.view() != import_names[from + i].view())
      return false;
  return true;
}

// Asks for the text by calling the named function, so a definition by script or host decides, and
// falls back on the built-in text if that call does not end normally.
ImmutableString Interp::value_to_text(std::string_view fn, const Dynamic &v, Position pos) {
  // The function gets a clone because arguments are passed by pointer and it could change what it
  // is given.
  Dynamic copy = v.clone();
  Dynamic *argv[1] = {&copy};
  Dynamic result;
  Flow f = call_by_name(fn, argv, false, false, false, pos, result);
  if (f == Flow::normal) {
    const Dynamic *r = result.is_shared() ? result.peek_shared() : &result;
    if (r && r->is_string())
      return r->as_string();
    // A result that is not readable as a string is replaced by the name of its type, not by an
    // error.
    return engine.interner.intern(type_name_of(result));
  }
  // The failure is dropped here, so what it left in error and flow_value must go too, or later
  // code could take it for its own.
  error.reset();
  flow_value = Dynamic();
  std::string text = fn == "to_debug" ? debug_text(v) : display_text(v);
  return engine.interner.intern(text);
}

Flow Interp::eval_interpolated(const ListNode *l, Dynamic &out) {
  ImmutableString text;
  for (std::size_t i = 0; i < l->items.size(); ++i) {
    const Node *part = l->items[i].get();
    const Position at = l->part_pos[i];
    Dynamic v;
    TRY_FLOW(expr(part, v));
    v = std::move(v).flatten();
    const Dynamic *s = v.is_shared() ? v.peek_shared() : &v;
    if (s && s->is_string()) {
      text.append(s->as_string().view());
    } else {
      // These kinds are formatted without a call, unless a script function named to_string exists,
      // which then must be asked for them as well.
      Kind k = v.kind();
      bool plain = k == Kind::unit || k == Kind::boolean || k == Kind::character ||
                   k == Kind::integer || k == Kind::floating;
      if (plain && !find_script_fn_by_name("to_string")) {
        std::string t;
        fmt_display_dynamic(t, v);
        text.append(t);
      } else {
        text.append(value_to_text("to_string", v, at).view());
      }
    }
    // Checked after each part, so growth stops early and the error names the part at fault: with a
    // bound of 10, two parts of 6 bytes fail at the second.
    if (bounds.string_bytes && text.size() > bounds.string_bytes)
      return fail_at(err_data_too_large("Length of string"), at);
  }
  out = Dynamic::from_string(std::move(text));
  return Flow::normal;
}

Flow Interp::eval_array(const ListNode *l, Dynamic &out) {
  Array arr;
  arr.reserve(l->items.size());
  DataSizes totals;
  for (const NodeP &item : l->items) {
    Dynamic v;
    TRY_FLOW(expr(item.get(), v));
    v = std::move(v).flatten();
    // The totals grow item by item, each adding one for itself and whatever it holds. An array
    // over the limit therefore fails at the offending item, before the later items are evaluated.
    if (measure_limits) {
      DataSizes s = calc_data_sizes(v);
      totals.arrays += s.arrays + 1;
      totals.maps += s.maps;
      totals.strings += s.strings;
      if (auto e = check_data_sizes(engine.limits, totals))
        return fail_at(std::move(e), item->pos);
    }
    arr.push_back(std::move(v));
  }
  out = Dynamic::from_array(std::move(arr));
  if (reference_containers)
    adopt_references(out);
  return Flow::normal;
}

Flow Interp::eval_map(const MapLitNode *m, Dynamic &out) {
  // The template belongs to the node and serves each evaluation, so the entries are written into a
  // clone of it.
  ScriptMap map = m->templ.clone();
  DataSizes totals;
  for (const auto &[key, value_expr] : m->entries) {
    Dynamic v;
    TRY_FLOW(expr(value_expr.get(), v));
    v = std::move(v).flatten();
    if (measure_limits) {
      // As in eval_array, but the entry itself counts towards the map total, while arrays and
      // strings inside it go to their own totals.
      DataSizes s = calc_data_sizes(v);
      totals.maps += s.maps + 1;
      totals.arrays += s.arrays;
      totals.strings += s.strings;
      if (auto e = check_data_sizes(engine.limits, totals))
        return fail_at(std::move(e), value_expr->pos);
    }
    map.set(key, std::move(v));
  }
  out = Dynamic::from_map(std::move(map));
  if (reference_containers)
    adopt_references(out);
  return Flow::normal;
}

Flow Interp::eval_logic(const ListNode *l, Dynamic &out) {
  // Takes the first operand that is not unit: for (), 5 and f() the result is 5 and f is not
  // called. The last operand is returned whatever it is.
  if (l->kind == NodeKind::Coalesce) {
    for (std::size_t i = 0; i < l->items.size(); ++i) {
      TRY_FLOW(expr(l->items[i].get(), out));
      // A shared cell that cannot be peeked at counts as not unit and so ends the search.
      const Dynamic *x = out.is_shared() ? out.peek_shared() : &out;
      if (!(x && x->is_unit()) || i + 1 == l->items.size())
        return Flow::normal;
    }
    return Flow::normal;
  }
  bool is_and = l->kind == NodeKind::And;
  for (const NodeP &item : l->items) {
    Dynamic v;
    TRY_FLOW(expr(item.get(), v));
    const Dynamic *b = v.is_shared() ? v.peek_shared() : &v;
    // A shared operand is named by its cell, as a condition names it.
    if (!b || !b->is_bool())
      return fail(err_mismatch(
          "bool", v.is_shared() ? "scrivel::types::SharedCell" : type_name_of(v), item->pos));
    // is_and is the value that lets the loop go on: a false operand settles an And as false, a
    // true one settles an Or as true. The operands after it are not evaluated.
    if (b->as_bool() != is_and) {
      out = Dynamic::from_bool(!is_and);
      return Flow::normal;
    }
  }
  // No operand settled it, so an And is true and an Or is false.
  out = Dynamic::from_bool(is_and);
  return Flow::normal;
}

// Points out at a number where it stands, sparing a copy. A null out with normal flow means
// nothing was evaluated or counted, and the caller must use expr. The pointer is for immediate
// use, since further evaluation may change the variable.
Flow Interp::peek_number(const Node *n, const Dynamic *&out) {
  out = nullptr;
  if (n->kind == NodeKind::Const) {
    const Dynamic &v = static_cast<const ConstNode *>(n)->value;
    if (v.is_int() || v.is_float()) {
      TRY_FLOW(tick(n->pos));
      out = &v;
    }
  } else if (n->kind == NodeKind::Local) {
    auto *l = static_cast<const LocalNode *>(n);
    Dynamic *slot = local_slot(l->offset, l->name);
    if (slot && (slot->is_int() || slot->is_float())) {
      // Counted after the test, not before it: on a miss expr counts the node, which would make
      // two operations of one.
      TRY_FLOW(tick(n->pos));
      out = slot;
    }
  }
  return Flow::normal;
}

Flow Interp::eval_binop(const BinOpNode *b, Dynamic &out) {
  Dynamic lhs, rhs;
  const Dynamic *pa, *pb;
  TRY_FLOW(peek_number(b->lhs.get(), pa));
  if (pa) {
    // A copy now: evaluating the right side may change the variable.
    lhs = pa->clone();
  } else {
    TRY_FLOW(expr(b->lhs.get(), lhs));
    if (lhs.is_shared())
      lhs = std::move(lhs).flatten();
  }
  TRY_FLOW(peek_number(b->rhs.get(), pb));
  if (pb) {
    // Nothing runs between the peek and this use, so the right side needs no copy. int_binop
    // refuses an overflow, such as the largest integer plus 1, and the general path below then
    // deals with it.
    if (direct_operators && lhs.is_int() && pb->is_int() &&
        int_binop(b->op, lhs.as_int(), pb->as_int(), out))
      return Flow::normal;
    rhs = pb->clone();
  } else {
    TRY_FLOW(expr(b->rhs.get(), rhs));
    if (rhs.is_shared())
      rhs = std::move(rhs).flatten();
  }
  return binop_values(b, lhs, rhs, out);
}

// Tries integers, then the built-in operators, then a resolved call. Both operands must be
// temporaries of the caller, as the call receives pointers to them and may change them.
Flow Interp::binop_values(const BinOpNode *b, Dynamic &lhs, Dynamic &rhs, Dynamic &out) {
  if (direct_operators) {
    // Integer and float fast path: no resolution, no call.
    if (lhs.is_int() && rhs.is_int() && int_binop(b->op, lhs.as_int(), rhs.as_int(), out))
      return Flow::normal;
    // Host values skip the built-in operators and go to the call, where their own registered
    // operators can be found.
    if (!lhs.is(Kind::host) && !rhs.is(Kind::host)) {
      EvalErrorPtr err;
      switch (builtin_binary_op(b->op, lhs, rhs, out, err, bounds)) {
      case OpOutcome::ok:
        return Flow::normal;
      case OpOutcome::error:
        return fail_at(std::move(err), b->pos);
      case OpOutcome::none:
        break;
      }
    }
  }
  // Reached with direct operators off, with a host operand, or when the built-in table has no
  // operator for these two types.
  Dynamic *argv[2] = {&lhs, &rhs};
  const CallNode *c = b->call.get();
  return call_fn_by_hashes(c, c->name.view(), false, 0, c->native_hash, argv, false, false, b->op,
                           b->pos, out);
}

Flow Interp::eval_unary(const UnaryNode *u, Dynamic &out) {
  Dynamic v;
  TRY_FLOW(expr(u->operand.get(), v));
  v = std::move(v).flatten();
  if (u->negate) {
    if (v.is_int()) {
      // The smallest integer, -9223372036854775808, has no positive counterpart, as the largest is
      // 9223372036854775807. Negating it would be undefined behaviour in C++, so it is turned into
      // an error first.
      if (v.as_int() == std::numeric_limits<std::int64_t>::min())
        return fail_at(err_negation_overflow(v.as_int()), u->pos);
      out = Dynamic::from_int(-v.as_int());
      return Flow::normal;
    }
    if (v.is_float()) {
      out = Dynamic::from_float(-v.as_float());
      return Flow::normal;
    }
  } else if (v.is_bool()) {
    out = Dynamic::from_bool(!v.as_bool());
    return Flow::normal;
  }
  // Any other operand type goes through the operator's function, with the operand as its one
  // argument.
  Dynamic *argv[1] = {&v};
  const CallNode *c = u->call.get();
  return call_fn_by_hashes(c, c->name.view(), false, 0, c->native_hash, argv, false, false,
                           BinOp::none, u->pos, out);
}

// ---------------------------------------------------------------------------------------
// Statements

Flow Interp::block_slow(const BlockNode *b, Dynamic &out) {
  // These marks are taken before the first statement and restored on each exit, be it an error, a
  // break or a return, so callers need no clean-up of their own.
  std::size_t saved_len = scope.size();
  std::size_t saved_imports = imports.size();
  bool saved_changed = scope_changed;
  std::uint64_t saved_version = env_version;
  // exec_let reads this level to tell whether a constant stands at the top of the script or inside
  // a block.
  if (b->rewind)
    ++scope_level;
  Flow f = Flow::normal;
  // An empty block yields unit; otherwise the value is that of the last statement run.
  out = Dynamic();
  for (const NodeP &s : b->stmts) {
    f = stmt(s.get(), out);
    if (f != Flow::normal)
      break;
  }
  // A block without rewind leaves its variables and imports to the surrounding code.
  if (b->rewind) {
    --scope_level;
    if (imports.size() > saved_imports) {
      imports.resize(saved_imports);
      import_names.resize(saved_imports);
      // With the block's imports gone, the environment is again the one the saved version stood
      // for, so a remembered match in callback_environment_is_running is good again.
      env_version = saved_version;
    }
    scope_changed = saved_changed;
    scope.rewind(saved_len);
  }
  return f;
}

// Unlike block, this neither rewinds the scope nor raises scope_level: the script's variables
// remain after the run, and constants declared here count as global.
Flow Interp::top_level(const BlockNode *b, Dynamic &out) {
  out = Dynamic();
  for (const NodeP &s : b->stmts) {
    Flow f = stmt(s.get(), out);
    if (f != Flow::normal)
      return f;
  }
  return Flow::normal;
}

namespace {

// A condition must be a bool, directly or in a shared cell that is not being written.
const Dynamic *as_bool(const Dynamic &v) {
  const Dynamic *b = v.is_shared() ? v.peek_shared() : &v;
  return b && b->is_bool() ? b : nullptr;
}

} // namespace

Flow Interp::condition(const Node *n, bool &result) {
  // When fast_compare declines it has counted nothing, so the general path can start over without
  // evaluating or counting an operand twice.
  if (n->kind == NodeKind::BinOp && static_cast<const BinOpNode *>(n)->number_compare &&
      fast_compare(*this, static_cast<const BinOpNode *>(n), result))
    return Flow::normal;
  Dynamic value;
  TRY_FLOW(expr(n, value));
  // The pointer leads into value or its cell, so the bool must be read while value is still alive.
  // result is written on normal flow alone.
  const Dynamic *b = as_bool(value);
  if (!b)
    return fail(err_mismatch(
        "bool", value.is_shared() ? "scrivel::types::SharedCell" : type_name_of(value), n->pos));
  result = b->as_bool();
  return Flow::normal;
}

Flow Interp::stmt_slow(const Node *n, Dynamic &out) {
  // Expression kinds precede Noop in NodeKind, and this test depends on that order. It comes
  // before the tick because expr counts the node itself.
  if (n->kind < NodeKind::Noop) {
    // An expression statement written directly (lowering marks the usual ones ExprStmt).
    TRY_FLOW(expr(n, out));
    out = std::move(out).flatten();
    return Flow::normal;
  }
  TRY_FLOW(tick(n->pos));
  switch (n->kind) {
  case NodeKind::Noop:
    out = Dynamic();
    return Flow::normal;
  case NodeKind::ExprStmt: {
    auto *e = static_cast<const JumpNode *>(n);
    TRY_FLOW(expr(e->value.get(), out));
    if (out.is_shared())
      out = std::move(out).flatten();
    return Flow::normal;
  }
  case NodeKind::Block: {
    auto *b = static_cast<const BlockNode *>(n);
    if (b->stmts.empty()) {
      out = Dynamic();
      return Flow::normal;
    }
    return block(b, out);
  }
  case NodeKind::If:
    return exec_if(static_cast<const IfNode *>(n), out);
  case NodeKind::Switch:
    return exec_switch(static_cast<const SwitchNode *>(n), out);
  case NodeKind::While:
    out = Dynamic();
    return exec_while(static_cast<const LoopNode *>(n), out);
  case NodeKind::Do:
    out = Dynamic();
    return exec_do(static_cast<const LoopNode *>(n), out);
  case NodeKind::For:
    out = Dynamic();
    return exec_for(static_cast<const ForNode *>(n), out);
  case NodeKind::Let:
    out = Dynamic();
    return exec_let(static_cast<const LetNode *>(n));
  case NodeKind::Assign:
    out = Dynamic();
    return exec_assign(static_cast<const AssignNode *>(n));
  case NodeKind::Try:
    return exec_try(static_cast<const TryNode *>(n), out);
  case NodeKind::Break: {
    auto *j = static_cast<const JumpNode *>(n);
    // The value waits in flow_value until the enclosing loop collects it. flag is true for break
    // and false for continue.
    TRY_FLOW(eval_optional_expr(j->value.get(), flow_value));
    return j->flag ? Flow::break_loop : Flow::continue_loop;
  }
  case NodeKind::Return: {
    auto *j = static_cast<const JumpNode *>(n);
    // Evaluated into a local first, so flow_value is set after the expression has finished and
    // nothing it runs can overwrite the result.
    Dynamic v;
    TRY_FLOW(eval_optional_expr(j->value.get(), v));
    v = std::move(v).flatten();
    // The flag marks a throw, which shares this node kind with return: the value goes into a
    // runtime error that exec_try can catch.
    if (j->flag) {
      auto e = EvalError::make(ErrorKind::ErrorRuntime, n->pos);
      e->value = std::move(v);
      return fail(std::move(e));
    }
    flow_value = std::move(v);
    return Flow::return_value;
  }
  case NodeKind::Import:
    out = Dynamic();
    return exec_import(static_cast<const ImportNode *>(n));
  case NodeKind::Export:
    out = Dynamic();
    return exec_export(static_cast<const ExportNode *>(n));
  case NodeKind::Share:
    out = Dynamic();
    return exec_share(static_cast<const ShareNode *>(n));
  default:
    return expr(n, out);
  }
}

Flow Interp::exec_if(const IfNode *n, Dynamic &out) {
  bool c;
  TRY_FLOW(condition(n->cond.get(), c));
  const BlockNode *branch = c ? n->then_block.get() : n->else_block.get();
  // A missing else and an empty branch both yield unit, without the cost of entering a block.
  if (!branch || branch->stmts.empty()) {
    out = Dynamic();
    return Flow::normal;
  }
  return block(branch, out);
}

Flow Interp::exec_switch(const SwitchNode *n, Dynamic &out) {
  Dynamic subject;
  TRY_FLOW(expr(n->subject.get(), subject));
  auto arm_holds = [&](const SwitchArm &arm, bool &holds) -> Flow {
    if (!arm.cond) {
      // An arm without a condition holds, unless lowering marked its condition as known to be
      // false.
      holds = !arm.cond_false;
      return Flow::normal;
    }
    TRY_FLOW(condition(arm.cond.get(), holds));
    return Flow::normal;
  };
  std::int64_t taken = -1;
  // A subject that cannot be hashed matches no case and no range, and goes straight to the
  // default.
  if (dynamic_can_hash(subject)) {
    KeyedHasher h;
    dynamic_hash(subject, h);
    std::uint64_t hash = h.finish();
    bool hit = false;
    // Cases are matched by hash alone. The arms under one hash are tried in order, and the first
    // whose condition holds is taken.
    for (const auto &[key, arms] : n->cases) {
      if (key != hash)
        continue;
      hit = true;
      for (std::size_t a : arms) {
        bool holds;
        TRY_FLOW(arm_holds(n->arms[a], holds));
        if (holds) {
          taken = static_cast<std::int64_t>(a);
          break;
        }
      }
    }
    // Ranges are tried when no case had the subject's hash. If 5 has a case whose condition fails,
    // a range from 0 to 10 is not consulted and the default is taken.
    if (!hit && taken < 0 && (subject.is_int() || subject.is_float())) {
      for (const SwitchRangeArm &r : n->ranges) {
        bool in;
        if (subject.is_int()) {
          std::int64_t v = subject.as_int();
          in = r.start <= v && (r.inclusive ? v <= r.end : v < r.end);
        } else {
          double v = subject.as_float();
          // A float is compared with the bounds as floats: for an exclusive range from 0 to 3, 2.5
          // is inside and 3.0 is not.
          double s = static_cast<double>(r.start), e = static_cast<double>(r.end);
          in = s <= v && (r.inclusive ? v <= e : v < e);
        }
        if (!in)
          continue;
        bool holds;
        TRY_FLOW(arm_holds(n->arms[r.arm], holds));
        if (holds) {
          taken = static_cast<std::int64_t>(r.arm);
          break;
        }
      }
    }
  }
  // def_case is negative when the switch has no default; the result is then unit.
  if (taken < 0)
    taken = n->def_case;
  if (taken < 0) {
    out = Dynamic();
    return Flow::normal;
  }
  return expr(n->arms[static_cast<std::size_t>(taken)].value.get(), out);
}

Flow Interp::exec_while(const LoopNode *n, Dynamic &out) {
  for (;;) {
    // A loop without a condition runs until a break, a return or an error ends it.
    if (n->cond) {
      bool c;
      TRY_FLOW(condition(n->cond.get(), c));
      if (!c)
        return Flow::normal;
    }
    if (n->body->stmts.empty()) {
      // An empty body without a condition evaluates no node, so without this count neither the
      // operation limit nor the progress callback could stop the loop.
      if (!n->cond)
        TRY_FLOW(tick(n->body_pos));
      continue;
    }
    Dynamic v;
    Flow f = block(n->body.get(), v);
    if (f == Flow::continue_loop)
      continue;
    // The break's value becomes the loop's value. When the condition ends the loop, out keeps the
    // unit that stmt_slow put there.
    if (f == Flow::break_loop) {
      out = std::move(flow_value);
      return Flow::normal;
    }
    if (f != Flow::normal)
      return f;
  }
}

Flow Interp::exec_do(const LoopNode *n, Dynamic &out) {
  for (;;) {
    if (!n->body->stmts.empty()) {
      Dynamic v;
      Flow f = block(n->body.get(), v);
      if (f == Flow::break_loop) {
        out = std::move(flow_value);
        return Flow::normal;
      }
      // After `continue` the condition is still evaluated, as after a normal pass.
      if (f != Flow::normal && f != Flow::continue_loop)
        return f;
    } else {
      // An empty body still counts one operation for each pass, in addition to those of the
      // condition.
      TRY_FLOW(tick(n->body_pos));
    }
    bool c;
    TRY_FLOW(condition(n->cond.get(), c));
    // One test serves both forms: with until false the loop ends on a false condition, with until
    // true it ends on a true one.
    if (c == n->until)
      return Flow::normal;
  }
}

Flow Interp::exec_let(const LetNode *n) {
  // Both checks come before the initializer, so a refused declaration does not run its side
  // effects.
  if (!(engine.options & language_options::allow_redeclaration) &&
      scope.find(n->name.view(), floor))
    return fail(EvalError::with_text(ErrorKind::ErrorVariableExists, n->name.str(), n->pos));
  // The limit is the highest count allowed: with a limit of 3, the fourth variable fails.
  if (scope.size() >= engine.limits.variables_limit)
    return fail(EvalError::make(ErrorKind::ErrorTooManyVariables, n->pos));
  Dynamic v;
  TRY_FLOW(expr(n->init.get(), v));
  if (v.is_shared())
    v = std::move(v).flatten();
  // A declared string is the interned text itself, which carries no tag of its own: `let t = s`
  // starts t at tag 0 where other values keep theirs.
  if (v.is_string())
    v.set_tag(0);
  // Such a constant is also stored where eval_qualified_var finds it as global::name. That is done
  // just when some library has functions, because script functions are the ones that need this way
  // in.
  if (n->top_level && n->constant && scope_level == 0) {
    bool any_lib = false;
    for (const auto &l : libs)
      if (l->function_count())
        any_lib = true;
    if (any_lib)
      global_constants_get_or_create(constants).set(n->name, v.clone());
  }
  // v is moved away here, so the clone for the global constants has to be taken before this line.
  scope.push(n->name, std::move(v), n->constant ? ValueAccess::read_only : ValueAccess::read_write);
  // The variable was just pushed, so it is the last entry of the scope.
  if (n->exported)
    scope.add_alias(scope.size() - 1, n->name);
  return Flow::normal;
}

// Creates the map on first use. Environments captured afterwards share it, so the slot must keep
// this same map and not be given a new one.
ScriptMap &global_constants_get_or_create(std::shared_ptr<ScriptMap> &slot) {
  if (!slot)
    slot = std::make_shared<ScriptMap>();
  return *slot;
}

Flow Interp::exec_try(const TryNode *n, Dynamic &out) {
  Flow f = block(n->body.get(), out);
  // Break, continue and return are not errors and pass through a try untouched.
  if (f != Flow::error)
    return f;
  // An error that scripts may not catch stays in the member error and goes on upwards.
  if (!error_is_catchable(*error))
    return f;
  // Moved out before the handler runs, because the handler may raise an error of its own into the
  // same member.
  EvalErrorPtr caught = std::move(error);
  std::size_t saved = scope.size();
  // The variable is pushed outside the handler's block, so that block's rewind does not remove it;
  // the rewind to saved further down does.
  if (!n->var.empty()) {
    if (scope.size() >= engine.limits.variables_limit)
      return fail(EvalError::make(ErrorKind::ErrorTooManyVariables, n->var_pos));
    Dynamic value = error_catch_value(*caught, &source);
    scope.push(n->var, std::move(value));
  }
  Dynamic v;
  Flow g = n->handler->stmts.empty() ? Flow::normal : block(n->handler.get(), v);
  scope.rewind(saved);
  if (g == Flow::normal) {
    // The handler's own value is dropped: a try whose error was caught yields unit.
    out = Dynamic();
    return Flow::normal;
  }
  // A runtime error with a unit value is taken as a bare throw. Any other error from the handler
  // replaces the caught one.
  if (g == Flow::error && error->kind == ErrorKind::ErrorRuntime) {
    const Dynamic *x = error->value.is_shared() ? error->value.peek_shared() : &error->value;
    if (x && x->is_unit()) {
      // A bare `throw` raises the caught error again, at the throw.
      Position at = error->pos;
      error = std::move(caught);
      set_error_position(*error, at);
      return Flow::error;
    }
  }
  return g;
}

// Exports by adding an alias to the variable's scope entry. An empty alias in the node means the
// variable's own name.
Flow Interp::exec_export(const ExportNode *n) {
  auto found = scope.find(n->name.view(), floor);
  if (!found)
    return fail(EvalError::with_text(ErrorKind::ErrorVariableNotFound, n->name.str(), n->name_pos));
  scope.add_alias(*found, n->alias.empty() ? n->name : n->alias);
  return Flow::normal;
}

// Moves each named variable into a shared cell, in place, so that closures and the enclosing code
// see the same value. If a name is missing, those before it stay shared.
Flow Interp::exec_share(const ShareNode *n) {
  for (const auto &[name, pos] : n->names) {
    auto found = scope.find(name.view(), floor);
    if (!found)
      return fail(EvalError::with_text(ErrorKind::ErrorVariableNotFound, name.str(), pos));
    Dynamic &slot = scope.value(*found);
    // A variable already in a plain shared cell is left alone: wrapping it again would part it
    // from closures that hold the first cell. A reference cell does not count as such and is
    // wrapped.
    if (!slot.is_shared() || slot.as_shared().reference)
      slot = Dynamic::make_shared(std::move(slot));
  }
  return Flow::normal;
}

} // namespace scrivel
