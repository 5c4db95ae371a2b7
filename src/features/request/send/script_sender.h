#pragma once

#include "core/transport/http_client.h"
#include "domain/records/request.h"
#include "domain/response/response_record.h"
#include "script/script_host.h"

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
// same transport as a send, sharing the send's cookie jar.
class ScriptRequestSender final : public script::RequestSender {
public:
  explicit ScriptRequestSender(std::shared_ptr<script::SharedCookieJar> jar,
                               const std::atomic<bool> *cancel = nullptr);

  std::expected<script::ExchangeResponse, Error> send(const RequestState &request) override;

private:
  std::shared_ptr<script::SharedCookieJar> jar_;
  const std::atomic<bool> *cancel_;
};

// One exchange of a request with the jar's cookies; the cookies it ends with go back in.
ResponseRecord exchange_with_jar(const RequestState &request, script::SharedCookieJar &jar,
                                 const std::atomic<bool> *cancel = nullptr);

// A response record as scripts read it.
script::ExchangeResponse exchange_response_of(const ResponseRecord &record);

} // namespace selvor::app
