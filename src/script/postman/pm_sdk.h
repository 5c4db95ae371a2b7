#pragma once

#include "script/postman/pm_object.h"

namespace selvor::script::postman {

// What require("postman-collection") gives: its class names lead to constructor objects with
// the SDK's statics (Url.parse, QueryParam.unparse, the is-tests) and `new`.
Dynamic sdk_module_object();

// A scope of its own, filled from an object's members: writes touch no tier of the run.
Dynamic own_variable_scope(const Dynamic &values);

// A random version-4 UUID in lower-case hyphenated form; empty when no random bytes came.
std::string new_uuid();

// An object's id, drawn when first read: most objects a run builds never show theirs.
class LazyUuid {
public:
  const std::string &get() const {
    if (id_.empty())
      id_ = new_uuid();
    return id_;
  }

private:
  mutable std::string id_;
};

// The statics' method names, for the engine.
std::span<const scrivel::NativeFnDesc> pm_sdk_functions();

} // namespace selvor::script::postman
