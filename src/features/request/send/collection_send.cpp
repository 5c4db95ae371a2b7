/*
 * Turns one request of a collection into a run without a window: the collection's records become a
 * variable context and a run context, execute_request does the work, and its record and trace are
 * repacked for the caller. The run context is filled step by step and handed to the named-run
 * function only once its store, jar and scripts are in place. The result shares the context's
 * variable store, so values that scripts or captures left there stay readable after the return.
 */
#include "features/request/send/collection_send.h"

#include "domain/cookie/cookie_jar.h"
#include "domain/exchange/variable_scopes_from_context.h"
#include "domain/records/library_tree.h"
#include "features/request/send/execute_request.h"
#include "features/request/send/named_runs.h"
#include "features/request/send/scope_scripts.h"

#include <ranges>

namespace selvor::send {

std::expected<CollectionSend, Error> send_collection_request(const LibraryCollection &collection,
                                                             std::string_view item_id,
                                                             const CollectionSendOptions &options) {
  const RequestItem *item = find_request_in_tree(collection.items, item_id);
  auto path = folder_path_to_request(collection.items, item_id);
  // An empty path is valid, it is a request at the top level; only a missing one fails.
  if (!item || !path)
    return std::unexpected("No request " + std::string(item_id) + " in the collection");

  VariableContext variables;
  variables.collection_variables = collection.variables;
  for (const auto &e : collection.environments)
    variables.collection_environments.push_back(Environment{e.id, e.name, e.variables, e.order});
  std::string environment_name;
  if (options.environment) {
    for (const auto &e : collection.environments)
      if (e.name == *options.environment) {
        variables.selected_collection_environment = e.id;
        environment_name = e.name;
      }
    if (environment_name.empty())
      return std::unexpected("No environment named \"" + *options.environment + "\"");
  }
  // The path runs from the outermost folder to the innermost, so for a/b/request the reversed walk
  // lists b's rows before a's.
  for (const auto &folder : std::views::reverse(*path))
    variables.folder_variables.insert(variables.folder_variables.end(), folder->variables.begin(),
                                      folder->variables.end());
  variables.request_variables = item->request.vars.pre_request;

  RunContext context;
  context.request_name = item->name;
  context.request_id = item->id;
  context.environment_label = environment_name;
  context.collection_id = collection.id;
  context.collection_name = collection.name;
  context.variables = variables;
  if (!options.collection_folder.empty())
    context.collection_root = options.collection_folder;
  context.files_folder = request_files_folder(collection.linked_path.empty()
                                                  ? options.collection_folder
                                                  : std::filesystem::path(collection.linked_path),
                                              item->id);
  if (options.jar)
    context.jar = options.jar;
  if (options.control)
    context.cancel->control = options.control;
  context.local_files =
      std::make_shared<LocalFileGate>(LocalFileTrust{}, options.allow_local_files);
  context.inherited = gather_scope_scripts(collection, item->id, item->request.runtime);
  context.location = script_location(collection, item->id, context.request_name);
  // The flag is set after the assignment, which replaces the whole scopes.
  context.store->update([&](VariableScopes &s) {
    s = variable_scopes_from_context(variables);
    s.folder_upward = path->empty();
  });
  context.run_named_request = named_run_function(collection, item->id, context, true);

  ExecutionTrace trace;
  // Passed even when the list is empty: with no list at all, cookie_lines_to_send returns nothing,
  // whatever the jar holds.
  auto lines = jar_cookie_lines(context.jar->copy(), cookie_clock_now());
  auto result = execute_request(item->request, lines, context, &trace);
  CollectionSend out;
  out.sent = std::move(trace.sent);
  out.response = std::move(result.record);
  out.before = std::move(trace.before);
  out.after = std::move(trace.after);
  out.captures = std::move(trace.captures);
  out.error = std::move(trace.script_error);
  out.store = context.store;
  // A failed script ended the run before the exchange, so the record is blanked and `error` tells
  // the outcome. A refused or failed exchange instead keeps its error in the response.
  if (out.error)
    out.response = ResponseRecord{};
  return out;
}

} // namespace selvor::send
