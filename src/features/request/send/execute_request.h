#pragma once

#include "core/transport/exchange.h"
#include "domain/records/request.h"
#include "features/request/send/run_context.h"
#include "script/script_host.h"

#include <optional>
#include <string>
#include <vector>

namespace selvor::send {

struct PreRequestOutcome {
  // The request as the scripts left it, expanded with the variables they left.
  RequestState request;
  script::ScriptRunResult result;
  bool ran = false;
};

// Fills the context for one execution: the URL text, the jar from the cookie lines when it is
// empty, and the lines it starts with. A caller done with its context moves it in.
RunContext build_outgoing_request(RunContext context, const RequestState &request,
                                  const std::optional<std::vector<std::string>> &cookie_lines);

// The before-request scripts of every scope, on `request` (unexpanded). Without a script that
// has code, `request` is expanded once and nothing runs. An error ends the send.
std::expected<PreRequestOutcome, Error> run_pre_request_phase(const RequestState &request,
                                                              RunContext &context);

// The caller's lines unless a script changed the jar, then the jar's own.
std::optional<std::vector<std::string>>
cookie_lines_to_send(script::SharedCookieJar &jar,
                     const std::optional<std::vector<std::string>> &caller,
                     const std::vector<std::string> &start_lines);

// What a run did besides its record, for the probe and the tests.
struct ExecutionTrace {
  RequestState sent;
  script::ScriptRunResult before;
  script::ScriptRunResult after;
  std::vector<script::CaptureOutcome> captures;
  // "before-request script: ..." when a script failed; nothing was sent then.
  std::optional<std::string> script_error;
};

// The pipeline: before-request scripts, the exchange, the captures, the after-response
// scripts. Never fails as a call; every failure is the record's error. `request` is the
// tab's request with its templates not yet expanded.
transport::ExchangeResult
execute_request(const RequestState &request,
                const std::optional<std::vector<std::string>> &cookie_lines, RunContext context,
                ExecutionTrace *trace = nullptr);

// Takes out of `wire` the secret headers (Authorization, Cookie, ...) that `given` holds with no
// value: a sync keeps their values on the machine they were typed on, and an empty one would
// go out in place of the credential. The note names them; none when nothing was left out.
std::optional<std::string> leave_out_unsynced_headers(RequestState &wire,
                                                      const RequestState &given);

// The record of a send that a before-request script skipped or stopped: its flags, its test
// results, the next request it chose and its variable writes.
void fill_skipped_record(ResponseRecord &record, const PreRequestOutcome &before);
// The record of a send whose Bruno before-request script failed: the error, and what the
// scripts chose and wrote before it.
void fill_unsent_record(ResponseRecord &record, const PreRequestOutcome &before);

// The after-response phase on a finished record: captures into the store, then the scripts,
// assertion rows and tests of every scope; cookie lines follow the jar.
void run_post_response_phase(transport::ExchangeResult &result, const RequestState &sent,
                             const PreRequestOutcome &before, RunContext &context,
                             ExecutionTrace *trace = nullptr);

// The expansion context of the store the scripts left, with the send's named environments; the
// folder and request rows come expanded (`expand_request_layers`), the store keeps them as
// written for the scripts.
VariableContext store_variable_context(const VariableScopes &store, const VariableContext &base);

} // namespace selvor::send
