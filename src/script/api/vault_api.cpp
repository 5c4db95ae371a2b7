// vault_get, vault_set, vault_unset and dynamic: a vault entry is the global variable
// "vault:" + its name, reached through whatever the engine resolves for the variable
// functions, and a dynamic value is the placeholder a send would expand.
#include "base/try.h"
#include "domain/text/ascii.h"
#include "script/js/js_null.h"
#include "script/native_flags.h"
#include "script/postman/pm_object.h"
#include "script/run/host_tables.h"
#include "script/run/run_handles.h"
#include "script/run/value_text.h"
#include "scrivel/api/engine.h"

namespace selvor::script {

namespace {

using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::NativeResult;

// Forwards each vault call to the engine's variable functions through postman::call_native, after
// turning the first argument into a prefixed text key: the name token becomes vault:token. Setting
// and unsetting call the functions for globals, while reading asks vars_has first and get_var
// second. The function behind dynamic uses no key and goes to the expander of the current run
// instead.
Dynamic vault_key(const Dynamic &name) {
  return Dynamic::from_text("vault:" + script_value_to_text(read_through(name)));
}

NativeResult vault_get(const CallContext &ctx, CallArgs a) {
  // Gives each of the two calls its own argument vector, as call_native takes it over.
  auto one_key = [&] {
    std::vector<Dynamic> key;
    key.push_back(vault_key(*a[0]));
    return key;
  };
  auto has = SELVOR_TRY(postman::call_native(ctx, "vars_has", one_key()));
  const Dynamic &found = read_through(has);
  if (!found.is_bool())
    return std::unexpected(scrivel::err_output_type(
        "bool", ctx.engine().type_display_name(found.type_name()), ctx.pos));
  // A missing entry reads as undefined, and get_var is not called for it.
  if (!found.as_bool())
    return Dynamic();
  return postman::call_native(ctx, "get_var", one_key());
}

NativeResult vault_set(const CallContext &ctx, CallArgs a) {
  std::vector<Dynamic> args;
  args.push_back(vault_key(*a[0]));
  args.push_back(read_through(*a[1]).clone());
  return postman::call_native(ctx, "set_global_var", std::move(args));
}

NativeResult vault_unset(const CallContext &ctx, CallArgs a) {
  std::vector<Dynamic> key;
  key.push_back(vault_key(*a[0]));
  // The callee's result is dropped; only its failure is passed on.
  SELVOR_TRY(postman::call_native(ctx, "unset_global_var", std::move(key)));
  return Dynamic();
}

NativeResult dynamic_value(const CallContext &ctx, CallArgs a) {
  std::string_view name = trim_ascii(read_through(*a[0]).as_string().view());
  // One dollar sign is put back below, so guid, $guid and $$guid all become {{$guid}}.
  while (name.starts_with('$'))
    name.remove_prefix(1);
  const std::string placeholder = "{{$" + std::string(name) + "}}";
  const auto &expand = run_handles(ctx).setup->expander;
  // Without an expander the script gets the placeholder text itself.
  return Dynamic::from_text(expand ? expand(placeholder, nullptr) : placeholder);
}

namespace T = scrivel::type_ids;
using native_flags::V;
const scrivel::NativeFnDesc vault_api_table[] = {
    {"vault_get", vault_get, V, 1, {T::any}},
    {"vault_set", vault_set, V, 2, {T::any, T::any}},
    {"vault_unset", vault_unset, V, 1, {T::any}},
    {"dynamic", dynamic_value, V, 1, {T::string}, T::string},
};

} // namespace

std::span<const scrivel::NativeFnDesc> vault_functions() { return vault_api_table; }

} // namespace selvor::script
