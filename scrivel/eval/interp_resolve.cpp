#include "scrivel/api/engine.h"
#include "scrivel/eval/call_names.h"
#include "scrivel/eval/interp.h"

#include <array>

namespace scrivel {

namespace {

// Resolutions this thread made, by the environment version they were made under. A version
// names one set of modules for as long as a run can hold it and is never given again, so an
// entry is right whenever its version is running; calls made by name from native functions,
// which have no call site to cache in, resolve once per module set instead of once per call.
// The function is held weakly: the memo keeps nothing of a run alive after it.
struct ResolutionMemo {
  std::uint64_t version = 0;
  std::uint64_t hash = 0;
  std::uint8_t ntypes = 0xff;
  bool found = false;
  TypeId types[4] = {};
  std::weak_ptr<const ResolvedFn> fn;
};
constexpr std::size_t memo_slots = 256;
constexpr std::uint8_t memo_script = 0xfe;

ResolutionMemo &memo_slot(std::uint64_t version, std::uint64_t hash, std::span<const TypeId> t) {
  thread_local std::array<ResolutionMemo, memo_slots> memo;
  std::uint64_t k = hash ^ (version * 0x9e3779b97f4a7c15ULL);
  for (TypeId id : t)
    k = (k ^ static_cast<std::uint64_t>(id)) * 0x100000001b3ULL;
  return memo[(k ^ (k >> 29)) % memo_slots];
}

// What the memo knows for the key: true with the function, or with none when there is none.
bool memo_recall(const ResolutionMemo &m, std::uint64_t version, std::uint64_t hash,
                 std::uint8_t ntypes, std::span<const TypeId> t,
                 std::shared_ptr<const ResolvedFn> &out) {
  if (m.version != version || m.hash != hash || m.ntypes != ntypes ||
      !std::equal(t.begin(), t.end(), m.types))
    return false;
  if (!m.found)
    return true;
  out = m.fn.lock();
  return out != nullptr;
}

void memo_store(ResolutionMemo &m, std::uint64_t version, std::uint64_t hash, std::uint8_t ntypes,
                std::span<const TypeId> t, const std::shared_ptr<const ResolvedFn> &fn) {
  m.version = version;
  m.hash = hash;
  m.ntypes = ntypes;
  m.found = fn != nullptr;
  std::copy(t.begin(), t.end(), m.types);
  m.fn = fn;
}

} // namespace

// Newest library first, as calls search them: a function read as a value is the one a call of
// that name would run (a module's closure sees the module's own function first).
const ScriptFunction *Interp::find_script_fn_by_name(std::string_view name) const {
  for (std::size_t i = libs.size(); i > 0; --i)
    for (const auto &[hash, entry] : libs[i - 1]->functions())
      if (entry.fn->script && entry.name == name)
        return entry.fn->script.get();
  return nullptr;
}

namespace {

std::shared_ptr<const ResolvedFn> search_script(const Interp &in, std::uint64_t hash) {
  for (std::size_t i = in.libs.size(); i > 0; --i)
    if (auto *f = in.libs[i - 1]->find_fn_shared(hash))
      return *f;
  for (const auto &m : in.engine.base_modules)
    if (auto *f = m->find_fn_shared(hash); f && (*f)->script)
      return *f;
  for (std::size_t i = in.imports.size(); i > 0; --i)
    if (in.imports[i - 1]->exposes_global_fns())
      if (auto *f = in.imports[i - 1]->find_indexed(hash); f && (*f)->script)
        return *f;
  for (const auto &[name, m] : in.engine.static_modules)
    if (m->exposes_global_fns())
      if (auto *f = m->find_indexed(hash); f && (*f)->script)
        return *f;
  return nullptr;
}

const std::shared_ptr<const ResolvedFn> *search_native(const Interp &in, std::uint64_t h) {
  for (std::size_t i = in.libs.size(); i > 0; --i)
    if (auto *f = in.libs[i - 1]->find_fn_shared(h))
      return f;
  for (const auto &m : in.engine.base_modules)
    if (auto *f = m->find_fn_shared(h))
      return f;
  for (std::size_t i = in.imports.size(); i > 0; --i)
    if (in.imports[i - 1]->exposes_global_fns())
      if (auto *f = in.imports[i - 1]->find_indexed(h))
        return f;
  for (const auto &[name, m] : in.engine.static_modules)
    if (m->exposes_global_fns())
      if (auto *f = m->find_indexed(h))
        return f;
  return nullptr;
}

bool may_have_any(const Interp &in, std::uint64_t base) {
  for (const auto &m : in.engine.base_modules)
    if (m->may_have_any_params(base))
      return true;
  for (const auto &m : in.libs)
    if (m->may_have_any_params(base))
      return true;
  for (const auto &m : in.imports)
    if (m->may_have_any_params(base))
      return true;
  for (const auto &[name, m] : in.engine.static_modules)
    if (m->may_have_any_params(base))
      return true;
  return false;
}

std::shared_ptr<const ResolvedFn> search_native_fn(const Interp &in, std::uint64_t native_hash,
                                                   std::span<Dynamic *const> args) {
  std::size_t n = args.size();
  TypeId types[16];
  std::vector<TypeId> all(n);
  for (std::size_t i = 0; i < n; ++i)
    all[i] = args[i]->type_id();
  if (auto *f = search_native(in, arg_types_hash(native_hash, all)))
    return (*f)->script ? nullptr : *f;
  if (n == 0 || !may_have_any(in, native_hash))
    return nullptr;
  std::size_t k = std::min<std::size_t>(n, 16);
  std::uint64_t max = std::uint64_t{1} << k;
  for (std::uint64_t mask = 1; mask < max; ++mask) {
    for (std::size_t i = 0; i < k; ++i)
      types[i] = (mask >> (k - 1 - i)) & 1 ? type_ids::any : all[i];
    std::copy(types, types + k, all.begin());
    if (auto *f = search_native(in, arg_types_hash(native_hash, all)))
      return (*f)->script ? nullptr : *f;
    for (std::size_t i = 0; i < k; ++i)
      all[i] = args[i]->type_id();
  }
  return nullptr;
}

} // namespace

std::shared_ptr<const ResolvedFn> Interp::resolve_script(std::uint64_t hash) const {
  ResolutionMemo &m = memo_slot(env_version, hash, {});
  std::shared_ptr<const ResolvedFn> fn;
  if (memo_recall(m, env_version, hash, memo_script, {}, fn))
    return fn;
  fn = search_script(*this, hash);
  memo_store(m, env_version, hash, memo_script, {}, fn);
  return fn;
}

std::shared_ptr<const ResolvedFn> Interp::resolve_native(std::uint64_t native_hash,
                                                         std::span<Dynamic *const> args) const {
  if (args.size() > std::size(ResolutionMemo{}.types))
    return search_native_fn(*this, native_hash, args);
  TypeId ids[std::size(ResolutionMemo{}.types)];
  for (std::size_t i = 0; i < args.size(); ++i)
    ids[i] = args[i]->type_id();
  const std::span<const TypeId> t(ids, args.size());
  const auto ntypes = static_cast<std::uint8_t>(args.size());
  ResolutionMemo &m = memo_slot(env_version, native_hash, t);
  std::shared_ptr<const ResolvedFn> fn;
  if (memo_recall(m, env_version, native_hash, ntypes, t, fn))
    return fn;
  fn = search_native_fn(*this, native_hash, args);
  memo_store(m, env_version, native_hash, ntypes, t, fn);
  return fn;
}

bool Interp::finds_no_getter(std::string_view name, std::uint64_t hash,
                             std::span<Dynamic *const> args, bool first_by_ref) const {
  // Such an argument is refused before any look-up.
  if (written_argument(args, first_by_ref))
    return false;
  if (has_script_hash_by_name(name))
    if (auto fn = resolve_script(hash); fn && fn->script)
      return false;
  return !resolve_native(hash, args);
}

bool Interp::has_fn_by_hash(std::uint64_t hash) const {
  if (resolve_script(hash))
    return true;
  return search_native(*this, hash) != nullptr;
}

std::string Interp::call_signature(std::string_view name, std::span<Dynamic *const> args) const {
  std::string s(name);
  s += " (";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i)
      s += ", ";
    const Dynamic *a = args[i];
    const Dynamic *x = a->is_shared() ? a->peek_shared() : a;
    if (x && x->is_string())
      s += "&str | ImmutableString | String";
    else
      s += type_name_of(*a);
  }
  s += ")";
  return s;
}

} // namespace scrivel
