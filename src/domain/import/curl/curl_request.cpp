/*
 * Builds a request and a status line from a pasted curl command. paste_from_curl runs the parser
 * once, then moves the parts of the command into a default request: URL and parameters first, then
 * headers, then the body and its mode, then the login. The order matters, since path parameters
 * need the URL without its query and the body step looks at the headers already copied.
 * request_from_curl takes the same path and drops the status.
 */
#include "domain/import/curl/curl_request.h"

#include "base/try.h"
#include "domain/import/curl/curl_command.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/url/request_url.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace selvor::curl {
namespace {

// The first Content-Type row decides, and later ones are not looked at. The tests go in order, so
// "application/sparql-results+json" is json. With no such row the format is text.
RawFormat raw_format_of(const std::vector<KeyValue> &headers) {
  for (const KeyValue &h : headers) {
    if (!iequals_ascii(trim_unicode(h.key), "Content-Type"))
      continue;
    const std::string value = ascii_lower(h.value);
    if (value.find("json") != std::string::npos)
      return RawFormat::json;
    if (value.find("xml") != std::string::npos)
      return RawFormat::xml;
    if (value.find("sparql") != std::string::npos)
      return RawFormat::sparql;
    return RawFormat::text;
  }
  return RawFormat::text;
}

bool has_header(const std::vector<KeyValue> &headers, std::string_view name) {
  for (const KeyValue &h : headers)
    if (iequals_ascii(trim_unicode(h.key), name))
      return true;
  return false;
}

} // namespace

// A leading "?" is dropped so that it does not become part of the first name: "?a=1" gives the row
// "a".
std::vector<KeyValue> form_rows_from_text(std::string_view text) {
  if (text.starts_with('?'))
    text.remove_prefix(1);
  return parse_query_pairs(text);
}

std::expected<CurlPaste, Error> paste_from_curl(std::string_view text) {
  CurlCommand command = SELVOR_TRY(parse_curl_command(text));
  // The parser checks only that a URL was given, so --url '' gets this far.
  if (is_blank(command.url))
    return std::unexpected(std::string("Couldn't find a URL in that command"));

  RequestState request = default_request_state();
  request.method = ascii_upper(command.method);
  UrlWithQueryParams split = query_params_from_url(command.url);
  request.url = std::move(split.base);
  request.params = std::move(split.params);
  // Data sent with -G goes after the parameters the URL already had, the order in which curl
  // appends it.
  if (command.query)
    for (KeyValue &row : form_rows_from_text(*command.query))
      request.params.push_back(std::move(row));
  request.path_params = sync_path_params(request.url, {});
  for (CurlHeader &h : command.headers)
    request.headers.push_back({std::move(h.name), std::move(h.value), {}, true});
  request.raw_format = raw_format_of(request.headers);
  // Raw is the mode even without a body; only form fields with no body beside them change it
  // below.
  request.body_mode = BodyMode::raw;
  if (command.body) {
    request.body = std::move(*command.body);
    // curl sends its data as a form unless a header says otherwise; the row keeps that.
    if (!has_header(request.headers, "Content-Type"))
      request.headers.push_back({"Content-Type", "application/x-www-form-urlencoded", {}, true});
  }
  // A multipart command sends its fields; a body given beside them stays in the raw text.
  if (!command.form_fields.empty()) {
    for (CurlFormField &f : command.form_fields) {
      MultipartParam part;
      part.key = std::move(f.name);
      part.value = std::move(f.value);
      part.kind = f.is_file ? MultipartKind::file : MultipartKind::text;
      request.multipart_params.push_back(std::move(part));
    }
    if (!command.body)
      request.body_mode = BodyMode::multipart_form;
  }
  if (command.basic_auth) {
    request.auth.kind = AuthKind::basic;
    request.auth.username = std::move(command.basic_auth->user);
    request.auth.password = std::move(command.basic_auth->password);
  }
  // Grows by one clause for each list that is not empty, for example "curl command parsed; it
  // reads data from a.json, kept as text; not carried: -k".
  std::string status = "curl command parsed";
  if (!command.data_files.empty())
    status += "; it reads data from " + fmt::format("{}", fmt::join(command.data_files, ", ")) +
              ", kept as text";
  if (!command.not_carried.empty())
    status += "; not carried: " + fmt::format("{}", fmt::join(command.not_carried, ", "));
  return CurlPaste{std::move(request), std::move(status)};
}

std::expected<RequestState, Error> request_from_curl(std::string_view text) {
  auto paste = SELVOR_TRY(paste_from_curl(text));
  return std::move(paste.request);
}

} // namespace selvor::curl
