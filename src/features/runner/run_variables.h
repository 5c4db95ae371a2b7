#pragma once

#include "domain/records/variable_scopes.h"
#include "domain/response/response_record.h"
#include "domain/template/variable_context.h"

#include <memory>
#include <vector>

namespace selvor::runner {

// What a run keeps of its variables from one request to the next, as the peers keep them for
// the whole run: the type of each value a script wrote (the files hold only its text), the
// scripts' own variables (pm.variables, bru.setVar) and, with no environment chosen, an
// environment of the run's own. Nothing of it is saved.
class RunVariables {
public:
  static bool no_environment(const VariableContext &variables);
  // Before a request is expanded: the run's own variables above the request's rows, and the
  // run's environment where none is chosen.
  void add_rows(VariableContext &variables, bool no_environment) const;
  // The store built for the request: a saved value that still reads as the text a script
  // wrote takes the type it was written with.
  void add_types(VariableScopes &scopes) const;
  // After the request: the store as it began and as its scripts left it, and the scripts'
  // writes in order.
  void keep(const std::shared_ptr<const VariableScopes> &start,
            const std::shared_ptr<const VariableScopes> &end,
            const std::vector<VariableWrite> &writes, const std::vector<std::string> &locals_set,
            bool no_environment);
  // The store as the last request's scripts left it, its `run` tier holding only the scripts'
  // own variables; null before the first request.
  std::shared_ptr<const VariableScopes> final_store() const;

private:
  std::shared_ptr<const VariableScopes> last_;
  std::vector<EnvVar> locals_;
  std::vector<EnvVar> environment_;
};

} // namespace selvor::runner
