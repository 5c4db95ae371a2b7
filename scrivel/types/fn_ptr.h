#pragma once

#include "scrivel/types/dynamic.h"

#include <memory>
#include <string_view>

namespace scrivel {

struct ScriptFunction;
struct CapturedEnvironment;
struct NativeFunction;

// A script value that names a function to be called later, with values fixed in advance.
struct FnPtr {
  ImmutableString fn_name;
  Array curried;
  std::shared_ptr<const ScriptFunction> script_body;
  std::shared_ptr<const NativeFunction> native_body;
  std::shared_ptr<const CapturedEnvironment> environment;
  // The name a host gave the function where the script defined it; empty when none.
  ImmutableString label;

  FnPtr clone() const;
  bool is_anonymous() const noexcept { return fn_name.view().starts_with("anon$"); }
};

} // namespace scrivel
