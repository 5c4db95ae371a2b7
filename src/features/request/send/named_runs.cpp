/*
 * Builds the function through which a script runs another request of its collection, and carries
 * that run out as a full nested send. The outer run makes one shared state: a copy of the
 * collection, a flat list of its requests, and the caller's jar, cancel flag and file gate. Each
 * call resolves the target, checks the chain of request ids, prepares a new context with the
 * target's own variables and scripts, and passes it to `execute_request`. The response goes back
 * with the variable writes of the nested run, for the calling script's side to apply. A nested
 * context gets its own function with a chain one id longer, so the limits follow the call path and
 * not the number of runs.
 */
#include "features/request/send/named_runs.h"

#include "domain/cookie/cookie_jar.h"
#include "domain/exchange/variable_scopes_from_context.h"
#include "features/request/send/execute_request.h"
#include "features/request/send/scope_scripts.h"
#include "features/request/send/script_sender.h"
#include "script/script_host.h"

#include <ranges>

namespace selvor::send {

namespace {

using namespace script;

constexpr std::size_t max_nesting = 8;

// The pointers lead into the `collection` of the same `RunRequestState`, so that collection must
// not change or move once the list is filled.
struct Entry {
  const RequestItem *item = nullptr;
  std::vector<const FolderNode *> folders; // outermost first
};

// Shared by every request of one run and by the functions handed to their scripts.
struct RunRequestState {
  LibraryCollection collection;
  std::vector<Entry> entries;
  std::vector<RequestCandidate> candidates;
  VariableContext base;
  std::shared_ptr<SharedCookieJar> jar;
  CancelFlag cancel;
  std::shared_ptr<LocalFileGate> local_files;
  std::string environment_label;
  bool cookies_enabled = true;
  std::shared_ptr<const ScriptPackages> packages;
};

// The path of a collection folder's request file from its root, without ".yml": the request's
// id names it.
std::string request_file_of(std::string_view id) {
  // "oc-users/get.yml" has 16 characters; without the 3 in front and the 4 at the end, the 9 of
  // "users/get" remain. Another kind of id gives an empty path.
  if (!id.starts_with("oc-") || !id.ends_with(".yml"))
    return {};
  return std::string(id.substr(3, id.size() - 3 - 4));
}

// Entries and candidates are appended in pairs, so an index found among the candidates is valid
// for the entries too. `path` is copied into each entry and restored after each folder.
void walk(const std::vector<CollectionNode> &nodes, std::vector<const FolderNode *> &path,
          RunRequestState &out) {
  for (const auto &node : nodes) {
    if (const auto *item = std::get_if<RequestItem>(&node)) {
      out.entries.push_back({item, path});
      RequestCandidate c{item->id, item->name, {}, request_file_of(item->id)};
      for (const auto *f : path)
        c.folder_path.push_back(f->name);
      out.candidates.push_back(std::move(c));
      continue;
    }
    const auto &folder = std::get<FolderNode>(node);
    path.push_back(&folder);
    walk(folder.children, path, out);
    path.pop_back();
  }
}

std::optional<std::size_t> index_of(const RunRequestState &s, const std::string &id) {
  for (std::size_t i = 0; i < s.entries.size(); ++i)
    if (s.entries[i].item->id == id)
      return i;
  return std::nullopt;
}

RunNamedRequest make_function(std::shared_ptr<const RunRequestState> state,
                              std::vector<std::string> chain);

// What a nested run wrote, with the value types: its log, then its run variables as
// request-tier writes (after-response locals too, which its own send keeps out of the saved
// scopes).
void append_typed_writes(VariableChangeLog &out, const ScriptRunResult &r) {
  // `promoted` holds indexes into the change log, and those entries are passed over. The locals
  // come after the log, so they win for a name in both when the list is applied in order; a local
  // without a recorded type goes out as text.
  for (std::size_t i = 0; i < r.change_log.size(); ++i)
    if (std::find(r.promoted.begin(), r.promoted.end(), i) == r.promoted.end())
      out.push_back(r.change_log[i]);
  for (const auto &[k, v] : r.locals.entries()) {
    auto t = r.local_types.find(k);
    out.push_back(VarChange{v, k, false, t == r.local_types.end() ? VarType::text : t->second, 0});
  }
}

std::expected<ExchangeResponse, Error>
run_named(const std::shared_ptr<const RunRequestState> &state,
          const std::vector<std::string> &chain, std::string_view target,
          const VariableChangeLog &changes, ScriptSyntax syntax) {
  std::vector<std::string> here;
  // The calling request's folders give the resolver its starting point. A caller that is not in
  // the collection leaves the list empty.
  if (auto current = index_of(*state, chain.back()))
    for (const auto *f : state->entries[*current].folders)
      here.push_back(f->name);
  auto found = resolve_request_target(state->candidates, here, target);
  // The Bruno runner knows requests by their files only: what no name or path of names finds
  // may still be a file's path from the collection's root.
  if (!found && syntax == ScriptSyntax::bruno)
    found = match_request_file(state->candidates, target);
  if (!found)
    return std::unexpected("runRequest target not found: " + std::string(target));
  const Entry &entry = state->entries[*found];
  const RequestItem &item = *entry.item;
  // The whole chain is searched, not just the direct caller: with A running B and B asking for A,
  // the text reads "A → B → A".
  if (std::find(chain.begin(), chain.end(), item.id) != chain.end()) {
    // The chain is named by request ids, which tell apart requests of the same name.
    std::string text;
    for (const auto &id : chain)
      text += id + " → ";
    return std::unexpected("runRequest cycle: " + text + item.id);
  }
  // Named by the target alone: eight names of a chain would bury the one that went too deep.
  if (chain.size() >= max_nesting)
    return std::unexpected("runRequest nested more than 8 deep at " + item.name);

  VariableContext scope = state->base;
  scope.collection_variables = state->collection.variables;
  // The base carries the folder variables of the request that started the run, which must not leak
  // into a target elsewhere in the tree.
  scope.folder_variables.clear();
  // Folders are stored outermost first and added in reverse, so the innermost folder's variables
  // stand at the front.
  for (const auto &folder : std::views::reverse(entry.folders))
    scope.folder_variables.insert(scope.folder_variables.end(), folder->variables.begin(),
                                  folder->variables.end());
  scope.request_variables = item.request.vars.pre_request;

  RunContext context;
  context.request_name = item.name;
  context.request_id = item.id;
  context.collection_id = state->collection.id;
  context.collection_name = state->collection.name;
  context.environment_label = state->environment_label;
  context.inherited = gather_scope_scripts(state->collection, item.id, item.request.runtime);
  context.location = script_location(state->collection, item.id, context.request_name);
  context.jar = state->jar;
  context.cancel = state->cancel;
  context.local_files = state->local_files;
  context.files_folder = request_files_folder(state->collection.linked_path, item.id);
  context.variables = scope;
  // The caller's changes go on last, because assigning the scopes replaces the whole store and
  // would wipe them out. They reach the nested scripts this way without altering the target's
  // saved variables.
  context.store->update([&](VariableScopes &s) {
    s = variable_scopes_from_context(scope);
    s.folder_upward = entry.folders.empty();
    apply_var_change_log(s, changes);
  });
  std::vector<std::string> deeper = chain;
  // Extending a copy keeps sibling runs apart: a script may run the same request twice in a row
  // without it counting as a cycle.
  deeper.push_back(item.id);
  context.run_named_request = make_function(state, std::move(deeper));
  context.packages = state->packages;

  std::optional<std::vector<std::string>> lines;
  // Read from the shared jar at the moment of the call, so cookies left by earlier runs are
  // included. With cookies disabled the lines stay unset.
  if (state->cookies_enabled)
    lines = jar_cookie_lines(state->jar->copy(), cookie_clock_now());
  ExecutionTrace trace;
  auto result = execute_request(item.request, lines, context, &trace);
  ResponseRecord &record = result.record;
  // Put at the front, so results that pass up through a further named run get the outer request's
  // name ahead of the inner one.
  for (auto &t : record.test_results)
    t.via.insert(t.via.begin(), item.name);

  ExchangeResponse out = app::exchange_response_of(record);
  // The writes are joined in the order of the pipeline, before-request scripts, captures,
  // after-response scripts, so a later phase overrides an earlier one when they are applied in
  // turn.
  append_typed_writes(out.variable_changes, trace.before);
  auto captured = capture_changes(trace.captures);
  out.variable_changes.insert(out.variable_changes.end(), captured.begin(), captured.end());
  append_typed_writes(out.variable_changes, trace.after);
  return out;
}

RunNamedRequest make_function(std::shared_ptr<const RunRequestState> state,
                              std::vector<std::string> chain) {
  // The function co-owns the state, so the collection copy and the pointers into it live as long
  // as any script function that may use them.
  return [state = std::move(state), chain = std::move(chain)](
             std::string_view target, const VariableChangeLog &changes, ScriptSyntax syntax) {
    return run_named(state, chain, target, changes, syntax);
  };
}

} // namespace

RunNamedRequest named_run_function(const LibraryCollection &collection,
                                   const std::string &request_id, const RunContext &context,
                                   bool cookies_enabled) {
  auto state = std::make_shared<RunRequestState>();
  state->collection = collection;
  std::vector<const FolderNode *> path;
  // Walks the state's own copy and not the `collection` argument, since the entries keep pointers
  // that must outlive this call.
  walk(state->collection.items, path, *state);
  state->base = context.variables;
  state->jar = context.jar;
  state->cancel = context.cancel;
  state->local_files = context.local_files;
  state->environment_label = context.environment_label;
  state->cookies_enabled = cookies_enabled;
  state->packages = context.packages;
  return make_function(std::move(state), {request_id});
}

} // namespace selvor::send
