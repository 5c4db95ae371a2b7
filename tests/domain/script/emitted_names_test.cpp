// Every function the translation of a JavaScript script calls by name is registered in the
// engines the script runs in; a name that is not fails only when a script reaches it.
#include "domain/import/bruno_script/emitted_functions.h"
#include "domain/script/engine_builder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using selvor::domain::script::EngineKind;

std::set<std::string, std::less<>> registered_names() {
  std::set<std::string, std::less<>> names;
  for (EngineKind kind : {EngineKind::before_request, EngineKind::after_response})
    for (const auto &d :
         selvor::domain::script::host_registrations(kind, true, selvor::ScriptSyntax::postman))
      names.emplace(d.name);
  return names;
}

// Not built yet: the rest of the sandbox's helpers and the vault. Each leaves this list when
// it is registered.
const std::set<std::string, std::less<>> not_built_yet = {
    "assert_that", "chai_equal", "chai_regex_test", "chai_throws",
    "is_def_var",  "vault_get",  "vault_set",       "vault_unset"};

// The engine's own keyword functions, answered before any registration.
const std::set<std::string, std::less<>> engine_keywords = {"type_of"};

TEST(EmittedNames, EveryEmittedFunctionIsRegistered) {
  const auto registered = registered_names();
  for (std::string_view name : selvor::bruno_script::emitted_function_names()) {
    if (engine_keywords.contains(name))
      continue;
    if (not_built_yet.contains(name))
      EXPECT_FALSE(registered.contains(name)) << name << " is registered now: take it off the list";
    else
      EXPECT_TRUE(registered.contains(name)) << name << " is emitted but not registered";
  }
}

} // namespace
