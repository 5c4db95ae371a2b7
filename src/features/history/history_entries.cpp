/*
 * Keeps the request history and the favorites, two lists held newest first on the app, and puts
 * stored responses back into tabs and rows. Two entries count as the same request by fingerprint,
 * while a tab finds its own favorite by id. Toggling a favorite saves at once; the other changes
 * wait for the caller's save. After a restart the marks travel in three steps: collect the kept
 * pairs, read them from storage, then hand them to the rows on the main thread.
 */
#include "features/history/history_entries.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/records/request_json.h"
#include "domain/response/body_view.h"
#include "domain/url/request_path_label.h"
#include "domain/uuid/uuid.h"
#include "features/request/request.h"
#include "shell/tabs.h"
#include <cctype>

#include <algorithm>

namespace selvor::storage {

namespace {

// The reference points into the tab list itself, so it holds only until tabs are added or removed;
// callers copy from it or finish with it first.
const RequestState &active_request(const SelvorApp &app) {
  const auto &tabs = app.shell.tabs;
  for (const auto &tab : tabs.request_tabs)
    if (tab.id == tabs.active_request_tab_id)
      return tab.request;
  static const RequestState blank = default_request_state();
  return tabs.request_tabs.empty() ? blank : tabs.request_tabs.front().request;
}

// A URL of spaces alone counts as none. The lambda takes unsigned char because isspace is
// undefined for the negative values a plain char can hold in UTF-8 text.
bool has_url(const RequestState &request) {
  return std::any_of(request.url.begin(), request.url.end(),
                     [](unsigned char c) { return !std::isspace(c); });
}

// Favorites and history entries are the same request when every field of it is the same.
std::string same_request_key(const RequestState &request) {
  return request_state_fingerprint(request);
}

// Clears the sidebar selection only when it names the removed entry, so a selection on another row
// stays.
void forget_selection(SelvorApp &app, const std::string &id) {
  if (app.sidebar.selected_request == id)
    app.sidebar.selected_request.reset();
}

// Without a storage service nothing is written and the change lives in memory only.
void save(SelvorApp &app) {
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
}

} // namespace

RequestItem new_request_item(const SelvorApp &app, std::string_view name) {
  RequestItem item;
  item.id = uuid_v7();
  item.name = std::string(name);
  item.request = active_request(app);
  item.saved_at_ms = send::wall_clock_ms();
  return item;
}

std::string add_history_request(SelvorApp &app, std::string_view name, const RequestState *sent) {
  // The item starts as a copy of the active request; `sent` then replaces that copy. This happens
  // before the erase below, so `sent` may point into an entry the erase removes.
  RequestItem item = new_request_item(app, name);
  if (sent)
    item.request = *sent;
  const std::string key = same_request_key(item.request);
  // Sending A again with the list [B, A, C] drops the old A, along with its id and kept response,
  // and leaves [new A, B, C].
  std::erase_if(app.history,
                [&](const RequestItem &old) { return same_request_key(old.request) == key; });
  // Copied out first, because the item is moved into the list on the next line.
  std::string id = item.id;
  app.history.insert(app.history.begin(), std::move(item));
  return id;
}

bool active_request_is_favorite(const SelvorApp &app) {
  const RequestState &request = active_request(app);
  if (!has_url(request))
    return false;
  const std::string key = same_request_key(request);
  return std::any_of(app.favorites.begin(), app.favorites.end(),
                     [&](const RequestItem &f) { return same_request_key(f.request) == key; });
}

bool save_tab_into_favorite(SelvorApp &app, shell::RequestTab &tab) {
  if (tab.collection_id || !tab.saved_request_id)
    return false;
  // The search goes by id: an edited tab no longer has the fingerprint of the favorite it came
  // from.
  auto found = std::find_if(app.favorites.begin(), app.favorites.end(),
                            [&](const RequestItem &f) { return f.id == *tab.saved_request_id; });
  if (found == app.favorites.end() || found->request == tab.request)
    return false;
  // The time must grow even when the clock runs behind: with 5000 kept and a clock at 4000, the
  // favorite gets 5001.
  found->request = tab.request;
  // The save's time is what a sync compares when both machines changed the favorite.
  found->saved_at_ms = std::max(send::wall_clock_ms(), found->saved_at_ms + 1);
  tab.opened_with = tab.request;
  return true;
}

void toggle_favorite(SelvorApp &app) {
  const RequestState &request = active_request(app);
  if (!has_url(request))
    return;
  const std::string key = same_request_key(request);
  auto found = std::find_if(app.favorites.begin(), app.favorites.end(), [&](const RequestItem &f) {
    return same_request_key(f.request) == key;
  });
  // Both statuses name the entry by its path, not its name: every favorite is named "Favorite".
  if (found != app.favorites.end()) {
    // Label and id are copied before the erase, which destroys the entry they are read from.
    const std::string label = request_path_label(found->request);
    const std::string id = found->id;
    app.favorites.erase(found);
    forget_selection(app, id);
    set_status(app, "Removed from favorites: " + label);
    save(app);
    return;
  }
  RequestItem item = new_request_item(app, "Favorite");
  // The label is built while the item still holds its request; the insert below moves it away.
  set_status(app, "Added to favorites: " + request_path_label(item.request));
  app.favorites.insert(app.favorites.begin(), std::move(item));
  save(app);
}

HistoryMarks read_history_marks(CollectionStorageServices &storage,
                                const std::vector<std::pair<std::string, std::string>> &kept) {
  HistoryMarks out;
  // An entry whose mark can't be loaded is left out, so the result may be shorter than `kept`; the
  // entry id in each pair ties a mark to its row.
  for (const auto &[entry, response] : kept)
    if (auto mark = storage.load_stored_response_mark(response))
      out.emplace_back(entry, *mark);
  return out;
}

std::vector<std::pair<std::string, std::string>>
history_kept_responses(const std::vector<RequestItem> &history) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const RequestItem &item : history)
    if (item.response_id)
      out.emplace_back(item.id, *item.response_id);
  return out;
}

void remember_history_marks(SelvorApp &app, const HistoryMarks &marks) {
  // try_emplace leaves an existing key alone, which is how a mark from a newer send survives this
  // late arrival.
  for (const auto &[entry, mark] : marks)
    app.sends.last_responses.try_emplace(last_response_key("", entry), mark);
}

std::optional<ResponseRecord> stored_response_for_display(CollectionStorageServices &storage,
                                                          const std::string &response_id) {
  auto stored = storage.load_stored_response(response_id);
  // The body is formatted here, on the calling thread, so the caller gets a record it can show as
  // it is.
  if (stored)
    format_response_body(*stored);
  return stored;
}

void show_stored_response(SelvorApp &app, shell::RequestTab &tab) {
  // Cleared before the early return, so a tab with no response id, or an app without storage,
  // doesn't go on showing the previous response.
  tab.last_response.reset();
  if (!tab.response_id || !app.services.storage)
    return;
  tab.last_response = stored_response_for_display(*app.services.storage, *tab.response_id);
}

} // namespace selvor::storage
