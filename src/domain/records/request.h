#pragma once

#include "domain/records/auth.h"
#include "domain/records/body.h"
#include "domain/records/request_settings.h"
#include "domain/records/runtime.h"
#include "domain/records/variables.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// The one in-memory form of an HTTP request. All bodies are kept side by side; `body_mode`
// only chooses which one is sent.
struct RequestState {
  std::string method = "GET";
  std::string url;
  std::vector<KeyValue> params;
  std::vector<KeyValue> path_params;
  std::vector<KeyValue> headers;
  std::string body;
  RawFormat raw_format = RawFormat::text;
  BodyMode body_mode = BodyMode::raw;
  std::vector<KeyValue> form_params;
  std::vector<MultipartParam> multipart_params;
  GraphQlBody graphql;
  // Machine-local path of the file sent in binary-file mode.
  std::string binary_file;
  AuthState auth;
  RequestSettings settings;
  RequestRuntime runtime;
  RequestVars vars;
  std::vector<ResponseExample> examples;

  bool operator==(const RequestState &) const = default;
};

// The wrapper in which a session tab stores its request.
struct PortableRequest {
  RequestState request;

  bool operator==(const PortableRequest &) const = default;
};

inline RequestState default_request_state() { return RequestState{}; }
inline RequestState clone_request_state(const RequestState &request) { return request; }
// Every field at every depth; texts byte for byte, lists in order.
inline bool request_state_eq(const RequestState &a, const RequestState &b) { return a == b; }

// Calls `visit` with the dotted path and the text of every secret field of the request:
// the secret auth fields ("auth.password", ...), the value of every pre-request variable row
// marked secret ("vars.pre_request[2].value"). Storage takes these out of shared files.
void for_each_request_secret(
    RequestState &request, const std::function<void(std::string_view path, std::string &)> &visit);

} // namespace selvor
