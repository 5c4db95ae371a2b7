/*
 * Keeps a module's functions, variables and type iterators and finds them by hash, name or type.
 * Registration fills the module's own tables; build_index then flattens these and the sub-modules'
 * tables into the all_ tables for the indexed lookups. Adding a function or sub-module clears
 * indexed_, so build_index must run again before find_indexed shows it, while variables and
 * iterators set on an indexed module go to both places. Registration and indexing share the hash
 * helpers, so their keys must stay in step.
 */
#include "scrivel/module/script_module.h"

#include "scrivel/func/script_function.h"
#include "scrivel/support/internal_error.h"
#include "scrivel/types/keyed_hasher.h"

namespace scrivel {

std::uint64_t arg_types_hash(std::uint64_t base, std::span<const TypeId> types) {
  KeyedHasher h;
  h.update('A');
  for (TypeId t : types)
    h.update(t);
  // With the types fed in order, overloads that share a name and count still get separate keys.
  h.update(types.size());
  return h.finish() ^ base;
}

std::uint64_t fn_name_hash(std::span<const std::string_view> path, std::string_view name,
                           std::size_t num_args) {
  KeyedHasher h;
  h.update('F');
  // Segment 0 is skipped but counted: {"a", "math"} and {"", "math"} both hash "math" and 2, while
  // an empty path hashes 0.
  for (std::size_t i = 1; i < path.size(); ++i)
    h.write_text(path[i]);
  h.update(path.size());
  h.write_text(name);
  h.update(num_args);
  return h.finish();
}

std::uint64_t typed_method_hash(std::uint64_t script_hash, std::string_view type_name) {
  KeyedHasher h;
  h.update('T');
  h.write_text(type_name);
  return h.finish() ^ script_hash;
}

std::uint64_t qualified_var_hash(std::span<const std::string_view> path, std::string_view name) {
  KeyedHasher h;
  h.update('V');
  for (std::size_t i = 1; i < path.size(); ++i)
    h.write_text(path[i]);
  h.update(path.size());
  h.write_text(name);
  return h.finish();
}

void ScriptModule::insert(std::uint64_t hash, RegisteredFn entry) {
  if (functions_.insert_or_assign(hash, std::move(entry)).second)
    order_.push_back(hash);
  indexed_ = false;
  // Reads false until build_index works it out again, even for an entry with global_ns set.
  exposes_global_ = false;
}

void ScriptModule::register_native(const NativeFnDesc &d) {
  std::string_view name = d.name;
  if ((name == "index$get$" && d.param_count == 2) ||
      (name == "index$set$" && d.param_count == 3)) {
    // Both tests above demand at least two parameters, so params[0] exists.
    TypeId first = d.params[0];
    if (first == type_ids::array)
      internal_error("Cannot register indexer for arrays.");
    if (first == type_ids::map)
      internal_error("Cannot register indexer for object maps.");
    if (first == type_ids::string)
      internal_error("Cannot register indexer for strings.");
    if (first == type_ids::integer)
      internal_error("Cannot register indexer for integers.");
  }
  std::uint64_t h1 = fn_name_hash({}, name, d.param_count);
  std::span<const TypeId> params(d.params, d.param_count);
  std::uint64_t full = arg_types_hash(h1, params);
  // Bits 6 and 7 of the name hash pick one of four words, the low six the bit: h1 = 133 sets bit 5
  // of word 2. Different hashes can share a bit, so a set bit means "maybe" to
  // may_have_any_params.
  for (TypeId t : params)
    if (t == type_ids::any)
      any_filter_[(h1 >> 6) & 3] |= std::uint64_t{1} << (h1 & 63);
  auto fn = std::make_shared<ResolvedFn>();
  fn->native = d.fn;
  fn->flags = d.flags;
  // any_params has eight bits, so parameters from the ninth on get no mark.
  for (std::size_t i = 0; i < params.size() && i < 8; ++i)
    if (params[i] == type_ids::any || (i == 0 && (d.flags & fn_flags::receiver_as_held)))
      fn->any_params |= static_cast<std::uint8_t>(1u << i);
  // Taken now, so id must be set before functions are registered.
  fn->source = id;
  RegisteredFn entry{std::move(fn),
                     std::string(name),
                     {params.begin(), params.end()},
                     d.ret,
                     (d.flags & fn_flags::global_ns) != 0,
                     true};
  insert(full, std::move(entry));
}

void ScriptModule::register_natives(std::span<const NativeFnDesc> table) {
  for (const NativeFnDesc &d : table)
    register_native(d);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): callers hand over what they made
void ScriptModule::set_script_fn(std::shared_ptr<const ScriptFunction> fn,
                                 std::shared_ptr<const CapturedEnvironment> env) {
  // No types go into a script function's key: another one with the same name, count and this_type
  // replaces it.
  std::uint64_t key = fn_name_hash({}, fn->name.view(), fn->params.size());
  bool typed = !fn->this_type.empty();
  if (typed)
    key = typed_method_hash(key, fn->this_type.view());
  auto resolved = std::make_shared<ResolvedFn>();
  resolved->script = fn;
  resolved->env = std::move(env);
  resolved->source = id;
  // params stays empty here, so index_into asks the script for the count. A typed method gets
  // global_ns and is thus also indexed under this key.
  RegisteredFn entry{std::move(resolved), fn->name.str(), {},
                     type_ids::any,       typed,          !fn->is_private};
  insert(key, std::move(entry));
}

void ScriptModule::set_var(std::string name, Dynamic value) {
  if (indexed_) {
    // Reached as `alias::name`: one path segment, which the hash leaves out.
    std::string_view own[] = {""};
    // Must come before the moves below, which empty name and value.
    all_variables_.insert_or_assign(qualified_var_hash(own, name), value.clone());
  }
  variables_.insert_or_assign(std::move(name), std::move(value));
}

void ScriptModule::set_type_iterator(TypeId type, IteratorFactory factory) {
  if (indexed_)
    all_type_iterators_[type] = factory;
  type_iterators_[type] = factory;
}

void ScriptModule::set_sub_module(std::string name, std::shared_ptr<ScriptModule> module) {
  sub_modules_.insert_or_assign(std::move(name), std::move(module));
  // The index also holds the sub-modules' entries, so it is now stale.
  indexed_ = false;
}

void ScriptModule::set_custom_type_name(std::string full_name, std::string display_name) {
  custom_types_.insert_or_assign(std::move(full_name), std::move(display_name));
}

void ScriptModule::index_into(const std::vector<std::string_view> &path, const ScriptModule &m) {
  // Sub-modules go first, so the enclosing module's own entry wins when two share an unqualified
  // hash.
  for (const auto &[name, sub] : m.sub_modules_) {
    std::vector<std::string_view> p = path;
    p.push_back(name);
    index_into(p, *sub);
  }
  std::vector<std::string_view> full = path;
  // Qualified hashes skip the first path segment (the module's own import name).
  std::vector<std::string_view> qualified{std::string_view("")};
  // Sub-module "math" gives {"", "math"}, the same hash as a lookup through any import alias.
  qualified.insert(qualified.end(), full.begin(), full.end());
  for (const auto &[name, value] : m.variables_)
    all_variables_.insert_or_assign(qualified_var_hash(qualified, name), value.clone());
  for (const auto &[type, factory] : m.type_iterators_)
    all_type_iterators_[type] = factory;
  for (const auto &[hash, entry] : m.functions_) {
    // Keeps the bare-name hash; a public entry is filed under its qualified one as well.
    if (entry.global_ns)
      all_functions_.insert_or_assign(hash, entry.fn);
    if (entry.is_public) {
      std::uint64_t q =
          fn_name_hash(qualified, entry.name,
                       entry.fn->script ? entry.fn->script->params.size() : entry.params.size());
      if (entry.fn->script) {
        if (!entry.fn->script->this_type.empty())
          q = typed_method_hash(q, entry.fn->script->this_type.view());
      } else {
        q = arg_types_hash(q, entry.params);
      }
      all_functions_.insert_or_assign(q, entry.fn);
    }
  }
}

void ScriptModule::build_index() {
  if (indexed_)
    return;
  all_functions_.clear();
  all_variables_.clear();
  all_type_iterators_.clear();
  index_into({}, *this);
  indexed_ = true;
  exposes_global_ = false;
  // Sub-modules' global functions are indexed but do not set this flag.
  for (const auto &[hash, entry] : functions_)
    if (entry.global_ns)
      exposes_global_ = true;
}

const ResolvedFn *ScriptModule::find_fn(std::uint64_t hash) const noexcept {
  auto it = functions_.find(hash);
  // The table owns the function, so the pointer is good only while the entry stays in place.
  return it == functions_.end() ? nullptr : it->second.fn.get();
}
const std::shared_ptr<const ResolvedFn> *
ScriptModule::find_fn_shared(std::uint64_t hash) const noexcept {
  auto it = functions_.find(hash);
  return it == functions_.end() ? nullptr : &it->second.fn;
}
const std::shared_ptr<const ResolvedFn> *
ScriptModule::find_indexed(std::uint64_t hash) const noexcept {
  // Answers from the last build, whatever indexed_ says.
  auto it = all_functions_.find(hash);
  return it == all_functions_.end() ? nullptr : &it->second;
}
const Dynamic *ScriptModule::find_var(std::string_view name) const noexcept {
  // variables_ has no transparent comparison, unlike custom_types_, so the view must become a
  // string.
  auto it = variables_.find(std::string(name));
  return it == variables_.end() ? nullptr : &it->second;
}
const Dynamic *ScriptModule::find_indexed_var(std::uint64_t hash) const noexcept {
  auto it = all_variables_.find(hash);
  return it == all_variables_.end() ? nullptr : &it->second;
}
IteratorFactory ScriptModule::find_iterator(TypeId type) const noexcept {
  auto it = type_iterators_.find(type);
  return it == type_iterators_.end() ? nullptr : it->second;
}
IteratorFactory ScriptModule::find_indexed_iterator(TypeId type) const noexcept {
  auto it = all_type_iterators_.find(type);
  return it == all_type_iterators_.end() ? nullptr : it->second;
}
const std::string *ScriptModule::custom_type_name(std::string_view full) const noexcept {
  auto it = custom_types_.find(full);
  return it == custom_types_.end() ? nullptr : &it->second;
}

} // namespace scrivel
