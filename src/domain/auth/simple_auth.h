#pragma once

#include "domain/records/request.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// The header a scheme adds (Basic, Bearer, API key in a header, OAuth 2.0 token).
std::optional<KeyValue> auth_header(const AuthState &auth);
// The query pair a scheme adds (API key in the query, OAuth 2.0 token).
std::optional<KeyValue> api_key_query_param(const AuthState &auth);
// The enabled headers with the auth header joined in (the first same-named header takes it).
std::vector<KeyValue> effective_headers(const RequestState &request);
// The URL the request is sent to, with the auth query pair appended.
std::string request_url_with_auth_query(const RequestState &request);
// Whether the settings are complete enough to add or sign anything.
bool auth_is_configured(const AuthState &auth);
// The compact JSON text of the record, as the request fingerprint embeds it.
std::string serialize_auth_json(const AuthState &auth);
// The default record, marked as coming from a scheme that cannot be carried over.
AuthState unsupported_auth_state(std::string message);

// The first header named `name` (ASCII case folded) gets `value`; else one is appended.
void set_request_header(std::vector<KeyValue> &headers, std::string_view name, std::string value);

} // namespace selvor
