#include "script/run/script_chain.h"

#include "platform/thread_stack.h"
#include "script/bruno/bruno_objects.h"
#include "script/js/js_json.h"
#include "script/js/js_null.h"
#include "script/postman/pm_buffer.h"
#include "script/postman/pm_classes.h"
#include "script/postman/pm_crypto_library.h"
#include "script/postman/pm_legacy.h"
#include "script/run/compile_js_text.h"
#include "script/run/engine_builder.h"
#include "script/run/error_text.h"
#include "script/run/event_loop.h"
#include "script/run/request_changes.h"
#include "script/run/run_variables.h"
#include "script/run/script_cache.h"
#include "script/run/script_objects.h"
#include "script/run/value_text.h"
#include "script/translate/lowering/compile_check.h"
#include "scrivel/types/reference_cells.h"
#include "scrivel/types/script_map.h"

#include <optional>
#include <ranges>
#include <string_view>

namespace selvor::script {

namespace {

using scrivel::Dynamic;
using scrivel::EvalErrorPtr;

bool runnable(const RuntimeScript &s, ScriptKind kind) {
  return s.kind == kind && !trim_name(s.code).empty();
}

// The text the engine runs: Scrivel as written, other syntaxes prepared through the cache.
// Its translation is kept in `kept`, for the words of its errors.
std::expected<std::string, Error> runnable_text(const RuntimeScript &row,
                                                std::shared_ptr<const PreparedScript> &kept) {
  kept.reset();
  if (row.syntax == ScriptSyntax::scrivel)
    return row.code;
  auto prepared = compiled_script_cache(row.syntax, row.kind, row.code);
  kept = prepared;
  if (!prepared->runnable)
    return std::unexpected(!prepared->failure.empty()      ? prepared->failure
                           : prepared->diagnostics.empty() ? std::string("the script cannot run")
                                                           : prepared->diagnostics.front().message);
  return prepared->text;
}

// An engine error's "(line L, position P)" points into a translation: each is told again at the
// script's own "L:C", the start of the statement the line comes from.
std::string placed_in_script(std::string message, const RuntimeScript &row) {
  if (row.syntax == ScriptSyntax::scrivel || message.find("(line ") == std::string::npos)
    return message;
  const auto prepared = compiled_script_cache(row.syntax, row.kind, row.code);
  const auto &origins = prepared->line_origins;
  if (origins.empty())
    return message;
  auto number = [&](std::size_t &at) -> std::optional<std::size_t> {
    std::size_t n = 0, digits = 0;
    for (; at < message.size() && message[at] >= '0' && message[at] <= '9'; ++at, ++digits)
      n = n * 10 + static_cast<std::size_t>(message[at] - '0');
    return digits == 0 ? std::nullopt : std::optional<std::size_t>(n);
  };
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = message.find("(line "); at != std::string::npos;
       at = message.find("(line ", at + 1)) {
    std::size_t i = at + 6;
    const auto line = number(i);
    constexpr std::string_view position = ", position ";
    if (!line || std::string_view(message).substr(i, position.size()) != position)
      continue;
    i += position.size();
    if (!number(i) || i >= message.size() || message[i] != ')')
      continue;
    std::uint32_t offset = origins.front().second;
    for (const auto &[first_line, origin] : origins) {
      if (first_line + 1 > *line)
        break;
      offset = origin;
    }
    out += message.substr(from, at - from);
    out += "(at " + bruno_script::source_position(row.code, offset) + ")";
    from = i + 1;
  }
  out += message.substr(from);
  return out;
}

// The rows a script added from `first` on, their errors told at the script's positions.
void place_rows_in_script(TestResultList &results, std::size_t first, const RuntimeScript &row) {
  results.with([&](std::vector<TestResult> &rows) {
    for (std::size_t i = first; i < rows.size(); ++i)
      if (rows[i].error)
        rows[i].error = placed_in_script(std::move(*rows[i].error), row);
  });
}

std::size_t row_count(TestResultList &results) {
  return results.with([](const std::vector<TestResult> &rows) { return rows.size(); });
}

// The res map of a chain's response, made when a script first needs it: pm.response reads
// the exchange itself, so a chain of Postman scripts that never names `res` makes none.
class ResSource {
public:
  explicit ResSource(const ExchangeResponse &response) : response_(&response) {}
  // Over a map the caller made.
  explicit ResSource(const Dynamic &given) : given_(&given) {}
  // The exchange, when the map is made from one.
  const ExchangeResponse *exchange() const { return response_; }
  const Dynamic &object() {
    if (given_)
      return *given_;
    if (!made_) {
      // The exchange's, not a run's.
      const scrivel::ValueMeterScope unmetered(nullptr);
      made_ = build_res_object(*response_);
    }
    return *made_;
  }
  // The response changed: a later reader gets a new map.
  void forget() { made_.reset(); }

private:
  const ExchangeResponse *response_ = nullptr;
  const Dynamic *given_ = nullptr;
  std::optional<Dynamic> made_;
};

struct EngineRun {
  // Goes last, once every value of the run has gone: it frees the cycles among its objects.
  scrivel::ReferenceRegistry references;
  // What the run's values hold, bounded by script_run_text_bytes and script_run_items.
  scrivel::ValueMeter meter;
  std::shared_ptr<RunHandles> handles;
  std::unique_ptr<scrivel::Engine> engine;
  scrivel::Scope scope;
  // The legacy `tests` object of a Postman script, read after the run.
  postman::PmHandle legacy_tests;
  // `pm` of a Postman run: its request is read back after a before-request run.
  Dynamic pm;
  // The request record behind a Bruno script's `req`, read back after the run.
  bruno::RequestHandle bruno_request;
  // The response record behind a Bruno script's `res`: a body set through it is read back.
  bruno::ResponseHandle bruno_response;
  // What pm.response.json() keeps for the chain's scripts (ChainContext::response_json).
  std::shared_ptr<postman::PmJsonBody> response_json;
  // The legacy sandbox's globals of a Postman run that did not opt out: what they read,
  // and the globals once a script of the run first names one of them.
  struct LegacyInputs {
    const RequestState *request = nullptr;
    ResSource *res = nullptr;
    Dynamic url;
  };
  std::optional<LegacyInputs> legacy;
  std::optional<std::vector<std::pair<std::string, Dynamic>>> legacy_globals;
  // A Postman run's plain constants (`req`, `info`, `data`, and with a response `res` and
  // `cookies`), pushed for the first script that names one. Kept beside `pm`: Postman-syntax
  // scripts written here use them, and a script of Postman's own never names them.
  bool postman_constants = false;
  ResSource *res = nullptr;
  const RequestState *request = nullptr;
  // Made from the request and the run's info when first named.
  std::optional<Dynamic> req, info;
};

// The plain req map of a Postman run, made once, when first needed.
const Dynamic &run_req(EngineRun &run) {
  if (!run.req) {
    const scrivel::ValueMeterScope unmetered(nullptr);
    run.req = build_req_object(*run.request, run.res ? ReqQuery::postman_sent : ReqQuery::written);
  }
  return *run.req;
}

// The legacy globals, all made together (`postman` writes through to the snapshots
// `environment` and `globals`), from what the run began with: the request and the response
// do not change while it runs.
std::vector<std::pair<std::string, Dynamic>> make_legacy_globals(EngineRun &run) {
  // Made before the run as they used to be: not the run's own values.
  const scrivel::ValueMeterScope unmetered(nullptr);
  const ScriptRunSetup &setup = *run.handles->setup;
  const EngineRun::LegacyInputs &in = *run.legacy;
  postman::LegacySnapshotMaps maps;
  auto map_of_view = [](const Dynamic &view) {
    return view.is(scrivel::Kind::map) ? view.as_map().clone() : scrivel::ScriptMap();
  };
  // The tiers as pm.environment and pm.globals list them now, before this script runs.
  maps.environment = map_of_view(tier_vars_view(*run.handles->context, *setup.tiers, 2));
  maps.globals = map_of_view(tier_vars_view(*run.handles->context, *setup.tiers, 4));
  maps.data = map_of_view(data_row_map(setup));
  maps.request = postman::legacy_request_map(*in.request, setup.info, in.url);
  auto out = postman::legacy_object_globals(run.pm, in.res != nullptr, std::move(maps),
                                            postman::pm_root_cookies(run.pm));
  run.legacy_tests = postman::new_legacy_tests();
  out.emplace_back("tests", postman::pm_value(run.legacy_tests));
  out.emplace_back("iteration", Dynamic::from_int(setup.info.iteration));
  if (!in.res)
    return out;
  const scrivel::ScriptMap &res = in.res->object().as_map();
  // pm.response.details()'s entries: name, detail, code, standardName.
  Dynamic details = postman::pm_root_response_details(run.pm);
  // newman warns on the first read of responseCode, before the line that assigns its test.
  out.emplace_back("responseCode",
                   postman::legacy_noted_map("responseCode", details.is(scrivel::Kind::map)
                                                                 ? details.as_map().clone()
                                                                 : scrivel::ScriptMap()));
  if (const Dynamic *text = res.find("text"))
    out.emplace_back("responseBody", text->clone());
  if (const Dynamic *time = res.find("responseTime"))
    out.emplace_back("responseTime", time->clone());
  scrivel::ScriptMap headers;
  if (const Dynamic *rows = res.find("headerRows"); rows && rows->is(scrivel::Kind::array))
    for (const Dynamic &row : rows->as_array())
      if (const auto *m = &row.as_map(); m->find("key") && m->find("value"))
        headers.set(m->find("key")->as_string(), m->find("value")->clone());
  out.emplace_back("responseHeaders", Dynamic::from_map(std::move(headers)));
  return out;
}

// A Postman run's constants: few scripts name them, and `res` is a copy of the whole response.
std::optional<Dynamic> postman_constant(EngineRun &run, std::string_view name) {
  const ScriptRunSetup &setup = *run.handles->setup;
  const scrivel::ValueMeterScope unmetered(nullptr);
  if (name == "req")
    return run_req(run).clone();
  if (name == "info") {
    if (!run.info)
      run.info = build_info_object(setup.info);
    return run.info->clone();
  }
  // The legacy sandbox's `data` is its snapshot, which warns when read.
  if (name == "data")
    return run.legacy ? std::nullopt : std::optional<Dynamic>(data_row_map(setup));
  if (!run.res)
    return std::nullopt;
  if (name == "res")
    return run.res->object().clone();
  if (name == "cookies") {
    const Dynamic *c = run.res->object().as_map().find("cookies");
    return c ? c->clone() : Dynamic();
  }
  return std::nullopt;
}

// Most scripts name none of the legacy globals: they are made for the first script that does,
// before it runs, and it sees them as they would have been from the start.
std::optional<Dynamic> legacy_global(EngineRun &run, std::string_view name) {
  static constexpr std::string_view names[] = {
      "postman",         "environment",  "globals",      "data",
      "request",         "cheerio",      "tests",        "iteration",
      "responseCode",    "responseBody", "responseTime", "responseHeaders",
      "responseCookies", "tv4",          "xml2Json",     "Backbone"};
  if (!run.legacy || std::ranges::find(names, name) == std::end(names))
    return std::nullopt;
  if (!run.legacy_globals)
    run.legacy_globals = make_legacy_globals(run);
  for (const auto &[global, value] : *run.legacy_globals)
    if (global == name)
      return value.clone();
  return std::nullopt;
}

// The legacy tests object's entries, once the run has drained.
void record_legacy_tests(EngineRun &run) {
  if (!run.legacy_tests)
    return;
  for (auto &row : postman::legacy_test_rows(run.legacy_tests))
    run.handles->results->append(std::move(row));
  run.legacy_tests = nullptr;
}

std::unique_ptr<EngineRun> start_run(EngineKind kind, ScriptSyntax syntax, std::string event,
                                     std::shared_ptr<const VariableScopes> tiers,
                                     const ChainContext &chain) {
  auto setup = std::make_shared<ScriptRunSetup>(chain.base);
  setup->tiers = std::move(tiers);
  setup->syntax = syntax;
  setup->event_name = event;
  setup->info.event_name = std::move(event);
  auto handles = std::make_shared<RunHandles>();
  handles->context = std::make_shared<ScriptRunContext>();
  handles->results = std::make_shared<TestResultList>();
  handles->loop = std::make_shared<ScriptEventLoop>(handles->results, setup->control);
  handles->sender = chain.sender;
  handles->setup = std::move(setup);
  auto run = std::make_unique<EngineRun>();
  run->handles = handles;
  run->engine = build_script_engine(kind, std::move(handles));
  return run;
}

// Runs one script text to its end, with everything its promises and timers still owe.
EvalErrorPtr run_to_end(EngineRun &run, std::string_view code) {
  const ScriptSyntax syntax = run.handles->setup->syntax;
  NameSupply supply;
  if (run.postman_constants)
    // The constants were pushed after the legacy globals, so a name of both is the constant.
    supply = [&run](std::string_view name) -> std::optional<SuppliedName> {
      if (std::optional<Dynamic> constant = postman_constant(run, name))
        return SuppliedName{std::move(*constant), true};
      if (std::optional<Dynamic> global = legacy_global(run, name))
        return SuppliedName{std::move(*global), false};
      // A name an earlier script of the run assigned without declaring it.
      if (const auto &shared = run.handles->setup->sandbox_globals)
        if (auto set = shared->with([&](scrivel::ScriptMap &g) -> std::optional<Dynamic> {
              const Dynamic *v = g.find(name);
              return v ? std::optional<Dynamic>(v->clone()) : std::nullopt;
            }))
          return SuppliedName{std::move(*set), false};
      return std::nullopt;
    };
  auto program = compile_run_text(*run.engine, code, run.scope, syntax, supply);
  if (!program)
    return std::move(program.error());
  run.handles->code.assign(code);
  ScriptEventLoop &loop = *run.handles->loop;
  auto drain_loop = [&]() -> EvalErrorPtr {
    auto drain = run.engine->compile("js_drain_event_loop();");
    if (!drain)
      return std::move(drain.error());
    // The drain calls back into functions the main script defined.
    scrivel::Program joined{std::move(const_cast<scrivel::Program &>(**drain).statements),
                            (*program)->lib, (*drain)->source};
    if (auto r = run.engine->run(joined, run.scope); !r)
      return std::move(r.error());
    return nullptr;
  };
  if (auto r = run.engine->run(**program, run.scope); !r) {
    // The tests that ran before the script failed keep the order they would have had.
    loop.reorder_test_results();
    // newman still runs what a Postman script that throws left waiting (a sendRequest's
    // callback) and keeps what it writes; the script's own error is the one reported.
    if (syntax == ScriptSyntax::postman && loop.has_pending_work() &&
        scrivel::error_is_catchable(scrivel::innermost_eval_error(*r.error())))
      (void)drain_loop();
    return std::move(r.error());
  }
  if (!loop.has_pending_work()) {
    loop.reorder_test_results();
    return nullptr;
  }
  return drain_loop();
}

// On a stack of its own that holds the deepest script the limits allow, whichever thread the
// caller is on.
EvalErrorPtr drain_script_event_loop(EngineRun &run, std::string_view code) {
  EvalErrorPtr error;
  platform::run_with_stack(script_stack_bytes, [&] {
    const scrivel::ReferenceRegistryScope objects(run.references);
    const scrivel::ValueMeterScope metered(&run.meter);
    error = run_to_end(run, code);
  });
  return error;
}

// bru reports a failed test by its error's message alone, however the test failed (also
// asynchronously); the rows naming a failed script keep their error's name.
void strip_bruno_error_names(std::vector<TestResult> &rows) {
  for (TestResult &t : rows)
    if (!t.passed && t.error && t.name != "before-request script" &&
        t.name != "after-response script" && t.name != "tests script")
      t.error = strip_error_name_prefix(*t.error);
}

void merge(ScriptRunResult &into, ScriptRunResult &&from) {
  for (const auto &[k, v] : from.locals.entries())
    into.locals.set(k, v);
  for (auto &[k, t] : from.local_types)
    into.local_types[k] = t;
  for (auto &[k, v] : from.locals.entries())
    if (!from.local_types.contains(k))
      into.local_types.erase(k);
  std::size_t base = into.change_log.size();
  for (auto p : from.promoted)
    into.promoted.push_back(p + base);
  into.change_log.insert(into.change_log.end(), from.change_log.begin(), from.change_log.end());
  into.console_lines.insert(into.console_lines.end(), from.console_lines.begin(),
                            from.console_lines.end());
  into.test_results.insert(into.test_results.end(), from.test_results.begin(),
                           from.test_results.end());
  into.run_request_results.insert(into.run_request_results.end(), from.run_request_results.begin(),
                                  from.run_request_results.end());
  if (from.next.state != NextRequest::State::untouched)
    into.next = from.next;
  into.skip = into.skip || from.skip;
  into.stop = into.stop || from.stop;
  if (from.new_body) {
    into.new_body = std::move(from.new_body);
    into.new_body_state = from.new_body_state;
  }
}

// A body a script set becomes the response the later scripts of the chain see.
void replace_body(ExchangeResponse &response, ResSource &res, const ScriptRunResult &from) {
  if (!from.new_body)
    return;
  response.body_text = SharedBody(*from.new_body);
  response.size = from.new_body->size();
  response.body_state = from.new_body_state;
  res.forget();
}

// A value a script set to undefined, once its script ends: newman's sandbox hands its scopes
// back as JSON, so a scope past the request holds null, while its local scope keeps undefined
// for the rest of the run; bru's drops the name altogether.
void settle_undefined(RunState &s, bool bruno) {
  for (VarChange &c : s.change_log) {
    if (c.null_after) {
      c.value = "null";
      c.null_after = false;
      continue;
    }
    if (c.unset || c.value_type != VarType::undefined || (!bruno && c.scope == 0))
      continue;
    if (bruno) {
      c.unset = true;
      c.value_type = VarType::text;
    } else {
      c.value = "null";
      c.value_type = VarType::json;
    }
  }
  if (!bruno)
    return;
  for (auto it = s.run_var_types.begin(); it != s.run_var_types.end();)
    if (it->second != VarType::undefined) {
      ++it;
    } else {
      remove_name(s.run_vars, it->first);
      it = s.run_var_types.erase(it);
    }
}

void take_state(ScriptRunResult &r, RunState &&s, bool bruno) {
  settle_undefined(s, bruno);
  r.locals = std::move(s.run_vars);
  r.local_types = std::move(s.run_var_types);
  r.change_log = std::move(s.change_log);
  r.console_lines = std::move(s.console_lines);
  r.run_request_results = std::move(s.run_request_results);
  r.next = s.next;
  r.skip = s.skip;
  r.stop = s.stop;
}

// Postman scripts reach the request, the response and the variables through `pm`, and,
// unless the script opts out, through the legacy sandbox's globals.
void push_pm(EngineRun &run, const RequestState &request, ResSource *res_object,
             std::string_view code) {
  const ScriptRunSetup &setup = *run.handles->setup;
  const bool legacy = postman::legacy_sandbox_in_force(code);
  run.handles->context->with([&](RunState &s) { s.legacy_sandbox_active = legacy; });
  if (legacy) {
    const Dynamic *req_url = run_req(run).as_map().find("url");
    run.legacy =
        EngineRun::LegacyInputs{&request, res_object, req_url ? req_url->clone() : Dynamic()};
  }
  postman::PmRunInput input;
  input.req_state = &request;
  input.state = &request;
  if (res_object && res_object->exchange())
    input.exchange = res_object->exchange();
  else if (res_object)
    input.res = &res_object->object();
  input.run_info = &setup.info;
  input.before_request = res_object == nullptr;
  input.location = setup.info.location;
  if (!setup.info.current_item.empty())
    input.location_current = setup.info.current_item;
  else if (!setup.info.request_name.empty())
    input.location_current = setup.info.request_name;
  // The send's label for no active environment is no name.
  if (!setup.info.environment_name.empty() && setup.info.environment_name != "No environment")
    input.environment_name = setup.info.environment_name;
  input.packages = setup.packages;
  input.json_body = run.response_json;
  Dynamic pm = postman::build_pm_root(std::move(input));
  run.pm = pm.clone();
  // The sandbox's globals are plain scope variables here, and the translation sends the other
  // implicit globals to `pm_global_get`, rather than a resolver the engine would ask on every
  // name it reads: the lookups come out the same (a script's own `let atob` hides this one, as
  // any inner declaration does) without a callback on every variable read.
  run.scope.push("Buffer", postman::buffer_class_value());
  run.scope.push("Blob", postman::blob_class_value(false));
  run.scope.push("File", postman::blob_class_value(true));
  // Values too, not only call names: `typeof atob` is "function" and `const f = atob` works.
  run.scope.push("atob", postman::function_value("atob"));
  run.scope.push("btoa", postman::function_value("btoa"));
  run.scope.push("CryptoJS", postman::crypto_library_value(true, true));
  // A variable, not a constant: Postman's sandbox lets a script assign `pm`.
  run.scope.push("pm", std::move(pm));
  // Postman's sandbox does not report a rejection nobody handled; a timer callback (or a
  // sendRequest callback) that throws outside a test is the script's error, after the other
  // callbacks have run.
  run.handles->loop->silent_unhandled_rejections = true;
  run.handles->loop->defer_timer_errors = true;
}

// Bruno scripts get `req` and `res` over records they share with the host.
void push_bruno_objects(EngineRun &run, const RequestState &request, ResSource *res_source) {
  const ScriptRunSetup &setup = *run.handles->setup;
  run.bruno_request = bruno::request_body_to_script(request, setup.info.request_name);
  run.scope.push_constant("req", bruno::request_value(run.bruno_request));
  if (res_source) {
    std::optional<ResponseBodyState> state;
    if (const ExchangeResponse *exchange = res_source->exchange())
      state = exchange->body_state;
    run.bruno_response =
        bruno::response_from_res_map(res_source->object(), setup.cookie_url, state);
    run.scope.push_constant("res", bruno::response_value(run.bruno_response));
  }
}

// The body a script set through `res`: null and undefined as the empty text, a string as
// itself, anything else as its compact JSON text (empty when it has none).
void take_new_body(ScriptRunResult &result, const bruno::ResponseHandle &response) {
  if (!response)
    return;
  std::lock_guard hold(response->lock);
  if (!response->body_replaced)
    return;
  const Dynamic &v = read_through(response->data);
  std::string text;
  ResponseBodyState state = ResponseBodyState::text;
  if (v.is_unit()) {
    state = ResponseBodyState::undefined;
  } else if (is_js_null(v)) {
    state = ResponseBodyState::null;
  } else if (const scrivel::ImmutableString *s = string_of(v)) {
    text = s->str();
  } else if (json_stringify_value(v, "", "", text) != JsonWrite::written) {
    text.clear();
  }
  result.new_body = std::move(text);
  result.new_body_state = state;
}

void push_native_constants(EngineRun &run, const RequestState &request, ResSource *res_source,
                           std::string_view code) {
  const ScriptRunSetup &setup = *run.handles->setup;
  // pm and its run's constants read the same request and run info, each made when first read.
  if (setup.syntax == ScriptSyntax::postman) {
    run.request = &request;
    run.res = res_source;
    run.postman_constants = true;
    push_pm(run, request, res_source, code);
    return;
  }
  const Dynamic *res_object = res_source ? &res_source->object() : nullptr;
  if (setup.syntax == ScriptSyntax::bruno) {
    push_bruno_objects(run, request, res_source);
    Dynamic cookies;
    if (res_object)
      if (const Dynamic *c = res_object->as_map().find("cookies"))
        cookies = c->clone();
    run.scope.push_constant("info", build_info_object(setup.info));
    run.scope.push_constant("data", data_row_map(setup));
    if (res_object)
      run.scope.push_constant("cookies", std::move(cookies));
    return;
  }
  if (res_object) {
    Dynamic res = res_object->clone();
    Dynamic cookies;
    if (const Dynamic *c = res.as_map().find("cookies"))
      cookies = c->clone();
    run.scope.push_constant("res", std::move(res));
    run.scope.push_constant("info", build_info_object(setup.info));
    run.scope.push_constant("data", data_row_map(setup));
    run.scope.push_constant("req", build_req_object(request));
    run.scope.push_constant("cookies", std::move(cookies));
  } else {
    run.scope.push_constant("req", build_req_object(request));
    run.scope.push_constant("info", build_info_object(setup.info));
    run.scope.push_constant("data", data_row_map(setup));
  }
}

ScriptRunResult run_pre_request_scripts(const std::vector<RuntimeScript> &scripts,
                                        RequestState &request,
                                        std::shared_ptr<const VariableScopes> tiers,
                                        const ChainContext &chain,
                                        PendingRequestChanges *pending_out = nullptr) {
  ScriptRunResult result;
  auto first = std::find_if(scripts.begin(), scripts.end(),
                            [](const auto &s) { return runnable(s, ScriptKind::before_request); });
  if (first == scripts.end())
    return result;
  auto run = start_run(EngineKind::before_request, first->syntax, "before-request",
                       std::move(tiers), chain);
  push_native_constants(*run, request, nullptr, first->code);
  std::optional<std::string> thrown;
  for (const auto &row : scripts) {
    if (!runnable(row, ScriptKind::before_request))
      continue;
    // The rows of a scope share one engine and its syntax's reading of values, so a row of
    // another syntax is refused: run in the first row's engine, a Postman script would meet
    // native value rules and miss its sandbox functions.
    if (row.syntax != first->syntax) {
      result.error = "before-request script: the before-request scripts of one folder must "
                     "share one syntax";
      break;
    }
    auto text = runnable_text(row, run->handles->prepared);
    if (!text) {
      // newman fails a script that does not compile as one that throws: the request is sent.
      if (row.syntax == ScriptSyntax::postman)
        thrown = text.error().message;
      else
        result.error = "before-request script: " + text.error().message;
      break;
    }
    const std::size_t rows_before = row_count(*run->handles->results);
    EvalErrorPtr e = drain_script_event_loop(*run, *text);
    place_rows_in_script(*run->handles->results, rows_before, row);
    if (e) {
      if (is_skip_request_signal(*e))
        break;
      std::string message =
          placed_in_script(with_callee_named(js_error_message(*e, row.syntax),
                                             run->handles->prepared.get(), error_line(*e)),
                           row);
      // newman reports the error and sends the request all the same, its tests run after it:
      // the error is the request's failed row and the chain goes on. A run stopped by its
      // deadline, a cancel or a data limit still sends nothing.
      const bool terminated =
          scrivel::innermost_eval_error(*e).kind == scrivel::ErrorKind::ErrorTerminated;
      if (row.syntax == ScriptSyntax::postman && !terminated)
        thrown = std::move(message);
      else
        result.error = "before-request script: " + message;
      break;
    }
  }
  record_legacy_tests(*run);
  auto handles = run->handles;
  auto bruno_request = std::move(run->bruno_request);
  const Dynamic pm = std::move(run->pm);
  run.reset();
  result.test_results = handles->results->take();
  if (first->syntax == ScriptSyntax::bruno)
    strip_bruno_error_names(result.test_results);
  if (thrown) {
    TestResult t;
    t.name = "before-request script";
    t.error = std::move(thrown);
    result.test_results.push_back(std::move(t));
  }
  RunState state = handles->context->take();
  settle_undefined(state, first->syntax == ScriptSyntax::bruno);
  if (bruno_request)
    bruno::record_changes_to_pending(*bruno_request, request, state.pending);
  if (!pm.is_unit())
    postman::record_pm_request_changes(pm, state.pending);
  apply_script_request_changes(request, state.pending, state.change_log, state.run_vars);
  if (pending_out)
    *pending_out = std::move(state.pending);
  auto error = std::move(result.error);
  auto tests = std::move(result.test_results);
  take_state(result, std::move(state), first->syntax == ScriptSyntax::bruno);
  result.error = std::move(error);
  result.test_results = std::move(tests);
  return result;
}

ScriptRunResult run_post_response_on(const RuntimeScript &row, ResSource &res_source,
                                     const RequestState &request,
                                     std::shared_ptr<const VariableScopes> tiers,
                                     const ChainContext &chain) {
  std::string event = row.kind == ScriptKind::tests ? "tests" : "after-response";
  ScriptRunResult result;
  auto failed_row = [&](std::string error) {
    TestResult t;
    t.name = event + " script";
    t.error = std::move(error);
    return t;
  };
  std::shared_ptr<const PreparedScript> prepared;
  auto text = runnable_text(row, prepared);
  if (!text) {
    result.test_results.push_back(failed_row(text.error().message));
    return result;
  }
  auto run = start_run(EngineKind::after_response, row.syntax, event, std::move(tiers), chain);
  run->handles->prepared = std::move(prepared);
  run->response_json = chain.response_json;
  push_native_constants(*run, request, &res_source, row.code);
  EvalErrorPtr e = drain_script_event_loop(*run, *text);
  place_rows_in_script(*run->handles->results, 0, row);
  record_legacy_tests(*run);
  auto handles = run->handles;
  auto bruno_response = std::move(run->bruno_response);
  run.reset();
  take_new_body(result, bruno_response);
  std::vector<TestResult> tests = handles->results->take();
  if (row.syntax == ScriptSyntax::bruno)
    strip_bruno_error_names(tests);
  const bool counted = e && &scrivel::innermost_eval_error(*e) == handles->results->check_error();
  if (e && !is_skip_request_signal(*e) && !counted)
    tests.push_back(
        failed_row(placed_in_script(with_callee_named(js_error_message(*e, row.syntax),
                                                      handles->prepared.get(), error_line(*e)),
                                    row)));
  take_state(result, handles->context->take(), row.syntax == ScriptSyntax::bruno);
  tests.insert(tests.end(), result.run_request_results.begin(), result.run_request_results.end());
  result.run_request_results.clear();
  result.test_results = std::move(tests);
  return result;
}

} // namespace

ScriptRunResult run_post_response_script(const RuntimeScript &row, const Dynamic &res_object,
                                         const RequestState &request,
                                         std::shared_ptr<const VariableScopes> tiers,
                                         const ChainContext &chain) {
  ResSource given(res_object);
  return run_post_response_on(row, given, request, std::move(tiers), chain);
}

namespace {

ResponseOperands operands_of(const ExchangeResponse &r) {
  return ResponseOperands{r.status, r.status_text, r.headers, r.body_text, r.duration_ms, r.size};
}

// Assertion values see the tiers as one map: a later tier wins.
OrderedStringMap assertion_variables(const VariableScopes &tiers, const NamePairs &data) {
  OrderedStringMap m;
  for (const auto *tier : {&tiers.global, &tiers.collection, &tiers.environment})
    for (const auto &[k, v] : tier->entries())
      m.set(k, v);
  for (const auto &[k, v] : data)
    m.set(k, v);
  for (const auto *tier : {&tiers.folder, &tiers.request})
    for (const auto &[k, v] : tier->entries())
      m.set(k, v);
  return m;
}

ScriptRunResult run_post_response_scope(const ScriptScopeRecord &scope, ExchangeResponse &response,
                                        ResSource &res_object, const RequestState &request,
                                        std::shared_ptr<const VariableScopes> tiers,
                                        const ChainContext &chain) {
  ScriptRunResult result;
  auto run_kind = [&](ScriptKind kind) {
    for (const auto &row : scope.scripts) {
      if (!runnable(row, kind))
        continue;
      ScriptRunResult one = run_post_response_on(row, res_object, request, tiers, chain);
      replace_body(response, res_object, one);
      tiers = apply_script_var_changes(tiers, one.locals, one.local_types, one.change_log);
      merge(result, std::move(one));
    }
  };
  run_kind(ScriptKind::after_response);
  ResponseOperands operands = operands_of(response);
  for (const auto &row : scope.assertions) {
    if (row.disabled || trim_name(row.expression).empty())
      continue;
    std::optional<std::string> value = row.value;
    if (value && value->find("{{") != std::string::npos) {
      value = script_interpolate(*value, assertion_variables(*tiers, chain.base.data_row));
      if (chain.base.expander)
        value = chain.base.expander(*value, nullptr);
    }
    result.test_results.push_back(assertion_test_result(row, value, operands));
  }
  run_kind(ScriptKind::tests);
  for (const auto &[name, text] : result.locals.entries()) {
    bool logged = std::any_of(result.change_log.begin(), result.change_log.end(),
                              [&](const VarChange &c) { return c.name == name; });
    if (logged)
      continue;
    auto t = result.local_types.find(name);
    result.promoted.push_back(result.change_log.size());
    result.change_log.push_back(
        VarChange{text, name, false, t == result.local_types.end() ? VarType::text : t->second, 2});
  }
  return result;
}

void publish(ChainContext &chain, const std::shared_ptr<const VariableScopes> &tiers) {
  if (chain.store && tiers != chain.store->snapshot())
    chain.store->update([&](VariableScopes &s) { s = *tiers; });
}

} // namespace

// The scope is the folder's id, not its name: the Shared tab writes the keys that way, and an
// id survives a rename of the folder (stored skip lists keep working).
bool inherited_script_skipped(const RequestRuntime &runtime,
                              const std::optional<std::string> &scope, ScriptKind kind) {
  std::string key = scope.value_or("collection") + "|" + std::string(enum_text(kind));
  return std::find(runtime.skip_inherited.begin(), runtime.skip_inherited.end(), key) !=
         runtime.skip_inherited.end();
}

namespace {

// An inherited scope's scripts run as its item's: the location's current name is the
// collection's or the folder's, as in Postman. The location holds the collection, the folders
// and the request, one name for each inherited scope and the request's own.
ChainContext scope_chain(const ChainContext &chain, std::size_t inherited_index,
                         std::size_t inherited_count) {
  ChainContext scoped = chain;
  const auto &location = chain.base.info.location;
  if (inherited_index < inherited_count && location.size() == inherited_count + 1)
    scoped.base.info.current_item = location[inherited_index];
  return scoped;
}

// The Bruno runner keeps what a failing before-request script set (variables, the next
// request) and leaves the request unsent; a Scrivel script's error discards its scope's work.
bool keeps_writes_on_error(const std::vector<RuntimeScript> &scripts) {
  auto first = std::find_if(scripts.begin(), scripts.end(),
                            [](const auto &s) { return runnable(s, ScriptKind::before_request); });
  return first != scripts.end() && first->syntax == ScriptSyntax::bruno;
}

} // namespace

std::expected<ScriptRunResult, Error>
run_pre_request_chain(const std::vector<ScriptScopeRecord> &inherited,
                      const std::optional<ScriptScopeRecord> &own, RequestState &request,
                      ChainContext &chain) {
  ScriptRunResult combined;
  auto tiers = chain.store ? chain.store->snapshot() : chain.base.tiers;
  std::vector<const ScriptScopeRecord *> scopes;
  scopes.reserve(inherited.size() + 1);
  for (const auto &s : inherited)
    scopes.push_back(&s);
  if (own)
    scopes.push_back(&*own);
  for (std::size_t i = 0; i < scopes.size(); ++i) {
    const ScriptScopeRecord *scope = scopes[i];
    ScriptRunResult one = run_pre_request_scripts(scope->scripts, request, tiers,
                                                  scope_chain(chain, i, inherited.size()));
    tiers = apply_script_var_changes(tiers, one.locals, one.local_types, one.change_log);
    auto error = one.error;
    merge(combined, std::move(one));
    if (error && !keeps_writes_on_error(scope->scripts))
      return std::unexpected(*error);
    if (error) {
      combined.error = std::move(error);
      break;
    }
    if (combined.skip || combined.stop)
      break;
  }
  publish(chain, tiers);
  return combined;
}

ScriptRunResult run_post_response_chain(const std::vector<ScriptScopeRecord> &inherited,
                                        const std::optional<ScriptScopeRecord> &own,
                                        const ExchangeResponse &response,
                                        const RequestState &request, ChainContext &chain) {
  ScriptRunResult combined;
  if (response.error)
    return combined;
  // What the scripts see: a body one of them sets is the body of the scripts after it.
  ExchangeResponse working = response;
  auto tiers = chain.store ? chain.store->snapshot() : chain.base.tiers;
  // Each scope with its index among the inherited ones (their count for the request's own).
  std::vector<std::pair<const ScriptScopeRecord *, std::size_t>> scopes;
  if (own)
    scopes.emplace_back(&*own, inherited.size());
  for (std::size_t i = inherited.size(); i-- > 0;)
    scopes.emplace_back(&inherited[i], i);
  ResSource res_object(working);
  // The scripts' pm.response.json() share what they parse of the body: where more than one
  // Postman script may read it, the first call keeps its parse for them all.
  auto json = std::make_shared<postman::PmJsonBody>();
  std::size_t postman_scripts = 0;
  for (const auto &[scope, index] : scopes)
    for (const auto &row : scope->scripts)
      if (row.syntax == ScriptSyntax::postman &&
          (runnable(row, ScriptKind::after_response) || runnable(row, ScriptKind::tests)))
        ++postman_scripts;
  json->keep_first = postman_scripts > 1;
  for (const auto &[scope, index] : scopes) {
    if (scope->scripts.empty() && scope->assertions.empty())
      continue;
    ChainContext scoped = scope_chain(chain, index, inherited.size());
    scoped.response_json = json;
    ScriptRunResult one =
        run_post_response_scope(*scope, working, res_object, request, tiers, scoped);
    tiers = apply_script_var_changes(tiers, one.locals, one.local_types, one.change_log);
    merge(combined, std::move(one));
  }
  publish(chain, tiers);
  return combined;
}

SingleRunOutcome run_single_script(const RuntimeScript &script, const RequestState &request,
                                   const std::optional<ExchangeResponse> &response,
                                   ChainContext &chain) {
  SingleRunOutcome out;
  auto tiers = chain.store ? chain.store->snapshot() : chain.base.tiers;
  if (script.kind == ScriptKind::before_request) {
    RequestState copy = request;
    ScriptScopeRecord scope{{script}, {}};
    out.result = run_pre_request_scripts(scope.scripts, copy, tiers, chain, &out.pending);
  } else {
    // The response as it is: a copy would hold its body twice.
    const ExchangeResponse none;
    ResSource res_object(response ? *response : none);
    out.result = run_post_response_on(script, res_object, request, tiers, chain);
  }
  const auto &r = out.result;
  publish(chain, apply_script_var_changes(tiers, r.locals, r.local_types, r.change_log));
  return out;
}

} // namespace selvor::script
