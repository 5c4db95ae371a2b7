/*
 * Resolves, writes and lists the variables a script run sees. While a script runs, its writes
 * gather in RunState as run variables and as an ordered change log. Readers lay that state over
 * the store, either by walking the log backwards or by replaying it into a copy, and those that
 * include run variables let them win over the tiers. Values are held as text with the type kept
 * beside them, and a name with no recorded type reads as text. After the script,
 * apply_script_var_changes turns the same log and run variables into the store for the next one.
 */
#include "script/run/run_variables.h"

#include "domain/text/blank.h"
#include "script/run/var_text.h"
#include "scrivel/types/script_map.h"

#include <set>

namespace selvor::script {

using scrivel::Dynamic;

namespace {

std::string_view trim(std::string_view s) { return trim_unicode(s); }

// Tells whether the store's flag for scope 1, 2 or 3 is on; other scopes never count as
// redirected. Both the replay and the log readers use it to keep a clear of such a scope from
// emptying the tier it lands on.
bool redirected(const VariableScopes &store, std::uint8_t scope) {
  switch (scope) {
  case 1:
    return store.folder_upward;
  case 2:
    return store.environment_to_global;
  case 3:
    return store.collection_to_global;
  default:
    return false;
  }
}

// Nearest tier first, since resolve_in_scopes stops at the first hit. merged_vars_view walks the
// same tiers in reverse and overwrites, so the two orders must change together.
constexpr VarTier tier_order[] = {VarTier::request, VarTier::folder, VarTier::environment,
                                  VarTier::collection, VarTier::global};

std::optional<StoredVar> resolve_in_scopes(const VariableScopes &store, std::string_view name) {
  for (VarTier t : tier_order)
    if (const std::string *v = store.tier(t).find(name))
      return StoredVar{*v, variable_change_kind(store, t, name)};
  return std::nullopt;
}

} // namespace

VarTier effective_scope(const VariableScopes &store, std::uint8_t scope) {
  // Only 0 to 4 are cast to a VarTarget; a larger number, such as 7, falls back to the global
  // tier.
  if (scope > 4)
    return VarTier::global;
  return store.resolve(static_cast<VarTarget>(scope));
}

VarType variable_change_kind(const VariableScopes &store, VarTier tier, std::string_view name) {
  // The key holds an owned string, so the view is copied for the lookup.
  auto it = store.declared_kinds.find({tier, std::string(name)});
  if (it == store.declared_kinds.end())
    return VarType::text;
  switch (it->second) {
  case EnvVarKind::number:
    return VarType::number;
  case EnvVarKind::boolean:
    return VarType::boolean;
  case EnvVarKind::json:
    return VarType::json;
  case EnvVarKind::text:
    return VarType::text;
  case EnvVarKind::undefined:
    return VarType::undefined;
  }
  return VarType::text;
}

void set_variable_kind(VariableScopes &store, VarTier tier, const std::string &name, VarType t) {
  auto it = store.declared_kinds.find({tier, name});
  // A text written into a variable declared text keeps its declaration.
  if (t == VarType::text && it != store.declared_kinds.end() && it->second == EnvVarKind::text)
    return;
  // Indexed by the numeric value of VarType, so the entries must keep that enum's order. The empty
  // slot belongs to text, which is recorded by having no declaration: writing text over a name
  // declared json erases the json entry.
  static constexpr std::optional<EnvVarKind> kinds[] = {EnvVarKind::number, EnvVarKind::boolean,
                                                        EnvVarKind::json, std::nullopt,
                                                        EnvVarKind::undefined};
  if (const auto kind = kinds[static_cast<std::size_t>(t)])
    store.declared_kinds[{tier, name}] = *kind;
  else
    store.declared_kinds.erase({tier, name});
}

void remove_name(OrderedStringMap &map, std::string_view name) {
  if (!map.contains(name))
    return;
  // Rebuilt from the remaining entries, which keep their relative order. An absent name returns
  // before this copy is made.
  OrderedStringMap next;
  for (const auto &[k, v] : map.entries())
    if (k != name)
      next.set(k, v);
  map = std::move(next);
}

// Replays the log from oldest to newest, so the last change to a name wins. Entries land in the
// tier effective_scope gives, and declared_kinds is updated with each one so that no old type
// outlives its value.
void apply_var_change_log(VariableScopes &store, const VariableChangeLog &log) {
  for (const VarChange &c : log) {
    bool clear = c.unset && c.name == "*";
    // With environment_to_global on, a clear of scope 2 would otherwise empty the tier that scope
    // is redirected to. Unsetting a single name is not skipped and does follow the redirect.
    if (clear && redirected(store, c.scope))
      continue;
    VarTier target = effective_scope(store, c.scope);
    OrderedStringMap &map = store.tier(target);
    if (!c.unset) {
      if (!c.value)
        continue;
      map.set(c.name, *c.value);
      set_variable_kind(store, target, c.name, c.value_type);
    } else if (clear) {
      map = OrderedStringMap{};
      std::erase_if(store.declared_kinds, [&](const auto &e) { return e.first.first == target; });
      // Values kept from earlier scripts also sit in store.run, and local_vars_map starts from
      // there, so a cleared request tier must empty both.
      if (target == VarTier::request)
        store.run = OrderedStringMap{};
    } else {
      remove_name(map, c.name);
      store.declared_kinds.erase({target, c.name});
      if (target == VarTier::request)
        remove_name(store.run, c.name);
    }
  }
}

std::optional<StoredVar> var_log_lookup(ScriptRunContext &ctx, const VariableScopes &store,
                                        std::uint8_t scope, std::string_view name) {
  VarTier e = effective_scope(store, scope);
  // Two layers of optional: the outer one is empty when the log says nothing about the name, and
  // the inner one is empty when the log removed it. Only the first case may go on to the store.
  std::optional<std::optional<StoredVar>> decided = ctx.with([&](RunState &s) {
    const auto &log = s.change_log;
    // Newest first, so the first entry that matches is the one in force and older ones need no
    // look.
    for (std::size_t i = log.size(); i > 0; --i) {
      const VarChange &c = log[i - 1];
      if (c.unset && c.name == "*") {
        // A clear made through the very scope being read hides older values even when that scope
        // is redirected. Through another scope it counts only if it is not redirected and reaches
        // the same tier. So with environment_to_global on, a clear of scope 2 ends a read of scope
        // 2, while a read of scope 4 goes on to older entries.
        if (c.scope == scope ||
            (!redirected(store, c.scope) && effective_scope(store, c.scope) == e))
          return std::optional<std::optional<StoredVar>>(std::optional<StoredVar>());
        continue;
      }
      if (effective_scope(store, c.scope) != e || c.name != name)
        continue;
      if (c.unset)
        return std::optional<std::optional<StoredVar>>(std::optional<StoredVar>());
      if (!c.value)
        continue;
      return std::optional<std::optional<StoredVar>>(StoredVar{*c.value, c.value_type});
    }
    return std::optional<std::optional<StoredVar>>();
  });
  if (decided)
    return *decided;
  if (const std::string *v = store.tier(e).find(name))
    return StoredVar{*v, variable_change_kind(store, e, name)};
  return std::nullopt;
}

std::optional<StoredVar> run_var_lookup(ScriptRunContext &ctx, const VariableScopes &store,
                                        std::string_view name) {
  return ctx.with([&](RunState &s) -> std::optional<StoredVar> {
    if (const std::string *v = s.run_vars.find(name)) {
      auto t = s.run_var_types.find(name);
      return StoredVar{*v, t == s.run_var_types.end() ? VarType::text : t->second};
    }
    // With no logged changes the store can be read directly, which saves copying all its tiers for
    // one lookup.
    if (s.change_log.empty())
      return resolve_in_scopes(store, name);
    VariableScopes copy = store;
    apply_var_change_log(copy, s.change_log);
    return resolve_in_scopes(copy, name);
  });
}

void locked_var_set(ScriptRunContext &ctx, std::string_view name, const Dynamic &value, bool js) {
  auto [text, type] = js ? js_value_to_var_text(value) : script_value_to_var_text(value);
  // Stored under the trimmed name; expand_var_tokens trims its token names the same way, so "{{ x
  // }}" finds a variable set as "x". run_var_lookup itself does not trim.
  std::string key(trim(name));
  ctx.with([&](RunState &s) {
    // Text is recorded by absence, so an older type must go: after the number 5, writing "abc"
    // would otherwise still read as a number.
    if (type == VarType::text)
      s.run_var_types.erase(key);
    else
      s.run_var_types[key] = type;
    s.run_vars.set(key, std::move(text));
  });
}

std::vector<std::tuple<std::string, std::string, VarType>>
local_vars_map(ScriptRunContext &ctx, const VariableScopes &store) {
  std::vector<std::tuple<std::string, std::string, VarType>> m;
  // Starts from the values earlier scripts left in store.run, with the types declared for them in
  // the request tier.
  for (const auto &[k, v] : store.run.entries())
    m.emplace_back(k, v, variable_change_kind(store, VarTier::request, k));
  ctx.with([&](RunState &s) {
    for (const VarChange &c : s.change_log) {
      // Only removals logged for scope 0 matter here; values written through the log are not added
      // to the list.
      if (c.scope != 0 || !c.unset)
        continue;
      if (c.name == "*")
        m.clear();
      else
        std::erase_if(m, [&](const auto &row) { return std::get<0>(row) == c.name; });
    }
    // Laid on after the removals, so a run variable is listed even if the log unsets its name. A
    // known name is replaced in place and keeps its position.
    for (const auto &[k, v] : s.run_vars.entries()) {
      auto t = s.run_var_types.find(k);
      VarType type = t == s.run_var_types.end() ? VarType::text : t->second;
      auto it =
          std::find_if(m.begin(), m.end(), [&](const auto &row) { return std::get<0>(row) == k; });
      if (it != m.end())
        *it = {k, v, type};
      else
        m.emplace_back(k, v, type);
    }
  });
  return m;
}

namespace {

// The names whose last change in the log set them to undefined: the applied text is empty,
// yet the script reads them back as undefined until its changes are settled.
std::set<std::pair<VarTier, std::string>> set_to_undefined(const VariableScopes &store,
                                                           const VariableChangeLog &log) {
  std::set<std::pair<VarTier, std::string>> out;
  for (const VarChange &c : log) {
    // Skipped just as apply_var_change_log skips it, so the set keeps matching the replayed tiers.
    if (c.unset && c.name == "*" && redirected(store, c.scope))
      continue;
    const VarTier t = effective_scope(store, c.scope);
    // A clear forgets the tier's names, and an unset or a write of another type forgets one. A
    // write without a value changes nothing, as in the replay.
    if (c.unset && c.name == "*")
      std::erase_if(out, [&](const auto &e) { return e.first == t; });
    else if (c.unset || (c.value && c.value_type != VarType::undefined))
      out.erase({t, c.name});
    else if (c.value)
      out.insert({t, c.name});
  }
  return out;
}

} // namespace

Dynamic merged_vars_view(ScriptRunContext &ctx, const VariableScopes &store, bool request_only,
                         bool js) {
  VariableScopes copy = store;
  OrderedStringMap run_vars;
  std::map<std::string, VarType, std::less<>> run_types;
  std::set<std::pair<VarTier, std::string>> undefined_now;
  // Everything needed from the run is copied in one call, so the rows built below come from a
  // single state of it.
  ctx.with([&](RunState &s) {
    apply_var_change_log(copy, s.change_log);
    undefined_now = set_to_undefined(store, s.change_log);
    run_vars = s.run_vars;
    run_types = s.run_var_types;
  });
  std::vector<std::pair<std::string, StoredVar>> rows;
  // Adds a row or overwrites the one with the same name in place. With host "a" in global and "b"
  // in request, one row remains, holding "b" at the position global gave it.
  auto put = [&](const std::string &k, const std::string &v, VarType t) {
    for (auto &row : rows)
      if (row.first == k) {
        row.second = {v, t};
        return;
      }
    rows.push_back({k, {v, t}});
  };
  // Farthest tier first, so nearer ones overwrite it; the run variables follow and overwrite them
  // all.
  for (VarTier t : {VarTier::global, VarTier::collection, VarTier::environment, VarTier::folder,
                    VarTier::request})
    for (const auto &[k, v] : copy.tier(t).entries())
      if (!request_only || t == VarTier::request)
        put(k, v,
            undefined_now.contains({t, k}) ? VarType::undefined : variable_change_kind(copy, t, k));
  for (const auto &[k, v] : run_vars.entries()) {
    auto it = run_types.find(k);
    put(k, v, it == run_types.end() ? VarType::text : it->second);
  }
  scrivel::ScriptMap out;
  for (auto &[k, sv] : rows)
    out.set(scrivel::ImmutableString(k), typed_text_to_value(sv.first, sv.second, js));
  return Dynamic::from_map(std::move(out));
}

Dynamic tier_vars_view(ScriptRunContext &ctx, const VariableScopes &store, std::uint8_t scope,
                       bool js) {
  // Shows one tier with the log replayed into it. Run variables are not included, and a redirected
  // scope lists the tier it resolves to.
  VariableScopes copy = store;
  std::set<std::pair<VarTier, std::string>> undefined_now;
  ctx.with([&](RunState &s) {
    apply_var_change_log(copy, s.change_log);
    undefined_now = set_to_undefined(store, s.change_log);
  });
  VarTier e = effective_scope(copy, scope);
  scrivel::ScriptMap out;
  for (const auto &[k, v] : copy.tier(e).entries())
    out.set(scrivel::ImmutableString(k),
            typed_text_to_value(v,
                                undefined_now.contains({e, k}) ? VarType::undefined
                                                               : variable_change_kind(copy, e, k),
                                js));
  return Dynamic::from_map(std::move(out));
}

std::string expand_var_tokens(std::string_view s, ScriptRunContext &ctx,
                              const ScriptRunSetup &setup) {
  std::string out;
  if (s.find("{{") == std::string_view::npos) {
    out = std::string(s);
  } else {
    std::size_t pos = 0;
    while (pos < s.size()) {
      std::size_t open = s.find("{{", pos);
      if (open == std::string_view::npos) {
        out.append(s.substr(pos));
        break;
      }
      // For "a{{ x }}b" open is 1 and close is 6, so inner is " x " and the scan resumes at 8;
      // with x set to 1 the result is "a1b". Inserted text is not scanned again by this loop. An
      // unknown token is copied as written, braces included, for the expander.
      out.append(s.substr(pos, open - pos));
      std::size_t close = s.find("}}", open + 2);
      if (close == std::string_view::npos) {
        out.append(s.substr(open));
        break;
      }
      std::string_view inner = s.substr(open + 2, close - open - 2);
      if (auto found = run_var_lookup(ctx, *setup.tiers, trim(inner)))
        out.append(found->first);
      else
        out.append(s.substr(open, close + 2 - open));
      pos = close + 2;
    }
  }
  // Without an expander, unresolved tokens stay in the text as they are.
  if (!setup.expander)
    return out;
  if (out.find("{{") == std::string::npos)
    return setup.expander(out, nullptr);
  // What is left is expanded against the variables as the script sees them now, so that a
  // name it unset or cleared is not brought back from the store as the send began.
  VariableScopes current = *setup.tiers;
  ctx.with([&](RunState &st) {
    // The log goes first: replayed after the run variables, an unset in it could remove one of
    // them, though run_var_lookup would still find it.
    apply_var_change_log(current, st.change_log);
    for (const auto &[k, v] : st.run_vars.entries()) {
      current.request.set(k, v);
      auto t = st.run_var_types.find(k);
      set_variable_kind(current, VarTier::request, k,
                        t == st.run_var_types.end() ? VarType::text : t->second);
    }
  });
  return setup.expander(out, &current);
}

Dynamic expand_value_tokens(const Dynamic &value, ScriptRunContext &ctx,
                            const ScriptRunSetup &setup) {
  // Reads through a shared value to what it holds. The result is built anew, with strings expanded
  // at any depth of arrays and maps; map keys are kept as they are.
  const Dynamic &v = value.is_shared() && value.peek_shared() ? *value.peek_shared() : value;
  if (v.is_string())
    return Dynamic::from_text(expand_var_tokens(v.as_string().view(), ctx, setup));
  if (v.is(scrivel::Kind::array)) {
    scrivel::Array out;
    for (const auto &e : v.as_array())
      out.push_back(expand_value_tokens(e, ctx, setup));
    return Dynamic::from_array(std::move(out));
  }
  if (v.is(scrivel::Kind::map)) {
    scrivel::ScriptMap out;
    for (const auto &e : v.as_map().entries())
      out.set(e.key, expand_value_tokens(e.value, ctx, setup));
    return Dynamic::from_map(std::move(out));
  }
  return v.clone();
}

std::shared_ptr<const VariableScopes> apply_script_var_changes(
    const std::shared_ptr<const VariableScopes> &store, const OrderedStringMap &locals,
    const std::map<std::string, VarType, std::less<>> &local_types, const VariableChangeLog &log) {
  // Handing back the same pointer matters: publish in the script chain compares pointers and skips
  // updating the store when nothing changed.
  if (locals.empty() && log.empty())
    return store;
  auto copy = std::make_shared<VariableScopes>(*store);
  apply_var_change_log(*copy, log);
  // Locals are written after the log, so they win over it. They go into request for lookups and
  // into run, where local_vars_map finds them in a later script.
  for (const auto &[k, v] : locals.entries()) {
    copy->request.set(k, v);
    copy->run.set(k, v);
    auto it = local_types.find(k);
    set_variable_kind(*copy, VarTier::request, k,
                      it == local_types.end() ? VarType::text : it->second);
  }
  return copy;
}

} // namespace selvor::script
