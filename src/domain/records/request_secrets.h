#pragma once

#include "domain/records/document_error.h"
#include "domain/records/request.h"

#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace selvor {

// Field path ("auth.password", "headers[2].value") to text, in byte order.
using FieldTextMap = std::map<std::string, std::string, std::less<>>;

// A request without the values that must not reach shared files, and those values.
struct SplitRequest {
  RequestState request;
  // Secret auth fields, secret pre-request rows, credential-bearing header values and a proxy
  // address that carries a user name or password (the copy keeps it without them); an OAuth 2
  // token's type, scope and expiry go with its secrets.
  FieldTextMap secrets;
  // Machine-local file paths: the binary body file and multipart file rows whose paths are
  // absolute (a path relative to the collection stays in the shared file).
  FieldTextMap paths;
};

// Empty values are not recorded, nor secret fields whose value holds a "{{name}}" placeholder
// (they hold no secret and stay in the shared copy). Never fails.
SplitRequest split_request_secrets(const RequestState &request);

// Puts split values back. An entry of `secrets` naming no secret field (an unknown path, a file
// path, or an index that is not a plain decimal) is the invalid-overlay-field error naming it; an
// entry of `paths` that is neither the body file nor a multipart file row is passed over.
std::expected<RequestState, DocumentError>
apply_request_secrets(RequestState request, const FieldTextMap &secrets, const FieldTextMap &paths);

// The text field at an overlay field path, or none.
std::string *request_field_at(RequestState &request, std::string_view path);

// Absolute: begins with "/" or "\" or a drive letter and ":", after leading white space.
bool is_machine_local_path(std::string_view path);
// Whether the text holds a "{{name}}" placeholder with a name inside.
bool holds_placeholder(std::string_view value);
// Whether a header's value is a credential (compared without regard to case).
bool is_sensitive_header(std::string_view name);

} // namespace selvor
