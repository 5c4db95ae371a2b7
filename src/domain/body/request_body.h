#pragma once

#include "base/error.h"
#include "domain/records/request.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// The bytes of a request body with the media type that goes with them.
struct PreparedBody {
  std::string bytes;
  std::optional<std::string> content_type;
  // Multipart only: the type carries the boundary, so it replaces a user Content-Type.
  bool replaces_content_type = false;

  bool operator==(const PreparedBody &) const = default;
};

// False exactly for "GET" and "HEAD" in any ASCII case (not trimmed).
bool method_may_have_body(std::string_view method);
// Whether the request's body goes out: a GET's too when its settings ask for it.
bool method_sends_body(const RequestState &request);
bool request_has_body(const RequestState &request);
std::vector<const KeyValue *> enabled_form_params(const RequestState &request);
std::vector<const MultipartParam *> enabled_multipart_params(const RequestState &request);
std::string form_urlencoded_body(const RequestState &request);
std::expected<std::string, Error> graphql_body_json(const RequestState &request);
std::string mime_for_extension(std::string_view file_name);

// A JSON text without its // and /* */ comments (outside strings); the line break that ends a
// line comment stays.
std::string strip_json_comments(std::string_view text);

// None when the request sends no body; an error message when it cannot be built.
std::expected<std::optional<PreparedBody>, Error> prepare_request_body(const RequestState &request);

// Every local file that prepare_request_body would read for this request, in reading order,
// so that the send step can show them before anything is read.
std::vector<std::string> request_body_local_paths(const RequestState &request);

// Relative body file paths (the binary file, multipart file rows) joined to `folder`, the
// folder of the request's own file; absolute paths and blank ones stay as they are.
void resolve_body_file_paths(RequestState &request, const std::filesystem::path &folder);

} // namespace selvor
