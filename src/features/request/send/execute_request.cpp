/*
 * Carries one request from its given form to a finished response record: before-request scripts,
 * template expansion, the exchange, then captures and after-response scripts. The variable store
 * and cookie jar of the run context link these steps, so each reads what the earlier ones left
 * there. Three forms of the request are kept apart: the one given, the expanded one that later
 * scripts see, and a wire copy trimmed for the transport. A before-request phase that fails, skips
 * or stops ends the run without an exchange.
 */
#include "features/request/send/execute_request.h"

#include "base/try.h"
#include "domain/body/request_body.h"
#include "domain/cookie/cookie_jar.h"
#include "domain/oauth2/token_decision.h"
#include "domain/sync/item_merge.h"
#include "domain/template/template.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/url/request_url.h"
#include "features/request/send/oauth2_runs.h"
#include "features/request/send/script_sender.h"
#include "script/script_host.h"

#include <algorithm>
#include <chrono>

namespace selvor::send {

namespace {

using namespace script;

// Turns one tier of the store back into rows. The declared kind is looked up by tier and name
// together, so the same name may have different kinds in two tiers; a name with no declared kind
// keeps the default of a new row.
std::vector<EnvVar> rows_of(const OrderedStringMap &map, const VariableScopes &s, VarTier tier) {
  std::vector<EnvVar> rows;
  for (const auto &[k, v] : map.entries()) {
    EnvVar row;
    row.key = k;
    row.value = v;
    if (auto it = s.declared_kinds.find({tier, k}); it != s.declared_kinds.end())
      row.kind = it->second;
    rows.push_back(std::move(row));
  }
  return rows;
}

// Blank code does not count, so a request with nothing but empty before-request scripts is spared
// both the copy and the script chain.
bool has_before_request_code(const std::vector<RuntimeScript> &scripts) {
  for (const auto &s : scripts)
    if (s.kind == ScriptKind::before_request && !is_blank(s.code))
      return true;
  return false;
}

// The steady clock does not follow changes of the system time, so the difference cannot turn
// negative and wrap in the unsigned result.
std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point since) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - since)
                                        .count());
}

// Both script phases build their chain here, over the same store and jar. The sender keeps the
// address of the cancel flag, so the context's cancel object must outlive the chain.
ChainContext chain_of(RunContext &context) {
  ChainContext chain;
  chain.store = context.store;
  chain.sender = std::make_shared<app::ScriptRequestSender>(context.jar, &context.cancel->flag);
  // The expander holds its own copies of the store pointer and the base variables, so it does not
  // depend on the context's lifetime. The snapshot is taken at each call and therefore shows later
  // changes to the store.
  auto store = context.store;
  auto base = context.variables;
  // Placeholders a script's own lookup left are expanded against its variables, not against
  // none: a stored value that holds a token ("{{b}}") is expanded further, as the peers do.
  // The script hands in its current view, so a name it removed stays a placeholder.
  chain.base.expander = [store, base](std::string_view text, const VariableScopes *current) {
    if (text.find("{{") == std::string_view::npos)
      return std::string(text);
    return expand_template(text, CapturedTime::now(),
                           store_variable_context(current ? *current : *store->snapshot(), base));
  };
  chain.base.sandbox_globals = context.sandbox_globals;
  chain.base.info.request_name = context.request_name;
  chain.base.info.request_id = context.request_id;
  chain.base.info.environment_name = context.environment_label;
  chain.base.info.collection_name = context.collection_name;
  chain.base.info.location = context.location;
  if (chain.base.info.location.empty())
    chain.base.info.location.push_back(context.request_name);
  chain.base.info.iteration = context.iteration;
  chain.base.info.iteration_count = context.iteration_count;
  chain.base.data_row = context.data_row;
  // The kind is cast by number, so both enums must keep the same numbering.
  for (const auto &[name, kind] : context.data_kinds)
    chain.base.data_types.emplace(name, static_cast<script::VarType>(kind));
  chain.base.collection_root = context.collection_root;
  chain.base.cookie_jar = context.jar;
  // This URL was built before the templates were expanded; the phase after the response puts the
  // expanded one in its place.
  chain.base.cookie_url = context.url_text;
  chain.base.control = context.cancel->control;
  chain.base.run_named_request = context.run_named_request;
  chain.base.packages = context.packages;
  return chain;
}

std::optional<ScriptScopeRecord> own_scope(const RequestState &request) {
  return ScriptScopeRecord{request.runtime.scripts, request.runtime.assertions};
}

// Whether the after-response chain has a scope to run; without one the response (a copy of
// the whole body) is never handed to it.
bool has_post_response_scope(const RequestState &request,
                             const std::vector<ScriptScopeRecord> &inherited) {
  // A scope with assertions alone counts as well. Code is not tested for blankness here, unlike in
  // has_before_request_code.
  auto runs = [](const auto &scripts, const auto &assertions) {
    return !scripts.empty() || !assertions.empty();
  };
  if (runs(request.runtime.scripts, request.runtime.assertions))
    return true;
  return std::any_of(inherited.begin(), inherited.end(),
                     [&](const ScriptScopeRecord &s) { return runs(s.scripts, s.assertions); });
}

// Whether a script of the chain may read the request head as it went out (a Postman script's
// `pm.request` after the response): only then does the send keep it. A text a script evaluates
// or requires may name it without the word showing in the script itself.
bool may_read_sent_request(const RequestState &request,
                           const std::vector<ScriptScopeRecord> &inherited) {
  // A plain, case-sensitive text search that prefers a needless yes to a wrong no:
  // `pm.info.requestName` matches "request" too, and costs no more than keeping the sent headers.
  auto reads = [](const std::vector<RuntimeScript> &scripts) {
    return std::any_of(scripts.begin(), scripts.end(), [](const RuntimeScript &s) {
      if (s.syntax != ScriptSyntax::postman)
        return false;
      for (std::string_view word : {"request", "eval", "Function", "require"})
        if (s.code.find(word) != std::string::npos)
          return true;
      return false;
    });
  };
  if (reads(request.runtime.scripts))
    return true;
  return std::any_of(inherited.begin(), inherited.end(),
                     [&](const ScriptScopeRecord &s) { return reads(s.scripts); });
}

ResponseOperands operands_of(const ResponseRecord &r) {
  return ResponseOperands{r.status, r.status_text, r.headers, r.body, r.duration_ms, r.size_bytes};
}

// Script changes the completion keeps in the saved scopes, in the order they were made: a
// variable set and then unset ends unset there too. Promoted locals stay in the run.
void append_writes(std::vector<VariableWrite> &out, const ScriptRunResult &result) {
  // Walks by index because `promoted` holds positions in the change log, not names. The scope is
  // checked before it is cast to VarTarget, and an entry that is neither an unset nor a value is
  // dropped before the value is read.
  for (std::size_t i = 0; i < result.change_log.size(); ++i) {
    const auto &c = result.change_log[i];
    if ((!c.unset && !c.value) || c.scope > 4 ||
        std::find(result.promoted.begin(), result.promoted.end(), i) != result.promoted.end())
      continue;
    // The `false` marks a script's write, not a capture rule's: capture_response_vars leaves it
    // out of the status line and does not let it fall back from a missing environment to the
    // globals.
    out.push_back(VariableWrite{c.name, c.unset ? std::string() : *c.value,
                                static_cast<VarTarget>(c.scope), false, std::nullopt, c.unset});
  }
}

// Called for the before and the after result on the same list, so a name set in both phases
// appears once, at its first place.
void append_locals(std::vector<std::string> &out, const ScriptRunResult &result) {
  for (const auto &[name, value] : result.locals.entries())
    if (std::find(out.begin(), out.end(), name) == out.end())
      out.push_back(name);
}

// Any other state leaves the record alone, so calling this for the before phase and then the after
// phase lets the later word win. If the first names "B" and the second says nothing, "B" stays; if
// the second clears it, the record ends cleared.
void apply_next(ResponseRecord &record, const NextRequest &next) {
  if (next.state == NextRequest::State::cleared)
    record.next_request = std::optional<std::string>{};
  else if (next.state == NextRequest::State::named)
    record.next_request = std::optional<std::string>{next.name};
}

std::vector<TestResult> before_results(const ScriptRunResult &r) {
  std::vector<TestResult> out = r.test_results;
  out.insert(out.end(), r.run_request_results.begin(), r.run_request_results.end());
  return out;
}

} // namespace

// Rebuilds a template context from the store's current values. The store's environment tier enters
// as a collection environment with the id "run", which is then selected, so changes made by
// scripts are what expansion reads. The environments of `base` are added only after it.
VariableContext store_variable_context(const VariableScopes &s, const VariableContext &base) {
  VariableContext ctx;
  ctx.request_variables = rows_of(s.request, s, VarTier::request);
  ctx.folder_variables = rows_of(s.folder, s, VarTier::folder);
  ctx.collection_variables = rows_of(s.collection, s, VarTier::collection);
  ctx.collection_environments.push_back(
      Environment{"run", "run", rows_of(s.environment, s, VarTier::environment), 0});
  ctx.selected_collection_environment = "run";
  ctx.globals.variables = rows_of(s.global, s, VarTier::global);
  // Named environments stay readable as {{env.Name.key}}.
  ctx.collection_environments.insert(ctx.collection_environments.end(),
                                     base.collection_environments.begin(),
                                     base.collection_environments.end());
  ctx.global_environments = base.global_environments;
  expand_request_layers(ctx, CapturedTime::now());
  return ctx;
}

RunContext build_outgoing_request(RunContext context, const RequestState &request,
                                  const std::optional<std::vector<std::string>> &cookie_lines) {
  RunContext out = std::move(context);
  out.url_text = apply_path_params(request_url_with_query(request), request.path_params);
  const auto now = cookie_clock_now();
  // The caller's lines seed the jar only when it is empty; a jar that already holds cookies, such
  // as one shared by a run, is left as it is. The start lines are taken after the seeding, so a
  // later difference from them means the jar has changed since.
  out.jar->with([&](CookieList &jar) {
    if (jar.empty() && cookie_lines)
      for (const auto &line : *cookie_lines)
        if (auto cookie = parse_cookie_line(line, now))
          upsert_cookie(jar, std::move(*cookie), now);
    out.start_lines = jar_cookie_lines(jar, now);
  });
  return out;
}

// A failure arrives in one of two ways: as this function's error, with just a message, or in
// `result.error` of a normal outcome, which still carries the tests, console lines and writes made
// up to then. Callers must check both.
std::expected<PreRequestOutcome, Error> run_pre_request_phase(const RequestState &request,
                                                              RunContext &context) {
  PreRequestOutcome out;
  bool any = has_before_request_code(request.runtime.scripts);
  for (const auto &scope : context.inherited)
    any = any || has_before_request_code(scope.scripts);
  // The scripts change a copy; without them the request is expanded as it is.
  std::optional<RequestState> copy;
  if (any) {
    copy = request;
    ChainContext chain = chain_of(context);
    auto result =
        SELVOR_TRY(run_pre_request_chain(context.inherited, own_scope(request), *copy, chain));
    out.result = std::move(result);
    out.ran = true;
  }
  // Expansion comes after the scripts and takes a fresh snapshot, so a script that sets id to 7
  // makes /items/{{id}} go out as /items/7.
  out.request = expand_request_templates(
      copy ? *copy : request, CapturedTime::now(),
      store_variable_context(*context.store->snapshot(), context.variables));
  return out;
}

std::optional<std::vector<std::string>>
cookie_lines_to_send(SharedCookieJar &jar, const std::optional<std::vector<std::string>> &caller,
                     const std::vector<std::string> &start_lines) {
  if (!caller)
    return std::nullopt;
  auto now = jar_cookie_lines(jar.copy(), cookie_clock_now());
  // With an unchanged jar the caller's lines go out exactly as given, not as the jar would write
  // them. If the jar started with cookie a and a script added b, the jar's own list is sent
  // instead.
  if (now == start_lines)
    return caller;
  return now;
}

void fill_skipped_record(ResponseRecord &record, const PreRequestOutcome &before) {
  // Also set when a script asked only to stop, since execute_request brings both cases here.
  record.skipped = true;
  record.stop = before.result.stop;
  record.test_results = before_results(before.result);
  record.console_lines = before.result.console_lines;
  apply_next(record, before.result.next);
  append_writes(record.variable_writes, before.result);
  append_locals(record.locals_set, before.result);
}

// Unlike a skipped record this one carries the error and leaves `skipped` unset.
void fill_unsent_record(ResponseRecord &record, const PreRequestOutcome &before) {
  record.error = before.result.error;
  record.stop = before.result.stop;
  record.test_results = before_results(before.result);
  record.console_lines = before.result.console_lines;
  apply_next(record, before.result.next);
  append_writes(record.variable_writes, before.result);
  append_locals(record.locals_set, before.result);
}

void run_post_response_phase(transport::ExchangeResult &result, const RequestState &sent,
                             const PreRequestOutcome &before, RunContext &context,
                             ExecutionTrace *trace) {
  ResponseRecord &record = result.record;
  const auto now = cookie_clock_now();
  // The jar is rebuilt from the exchange's lines, not merged with them, so a cookie missing from
  // those lines leaves the jar too. This must precede the scripts, or they would read the cookies
  // from before the exchange.
  if (result.cookie_lines)
    context.jar->with([&](CookieList &jar) {
      CookieList fresh;
      for (const auto &line : *result.cookie_lines)
        if (auto cookie = parse_cookie_line(line, now))
          upsert_cookie(fresh, std::move(*cookie), now);
      jar = std::move(fresh);
    });
  // Captures go into the store before the script chain runs, so the after-response scripts can
  // already read the captured values.
  if (!record.error && has_response_captures(sent.vars.post_response)) {
    auto captures = evaluate_response_captures(sent.vars.post_response, operands_of(record));
    auto changes = capture_changes(captures);
    context.store->update([&](VariableScopes &s) { apply_var_change_log(s, changes); });
    if (trace)
      trace->captures = std::move(captures);
  }
  apply_next(record, before.result.next);
  // The scripts' cookies belong to the URL as the before-request scripts left it.
  ChainContext chain = chain_of(context);
  chain.base.cookie_url = apply_path_params(request_url_with_query(sent), sent.path_params);
  ScriptRunResult post;
  // Every scope passes over a record that carries an error, so a failed exchange runs no
  // script and its body is not copied for them.
  if (!record.error && has_post_response_scope(sent, context.inherited)) {
    script::ExchangeResponse exchange = app::exchange_response_of(record);
    exchange.sent_headers = std::move(result.sent_headers);
    post = run_post_response_chain(context.inherited, own_scope(sent), exchange, sent, chain);
  }
  record.test_results.insert(record.test_results.end(), post.test_results.begin(),
                             post.test_results.end());
  if (post.new_body) {
    // A script replaced the body: it is what the response shows.
    record.size_bytes = post.new_body->size();
    // The size is read before this move, which gives up the string's content. The raw, display,
    // line and fold data belong to the old body and are dropped with it, or the record would mix
    // two texts.
    record.body = SharedBody(std::move(*post.new_body));
    record.raw.reset();
    record.display.reset();
    record.lines.reset();
    record.row_starts.clear();
    record.folds.clear();
  }
  apply_next(record, post.next);
  record.stop = record.stop || post.stop;
  // Put in front last, which gives the order of the run: before-request results, those already in
  // the record, then the after-response ones.
  auto first = before_results(before.result);
  record.test_results.insert(record.test_results.begin(), first.begin(), first.end());
  record.console_lines = before.result.console_lines;
  record.console_lines.insert(record.console_lines.end(), post.console_lines.begin(),
                              post.console_lines.end());
  // The order matters because capture_response_vars applies writes from first to last: if n is set
  // to 1 before the request and to 2 after it, 2 is saved.
  append_writes(record.variable_writes, before.result);
  append_writes(record.variable_writes, post);
  append_locals(record.locals_set, before.result);
  append_locals(record.locals_set, post);
  // Read from the jar again because the after-response scripts may have changed it since it was
  // rebuilt.
  if (result.cookie_lines)
    result.cookie_lines = jar_cookie_lines(context.jar->copy(), cookie_clock_now());
  if (trace)
    trace->after = std::move(post);
}

std::optional<std::string> leave_out_unsynced_headers(RequestState &wire,
                                                      const RequestState &given) {
  std::vector<std::string> names;
  // Names are gathered from the request as given, before scripts and expansion. A secret header
  // whose value was a placeholder is not blank here, so it is not left out even if it expands to
  // nothing.
  for (const KeyValue &row : given.headers)
    if (row.enabled && is_blank(row.value) && is_secret_header_name(row.key) &&
        std::ranges::find(names, ascii_lower(trim_unicode(row.key))) == names.end())
      names.push_back(ascii_lower(trim_unicode(row.key)));
  if (names.empty())
    return std::nullopt;
  std::vector<std::string> left_out;
  // The wire row must still be blank: a header that a script filled in is sent. Names are compared
  // trimmed and in lower case, but reported in the spelling of the row.
  std::erase_if(wire.headers, [&](const KeyValue &row) {
    if (!row.enabled || !is_blank(row.value) ||
        std::ranges::find(names, ascii_lower(trim_unicode(row.key))) == names.end())
      return false;
    const std::string name(trim_unicode(row.key));
    if (std::ranges::find(left_out, name) == left_out.end())
      left_out.push_back(name);
    return true;
  });
  if (left_out.empty())
    return std::nullopt;
  std::string list;
  for (const auto &name : left_out)
    list += (list.empty() ? "" : ", ") + name;
  return "Not sent: " + list + (left_out.size() == 1 ? " has" : " have") +
         " no value on this machine";
}

transport::ExchangeResult
execute_request(const RequestState &request,
                const std::optional<std::vector<std::string>> &cookie_lines, RunContext caller,
                ExecutionTrace *trace) {
  // Runs that end in the before-request phase take their duration from here, script time included.
  const auto start = std::chrono::steady_clock::now();
  RunContext context = build_outgoing_request(std::move(caller), request, cookie_lines);
  transport::ExchangeResult result;
  auto before = run_pre_request_phase(request, context);
  if (!before) {
    result.record.error = before.error().message;
    result.record.duration_ms = elapsed_ms(start);
    if (trace) {
      // No expanded request exists after this kind of failure, so the trace gets the one given.
      trace->sent = request;
      trace->script_error = before.error().message;
    }
    return result;
  }
  if (trace) {
    trace->sent = before->request;
    trace->before = before->result;
  }
  if (before->result.error) {
    // A Bruno script failed: unsent, with what it set before the error kept.
    fill_unsent_record(result.record, *before);
    result.record.duration_ms = elapsed_ms(start);
    if (trace)
      trace->script_error = before->result.error;
    return result;
  }
  if (before->result.skip || before->result.stop) {
    fill_skipped_record(result.record, *before);
    result.record.duration_ms = elapsed_ms(start);
    // Scripts may have changed cookies before they skipped, so a caller that passed lines gets the
    // jar's current ones back.
    if (cookie_lines)
      result.cookie_lines = jar_cookie_lines(context.jar->copy(), cookie_clock_now());
    return result;
  }
  // The phase after the response reads only the outcome's results.
  RequestState sent = std::move(before->request);
  std::optional<std::string> token_failure = context.token_failure;
  // A failure already in the context skips the token step and is reported as it is. The step uses
  // the expanded request, so its settings have their placeholders filled in.
  if (sent.auth.kind == AuthKind::oauth2 && !token_failure) {
    auto step = oauth2_token_decision(sent.auth.oauth2, unix_seconds_now());
    if (step != OAuth2TokenStep::none) {
      // This execution only: the stored token is the send action's to replace.
      if (auto token = oauth2_token_for_send(sent.auth, step == OAuth2TokenStep::refresh))
        sent.auth.oauth2.token = *token;
      else // the old token still goes out; the status line says why the answer may be a 401
        token_failure = "OAuth token: " + token.error().message;
    }
  }
  auto lines = cookie_lines_to_send(*context.jar, cookie_lines, context.start_lines);
  // From here on `wire` alone is trimmed and has its file paths resolved; `sent` keeps the scripts
  // and assertions that the phase after the response still needs.
  RequestState wire = sent;
  wire.runtime = {};
  const auto unsynced = leave_out_unsynced_headers(wire, request);
  // Paths are resolved before the redirect check and the gate get the request, so both judge the
  // files that would really be read.
  if (context.files_folder)
    resolve_body_file_paths(wire, *context.files_folder);
  transport::SendOptions options;
  options.cancel = &context.cancel->flag;
  options.body_to_new_origin = redirect_file_check(context.local_files, wire);
  options.keep_sent_headers = may_read_sent_request(sent, context.inherited);
  auto refused = app::refused_url_scheme(wire.url);
  if (!refused)
    refused = context.local_files->refuse(wire);
  // A refused request still goes through the phase below: its error keeps captures and scripts
  // from running, while the before-request tests, console lines and writes reach the record.
  if (refused) {
    result.record.error = *refused;
    result.cookie_lines = lines;
  } else {
    // This replaces the whole result, so the token failure and the note can be added only
    // afterwards.
    result = transport::perform_exchange(wire, std::move(lines), options);
  }
  run_post_response_phase(result, sent, *before, context, trace);
  result.record.token_failure = std::move(token_failure);
  // After a refusal nothing was sent at all, so a note about single headers is left out.
  if (unsynced && !refused)
    result.record.note = result.record.note ? *result.record.note + " · " + *unsynced : *unsynced;
  return result;
}

} // namespace selvor::send
