#pragma once

#include "domain/records/request.h"

#include <string>
#include <string_view>
#include <vector>

namespace selvor {

struct UrlWithQueryParams {
  std::string base;
  std::vector<KeyValue> params;
};

// The URL without its query, and its query pairs as enabled rows.
UrlWithQueryParams query_params_from_url(std::string_view url);
// Rows decoded from a query text ("a=1&b"): "+" as space, percent escapes decoded.
std::vector<KeyValue> query_pairs_to_rows(std::string_view query);
// The same rows without those whose decoded key is empty, as a curl command's or a code
// snippet's query and form texts give them.
std::vector<KeyValue> parse_query_pairs(std::string_view query);

// How a file's query rows stood beside the query written in its URL.
enum class QueryRowsAgainstUrl { agree, filled, taken };
// Makes the query rows say what the URL says, as an edit of the URL does: the URL's pairs
// replace the enabled rows (keeping a row's description), the disabled rows stay. `filled`:
// there were no enabled rows to lose; `taken`: enabled rows that said otherwise were replaced.
// A URL with no query leaves the rows as they are.
QueryRowsAgainstUrl take_query_rows_from_url(std::string_view url, std::vector<KeyValue> &rows);
// True when the rows hold nothing the URL does not already say: a file need not keep them.
bool query_rows_follow_url(std::string_view url, const std::vector<KeyValue> &query,
                           const std::vector<KeyValue> &path);

// Names of the ":name" segments of the URL's path, once each, in URL order.
std::vector<std::string> path_param_names(std::string_view url);
// Rows for the URL's path parameters, keeping the existing row of each name.
std::vector<KeyValue> sync_path_params(std::string_view url, const std::vector<KeyValue> &existing);

// Enabled rows whose trimmed key is not empty, in order.
std::vector<const KeyValue *> enabled_query_params(const RequestState &request);
std::vector<const KeyValue *> enabled_headers(const RequestState &request);
std::vector<const KeyValue *> enabled_rows(const std::vector<KeyValue> &rows);

// The request URL with its enabled params as the query (replacing the URL's own query).
std::string request_url_with_query(const RequestState &request);
// The same with each row as written, none encoded: the request as its scripts read it (newman
// keeps a row's {{variable}} and its commas before the send).
std::string request_url_with_written_query(const RequestState &request);
// The same as a Postman script reads it: the params encoded as newman encodes a query (a space
// as %20, ":" and "/" kept), with "+" and "%" encoded too, so that a script that changes the URL
// sends the rows' own values.
std::string request_url_with_script_query(const RequestState &request);
// The URL after an edit of its query rows, as the URL field shows it: the text before the query
// and every pair that still reads as its row stay as written; a changed pair is encoded as
// `request_url_with_query` encodes it but for its {{variables}}, which a send fills in.
std::string url_after_query_rows_edit(const RequestState &request);
// ":name" segments of the path replaced by their rows' values, percent-encoded so that a
// value cannot add segments, a query or a fragment.
// blank_sent: a blank value is sent as an empty segment, where by default it keeps ":name".
std::string apply_path_params(std::string_view url, const std::vector<KeyValue> &rows,
                              bool blank_sent = false);
// The URL that is sent, before any auth query pair.
// A path row written as a variable that holds nothing sends the empty segment (`written` are
// the rows before expansion); only a value written empty keeps ":name" in the URL.
void send_emptied_path_params(RequestState &expanded, const std::vector<KeyValue> &written);
std::string request_send_url(const RequestState &request);
// Equal but for URL texts that send the same URL (the query shown or left to the rows, as
// the full-URL setting has it): that difference is no edit.
bool same_request_sent(const RequestState &a, const RequestState &b);

} // namespace selvor
