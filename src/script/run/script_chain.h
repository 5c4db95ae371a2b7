#pragma once

#include "domain/records/request.h"
#include "domain/records/variable_scopes.h"
#include "script/run/assertions.h"
#include "script/run/request_sender.h"
#include "script/run/run_setup.h"
#include "scrivel/types/dynamic.h"

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace selvor::script {

namespace postman {
struct PmJsonBody;
} // namespace postman

// The scripts and assertion rows of one scope: the collection, a folder or the request.
struct ScriptScopeRecord {
  std::vector<RuntimeScript> scripts;
  std::vector<RuntimeAssertion> assertions;
};

struct ScriptRunResult {
  OrderedStringMap locals;
  std::map<std::string, VarType, std::less<>> local_types;
  VariableChangeLog change_log;
  std::vector<std::string> console_lines;
  std::vector<TestResult> test_results;
  std::vector<TestResult> run_request_results;
  std::optional<std::string> error;
  NextRequest next;
  bool skip = false;
  bool stop = false;
  // Positions in change_log of entries promoted from after-response locals.
  std::vector<std::size_t> promoted;
  // The response body a script set through `res` (Bruno's setBody), and what it became:
  // null (the empty text), undefined (the empty text) or a text.
  std::optional<std::string> new_body;
  ResponseBodyState new_body_state = ResponseBodyState::text;
};

// What every script run of one send shares: the sender, the tiers' holder and the
// description the run setups are made from (syntax and event name are set per run).
struct ChainContext {
  std::shared_ptr<RequestSender> sender;
  std::shared_ptr<VariableStore> store;
  ScriptRunSetup base;
  // After the response: what pm.response.json() keeps of its body for every script of the
  // chain; none: each run its own.
  std::shared_ptr<postman::PmJsonBody> response_json;
};

// Whether a request opted out of a script it would inherit: "collection|tests",
// "Auth|before-request" (folder name, exact case).
bool inherited_script_skipped(const RequestRuntime &runtime,
                              const std::optional<std::string> &scope, ScriptKind kind);

// Before the send: collection and folders outermost first, then the request. The first
// failing script ends the chain with "before-request script: " and its message; a Bruno one
// gives the result so far with that error set, a Postman one is a failed row of the result.
std::expected<ScriptRunResult, Error>
run_pre_request_chain(const std::vector<ScriptScopeRecord> &inherited,
                      const std::optional<ScriptScopeRecord> &own, RequestState &request,
                      ChainContext &chain);

// One after-response or tests script on a res object the caller built (a chain builds one
// for all its scripts).
ScriptRunResult run_post_response_script(const RuntimeScript &row,
                                         const scrivel::Dynamic &res_object,
                                         const RequestState &request,
                                         std::shared_ptr<const VariableScopes> tiers,
                                         const ChainContext &chain);

// After the response: the request's scope first, then the inherited ones innermost first;
// each scope runs its after-response scripts, its assertion rows and its tests scripts. A
// failing script becomes a failed row and never stops the chain.
ScriptRunResult run_post_response_chain(const std::vector<ScriptScopeRecord> &inherited,
                                        const std::optional<ScriptScopeRecord> &own,
                                        const ExchangeResponse &response,
                                        const RequestState &request, ChainContext &chain);

// One script in a fresh engine of its kind, for the probe and the editor.
struct SingleRunOutcome {
  ScriptRunResult result;
  PendingRequestChanges pending;
};
SingleRunOutcome run_single_script(const RuntimeScript &script, const RequestState &request,
                                   const std::optional<ExchangeResponse> &response,
                                   ChainContext &chain);

} // namespace selvor::script
