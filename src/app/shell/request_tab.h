#pragma once

#include "domain/records/request.h"
#include "domain/response/response_record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selvor::shell {

// One open request tab.
struct RequestTab {
  RequestState request = default_request_state();
  // "request-tab-" and a decimal number, unique among the open tabs.
  std::string id;
  std::optional<ResponseRecord> last_response;
  std::optional<std::string> project_request_id;
  // Saving the tab writes into this collection only.
  std::optional<std::string> collection_id;
  std::optional<std::string> saved_request_id;
  // The stored response the tab shows, loaded the first time it is viewed.
  std::optional<std::string> response_id;
  // What the tab was opened with when that was not the blank request: a history entry, a
  // request of a collection kept in the data folder. Edits are measured against it.
  std::optional<RequestState> opened_with;
};

// What the strip needs of a runner tab; the runner keeps the rest of it.
struct RunnerTab {
  // "runner-tab-" and a decimal number.
  std::string id;
  // Insertion slot among the request tabs.
  std::uint64_t strip_index = 0;
  std::vector<std::string> opened_request_tab_ids;
};

} // namespace selvor::shell
