/*
 * Runs one script through run_single_script against an empty request state and gathers its result,
 * its pending changes and its variable store. The other helpers read that outcome or prepare texts
 * for comparison.
 */
#include "script/run_script.h"

#include <fstream>
#include <sstream>

using namespace selvor::script;

ScriptRun run_script(const std::string &code, selvor::ScriptKind kind,
                     const std::shared_ptr<selvor::VariableStore> &store,
                     std::optional<ExchangeResponse> response, selvor::ScriptSyntax syntax,
                     std::shared_ptr<const ScriptPackages> packages) {
  ScriptRun out;
  // The store in the result is the one the script ran on, so a test can look there for what the
  // script wrote.
  out.store = store ? store : selvor::new_variable_scopes();
  ChainContext chain;
  chain.store = out.store;
  chain.base.packages = std::move(packages);
  selvor::RuntimeScript script{kind, code, syntax};
  if (kind != selvor::ScriptKind::before_request && !response) {
    ExchangeResponse r;
    r.status = 200;
    r.status_text = "OK";
    r.body_text = "{\"ok\":true}";
    response = r;
  }
  auto outcome = run_single_script(script, selvor::RequestState{}, response, chain);
  out.result = std::move(outcome.result);
  out.pending = std::move(outcome.pending);
  return out;
}

std::string first_error(const ScriptRun &run) {
  // The run's own error comes before that of any test row.
  if (run.result.error)
    return *run.result.error;
  for (const auto &t : run.result.test_results)
    if (t.error)
      return *t.error;
  return {};
}

std::string read_fixture(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  // "a\nb\n" gives two lines and an empty text gives none.
  for (std::string line; std::getline(s, line);)
    out.push_back(line);
  return out;
}
