#pragma once

#include "domain/records/request.h"

#include <optional>
#include <string>

namespace selvor {

// One open request tab.
struct RequestTab {
  // "request-tab-" and a number.
  std::string id;
  RequestState request;
  std::optional<std::string> collection_id;
  std::optional<std::string> saved_request_id;
  std::optional<std::string> response_id;
};

} // namespace selvor
