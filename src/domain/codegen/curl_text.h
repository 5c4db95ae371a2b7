#pragma once

#include "domain/records/request.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// In POSIX single quotes, each "'" written as "'\\''": a shell reads nothing inside them, so a
// pasted command sends the text as it is and runs nothing.
std::string shell_quote(std::string_view text);
// Some row's trimmed key is "content-type" in any ASCII case; the enabled flags are not read.
bool has_content_type_header(const std::vector<KeyValue> &rows);
// The media type the body of `request` goes with when no header names one.
std::optional<std::string> body_content_type(const RequestState &request);
// The URL as the URL parser writes it, without a scheme when none was typed; 0.0.0.0 and ::
// become the loopback address. A text the parser refuses comes back as it is.
std::string normalize_request_url(std::string_view url);
// The file name of an upload path: after its last "/" or "\\", trimmed.
std::string upload_file_name(std::string_view path);
// The request as one curl command line: what the send puts on the wire. Every argument but the
// options is quoted, and no text of the request makes curl read a local file (--data-raw,
// --form-string); only a file body or a file row of a form names one.
std::string request_to_curl(const RequestState &request);

} // namespace selvor
