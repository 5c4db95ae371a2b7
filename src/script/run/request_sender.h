#pragma once

#include "base/error.h"
#include "domain/records/header_pair.h"
#include "domain/records/request.h"
#include "domain/response/shared_body.h"
#include "script/run/run_state.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace selvor::script {

// What a response's body is to scripts: its text, or null or undefined once a script of the
// chain set it so.
enum class ResponseBodyState : std::uint8_t { null, undefined, text };

// The outcome of one exchange or one full execution of a request.
struct ExchangeResponse {
  std::optional<std::uint16_t> status;
  std::string status_text;
  std::vector<HeaderPair> headers;
  SharedBody body_text;
  std::uint64_t duration_ms = 0;
  std::uint64_t size = 0;
  std::vector<TestResult> test_results;
  VariableChangeLog variable_changes;
  std::optional<std::string> error;
  ResponseBodyState body_state = ResponseBodyState::text;
  // The header lines the request was sent with, the transport's own among them.
  std::vector<HeaderPair> sent_headers;
};

// How scripts send requests of their own. Request execution implements it: one HTTP
// exchange of the request as given, without the request's scripts or assertions.
class RequestSender {
public:
  virtual ~RequestSender() = default;
  virtual std::expected<ExchangeResponse, Error> send(const RequestState &request) = 0;
};

} // namespace selvor::script
