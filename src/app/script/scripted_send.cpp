/*
 * Sends one request of a collection with its scripts, assertions and captures around it, and lets
 * those scripts run other requests by name. The entry point flattens the collection into a
 * catalogue; `send_one` then fills a variable store, runs the pre-request chain, expands and sends
 * the result, applies the captures and runs the post-response chain. Scripts reach `run_named`
 * through a callback, and it calls `send_one` again, so the two recurse over one `SendState`,
 * whose `chain` of names stops cycles and too deep nesting.
 */
#include "app/script/scripted_send.h"

#include "app/script/script_sender.h"
#include "domain/exchange/variable_scopes_from_context.h"
#include "domain/script/run_variables.h"
#include "domain/script/targets.h"
#include "domain/template/template.h"
#include "domain/url/request_url.h"

namespace selvor::app {

namespace {

using namespace domain::script;

constexpr std::size_t max_run_request_depth = 8;

// Points into the collection's own nodes, so it holds only while the collection stays unchanged.
struct Located {
  const RequestItem *item = nullptr;
  std::vector<const FolderNode *> folders; // outermost first
};

// The two lists are filled in step: an index found among `candidates` is used on `requests`.
struct Catalogue {
  std::vector<Located> requests;
  std::vector<RequestCandidate> candidates;
};

// `path` is shared by the whole recursion, and each request copies it. A request in B inside A
// records A, B; after the pop, a later sibling of B records A alone.
void walk(const std::vector<CollectionNode> &nodes, std::vector<const FolderNode *> &path,
          Catalogue &out) {
  for (const auto &node : nodes) {
    if (const auto *item = std::get_if<RequestItem>(&node)) {
      out.requests.push_back({item, path});
      RequestCandidate c{item->id, item->name, {}};
      for (const auto *f : path)
        c.folder_path.push_back(f->name);
      out.candidates.push_back(std::move(c));
    } else {
      const auto &folder = std::get<FolderNode>(node);
      path.push_back(&folder);
      walk(folder.children, path, out);
      path.pop_back();
    }
  }
}

Environment as_environment(const CollectionEnvironment &e) {
  return Environment{e.id, e.name, e.variables, 0};
}

std::vector<EnvVar> rows_of(const OrderedStringMap &map, const VariableScopes &s, VarTier tier) {
  std::vector<EnvVar> rows;
  for (const auto &[k, v] : map.entries()) {
    EnvVar row;
    row.key = k;
    row.value = v;
    // Kinds are stored by tier and key, so the same key may differ in kind between tiers. A key
    // with no declared kind keeps the row's default.
    auto it = s.declared_kinds.find({tier, k});
    if (it != s.declared_kinds.end())
      row.kind = it->second;
    rows.push_back(std::move(row));
  }
  return rows;
}

// The store as an expansion context: what the scripts left is what the send expands with.
VariableContext context_of(const VariableScopes &s) {
  VariableContext ctx;
  ctx.request_variables = rows_of(s.request, s, VarTier::request);
  ctx.folder_variables = rows_of(s.folder, s, VarTier::folder);
  ctx.collection_variables = rows_of(s.collection, s, VarTier::collection);
  // The store has one environment tier, so it becomes a single environment, selected by the id it
  // is given here.
  ctx.collection_environments.push_back(
      Environment{"run", "run", rows_of(s.environment, s, VarTier::environment), 0});
  ctx.selected_collection_environment = "run";
  ctx.globals.variables = rows_of(s.global, s, VarTier::global);
  return ctx;
}

ScriptScopeRecord scope_of(const RequestRuntime &runtime) {
  return ScriptScopeRecord{runtime.scripts, runtime.assertions};
}

// Skipping drops scripts only: the scope's assertions stay, even when all its scripts are switched
// off.
ScriptScopeRecord inherited_scope(const RequestRuntime &runtime, const RequestRuntime &own,
                                  const std::optional<std::string> &name) {
  ScriptScopeRecord s;
  for (const auto &script : runtime.scripts)
    if (!inherited_script_skipped(own, name, script.kind))
      s.scripts.push_back(script);
  s.assertions = runtime.assertions;
  return s;
}

ResponseOperands operands_of(const ResponseRecord &r) {
  return ResponseOperands{r.status, r.status_text, r.headers, r.body, r.duration_ms, r.size_bytes};
}

// One per call of `send_with_scripts`, borrowed by the nested sends. It refers to the collection,
// which must stay alive throughout.
struct SendState {
  const LibraryCollection &collection;
  Catalogue catalogue;
  ScriptedSendOptions options;
  std::vector<std::string> chain; // names of the requests being run, outermost first
};

std::expected<ScriptedSend, std::string> send_one(SendState &state, std::size_t index,
                                                  const VariableChangeLog &incoming);

std::expected<ExchangeResponse, std::string> run_named(SendState &state, std::size_t from,
                                                       std::string_view name,
                                                       const VariableChangeLog &changes) {
  std::vector<std::string> current;
  for (const auto *f : state.catalogue.requests[from].folders)
    current.push_back(f->name);
  auto found = resolve_request_target(state.catalogue.candidates, current, name);
  if (!found)
    return std::unexpected("runRequest target not found: " + std::string(name));
  auto joined = [&](const std::string &last) {
    std::string text;
    for (const auto &n : state.chain)
      text += n + " → ";
    return text + last;
  };
  const std::string &target = state.catalogue.requests[*found].item->name;
  // The chain includes the calling request, so one that runs itself is caught too. With A running
  // B, a call of A from B reports "A → B → A".
  if (std::find(state.chain.begin(), state.chain.end(), target) != state.chain.end())
    return std::unexpected("runRequest cycle: " + joined(target));
  // The chain counts the first request as well: nine names are eight nested runs, and the next one
  // is refused.
  if (state.chain.size() > max_run_request_depth)
    return std::unexpected("runRequest nested more than 8 deep at " + joined(target));
  auto sent = send_one(state, *found, changes);
  if (!sent)
    return std::unexpected(sent.error());
  ExchangeResponse out = exchange_response_of(sent->response);
  out.test_results = sent->response.test_results;
  // The caller gets the changes in the order they arose: pre-request, then post-response. The
  // locals left by the pre-request scripts follow as plain text changes.
  out.variable_changes = sent->before.change_log;
  out.variable_changes.insert(out.variable_changes.end(), sent->after.change_log.begin(),
                              sent->after.change_log.end());
  for (const auto &[k, v] : sent->before.locals.entries())
    out.variable_changes.push_back(VarChange{v, k, false, VarType::text, 0});
  // A script failure in the nested run replaces the error copied from its response.
  if (sent->error)
    out.error = sent->error;
  return out;
}

std::expected<ScriptedSend, std::string> send_one(SendState &state, std::size_t index,
                                                  const VariableChangeLog &incoming) {
  const Located &at = state.catalogue.requests[index];
  const LibraryCollection &collection = state.collection;
  const RequestItem &item = *at.item;
  state.chain.push_back(item.name);
  // Takes the name off on every return below, the early ones too. A name left behind would make a
  // later call of the same request look like a cycle.
  struct Pop {
    std::vector<std::string> &v;
    ~Pop() { v.pop_back(); }
  } pop{state.chain};

  VariableContext context;
  context.collection_variables = collection.variables;
  for (const auto &e : collection.environments)
    context.collection_environments.push_back(as_environment(e));
  std::string environment_name;
  // An unknown name fails here, before any script runs. The loop does not stop at a match, so the
  // last of several environments with the same name is selected. Without a name none is selected.
  if (state.options.environment) {
    for (const auto &e : collection.environments)
      if (e.name == *state.options.environment) {
        context.selected_collection_environment = e.id;
        environment_name = e.name;
      }
    if (environment_name.empty())
      return std::unexpected("No environment named \"" + *state.options.environment + "\"");
  }
  // Rows go in from the innermost folder outwards: for the path A, B, first B's variables, then
  // A's.
  for (auto it = at.folders.rbegin(); it != at.folders.rend(); ++it)
    context.folder_variables.insert(context.folder_variables.end(), (*it)->variables.begin(),
                                    (*it)->variables.end());
  context.request_variables = item.request.vars.pre_request;

  ScriptedSend out;
  out.store = new_variable_scopes();
  // The caller's changes go on top of the collection's own values, so a nested run starts from
  // what it was handed.
  out.store->update([&](VariableScopes &s) {
    s = variable_scopes_from_context(context);
    apply_var_change_log(s, incoming);
  });

  // A jar in the options also serves nested runs, as they read the same options. The script
  // sender, the scripts and the request's own exchange all use this one jar.
  auto jar = state.options.jar ? state.options.jar : std::make_shared<SharedCookieJar>();
  ChainContext chain;
  chain.store = out.store;
  chain.sender = std::make_shared<ScriptRequestSender>(jar);
  chain.base.expander = [](std::string_view text) {
    if (text.find("{{") == std::string_view::npos)
      return std::string(text);
    return expand_template(text, CapturedTime::now(), VariableContext{});
  };
  chain.base.info.request_name = item.name;
  chain.base.info.request_id = item.id;
  chain.base.info.environment_name = environment_name;
  chain.base.info.collection_name = collection.name;
  if (!state.options.collection_folder.empty())
    chain.base.collection_root = state.options.collection_folder;
  chain.base.cookie_jar = jar;
  // Serves only the cookie URL that the pre-request scripts see. The send expands again later,
  // since the scripts may change the request and the variables.
  RequestState expanded = expand_request_templates(item.request, CapturedTime::now(), context);
  chain.base.cookie_url = apply_path_params(request_url_with_query(expanded), expanded.path_params);
  if (state.options.control)
    chain.base.control = state.options.control;
  // Holds `state` by reference, so the callback must not be used after the outer send has
  // returned. `index` tells `run_named` whose folders the call comes from.
  chain.base.run_named_request = [&state, index](std::string_view name,
                                                 const VariableChangeLog &changes) {
    return run_named(state, index, name, changes);
  };

  // Collection first, then the folders from the outermost in.
  std::vector<ScriptScopeRecord> inherited;
  inherited.push_back(inherited_scope(collection.runtime, item.request.runtime, std::nullopt));
  for (const auto *f : at.folders)
    inherited.push_back(inherited_scope(f->runtime, item.request.runtime, f->name));
  std::optional<ScriptScopeRecord> own = scope_of(item.request.runtime);

  // The chain works on a copy, as the collection is read-only here and may be sent from again.
  RequestState request = item.request;
  auto before = run_pre_request_chain(inherited, own, request, chain);
  // A failed pre-request chain still gives a result, with `error` set and `sent` unexpanded, and
  // nothing goes out.
  if (!before) {
    out.error = before.error();
    out.sent = request;
    return out;
  }
  out.before = std::move(*before);
  out.sent =
      expand_request_templates(request, CapturedTime::now(), context_of(*out.store->snapshot()));
  // A skipped request is not sent, and its captures and post-response chain do not run.
  if (out.before.skip) {
    out.response.skipped = true;
    return out;
  }
  // Checked after expansion, because a variable can supply the scheme. The refusal becomes the
  // response's error, so the post-response chain still runs and can see it.
  if (auto refused = refused_url_scheme(out.sent.url)) {
    out.response.error = *refused;
  } else {
    RequestState plain = out.sent;
    // The scripts are run here, so the exchange gets the request without them.
    plain.runtime = {};
    out.response = exchange_with_jar(std::move(plain), *jar);
  }
  // Captures need a response without an error. They go into the store before the post-response
  // chain, whose scripts share that store and can read them.
  if (!out.response.error) {
    out.captures =
        evaluate_response_captures(item.request.vars.post_response, operands_of(out.response));
    auto changes = capture_changes(out.captures);
    out.store->update([&](VariableScopes &s) { apply_var_change_log(s, changes); });
  }
  // Computed again from the request as sent, whose URL can differ from the one expanded before the
  // scripts.
  chain.base.cookie_url = apply_path_params(request_url_with_query(out.sent), out.sent.path_params);
  ExchangeResponse response = exchange_response_of(out.response);
  out.after = run_post_response_chain(inherited, own, response, out.sent, chain);
  // Results are joined in the order they came: pre-request scripts, requests run by them,
  // post-response scripts.
  out.response.test_results = out.before.test_results;
  out.response.test_results.insert(out.response.test_results.end(),
                                   out.before.run_request_results.begin(),
                                   out.before.run_request_results.end());
  out.response.test_results.insert(out.response.test_results.end(), out.after.test_results.begin(),
                                   out.after.test_results.end());
  return out;
}

} // namespace

// Only an unknown id or environment name gives an unexpected value; script and transport failures
// are reported inside the `ScriptedSend`.
std::expected<ScriptedSend, std::string> send_with_scripts(const LibraryCollection &collection,
                                                           std::string_view item_id,
                                                           const ScriptedSendOptions &options) {
  SendState state{collection, {}, options, {}};
  std::vector<const FolderNode *> path;
  walk(collection.items, path, state.catalogue);
  for (std::size_t i = 0; i < state.catalogue.requests.size(); ++i)
    if (state.catalogue.requests[i].item->id == item_id)
      return send_one(state, i, {});
  return std::unexpected("No request " + std::string(item_id) + " in the collection");
}

} // namespace selvor::app
