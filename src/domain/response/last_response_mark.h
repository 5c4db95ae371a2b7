#pragma once

#include "domain/response/response_record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace selvor {

// What a listed request shows of its last response: that it failed, or its status code, and
// when it was sent from here (0 for a response read back from the disk: its time is not known).
struct LastResponseMark {
  bool failed = false;
  std::optional<std::uint16_t> status;
  std::uint64_t sent_at_ms = 0;
  bool operator==(const LastResponseMark &) const = default;
};

inline LastResponseMark last_response_mark(const ResponseRecord &r) {
  return {r.error.has_value(), r.status};
}

// "Failed", else the status code in decimal ("0" when the response carried none).
inline std::string last_response_text(const LastResponseMark &m) {
  return m.failed ? std::string("Failed") : std::to_string(m.status.value_or(0));
}

// Requests of different collections may share an id; the history and favorites have none.
inline std::string last_response_key(std::string_view collection_id, std::string_view request_id) {
  std::string key(collection_id);
  key += '\0';
  key += request_id;
  return key;
}

} // namespace selvor
