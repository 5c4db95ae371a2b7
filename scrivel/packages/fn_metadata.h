#pragma once

#include "scrivel/func/native_fn.h"
#include "scrivel/types/dynamic.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scrivel {

class Engine;

// One script-defined function as the function lister describes it.
struct ScriptFnInfo {
  // Empty for the script's own functions; the module path joined with "::" otherwise.
  std::string ns;
  std::string name;
  bool is_public = true;
  std::optional<std::string> this_type;
  std::vector<std::string> params;
};

// The metadata map of a function; the named forms give nothing when the filter fails.
std::optional<Dynamic> fn_metadata_map(Engine &engine, ScriptFnInfo info);
std::optional<Dynamic> fn_metadata_map_named(Engine &engine, std::string_view name,
                                             ScriptFnInfo info);
std::optional<Dynamic> fn_metadata_map_named_arity(Engine &engine, std::string_view name,
                                                   std::int64_t params, ScriptFnInfo info);

// The native behind get_fn_metadata_list (no filter, a name, a name and a count).
NativeResult get_fn_metadata_list(const CallContext &ctx, CallArgs a);

} // namespace scrivel
