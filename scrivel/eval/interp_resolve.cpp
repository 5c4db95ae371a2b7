#include "scrivel/api/engine.h"
#include "scrivel/eval/interp.h"

namespace scrivel {

const ScriptFunction *Interp::find_script_fn_by_name(std::string_view name) const {
  for (std::size_t i = libs.size(); i > 0; --i)
    for (const auto &[hash, entry] : libs[i - 1]->functions())
      if (entry.fn->script && entry.name == name)
        return entry.fn->script.get();
  return nullptr;
}

std::shared_ptr<const ResolvedFn> Interp::resolve_script(std::uint64_t hash) const {
  for (std::size_t i = libs.size(); i > 0; --i)
    if (auto *f = libs[i - 1]->find_fn_shared(hash))
      return *f;
  for (const auto &m : engine.base_modules)
    if (auto *f = m->find_fn_shared(hash); f && (*f)->script)
      return *f;
  for (std::size_t i = imports.size(); i > 0; --i)
    if (imports[i - 1]->exposes_global_fns())
      if (auto *f = imports[i - 1]->find_indexed(hash); f && (*f)->script)
        return *f;
  for (const auto &[name, m] : engine.static_modules)
    if (m->exposes_global_fns())
      if (auto *f = m->find_indexed(hash); f && (*f)->script)
        return *f;
  return nullptr;
}

namespace {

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

} // namespace

std::shared_ptr<const ResolvedFn> Interp::resolve_native(std::uint64_t native_hash,
                                                         std::span<Dynamic *const> args) const {
  std::size_t n = args.size();
  TypeId types[16];
  std::vector<TypeId> all(n);
  for (std::size_t i = 0; i < n; ++i)
    all[i] = args[i]->type_id();
  if (auto *f = search_native(*this, arg_types_hash(native_hash, all)))
    return (*f)->script ? nullptr : *f;
  if (n == 0 || !may_have_any(*this, native_hash))
    return nullptr;
  std::size_t k = std::min<std::size_t>(n, 16);
  std::uint64_t max = std::uint64_t{1} << k;
  for (std::uint64_t mask = 1; mask < max; ++mask) {
    for (std::size_t i = 0; i < k; ++i)
      types[i] = (mask >> (k - 1 - i)) & 1 ? type_ids::any : all[i];
    std::copy(types, types + k, all.begin());
    if (auto *f = search_native(*this, arg_types_hash(native_hash, all)))
      return (*f)->script ? nullptr : *f;
    for (std::size_t i = 0; i < k; ++i)
      all[i] = args[i]->type_id();
  }
  return nullptr;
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
