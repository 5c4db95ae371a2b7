/*
 * Lists script functions as an array of maps, optionally filtered by name and parameter count.
 * collect_module walks a module tree and appends a ScriptFnInfo for each script function;
 * get_fn_metadata_list then moves each info into fn_metadata_map or one of its filtering variants,
 * which return nothing when the filter fails. The order of the result follows the order in which
 * the module sources are visited.
 */
#include "scrivel/packages/fn_metadata.h"

#include "scrivel/api/engine.h"
#include "scrivel/eval/interp.h"
#include "scrivel/func/script_function.h"
#include "scrivel/module/script_module.h"
#include "scrivel/packages/package_support.h"
#include "scrivel/types/script_map.h"

#include <fmt/format.h>

#include <algorithm>
#include <tuple>

namespace scrivel {

std::optional<Dynamic> fn_metadata_map(Engine &engine, ScriptFnInfo info) {
  // Listed again and again with the same names: the engine's interner lets them share.
  auto interned = [&](std::string_view text) {
    return Dynamic::from_string(engine.interner.intern(text));
  };
  ScriptMap m;
  // The namespace and this_type keys are set only when there is a value, so a reader must expect
  // either to be absent.
  if (!info.ns.empty())
    m.set("namespace", interned(info.ns));
  m.set("name", interned(info.name));
  m.set("access", interned(info.is_public ? "public" : "private"));
  // Closures are named "anon$" and a hash.
  m.set("is_anonymous", Dynamic::from_bool(info.name.starts_with("anon$")));
  if (info.this_type)
    m.set("this_type", Dynamic::from_text(*info.this_type));
  Array params;
  params.reserve(info.params.size());
  for (const std::string &p : info.params)
    params.push_back(interned(p));
  m.set("params", Dynamic::from_array(std::move(params)));
  return Dynamic::from_map(std::move(m));
}

std::optional<Dynamic> fn_metadata_map_named(Engine &engine, std::string_view name,
                                             ScriptFnInfo info) {
  // Filtering comes before the map is built, so a rejected function costs no map and no interning.
  if (info.name != name)
    return std::nullopt;
  return fn_metadata_map(engine, std::move(info));
}

std::optional<Dynamic> fn_metadata_map_named_arity(Engine &engine, std::string_view name,
                                                   std::int64_t params, ScriptFnInfo info) {
  // The size is compared as a signed number, so a negative count from a script simply matches
  // nothing.
  if (static_cast<std::int64_t>(info.params.size()) != params || info.name != name)
    return std::nullopt;
  return fn_metadata_map(engine, std::move(info));
}

namespace {

using namespace type_ids;
using pkg::V;

ScriptFnInfo info_of(const std::string &ns, const ScriptFunction &f) {
  ScriptFnInfo info;
  info.ns = ns;
  info.name = std::string(f.name.view());
  info.is_public = !f.is_private;
  if (!f.this_type.empty())
    info.this_type = std::string(f.this_type.view());
  for (const ImmutableString &p : f.params)
    info.params.emplace_back(p.view());
  return info;
}

// A module's own functions in the order they were written, then its sub-modules'.
void collect_module(const std::string &ns, const ScriptModule &m, std::vector<ScriptFnInfo> &out,
                    bool with_sub_modules = true) {
  std::vector<const ScriptFunction *> fns;
  // Entries without a script body, such as native functions, are left out.
  for (const auto &[hash, reg] : m.functions())
    if (reg.fn && reg.fn->script)
      fns.push_back(reg.fn->script.get());
  // The function table pairs hashes with entries, so source order has to be restored here. Line
  // and column decide first; name and parameter count settle equal positions.
  std::sort(fns.begin(), fns.end(), [](const ScriptFunction *a, const ScriptFunction *b) {
    return std::tuple(a->pos.line, a->pos.column, a->name.view(), a->params.size()) <
           std::tuple(b->pos.line, b->pos.column, b->name.view(), b->params.size());
  });
  for (const ScriptFunction *f : fns)
    out.push_back(info_of(ns, *f));
  if (!with_sub_modules)
    return;
  // Namespaces grow with depth: sub-module b of a gets "a::b", while under an empty prefix it is
  // just "b".
  for (const auto &[name, sub] : m.sub_modules())
    if (sub)
      collect_module(ns.empty() ? name : fmt::format("{}::{}", ns, name), *sub, out);
}

} // namespace

NativeResult get_fn_metadata_list(const CallContext &ctx, CallArgs a) {
  std::vector<ScriptFnInfo> infos;
  for (const auto &lib : ctx.interp.libs)
    if (lib)
      collect_module("", *lib, infos);
  Engine &engine = ctx.engine();
  // Standard modules are skipped, and the others give only their own functions, not those of their
  // sub-modules.
  for (const auto &m : engine.base_modules)
    if (m && !m->standard)
      collect_module("", *m, infos, false);
  // The latest import first, as a name is looked up.
  const std::size_t n_imports = std::min(ctx.interp.imports.size(), ctx.interp.import_names.size());
  // Testing i before the decrement lets the unsigned index reach 0 and stop; n_imports keeps it
  // inside both lists.
  for (std::size_t i = n_imports; i-- > 0;)
    if (ctx.interp.imports[i])
      collect_module(std::string(ctx.interp.import_names[i].view()), *ctx.interp.imports[i], infos);
  for (const auto &[name, m] : engine.static_modules)
    if (m)
      collect_module(name, *m, infos);
  Array out;
  // Each info is handed over by move, so infos must not be read after this loop.
  for (ScriptFnInfo &info : infos) {
    std::optional<Dynamic> m;
    if (a.empty())
      m = fn_metadata_map(engine, std::move(info));
    else if (a.size() == 1)
      m = fn_metadata_map_named(engine, a[0]->as_string().view(), std::move(info));
    else
      m = fn_metadata_map_named_arity(engine, a[0]->as_string().view(), a[1]->as_int(),
                                      std::move(info));
    if (m)
      out.push_back(std::move(*m));
  }
  return Dynamic::from_array(std::move(out));
}

} // namespace scrivel
