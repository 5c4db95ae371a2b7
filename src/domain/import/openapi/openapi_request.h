#pragma once

#include "domain/import/import_result.h"
#include "domain/json/value.h"
#include "domain/records/auth.h"
#include "domain/records/request.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The parameters, body and auth of one OpenAPI operation as request fields.
namespace selvor::importing {

std::vector<KeyValue> openapi_parameter_rows(const JsonValue &parameter, const JsonValue &document);
std::vector<KeyValue> openapi_object_parameter_rows(std::string_view name,
                                                    const std::vector<JsonMember> &properties,
                                                    const JsonValue &schema);

// Query, header and path rows of a path item's and an operation's parameters, into `request`
// (whose URL is already set); cookie parameters are reported.
void openapi_apply_parameters(const JsonValue &path_item, const JsonValue &operation,
                              const JsonValue &document, RequestState &request,
                              const std::string &subject, ImportResult &result);
// The body of the operation's "requestBody", into `request`.
void openapi_apply_request_body(const JsonValue &operation, const JsonValue &document,
                                RequestState &request, const std::string &subject,
                                ImportResult &result);

std::optional<std::pair<const JsonValue *, std::string>> openapi_flow_grant(const JsonValue &flows);
AuthState openapi_security_auth(const std::vector<JsonValue> &requirements,
                                const JsonValue &schemes, const JsonValue &document,
                                const std::string &subject, ImportResult &result);

} // namespace selvor::importing
