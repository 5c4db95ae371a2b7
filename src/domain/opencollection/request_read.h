#pragma once

#include "domain/opencollection/oc_records.h"
#include "domain/records/request.h"
#include "domain/url/request_url.h"

#include <string>
#include <string_view>

#include <optional>
#include <vector>

namespace selvor::opencollection {

// The request of a request file; nothing when the file holds no HTTP request. `base` is the
// authentication an `auth: inherit` takes: the folder's, or a new request's for a lone file;
// `unstated` the syntax of a script without one (`unstated_script_syntax`).
std::optional<RequestState>
request_state_from_file(const OcRequestFile &file, const AuthState &base,
                        ScriptSyntax unstated_syntax = ScriptSyntax::scrivel);

// The request of a file read without its folder chain: `auth: inherit` gives no authentication.
std::optional<RequestState> request_state_from_lone_file(const OcRequestFile &file);

// The same, written into `out`, a new request; false when the file holds no HTTP request.
// A file whose `params:` rows say another query than its URL is read as the URL says (what
// the URL bar shows is what is sent); `query` tells whether rows were taken from the URL.
bool fill_request_state(const OcRequestFile &file, const AuthState &base,
                        ScriptSyntax unstated_syntax, RequestState &out,
                        QueryRowsAgainstUrl *query = nullptr);

// The warning for a file whose query rows gave way to its URL's query.
std::string query_taken_from_url_notice(std::string_view url);

std::vector<ResponseExample> saved_examples_from_oc(const std::vector<YamlNode> &examples);

// Appends a Content-Type row unless an enabled one is there.
void ensure_content_type(std::vector<KeyValue> &headers, std::string_view value);

} // namespace selvor::opencollection
