#pragma once

#include "domain/response/last_response_mark.h"

#include <optional>
#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::send {

// Remembers, for the sidebar's rows, how the request's last response ended and that it was
// sent now. Memory only: nothing is written into a collection for it.
void remember_last_response(SelvorApp &app, const std::optional<std::string> &collection_id,
                            const std::string &request_id, const ResponseRecord &response);
// The same, only when nothing is known yet (a stored response read back is older than a send).
void remember_last_response_if_unknown(SelvorApp &app,
                                       const std::optional<std::string> &collection_id,
                                       const std::string &request_id,
                                       const ResponseRecord &response);
// A request removed from its collection takes its mark with it: a new one may get its id.
void forget_last_response(SelvorApp &app, const std::string &collection_id,
                          const std::string &request_id);

} // namespace selvor::send
