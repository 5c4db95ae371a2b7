/*
 * Keeps the list of project requests, newest first, with each response held apart in a map under
 * the entry's id. Adding a request whose fingerprint is already listed removes the old entry and
 * its response, then inserts a new one with a new id.
 */
#include "features/request/send/project_requests.h"

#include "app/selvor_app.h"
#include "domain/records/request_json.h"
#include "domain/uuid/uuid.h"
#include "shell/tabs.h"

#include <algorithm>
#include <chrono>

namespace selvor::send {

std::uint64_t wall_clock_ms() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  // A clock set before 1970 gives a negative count, which the unsigned type would turn into a huge
  // time.
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::string add_project_request(SelvorApp &app, std::string_view label, ResponseRecord response) {
  return add_project_request(app, label,
                             std::make_shared<const ResponseRecord>(std::move(response)));
}

std::string add_project_request(SelvorApp &app, std::string_view label,
                                std::shared_ptr<const ResponseRecord> response,
                                std::shared_ptr<const ResponseRecord> *replaced) {
  const RequestState &request = shell::active_request_tab(app.shell).request;
  const std::string key = request_state_fingerprint(request);
  auto &list = app.project_requests;
  auto same = std::find_if(list.begin(), list.end(), [&](const RequestItem &item) {
    return request_state_fingerprint(item.request) == key;
  });
  if (same != list.end()) {
    // The response has to be taken out before the erase, which destroys the id it is found by.
    // `replaced` is left untouched when there was no stored response.
    if (auto old = app.sends.project_responses.extract(same->id); old && replaced)
      *replaced = std::move(old.mapped());
    list.erase(same);
  }
  RequestItem item;
  item.id = uuid_v7();
  item.name = std::string(label);
  item.request = request;
  item.saved_at_ms = wall_clock_ms();
  // Copied before item is moved into the list, as both the map key and the return value need it.
  std::string id = item.id;
  list.insert(list.begin(), std::move(item));
  app.sends.project_responses[id] = std::move(response);
  return id;
}

} // namespace selvor::send
