// Every function the translation of a JavaScript script calls by name is registered in the
// engines the script runs in; a name that is not fails only when a script reaches it.
#include "script/run/engine_builder.h"
#include "script/translate/lowering/emitted_functions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using selvor::script::EngineKind;

std::set<std::string, std::less<>> registered_names() {
  std::set<std::string, std::less<>> names;
  for (EngineKind kind : {EngineKind::before_request, EngineKind::after_response})
    for (const auto &d :
         selvor::script::host_registrations(kind, true, selvor::ScriptSyntax::postman))
      names.emplace(d.name);
  return names;
}

// The engine's own keyword functions, answered before any registration.
const std::set<std::string, std::less<>> engine_keywords = {"type_of", "is_def_var"};

TEST(EmittedNames, EveryEmittedFunctionIsRegistered) {
  const auto registered = registered_names();
  for (std::string_view name : selvor::bruno_script::emitted_function_names()) {
    if (engine_keywords.contains(name))
      continue;
    EXPECT_TRUE(registered.contains(name)) << name << " is emitted but not registered";
  }
}

} // namespace
