#pragma once

#include "scrivel/func/native_fn.h"
#include "scrivel/types/dynamic.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace scrivel {

struct ScriptFunction;
struct CapturedEnvironment;

// Makes an iterator over a value for `for` loops.
// Only the next item: a loop is its one user, so no size hint, advance or nth is kept
// (skipping n items is n calls of next).
class ValueIterator {
public:
  virtual ~ValueIterator() = default;
  // False at the end; an error ends the loop.
  virtual bool next(Dynamic &out) = 0;
};
using IteratorFactory = std::unique_ptr<ValueIterator> (*)(Dynamic value);

// A function found by resolution, with the id of the module it came from.
struct ResolvedFn {
  NativeFn native = nullptr;
  std::uint8_t flags = 0;
  // Bit i: parameter i accepts any value (a shared cell is passed as it is).
  std::uint8_t any_params = 0;
  std::shared_ptr<const ScriptFunction> script;
  std::shared_ptr<const CapturedEnvironment> env;
  ImmutableString source;
  bool is_script() const noexcept { return script != nullptr; }
};

struct RegisteredFn {
  std::shared_ptr<const ResolvedFn> fn;
  std::string name;
  std::vector<TypeId> params;
  TypeId ret = type_ids::any;
  bool global_ns = false;
  bool is_public = true;
};

// Functions, variables and type iterators: the engine's global module, the standard module,
// imported modules and the function library of every compiled script.
class ScriptModule {
public:
  ScriptModule() = default;

  // Registers a table of native functions (namespace and flags per row).
  void register_natives(std::span<const NativeFnDesc> table);
  void register_native(const NativeFnDesc &desc);
  void set_script_fn(std::shared_ptr<const ScriptFunction> fn,
                     std::shared_ptr<const CapturedEnvironment> env = nullptr);
  void set_var(std::string name, Dynamic value);
  void set_type_iterator(TypeId type, IteratorFactory factory);
  void set_sub_module(std::string name, std::shared_ptr<ScriptModule> module);
  void set_custom_type_name(std::string full_name, std::string display_name);
  void build_index();

  // Own table and (after indexing) the flattened index of the module and its sub-modules.
  const ResolvedFn *find_fn(std::uint64_t hash) const noexcept;
  const std::shared_ptr<const ResolvedFn> *find_fn_shared(std::uint64_t hash) const noexcept;
  const std::shared_ptr<const ResolvedFn> *find_indexed(std::uint64_t hash) const noexcept;
  const Dynamic *find_var(std::string_view name) const noexcept;
  const Dynamic *find_indexed_var(std::uint64_t hash) const noexcept;
  IteratorFactory find_iterator(TypeId type) const noexcept;
  IteratorFactory find_indexed_iterator(TypeId type) const noexcept;
  const std::string *custom_type_name(std::string_view full) const noexcept;
  bool may_have_any_params(std::uint64_t name_hash) const noexcept {
    return (any_filter_[(name_hash >> 6) & 3] >> (name_hash & 63)) & 1;
  }
  bool exposes_global_fns() const noexcept { return exposes_global_; }
  bool indexed() const noexcept { return indexed_; }
  bool empty() const noexcept { return functions_.empty() && variables_.empty(); }
  std::size_t function_count() const noexcept { return functions_.size(); }

  const std::map<std::string, Dynamic> &variables() const noexcept { return variables_; }
  const std::map<std::string, std::shared_ptr<ScriptModule>> &sub_modules() const noexcept {
    return sub_modules_;
  }
  const std::unordered_map<std::uint64_t, RegisteredFn> &functions() const noexcept {
    return functions_;
  }
  // Hashes of the functions in the order they were first registered (a later registration
  // with the same signature replaces the body and keeps the place).
  const std::vector<std::uint64_t> &registration_order() const noexcept { return order_; }

  ImmutableString id;
  bool standard = false;

private:
  void insert(std::uint64_t hash, RegisteredFn entry);
  void index_into(const std::vector<std::string_view> &path, const ScriptModule &m);

  std::unordered_map<std::uint64_t, RegisteredFn> functions_;
  std::vector<std::uint64_t> order_;
  std::unordered_map<std::uint64_t, std::shared_ptr<const ResolvedFn>> all_functions_;
  std::unordered_map<std::uint64_t, Dynamic> all_variables_;
  std::map<std::string, Dynamic> variables_;
  std::map<std::string, std::shared_ptr<ScriptModule>> sub_modules_;
  std::map<TypeId, IteratorFactory> type_iterators_;
  std::map<TypeId, IteratorFactory> all_type_iterators_;
  std::map<std::string, std::string, std::less<>> custom_types_;
  std::uint64_t any_filter_[4] = {};
  bool indexed_ = true;
  bool exposes_global_ = false;
};

// 'A', each type word, the count; XOR the base hash.
std::uint64_t arg_types_hash(std::uint64_t base, std::span<const TypeId> types);
std::uint64_t fn_name_hash(std::span<const std::string_view> path, std::string_view name,
                           std::size_t num_args);
std::uint64_t typed_method_hash(std::uint64_t script_hash, std::string_view type_name);
std::uint64_t qualified_var_hash(std::span<const std::string_view> path, std::string_view name);

} // namespace scrivel
