#pragma once

#include "domain/records/request.h"
#include "script/postman/pm_object.h"
#include "script/run/request_sender.h"
#include "script/run/run_state.h"
#include "scrivel/types/script_map.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The objects a Bruno script sees as `req` and `res`, and their header lists.
namespace selvor::script::bruno {

using scrivel::Dynamic;
using scrivel::ScriptMap;

// The request of one script run, shared by `req`, its header lists and the host.
struct ScriptRequestState {
  std::mutex lock;
  std::optional<std::int64_t> max_redirects;
  std::string method;
  std::string url;
  // The enabled headers: exact names, in order.
  ScriptMap headers;
  std::vector<std::pair<std::string, Dynamic>> disabled_headers;
  std::string name;
  scrivel::Array path_params;
  scrivel::Array tags;
  std::vector<std::string> removed_headers;
  Dynamic body;
  Dynamic parsed_body;
  Dynamic timeout;
  bool body_changed = false;
};
using RequestHandle = std::shared_ptr<ScriptRequestState>;

// The response behind `res`.
struct ScriptResponseState {
  std::mutex lock;
  ScriptMap headers;
  std::optional<scrivel::ImmutableString> raw_body;
  Dynamic status;
  Dynamic status_text;
  // `data` is set by setBody; until then both read `body`.
  Dynamic data;
  Dynamic body;
  // Until a script first reads the body: the response text `body` is parsed from, or the res
  // map whose body decides (made without an exchange's body state).
  std::optional<scrivel::ImmutableString> unparsed_body;
  Dynamic source;
  Dynamic response_time;
  Dynamic url;
  bool headers_present = false;
  bool body_replaced = false;
};
using ResponseHandle = std::shared_ptr<ScriptResponseState>;

// "undefined", "null", a JavaScript number text, else the value's text.
std::string js_display_scalar(const Dynamic &v);
// Whether Content-Type (or else content-type) names a JSON media type.
bool headers_say_json(const ScriptMap &headers);
// A string that is one JSON document, parsed; anything else copied.
Dynamic parse_body_if_json(const Dynamic &v);
// "Name: value" split at the first colon, both trimmed; none without a colon.
std::optional<std::pair<std::string, std::string>> split_header_line(std::string_view text);

// The byte count a Content-Length text gives: digits with an optional "+", white space
// around them; none for anything else or a number beyond 64 bits.
std::optional<std::uint64_t> content_length_number(std::string_view text);

// Host, path and query of a URL; none for an empty text.
struct UrlParts {
  std::string host, path, query;
};
std::optional<UrlParts> url_split_parts(std::string_view url);

// The record the scripts of one run share, built from the request before they run.
RequestHandle request_body_to_script(const RequestState &request, std::string_view name);
// The changes the scripts made to the record, as the host applies them to the request.
void record_changes_to_pending(ScriptRequestState &record, const RequestState &request,
                               PendingRequestChanges &pending);

// A response record from the plain res map of a run. Its body is read as Bruno reads it:
// JSON null stays null. With the body state of the exchange the map was made from, the map's
// own parse of the body is never made.
ResponseHandle response_from_res_map(const Dynamic &res, std::string_view url,
                                     std::optional<ResponseBodyState> body_state = std::nullopt);

Dynamic request_value(RequestHandle record);
Dynamic response_value(ResponseHandle record);

// The header list of a request record (live) or a frozen response snapshot.
postman::PmHandle request_header_list(RequestHandle record);
postman::PmHandle response_header_list(std::vector<std::pair<std::string, Dynamic>> snapshot);

// The native functions of the Bruno objects (method names, bruno_query).
std::span<const scrivel::NativeFnDesc> bruno_object_functions();

} // namespace selvor::script::bruno
