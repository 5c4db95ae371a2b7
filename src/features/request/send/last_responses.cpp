/*
 * Marks live in one in-memory map on the app, under a key built from collection id and request id,
 * where a missing collection id counts as empty text.
 */
#include "features/request/send/last_responses.h"

#include "app/selvor_app.h"
#include "features/request/send/project_requests.h"

namespace selvor::send {

void remember_last_response(SelvorApp &app, const std::optional<std::string> &collection_id,
                            const std::string &request_id, const ResponseRecord &response) {
  LastResponseMark mark = last_response_mark(response);
  // Stamped after the mark is built, so the time is that of this call whatever the record gave.
  mark.sent_at_ms = wall_clock_ms();
  app.sends.last_responses[last_response_key(collection_id.value_or(""), request_id)] = mark;
}

void remember_last_response_if_unknown(SelvorApp &app,
                                       const std::optional<std::string> &collection_id,
                                       const std::string &request_id,
                                       const ResponseRecord &response) {
  // An existing entry is left untouched, so a mark set by a send survives a stored response read
  // later.
  app.sends.last_responses.try_emplace(last_response_key(collection_id.value_or(""), request_id),
                                       last_response_mark(response));
}

void forget_last_response(SelvorApp &app, const std::string &collection_id,
                          const std::string &request_id) {
  app.sends.last_responses.erase(last_response_key(collection_id, request_id));
}

} // namespace selvor::send
