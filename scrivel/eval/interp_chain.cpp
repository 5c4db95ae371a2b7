#include "scrivel/api/engine.h"
#include "scrivel/eval/call_cache.h"
#include "scrivel/eval/data_sizes.h"
#include "scrivel/eval/fast_paths.h"
#include "scrivel/eval/interp.h"
#include "scrivel/eval/locals.h"
#include "scrivel/func/script_function.h"
#include "scrivel/module/script_module.h"
#include "scrivel/packages/array_fns.h"
#include "scrivel/types/display.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/host_types.h"
#include "scrivel/types/read_lock.h"
#include "scrivel/types/script_map.h"
#include "scrivel/types/utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace scrivel {

namespace {

struct RangeIndex {
  std::int64_t start = 0, end = 0;
  bool inclusive = false;
};

// An index that is a range of integers: its bounds.
bool range_index(const Dynamic *idx, RangeIndex &out) {
  if (!idx || !idx->is(Kind::host))
    return false;
  const TypeId id = idx->as_host().host_type_id();
  if (id == type_ids::exclusive_range) {
    const ExclusiveRange &r = index_value_as_range(*idx);
    out = {r.start, r.end, false};
    return true;
  }
  if (id == type_ids::inclusive_range) {
    const InclusiveRange &r = index_value_as_range_inclusive(*idx);
    out = {r.start, r.end, true};
    return true;
  }
  return false;
}

std::string text_of(const std::u32string &cs, std::size_t from, std::size_t to) {
  std::string s;
  for (std::size_t i = from; i < to && i < cs.size(); ++i)
    append_utf8(s, cs[i]);
  return s;
}

// Values for a chain's links: inline for short chains, on the heap beyond.
class LinkValues {
public:
  explicit LinkValues(std::size_t n) : p_(small_) {
    if (n > inline_n) {
      big_.resize(n);
      p_ = big_.data();
    }
  }
  Dynamic &operator[](std::size_t i) noexcept { return p_[i]; }
  Dynamic *data() noexcept { return p_; }

private:
  static constexpr std::size_t inline_n = 5;
  Dynamic small_[inline_n];
  std::vector<Dynamic> big_;
  Dynamic *p_;
};

// A value a getter or an indexer handed out along a chain: written back into its owner
// when a later link changed it.
struct WriteBack {
  Dynamic *owner = nullptr;
  std::int32_t owner_temp = -1; // the temporary the owner lives in; -1: a variable
  enum class Via : std::uint8_t { none, property, index } via = Via::none;
  bool changed = false;
};

class WriteBacks {
public:
  explicit WriteBacks(std::size_t n) : p_(small_) {
    if (n > inline_n) {
      big_.resize(n);
      p_ = big_.data();
    }
  }
  WriteBack &operator[](std::size_t i) noexcept { return p_[i]; }
  void mark_changed(std::int32_t temp) noexcept {
    if (temp >= 0)
      p_[temp].changed = true;
  }

private:
  static constexpr std::size_t inline_n = 6;
  WriteBack small_[inline_n];
  std::vector<WriteBack> big_;
  WriteBack *p_;
};

// Whether the method a site just called may have changed its object: a script method, or a
// native method that is not pure; unknown counts as changed.
bool method_may_change(const CallNode *m, std::uint64_t env_version) {
  const CallCache &cache = m->cache;
  if (cache.version != env_version || !cache.fn)
    return true;
  if (cache.ntypes == call_cache::script_fn || cache.ntypes == call_cache::script_method)
    return true;
  return (cache.fn->flags & fn_flags::method) && !(cache.fn->flags & fn_flags::pure);
}

// Shared cells opened along a chain; they count as being written until the chain ends.
struct Guards {
  std::vector<SharedCell *> cells;
  // Reference cells walked through: held, not borrowed, so that a call on the way may read
  // them, and nothing the walk points into goes while it runs.
  std::vector<Dynamic> held;
  ~Guards() {
    for (SharedCell *c : cells)
      c->borrow = 0;
  }
};

// The native function a method site's cache names for this receiver and its N arguments,
// where the general path would go straight to it: not a map (whose properties may hold
// functions), nothing shared. What cached_native checks, with the counts known.
template <std::size_t N>
const ResolvedFn *cached_plain_method(const CallNode &m, std::uint64_t version,
                                      Dynamic *const *argv) {
  const CallCache &c = m.cache;
  if (c.version != version || c.ntypes != N + 1 || N + 1 > call_cache::max_args)
    return nullptr;
  const Dynamic &receiver = *argv[0];
  if (receiver.is(Kind::map) || receiver.is_shared())
    return nullptr;
  // The methods eval_method_call serves itself (call, curry, is_shared of nothing) never reach
  // the call path that fills the site's cache, so a cached entry is never one of them.
  for (std::size_t i = 1; i <= N; ++i)
    if (argv[i]->is_shared())
      return nullptr;
  for (std::size_t i = 0; i <= N; ++i)
    if (c.types[i] != quick_type_id(*argv[i]))
      return nullptr;
  return c.fn;
}

} // namespace

namespace {

// Apart from eval_chain so that the common call pays for no lists and no large frame; one
// per argument count, so that the argument loops unroll.
template <std::size_t N> Flow local_method_call_n(Interp &in, const ChainNode *c, Dynamic &out) {
  const ChainLink &l = c->links[0];
  const CallNode &m = *l.method;
  constexpr std::size_t n = N;
  Dynamic args[N == 0 ? 1 : N];
  // As in the general chain: a call with arguments counts one for working them out.
  if constexpr (N > 0)
    TRY_FLOW(in.tick(l.pos));
  for (std::size_t i = 0; i < n; ++i) {
    const Node *a = m.args[i].get();
    if (a->kind == NodeKind::Local) {
      Dynamic *arg = nullptr;
      TRY_FLOW(open_local(in, static_cast<const LocalNode *>(a), arg));
      args[i] = arg->clone();
    } else {
      TRY_FLOW(in.expr(a, args[i]));
    }
    if (args[i].is_shared())
      args[i] = std::move(args[i]).flatten();
  }
  TRY_FLOW(in.tick(c->base->pos));
  auto *local = static_cast<const LocalNode *>(c->base.get());
  Dynamic *slot = in.local_slot(local->offset, local->name);
  if (!slot)
    return in.fail(
        EvalError::with_text(ErrorKind::ErrorVariableNotFound, local->name.str(), c->base->pos));
  // A shared variable counts as being written until the call is done.
  struct Open {
    SharedCell *cell = nullptr;
    ~Open() {
      if (cell)
        cell->borrow = 0;
    }
  } open;
  // A reference cell, held directly or in the variable's cell, is not opened here: the call
  // borrows it itself (for reading when the method is pure), on a copy of the reference so
  // that a callback may rebind the variable.
  const Dynamic *reference = slot;
  if (reference->is_shared() && !reference->as_shared().reference &&
      reference->as_shared().value.is_reference() && !reference->as_shared().writing())
    reference = &reference->as_shared().value;
  if (reference->is_reference()) {
    Dynamic receiver = reference->clone();
    return in.eval_method_call(&m, receiver, true, std::span<Dynamic>(args, n), l.pos, out);
  }
  if (slot->is_shared()) {
    SharedCell &cell = slot->as_shared();
    if (cell.borrow != 0)
      return in.fail(EvalError::make(ErrorKind::ErrorDataRace));
    cell.borrow = -1;
    open.cell = &cell;
    slot = &cell.value;
  }
  Dynamic *argv[5];
  argv[0] = slot;
  for (std::size_t i = 0; i < n; ++i)
    argv[i + 1] = &args[i];
  std::span<Dynamic *const> list(argv, n + 1);
  // The cached native's call checks the receiver it may have changed; a second check would
  // measure it all again and lose the push's incremental measure.
  if (const ResolvedFn *fn = cached_plain_method<N>(m, in.env_version, argv))
    return call_cached_native_method(in, *fn, m.name.view(), list, l.pos, out);
  TRY_FLOW(in.eval_method_call(&m, *slot, true, std::span<Dynamic>(args, n), l.pos, out));
  if (in.measure_limits)
    if (auto e = in.check_sizes(*slot))
      return in.fail_at(std::move(e), l.pos);
  return Flow::normal;
}

template <std::size_t N> Flow local_method_node(Interp &in, const Node *n, Dynamic &out) {
  TRY_FLOW(in.tick(n->pos));
  return local_method_call_n<N>(in, static_cast<const ChainNode *>(n), out);
}

// a.push(x), x a local or a constant, where the site's cache holds the array push for these
// types: what that cached call does to a writable array when nothing is counted or measured
// and the array has room, without the call. Anything else takes the method call.
Flow local_push_node(Interp &in, const Node *n, Dynamic &out) {
  auto *c = static_cast<const ChainNode *>(n);
  const CallNode &m = *c->links[0].method;
  const CallCache &cache = m.cache;
  if (in.plain && !in.measure_limits && cache.version == in.env_version && cache.ntypes == 2 &&
      cache.fn->native == &array_fns::push && (cache.fn->flags & fn_flags::method) &&
      cache.types[0] == type_ids::array) {
    auto *base = static_cast<const LocalNode *>(c->base.get());
    Dynamic *slot = in.local_slot(base->offset, base->name);
    const Node *a = m.args[0].get();
    const Dynamic *x = nullptr;
    if (a->kind == NodeKind::Const)
      x = &static_cast<const ConstNode *>(a)->value;
    else if (a->kind == NodeKind::Local)
      x = in.local_slot(static_cast<const LocalNode *>(a)->offset,
                        static_cast<const LocalNode *>(a)->name);
    if (slot && x && slot->is_writable(Kind::array) && !x->is_shared() &&
        cache.types[1] == quick_type_id(*x)) {
      Array &items = slot->as_array();
      // At the limit the call gives the error.
      if (!in.bounds.array_items || items.size() < in.bounds.array_items) {
        items.push_back(x->clone());
        note_array_push(items);
        out.clear();
        return Flow::normal;
      }
    }
  }
  return local_method_node<1>(in, n, out);
}

} // namespace

bool is_local_push_stmt(const Node &s) {
  if (s.kind != NodeKind::ExprStmt)
    return false;
  const Node &v = *static_cast<const JumpNode &>(s).value;
  return v.kind == NodeKind::Chain && v.fast == &local_push_node;
}

// Past this many pushes the array grows as it goes: a loop that long runs out of memory either
// way, and should do so where it always did.
constexpr std::uint64_t max_push_reserve = std::uint64_t{1} << 26;

bool push_passes(Interp &in, const Node *s, Dynamic &var, std::int64_t &next, std::int64_t end) {
  auto *c = static_cast<const ChainNode *>(static_cast<const JumpNode *>(s)->value.get());
  const CallNode &m = *c->links[0].method;
  const CallCache &cache = m.cache;
  // What local_push_node asks of the run and of the site: nothing a push changes.
  if (!in.plain || in.measure_limits || cache.version != in.env_version || cache.ntypes != 2 ||
      cache.fn->native != &array_fns::push || !(cache.fn->flags & fn_flags::method) ||
      cache.types[0] != type_ids::array)
    return false;
  auto *base = static_cast<const LocalNode *>(c->base.get());
  Dynamic *slot = in.local_slot(base->offset, base->name);
  const Node *a = m.args[0].get();
  const Dynamic *x = nullptr;
  if (a->kind == NodeKind::Const)
    x = &static_cast<const ConstNode *>(a)->value;
  else if (a->kind == NodeKind::Local)
    x = in.local_slot(static_cast<const LocalNode *>(a)->offset,
                      static_cast<const LocalNode *>(a)->name);
  if (!slot || !x || x == slot || !slot->is_writable(Kind::array))
    return false;
  Array &items = slot->as_array();
  const std::uint64_t limit = in.bounds.array_items;
  const TypeId item_type = cache.types[1];
  bool pushed = false, done = false;
  std::int64_t i = next;
  // Nothing in the body can end the loop early but the limit: the array is made at its final
  // size once rather than regrown (never more than regrowing would reach).
  if (std::uint64_t left = static_cast<std::uint64_t>(end) - static_cast<std::uint64_t>(i) + 1;
      left > 1 && left <= max_push_reserve) {
    std::uint64_t want = items.size() + left;
    if (limit)
      want = std::min<std::uint64_t>(want, limit);
    if (want > items.capacity())
      items.reserve(want);
  }
  for (;; ++i) {
    // The pass as the loop starts it, then the push as local_push_node makes it.
    if (!var.is_plain(Kind::integer))
      break;
    var.int_ref() = i;
    if (x->is_shared() || item_type != quick_type_id(*x) || (limit && items.size() >= limit))
      break;
    items.push_back(x->clone());
    pushed = true;
    if (i == end) {
      done = true;
      break;
    }
  }
  // Only the last push's note is ever read (by a measured run, which never comes here).
  if (pushed)
    note_array_push(items);
  next = i;
  return done;
}

FastFn local_method_path(const ChainNode &c) {
  static constexpr FastFn by_count[] = {&local_method_node<0>, &local_method_node<1>,
                                        &local_method_node<2>, &local_method_node<3>,
                                        &local_method_node<4>};
  const CallNode &m = *c.links[0].method;
  if (m.args.size() == 1 && m.name.view() == "push")
    return &local_push_node;
  return by_count[std::min<std::size_t>(m.args.size(), 4)];
}

[[gnu::noinline]] Flow local_method_call(Interp &in, const ChainNode *c, Dynamic &out) {
  switch (c->links[0].method->args.size()) {
  case 0:
    return local_method_call_n<0>(in, c, out);
  case 1:
    return local_method_call_n<1>(in, c, out);
  case 2:
    return local_method_call_n<2>(in, c, out);
  case 3:
    return local_method_call_n<3>(in, c, out);
  default:
    return local_method_call_n<4>(in, c, out);
  }
}

Flow Interp::eval_method_call(const CallNode *m, Dynamic &object, bool by_ref,
                              std::span<Dynamic> args, Position pos, Dynamic &out) {
  std::string_view name = m->name.view();
  Dynamic *obj = &object;
  if (name == "is_shared" && args.empty()) {
    out = Dynamic::from_bool(object.is_shared());
    return Flow::normal;
  }
  // The pointers are copied out so that no read borrow is held while a call runs.
  auto fn_ptr_copy = [](const Dynamic &v) -> std::optional<FnPtr> {
    if (auto f = read_lock_fn_ptr(v))
      return f->clone();
    return std::nullopt;
  };
  if (name == "curry") {
    std::optional<FnPtr> f = fn_ptr_copy(object);
    if (!f)
      return fail(err_mismatch("Fn", type_name_of(object), pos));
    for (Dynamic &a : args)
      f->curried.push_back(std::move(a));
    out = Dynamic::from_fn_ptr(std::move(*f));
    return Flow::normal;
  }
  if (name == "call") {
    if (std::optional<FnPtr> f = fn_ptr_copy(object))
      return call_fn_ptr(*f, nullptr, args, pos, out);
    if (args.empty() || !args[0].is(Kind::fn_ptr))
      return fail(err_mismatch("Fn", type_name_of(args.empty() ? object : args[0]), pos));
    FnPtr f = args[0].as_fn_ptr().clone();
    return call_fn_ptr(f, obj, args.subspan(1), pos, out);
  }
  std::optional<FnPtr> method;
  if (auto map = read_lock_map(object))
    if (const Dynamic *prop = map->find(name))
      method = fn_ptr_copy(*prop);
  if (method) {
    FnPtr f = std::move(*method);
    std::vector<Dynamic> list;
    for (Dynamic &c : f.curried)
      list.push_back(std::move(c));
    f.curried.clear();
    for (Dynamic &a : args)
      list.push_back(std::move(a));
    if (f.script_body) {
      std::size_t p = f.script_body->params.size();
      // A gathering parameter takes its list also when the count matches: m(...r) called
      // with one argument gets [x], not x.
      if (p > 0 && f.script_body->params.back().view().starts_with("__rest_")) {
        Array rest;
        for (std::size_t i = p - 1; i < list.size(); ++i)
          rest.push_back(std::move(list[i]));
        list.resize(p - 1);
        list.push_back(Dynamic::from_array(std::move(rest)));
      } else if (p != list.size()) {
        list.resize(p);
      }
      std::vector<Dynamic *> argv;
      argv.reserve(list.size());
      for (Dynamic &v : list)
        argv.push_back(&v);
      ++call_level;
      // `this` is the reference itself, so that the method hands out the same object.
      Dynamic *map_obj =
          object.is_shared() && !object.is_reference() ? &object.as_shared().value : &object;
      Flow r = run_script_fn(*f.script_body, f.environment.get(), argv, map_obj, false, pos, out);
      --call_level;
      return r;
    }
    return call_fn_ptr(f, obj, list, pos, out);
  }
  Dynamic *small[6];
  std::vector<Dynamic *> many;
  Dynamic **argv = small;
  if (args.size() + 1 > 6) {
    many.resize(args.size() + 1);
    argv = many.data();
  }
  argv[0] = obj;
  for (std::size_t i = 0; i < args.size(); ++i)
    argv[i + 1] = &args[i];
  return call_fn_by_hashes(m, name, m->has_script_hash, m->script_hash, m->native_hash,
                           std::span<Dynamic *const>(argv, args.size() + 1), by_ref, true,
                           BinOp::none, pos, out);
}

// One evaluation of a dot and index chain: its links taken in turn from the base, with the
// temporaries that accessors hand out and the shared cells opened on the way.
class ChainWalk {
public:
  ChainWalk(Interp &in, const ChainNode *c, Dynamic *assign_value, BinOp op, Position op_pos)
      : in_(in), c_(c), assign_value_(assign_value), op_(op), op_pos_(op_pos),
        nlinks_(c->links.size()), index_values_(nlinks_), method_args_(method_arg_count(c)),
        temps_(nlinks_ + 1), backs_(nlinks_ + 1) {}

  Flow run(Dynamic &out);

private:
  static std::size_t method_arg_count(const ChainNode *c) {
    std::size_t n = 0;
    for (const ChainLink &l : c->links)
      if (l.kind == ChainLink::Kind::method)
        n += l.method->args.size();
    return n;
  }
  Flow evaluate_operands();
  Flow start_at_base();
  Flow open_cell(Dynamic *&v, bool up_to_object = false);
  Flow assign_into(Dynamic &slot, Position at);
  Flow property(std::size_t i, const ChainLink &l, bool assigning);
  Flow get_property(const ChainLink &l, bool by_ref, Dynamic &out);
  Flow method(std::size_t i, const ChainLink &l);
  Flow index(std::size_t i, const ChainLink &l, bool assigning);
  Flow index_item(std::size_t i, const ChainLink &l, bool assigning, Dynamic &idx,
                  const Dynamic *idx_inner);
  Flow index_string(std::size_t i, const ChainLink &l, bool assigning, Dynamic &idx,
                    const Dynamic *idx_inner);
  Flow index_bits(std::size_t i, const ChainLink &l, bool assigning, Dynamic &idx,
                  const Dynamic *idx_inner);
  Flow index_map(std::size_t i, const ChainLink &l, bool assigning, Dynamic &idx,
                 const Dynamic *idx_inner);
  Flow index_by_indexer(std::size_t i, const ChainLink &l, bool assigning, Dynamic &idx);
  Flow write_back();
  // Where a refused write is reported: the start of the written place.
  Position root_at() const { return c_->base->pos; }
  [[gnu::cold, gnu::noinline]] Flow refuse_constant();
  // Where a value that its place cannot hold is reported: the assignment, as for the size and
  // arithmetic errors of a store.
  Position assign_at(const ChainLink &l) const { return op_pos_.is_none() ? l.pos : op_pos_; }
  // The current value is now the temporary of link i.
  void take_temp(std::size_t i) {
    cur_ = &temps_[i];
    cur_is_ref_ = false;
    cur_temp_ = static_cast<std::int32_t>(i);
  }

  Interp &in_;
  const ChainNode *c_;
  Dynamic *assign_value_;
  BinOp op_;
  // The assignment operator's position; none when unknown.
  Position op_pos_;
  std::size_t nlinks_;
  // Every index and argument of the chain is evaluated before any link is taken; the
  // methods' arguments lie one after another, link by link.
  LinkValues index_values_;
  LinkValues method_args_;
  LinkValues temps_;
  WriteBacks backs_;
  Guards guards_;
  // The temporary the current value lives in (-1: a variable or `this`).
  std::int32_t cur_temp_ = -1;
  std::size_t next_arg_ = 0;
  Dynamic *cur_ = nullptr;
  bool cur_is_ref_ = true;
  // The reference cell the current value is the inside of.
  SharedCell *cur_reference_ = nullptr;
  Dynamic *cur_root_ = nullptr;
  ImmutableString base_name_;
};

Flow ChainWalk::refuse_constant() {
  return in_.fail(
      EvalError::with_text(ErrorKind::ErrorAssignmentToConstant, base_name_.str(), root_at()));
}

Flow ChainWalk::evaluate_operands() {
  // One link alone with nothing to work out (a property, a method without arguments, a
  // literal index) counts nothing here; otherwise every link counts one operation, and so does
  // each value worked out.
  if (nlinks_ == 1) {
    const ChainLink &l = c_->links[0];
    if (l.kind == ChainLink::Kind::property ||
        (l.kind == ChainLink::Kind::method && l.method->args.empty()))
      return Flow::normal;
    if (l.kind == ChainLink::Kind::index && l.index->kind == NodeKind::Const &&
        static_cast<const ConstNode *>(l.index.get())->value.is_scalar()) {
      index_values_[0] = static_cast<const ConstNode *>(l.index.get())->value.clone();
      return Flow::normal;
    }
  }
  for (std::size_t i = 0, next = 0; i < nlinks_; ++i) {
    const ChainLink &l = c_->links[i];
    TRY_FLOW(in_.tick(l.pos));
    if (l.kind == ChainLink::Kind::index) {
      TRY_FLOW(in_.expr(l.index.get(), index_values_[i]));
      index_values_[i] = std::move(index_values_[i]).flatten();
    } else if (l.kind == ChainLink::Kind::method) {
      for (const NodeP &a : l.method->args) {
        Dynamic &v = method_args_[next++];
        TRY_FLOW(in_.expr(a.get(), v));
        v = std::move(v).flatten();
      }
    }
  }
  return Flow::normal;
}

Flow ChainWalk::start_at_base() {
  const Node *base = c_->base.get();
  if (base->kind == NodeKind::Local || base->kind == NodeKind::Named) {
    TRY_FLOW(in_.tick(base->pos));
    if (base->kind == NodeKind::Local) {
      auto *l = static_cast<const LocalNode *>(base);
      base_name_ = l->name;
      cur_ = in_.local_slot(l->offset, l->name);
    } else {
      base_name_ = static_cast<const NamedNode *>(base)->name;
      if (auto found = in_.scope.find(base_name_.view(), in_.floor))
        cur_ = &in_.scope.value(*found);
    }
    if (!cur_) {
      if (assign_value_)
        return in_.fail(
            EvalError::with_text(ErrorKind::ErrorVariableNotFound, base_name_.str(), base->pos));
      TRY_FLOW(in_.eval_var(base, temps_[nlinks_]));
      take_temp(nlinks_);
    }
  } else if (base->kind == NodeKind::This) {
    TRY_FLOW(in_.tick(base->pos));
    if (!in_.this_ptr)
      return in_.fail(EvalError::make(ErrorKind::ErrorUnboundThis, base->pos));
    cur_ = in_.this_ptr;
  } else {
    TRY_FLOW(in_.expr(base, temps_[nlinks_]));
    temps_[nlinks_] = std::move(temps_[nlinks_]).flatten();
    take_temp(nlinks_);
  }
  cur_root_ = cur_is_ref_ ? cur_ : nullptr;
  return Flow::normal;
}

// Up to the object: a store replaces the object (a reference cell) a slot holds and leaves the
// object itself to its other holders.
Flow ChainWalk::open_cell(Dynamic *&v, bool up_to_object) {
  cur_reference_ = nullptr;
  while (v->is_shared()) {
    SharedCell &cell = v->as_shared();
    if (cell.reference && up_to_object)
      break;
    if (cell.reference) {
      guards_.held.push_back(v->clone());
      cur_reference_ = &cell;
      v = &cell.value;
      continue;
    }
    // A variable's cell that holds a reference cell is only read through.
    if (!up_to_object && cell.value.is_reference() && cell.borrow >= 0) {
      v = &cell.value;
      continue;
    }
    if (cell.borrow != 0)
      return in_.fail(EvalError::make(ErrorKind::ErrorDataRace));
    cell.borrow = -1;
    guards_.cells.push_back(&cell);
    v = &cell.value;
  }
  return Flow::normal;
}

// Stores into a slot: "=" or a compound operator, refusing constants.
Flow ChainWalk::assign_into(Dynamic &slot, Position at) {
  Dynamic *target = &slot;
  TRY_FLOW(open_cell(target, true));
  if (target->is_read_only() || slot.is_read_only())
    return refuse_constant();
  if (op_ == BinOp::none) {
    *target = std::move(*assign_value_);
    return Flow::normal;
  }
  const Position op_at = op_pos_.is_none() ? at : op_pos_;
  if (in_.direct_operators) {
    EvalErrorPtr err;
    switch (builtin_op_assign(op_, *target, *assign_value_, err, in_.bounds)) {
    case OpOutcome::ok:
      return Flow::normal;
    case OpOutcome::error:
      return in_.fail_at(std::move(err), op_at);
    case OpOutcome::none:
      break;
    }
  }
  // A registered compound function, else the binary operator and a plain store: as for a
  // variable.
  Dynamic *cargv[2] = {target, assign_value_};
  const std::string_view compound = binop_text(op_);
  const std::uint64_t compound_hash = fn_name_hash({}, compound, 2);
  if (in_.resolve_native(compound_hash, cargv) ||
      (!in_.direct_operators &&
       has_builtin_op_assign(op_, target->kind(), assign_value_->kind()))) {
    Dynamic ignored;
    return in_.call_fn_by_hashes(nullptr, compound, false, 0, compound_hash, cargv, true, false,
                                 op_, op_at, ignored);
  }
  Dynamic current = target->clone();
  Dynamic *argv[2] = {&current, assign_value_};
  Dynamic result;
  std::string_view bin = binop_text(compound_base(op_));
  TRY_FLOW(in_.call_fn_by_hashes(nullptr, bin, false, 0, fn_name_hash({}, bin, 2), argv, false,
                                 false, compound_base(op_), op_at, result));
  *target = std::move(result).flatten();
  return Flow::normal;
}

Flow ChainWalk::property(std::size_t i, const ChainLink &l, bool assigning) {
  if (assigning && cur_reference_ && cur_reference_->borrow != 0)
    return in_.fail(EvalError::make(ErrorKind::ErrorDataRace, l.pos));
  if (cur_->is(Kind::map)) {
    ScriptMap &m = cur_->as_map();
    if (assigning) {
      if (cur_->is_read_only())
        return refuse_constant();
      TRY_FLOW(assign_into(m.get_or_insert(l.name), l.pos));
      return Flow::normal;
    }
    Dynamic *found = m.find(l.name.view());
    if (!found) {
      if (in_.engine.options & language_options::missing_property_is_error)
        return in_.fail(
            EvalError::with_text(ErrorKind::ErrorPropertyNotFound, l.name.str(), l.pos));
      temps_[i] = Dynamic();
      take_temp(i);
    } else {
      cur_ = found;
    }
    return Flow::normal;
  }
  if (assigning) {
    if (op_ != BinOp::none) {
      // The getter's value is worked on as a variable would be: the fast paths and the type's
      // own compound operator come before the binary one.
      Dynamic current;
      TRY_FLOW(get_property(l, true, current));
      TRY_FLOW(assign_into(current, l.pos));
      *assign_value_ = std::move(current);
    }
    Dynamic value = std::move(*assign_value_);
    Dynamic *sargv[2] = {cur_, &value};
    Dynamic ignored;
    Flow f = in_.call_by_name(l.setter.view(), sargv, false, true, false, l.pos, ignored);
    if (f == Flow::error && in_.error->kind == ErrorKind::ErrorDotExpr) {
      EvalErrorPtr setter_error = std::move(in_.error);
      Dynamic key = Dynamic::from_string(l.name);
      Dynamic *iargv[3] = {cur_, &key, &value};
      Flow g = in_.call_by_name("index$set$", iargv, false, true, false, l.pos, ignored);
      if (g == Flow::error && in_.error->kind == ErrorKind::ErrorIndexingType)
        return in_.fail(std::move(setter_error));
      TRY_FLOW(g);
      return Flow::normal;
    }
    TRY_FLOW(f);
    return Flow::normal;
  }
  backs_[i] = {cur_, cur_temp_, WriteBack::Via::property, false};
  TRY_FLOW(get_property(l, cur_is_ref_, temps_[i]));
  take_temp(i);
  return Flow::normal;
}

// The getter's value, or the indexer's by the property's name when the type has no getter.
Flow ChainWalk::get_property(const ChainLink &l, bool by_ref, Dynamic &out) {
  Dynamic *gargv[1] = {cur_};
  // Most host objects' properties have no getter and are read by indexing: the getter's
  // failure (its message) is made only when indexing fails too.
  if (l.getter_hash && in_.finds_no_getter(l.getter.view(), l.getter_hash, gargv, by_ref)) {
    TRY_FLOW(in_.tick(l.pos));
    Dynamic key = Dynamic::from_string(l.name);
    Dynamic *iargv[2] = {cur_, &key};
    Flow g = in_.call_by_name("index$get$", iargv, false, by_ref, false, l.pos, out);
    if (g == Flow::error && in_.error->kind == ErrorKind::ErrorIndexingType)
      return in_.read_missing_property(l.getter.view(), *cur_, by_ref, l.pos, out);
    return g;
  }
  Flow f = in_.call_by_name(l.getter.view(), gargv, false, by_ref, false, l.pos, out);
  if (f != Flow::error || in_.error->kind != ErrorKind::ErrorDotExpr)
    return f;
  EvalErrorPtr getter_error = std::move(in_.error);
  Dynamic key = Dynamic::from_string(l.name);
  Dynamic *iargv[2] = {cur_, &key};
  Flow g = in_.call_by_name("index$get$", iargv, false, by_ref, false, l.pos, out);
  if (g == Flow::error && in_.error->kind == ErrorKind::ErrorIndexingType)
    return in_.fail(std::move(getter_error));
  return g;
}

Flow ChainWalk::method(std::size_t i, const ChainLink &l) {
  std::span<Dynamic> args(method_args_.data() + next_arg_, l.method->args.size());
  next_arg_ += args.size();
  if (cur_reference_) {
    // On a reference cell the call borrows it itself: for reading when the method is pure.
    Dynamic receiver = guards_.held.back().clone();
    TRY_FLOW(in_.eval_method_call(l.method.get(), receiver, true, args, l.pos, temps_[i]));
    take_temp(i);
    return Flow::normal;
  }
  TRY_FLOW(in_.eval_method_call(l.method.get(), *cur_, cur_is_ref_, args, l.pos, temps_[i]));
  if (method_may_change(l.method.get(), in_.env_version))
    backs_.mark_changed(cur_temp_);
  if (cur_is_ref_ && in_.measure_limits)
    if (auto e = in_.check_sizes(*cur_))
      return in_.fail_at(std::move(e), l.pos);
  take_temp(i);
  return Flow::normal;
}

// An element of an array or a byte of a blob; negative positions count from the end.
Flow ChainWalk::index_item(std::size_t i, const ChainLink &l, bool assigning, Dynamic &idx,
                           const Dynamic *idx_inner) {
  if (!idx_inner || !idx_inner->is_int())
    return in_.fail(err_mismatch("i64", in_.type_name_of(idx), l.pos));
  std::int64_t k = idx_inner->as_int();
  std::size_t len = cur_->is(Kind::array) ? cur_->as_array().size() : cur_->as_blob().size();
  std::int64_t at = k;
  if (at < 0 && static_cast<std::uint64_t>(-(at + 1)) < len)
    at += static_cast<std::int64_t>(len);
  if (k >= 0 && static_cast<std::uint64_t>(k) >= len && cur_->is(Kind::array) &&
      (in_.engine.options & language_options::open_ended_arrays)) {
    if (!assigning) {
      temps_[i] = Dynamic();
      take_temp(i);
      return Flow::normal;
    }
    if (cur_->is_read_only())
      return refuse_constant();
    // Bounded before it grows: a store at a huge index must not take the memory first.
    if (in_.bounds.array_items && static_cast<std::uint64_t>(k) >= in_.bounds.array_items)
      return in_.fail_at(err_data_too_large("Size of array/BLOB"), l.pos);
    cur_->as_array().resize(static_cast<std::size_t>(k) + 1);
    len = static_cast<std::size_t>(k) + 1;
  }
  if (at < 0 || static_cast<std::uint64_t>(at) >= len)
    return in_.fail(err_bounds(ErrorKind::ErrorArrayBounds, len, k, l.pos));
  if (cur_->is(Kind::array)) {
    Dynamic &elem = cur_->as_array()[static_cast<std::size_t>(at)];
    if (assigning) {
      if (cur_->is_read_only())
        return refuse_constant();
      TRY_FLOW(assign_into(elem, l.pos));
    } else {
      cur_ = &elem;
    }
  } else {
    std::uint8_t &byte = cur_->as_blob()[static_cast<std::size_t>(at)];
    if (assigning) {
      if (cur_->is_read_only())
        return refuse_constant();
      Dynamic v = Dynamic::from_int(byte);
      Dynamic *saved = assign_value_;
      TRY_FLOW(assign_into(v, l.pos));
      assign_value_ = saved;
      if (!v.is_int())
        return in_.fail(err_mismatch("INT", in_.type_name_of(v), assign_at(l)));
      byte = static_cast<std::uint8_t>(v.as_int() & 0xff);
    } else {
      temps_[i] = Dynamic::from_int(byte);
      take_temp(i);
    }
  }
  return Flow::normal;
}

// A char of a string, or a run of them by a range.
Flow ChainWalk::index_string(std::size_t i, const ChainLink &l, bool assigning, Dynamic &idx,
                             const Dynamic *idx_inner) {
  std::u32string cs = utf8_chars(cur_->as_string().view());
  std::int64_t len = static_cast<std::int64_t>(cs.size());
  if (idx_inner && idx_inner->is_int()) {
    std::int64_t k = idx_inner->as_int();
    std::int64_t at = k < 0 ? len + k : k;
    if (at < 0 || at >= len)
      return in_.fail(err_bounds(ErrorKind::ErrorStringBounds, cs.size(), k, l.pos));
    if (assigning) {
      if (cur_->is_read_only())
        return refuse_constant();
      Dynamic v = Dynamic::from_char(cs[static_cast<std::size_t>(at)]);
      TRY_FLOW(assign_into(v, l.pos));
      if (!v.is(Kind::character))
        return in_.fail(err_mismatch("char", in_.type_name_of(v), assign_at(l)));
      cs[static_cast<std::size_t>(at)] = v.as_char();
      *cur_ = Dynamic::from_text(text_of(cs, 0, cs.size()));
    } else {
      temps_[i] = Dynamic::from_char(cs[static_cast<std::size_t>(at)]);
      take_temp(i);
    }
    return Flow::normal;
  }
  RangeIndex range;
  if (!range_index(idx_inner, range))
    return in_.fail(err_mismatch("i64", in_.type_name_of(idx), l.pos));
  std::int64_t start = range.start;
  std::int64_t end = range.end;
  const bool inclusive = range.inclusive;
  if (start < 0) {
    start += len;
    if (start < 0)
      return in_.fail(err_bounds(ErrorKind::ErrorStringBounds, cs.size(), range.start, l.pos));
  }
  if (end < 0)
    end = std::max<std::int64_t>(0, end + len);
  std::int64_t count = inclusive ? end - start + 1 : end - start;
  if (count < 0)
    count = 0;
  std::size_t from = static_cast<std::size_t>(std::min(start, len));
  std::size_t to = static_cast<std::size_t>(std::min<std::int64_t>(len, start + count));
  if (assigning) {
    if (cur_->is_read_only())
      return refuse_constant();
    // A compound operator works on the characters the range holds, as on any other place.
    Dynamic v = op_ == BinOp::none ? Dynamic() : Dynamic::from_text(text_of(cs, from, to));
    TRY_FLOW(assign_into(v, l.pos));
    // A range that ends before it starts is empty: the value goes in at its start and the
    // rest stays as it was (taking the rest from its end instead would repeat characters).
    std::string replacement = display_text(v);
    *cur_ = Dynamic::from_text(text_of(cs, 0, from) + replacement + text_of(cs, to, cs.size()));
  } else {
    temps_[i] = Dynamic::from_text(text_of(cs, from, to));
    take_temp(i);
  }
  return Flow::normal;
}

// A bit of an integer, or a field of bits by a range.
Flow ChainWalk::index_bits(std::size_t i, const ChainLink &l, bool assigning, Dynamic &idx,
                           const Dynamic *idx_inner) {
  if (idx_inner && idx_inner->is_int()) {
    std::int64_t k = idx_inner->as_int();
    if (k < -64 || k > 63)
      return in_.fail(err_bounds(ErrorKind::ErrorBitFieldBounds, 64, k, l.pos));
    unsigned bit = static_cast<unsigned>(k < 0 ? 64 + k : k);
    std::uint64_t bits = static_cast<std::uint64_t>(cur_->as_int());
    if (assigning) {
      if (cur_->is_read_only())
        return refuse_constant();
      Dynamic v = Dynamic::from_bool((bits >> bit) & 1);
      TRY_FLOW(assign_into(v, l.pos));
      if (!v.is_bool())
        return in_.fail(err_mismatch("bool", in_.type_name_of(v), assign_at(l)));
      bits = v.as_bool() ? bits | (std::uint64_t{1} << bit) : bits & ~(std::uint64_t{1} << bit);
      cur_->int_ref() = static_cast<std::int64_t>(bits);
    } else {
      temps_[i] = Dynamic::from_bool((bits >> bit) & 1);
      take_temp(i);
    }
    return Flow::normal;
  }
  RangeIndex range;
  if (!range_index(idx_inner, range))
    return in_.fail(err_mismatch("i64", in_.type_name_of(idx), l.pos));
  std::int64_t start = range.start;
  std::int64_t end = range.end;
  const bool inclusive = range.inclusive;
  if (start < 0 || start >= 64)
    return in_.fail(err_bounds(ErrorKind::ErrorBitFieldBounds, 64, start, l.pos));
  if (end == std::numeric_limits<std::int64_t>::max())
    end = 64;
  else if (inclusive)
    end += 1;
  if (end > 64 || end < 0)
    return in_.fail(err_bounds(ErrorKind::ErrorBitFieldBounds, 64, range.end, l.pos));
  unsigned width = end > start ? static_cast<unsigned>(end - start) : 0;
  std::uint64_t mask =
      width == 0 ? 0
                 : (width >= 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << width) - 1)) << start;
  std::uint64_t bits = static_cast<std::uint64_t>(cur_->as_int());
  if (assigning) {
    if (cur_->is_read_only())
      return refuse_constant();
    Dynamic v = Dynamic::from_int(static_cast<std::int64_t>((bits & mask) >> start));
    TRY_FLOW(assign_into(v, l.pos));
    if (!v.is_int())
      return in_.fail(err_mismatch("integer", in_.type_name_of(v), assign_at(l)));
    bits = (bits & ~mask) | ((static_cast<std::uint64_t>(v.as_int()) << start) & mask);
    cur_->int_ref() = static_cast<std::int64_t>(bits);
  } else {
    std::int64_t field =
        width == 0 ? 0 : static_cast<std::int64_t>(bits << (64 - end)) >> (64 - width);
    temps_[i] = Dynamic::from_int(field);
    take_temp(i);
  }
  return Flow::normal;
}

// A property of a map by a string index.
namespace {

// The text a number or a boolean keys a map by: integers and whole floats without a fraction,
// other floats by their shortest form, as a by-reference language writes them.
std::optional<std::string> key_text(const Dynamic &k) {
  if (k.is_int())
    return std::to_string(k.as_int());
  if (k.is(Kind::boolean))
    return k.as_bool() ? "true" : "false";
  if (!k.is_float())
    return std::nullopt;
  const double d = k.as_float();
  if (std::isnan(d))
    return "NaN";
  if (std::isinf(d))
    return d < 0 ? "-Infinity" : "Infinity";
  if (d == std::trunc(d) && std::fabs(d) < 1e21)
    return std::to_string(static_cast<std::int64_t>(d));
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, ec == std::errc() ? end : buf);
}

} // namespace

Flow ChainWalk::index_map(std::size_t i, const ChainLink &l, bool assigning, Dynamic &idx,
                          const Dynamic *idx_inner) {
  if (idx_inner && !idx_inner->is_string() &&
      (in_.engine.options & language_options::text_map_keys))
    if (auto text = key_text(*idx_inner)) {
      idx = Dynamic::from_text(*text);
      idx_inner = &idx;
    }
  if (!idx_inner || !idx_inner->is_string())
    return in_.fail(err_mismatch("string", in_.type_name_of(idx), l.pos));
  ScriptMap &m = cur_->as_map();
  if (assigning) {
    if (cur_->is_read_only())
      return refuse_constant();
    TRY_FLOW(assign_into(m.get_or_insert(idx_inner->as_string()), l.pos));
    return Flow::normal;
  }
  Dynamic *found = m.find(idx_inner->as_string().view());
  if (!found) {
    if (in_.engine.options & language_options::missing_property_is_error)
      return in_.fail(EvalError::with_text(ErrorKind::ErrorPropertyNotFound,
                                           idx_inner->as_string().str(), l.pos));
    temps_[i] = Dynamic();
    take_temp(i);
  } else {
    cur_ = found;
  }
  return Flow::normal;
}

// Any other value: through its registered indexer.
Flow ChainWalk::index_by_indexer(std::size_t i, const ChainLink &l, bool assigning, Dynamic &idx) {
  if (assigning) {
    Dynamic *value = assign_value_;
    Dynamic current;
    if (op_ != BinOp::none) {
      // A compound operator works on the indexer's value; without one the value is stored.
      Dynamic *gargv[2] = {cur_, &idx};
      if (in_.call_by_name("index$get$", gargv, false, true, false, l.pos, current) ==
          Flow::error) {
        in_.error.reset();
      } else {
        TRY_FLOW(assign_into(current, l.pos));
        value = &current;
      }
    }
    Dynamic *argv[3] = {cur_, &idx, value};
    Dynamic ignored;
    TRY_FLOW(in_.call_by_name("index$set$", argv, false, true, false, l.pos, ignored));
    return Flow::normal;
  }
  backs_[i] = {cur_, cur_temp_, WriteBack::Via::index, false};
  Dynamic *argv[2] = {cur_, &idx};
  TRY_FLOW(in_.call_by_name("index$get$", argv, false, cur_is_ref_, false, l.pos, temps_[i]));
  take_temp(i);
  return Flow::normal;
}

Flow ChainWalk::index(std::size_t i, const ChainLink &l, bool assigning) {
  // Taking the element is an operation of its own.
  TRY_FLOW(in_.tick(l.pos));
  if (assigning && cur_reference_ && cur_reference_->borrow != 0)
    return in_.fail(EvalError::make(ErrorKind::ErrorDataRace, l.pos));
  Dynamic &idx = index_values_[i];
  const Dynamic *idx_inner = idx.is_shared() ? idx.peek_shared() : &idx;
  switch (cur_->kind()) {
  case Kind::array:
  case Kind::blob:
    return index_item(i, l, assigning, idx, idx_inner);
  case Kind::string:
    return index_string(i, l, assigning, idx, idx_inner);
  case Kind::integer:
    return index_bits(i, l, assigning, idx, idx_inner);
  case Kind::map:
    return index_map(i, l, assigning, idx, idx_inner);
  default:
    return index_by_indexer(i, l, assigning, idx);
  }
}

// Changed values that accessors handed out go back through their setters, innermost first;
// without a setter or an indexer to take them the change is lost, as for any copy.
Flow ChainWalk::write_back() {
  for (std::size_t k = nlinks_; k-- > 0;) {
    WriteBack &b = backs_[k];
    if (b.via == WriteBack::Via::none || !b.changed)
      continue;
    const ChainLink &l = c_->links[k];
    Dynamic ignored;
    Flow f = Flow::normal;
    if (b.via == WriteBack::Via::property) {
      Dynamic *sargv[2] = {b.owner, &temps_[k]};
      f = in_.call_by_name(l.setter.view(), sargv, false, true, false, l.pos, ignored);
      if (f == Flow::error && in_.error->kind == ErrorKind::ErrorDotExpr) {
        in_.error.reset();
        Dynamic key = Dynamic::from_string(l.name);
        Dynamic *iargv[3] = {b.owner, &key, &temps_[k]};
        f = in_.call_by_name("index$set$", iargv, false, true, false, l.pos, ignored);
      }
    } else {
      Dynamic *iargv[3] = {b.owner, &index_values_[k], &temps_[k]};
      f = in_.call_by_name("index$set$", iargv, false, true, false, l.pos, ignored);
    }
    if (f == Flow::error && in_.error->kind == ErrorKind::ErrorIndexingType) {
      in_.error.reset();
      continue;
    }
    TRY_FLOW(f);
    backs_.mark_changed(b.owner_temp);
  }
  return Flow::normal;
}

Flow ChainWalk::run(Dynamic &out) {
  TRY_FLOW(evaluate_operands());
  TRY_FLOW(start_at_base());
  for (std::size_t i = 0; i < nlinks_; ++i) {
    const ChainLink &l = c_->links[i];
    bool assigning = i + 1 == nlinks_ && assign_value_;
    TRY_FLOW(open_cell(cur_));
    if (assigning)
      backs_.mark_changed(cur_temp_);
    if (l.optional && cur_->is_unit()) {
      // What a method earlier in the chain changed still goes back.
      TRY_FLOW(write_back());
      out = Dynamic();
      return Flow::normal;
    }
    switch (l.kind) {
    case ChainLink::Kind::property:
      TRY_FLOW(property(i, l, assigning));
      break;
    case ChainLink::Kind::method:
      TRY_FLOW(method(i, l));
      break;
    case ChainLink::Kind::index:
      TRY_FLOW(index(i, l, assigning));
      break;
    }
  }
  Dynamic result = assign_value_ ? Dynamic() : cur_->clone();
  TRY_FLOW(write_back());
  if (assign_value_) {
    if (in_.measure_limits && cur_root_)
      if (auto e = in_.check_sizes(*cur_root_))
        return in_.fail_at(std::move(e), op_pos_.is_none() ? c_->links.back().pos : op_pos_);
    out = Dynamic();
    return Flow::normal;
  }
  out = std::move(result);
  return Flow::normal;
}

Flow Interp::eval_chain(const ChainNode *c, Dynamic *assign_value, BinOp op, Dynamic &out,
                        Position op_pos) {
  // A method call on a plain local (a.push(x), s.len()): no lists to build. The general path
  // is a class of its own so that this one pays for none of its frame.
  if (!assign_value && is_local_method_chain(*c))
    return local_method_call(*this, c, out);
  auto general = [&]() __attribute__((noinline))->Flow {
    return ChainWalk(*this, c, assign_value, op, op_pos).run(out);
  };
  return general();
}

} // namespace scrivel
