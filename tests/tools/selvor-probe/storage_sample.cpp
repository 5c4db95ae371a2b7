/*
 * Writes a fixed sample profile into a data folder through the storage writer, once or in an
 * endless loop. The small builders make requests, variables, environments and folders, and
 * sample() assembles them into a snapshot. save() queues that snapshot, waits for the writer and
 * hands back its error. The ids are constants, so repeated saves describe the same items with only
 * the edited values differing.
 */
#include "probe.h"

#include "core/storage/storage_writer.h"
#include "domain/documents/stored_response_document.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace selvor;
namespace fs = std::filesystem;

constexpr std::uint64_t sample_time_ms = 1767225600000; // 2026-01-01 00:00 UTC

RequestItem request(std::string id, std::string name, std::string url, bool edited) {
  RequestItem item;
  item.id = std::move(id);
  item.name = std::move(name);
  item.request.url = std::move(url);
  if (edited)
    item.request.url += "?page=2";
  // Every sample request carries both headers. The second holds the text SAMPLE-SECRET, as the
  // secret variables do, so one search term finds both in written files.
  for (auto [key, value] : {std::pair{"Accept", "application/json"},
                            std::pair{"Authorization", "Bearer SAMPLE-SECRET-token"}}) {
    KeyValue header;
    header.key = key;
    header.value = value;
    item.request.headers.push_back(std::move(header));
  }
  item.saved_at_ms = sample_time_ms;
  return item;
}

EnvVar var(std::string key, std::string value, bool secret = false) {
  EnvVar row;
  row.key = std::move(key);
  row.value = std::move(value);
  row.secret = secret;
  return row;
}

// Only the plain base row depends on edited, moving from port 8080 to 9090; the secret row has the
// same value in both forms.
std::vector<EnvVar> secret_rows(std::string name, bool edited) {
  return {var("base", edited ? "http://127.0.0.1:9090" : "http://127.0.0.1:8080"),
          var(std::move(name), "SAMPLE-SECRET-value", true)};
}

CollectionEnvironment environment(std::string id, std::string name, std::vector<EnvVar> rows) {
  CollectionEnvironment env;
  env.id = std::move(id);
  env.name = std::move(name);
  env.variables = std::move(rows);
  return env;
}

FolderNode folder(std::string id, std::string name) {
  FolderNode node;
  node.id = std::move(id);
  node.name = std::move(name);
  return node;
}

// Two workspaces; a managed and a linked collection with environments and secrets; history
// and favorites, one favorite with a stored response. `edited` changes one URL and one value.
persistence::ProfileTreeSnapshot sample(const fs::path &linked, bool edited) {
  // With edited set, Get user, Get order and Sent get the longer URL, and the base rows of Dev,
  // Staging and Local get the other port. List items, Favorite, the managed collection's own
  // variables and the globals stay the same.
  persistence::ProfileTreeSnapshot s;
  s.active_workspace_id = "main";

  LibraryCollection managed;
  managed.id = "0190a000-0000-7000-8000-000000000001";
  managed.name = "Sample API";
  managed.variables = secret_rows("collection_token", false);
  // The environment's id is built from the collection's, so this must come after the id is set and
  // before the collection is moved into the snapshot.
  managed.environments.push_back(
      environment(managed.id + "/env-dev", "Dev", secret_rows("password", edited)));
  FolderNode users = folder("0190a000-0000-7000-8000-000000000002", "Users");
  users.children.push_back(request("0190a000-0000-7000-8000-000000000003", "Get user",
                                   "http://127.0.0.1:8080/users/1", edited));
  managed.items.push_back(std::move(users));
  managed.items.push_back(request("0190a000-0000-7000-8000-000000000004", "List items",
                                  "http://127.0.0.1:8080/items", false));
  s.collections.push_back(std::move(managed));

  LibraryCollection shared;
  shared.id = "0190a000-0000-7000-8000-000000000005";
  shared.name = "Linked API";
  // The linked path is what sets this collection apart from the managed one above.
  shared.linked_path = linked.string();
  shared.environments.push_back(environment("", "Staging", secret_rows("api_key", edited)));
  FolderNode orders = folder("oc-folder-orders", "Orders");
  orders.children.push_back(
      request("oc-orders/get-order.yml", "Get order", "http://127.0.0.1:8080/orders/7", edited));
  shared.items.push_back(std::move(orders));
  s.collections.push_back(std::move(shared));

  Environment local;
  local.id = "0190a000-0000-7000-8000-000000000006";
  local.name = "Local";
  local.variables = secret_rows("workspace_secret", edited);
  s.environments.push_back(std::move(local));
  s.globals = {var("tenant", "sample")};

  RequestItem sent = request("0190a000-0000-7000-8000-000000000007", "Sent",
                             "http://127.0.0.1:8080/status", edited);
  s.history.push_back(sent);
  RequestItem favorite = request("0190a000-0000-7000-8000-000000000008", "Favorite",
                                 "http://127.0.0.1:8080/health", false);
  // The favorite and the stored response are tied together by this id. The response takes it from
  // the favorite below, which works because push_back copies the favorite rather than moving it.
  favorite.response_id = "0190a000-0000-7000-8000-000000000009";
  s.favorites.push_back(favorite);
  persistence::ResponseToStore response;
  response.response.id = *favorite.response_id;
  response.response.status = 200;
  response.response.status_text = "OK";
  response.response.ok = true;
  // The body comes before the size and the blob reference, as both are computed from it; this text
  // gives a size of 15 bytes.
  response.body = std::make_shared<const std::string>(R"({"status":"up"})");
  response.response.size_bytes = response.body->size();
  response.response.body = blob_reference_for(*response.body, "application/json");
  s.responses.push_back(std::move(response));
  return s;
}

// The id "main" must match the snapshot's active_workspace_id. The second workspace is given by
// name only, since the snapshot describes one workspace.
std::vector<persistence::WorkspaceName> sample_workspaces() {
  return {{"main", "Main"}, {"second", "Second"}};
}

// Saves through the writer thread and waits for it; the outcome's error, if any.
std::optional<std::string> save(storage::StorageWriter &writer, const fs::path &dir, bool edited) {
  std::optional<std::string> error;
  // If several outcomes carry an error, the last one is kept; a later success does not clear it.
  writer.set_outcome_handler([&](const storage::StorageOutcome &outcome) {
    if (outcome.error)
      error = outcome.error;
  });
  // Appending to the path adds no separator, so /tmp/p gives /tmp/p-linked, a folder beside DIR
  // and not inside it.
  fs::path linked = dir;
  linked += "-linked";
  writer.queue_profile_tree(dir, sample(linked, edited), sample_workspaces());
  writer.flush();
  // The handler refers to the local error variable, so it has to be removed before this function
  // returns; a later outcome would write to a variable that is gone.
  writer.set_outcome_handler(nullptr);
  return error;
}

int save_sample(probe::Args args) {
  std::optional<fs::path> dir;
  bool loop = false, edited = false;
  // DIR is made absolute, so the linked path derived from it and stored in the profile does not
  // depend on the current directory.
  for (auto arg : args) {
    if (arg == "--loop")
      loop = true;
    else if (arg == "--edited")
      edited = true;
    else if (!dir && !arg.starts_with("--"))
      dir = fs::absolute(fs::path(std::string(arg)));
    else
      dir.reset(), args = {};
  }
  if (!dir) {
    std::fputs("usage: selvor-probe storage save-sample DIR [--edited] [--loop]\n", stderr);
    return 2;
  }
  auto &writer = storage::storage_writer();
  if (!loop) {
    if (auto error = save(writer, *dir, edited)) {
      std::printf("error: %s\n", error->c_str());
      return 1;
    }
    std::printf("saved %s\n", dir->c_str());
    return 0;
  }
  // Alternates the sample and its edited form until killed.
  std::printf("looping %s\n", dir->c_str());
  // The loop below has no normal end, so without this flush the line could sit in the buffer when
  // stdout is a pipe, and a waiting reader would not see it.
  std::fflush(stdout);
  // With --edited the edited form is saved first, then the two take turns. Only a failed save
  // leaves the loop, with exit code 1.
  for (bool next = edited;; next = !next)
    if (auto error = save(writer, *dir, next)) {
      std::printf("error: %s\n", error->c_str());
      return 1;
    }
}

} // namespace

SELVOR_PROBE_COMMAND("storage save-sample",
                     "storage save-sample DIR [--edited] [--loop]   write the sample profile into "
                     "DIR (linked collection in DIR-linked); --loop alternates it with its edited "
                     "form until killed",
                     save_sample);
