#pragma once

#include "app/transport/http_client.h"
#include "domain/records/request.h"
#include "domain/response_record.h"
#include "domain/script/request_sender.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::app {

// "http" and "https" only: a script's URL must not read local files or speak other protocols.
std::optional<std::string> refused_url_scheme(std::string_view url);

// The sender scripts use for http(...): one exchange of the request as given, through the
// same transport as a send, sharing the send's cookies.
class ScriptRequestSender final : public domain::script::RequestSender {
public:
  explicit ScriptRequestSender(std::optional<std::vector<std::string>> cookie_lines = {},
                               const std::atomic<bool> *cancel = nullptr);

  std::expected<domain::script::ExchangeResponse, std::string>
  send(const RequestState &request) override;

  std::optional<std::vector<std::string>> cookie_lines() const;

private:
  mutable std::mutex mutex_;
  std::optional<std::vector<std::string>> cookie_lines_;
  const std::atomic<bool> *cancel_;
};

// A response record as scripts read it.
domain::script::ExchangeResponse exchange_response_of(const ResponseRecord &record);

} // namespace selvor::app
