#pragma once

#include "scrivel/ast/stmt.h"
#include "scrivel/types/immutable_string.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace scrivel {

// What a closure carries of the place where it was made; defined by the evaluator.
struct EncapsulatedEnviron;

enum class FnAccess : std::uint8_t { Public, Private };

// A script-defined function; shared by the library and every function pointer naming it.
struct ScriptFnDef {
  ImmutableString name;
  FnAccess access = FnAccess::Public;
  StmtBlock body;
  // The type before the dot of a method definition ("i64" for int, "f64" for float).
  ImmutableString this_type;
  bool has_this_type = false;
  std::vector<ImmutableString> params;
  std::shared_ptr<const EncapsulatedEnviron> environ;
  // Library key: the call hash of (name, number of parameters), mixed with the this type.
  std::uint64_t hash = 0;
};

using ScriptFnDefPtr = std::shared_ptr<const ScriptFnDef>;

} // namespace scrivel
