/*
 * Turns a request into one curl command line for a shell, and holds the quoting, file name, media
 * type and URL helpers this takes. request_to_curl gathers flags and already quoted values in a
 * list, in the order method, URL, headers, body, then joins them with spaces. Whether a
 * Content-Type is added depends on the finished header list, so that list is built before the body
 * is handled. No state is kept between calls.
 */
#include "domain/codegen/curl_text.h"

#include "domain/auth/simple_auth.h"
#include "domain/body/request_body.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/url/request_url.h"
#include "domain/url/url.h"

namespace selvor {
namespace {

// Quotes the value itself, so callers pass plain text; a value quoted beforehand would reach curl
// with the quotes in it.
void add(std::vector<std::string> &args, std::string_view flag, std::string_view value) {
  args.emplace_back(flag);
  args.push_back(shell_quote(value));
}

} // namespace

std::string upload_file_name(std::string_view path) {
  const std::string_view trimmed = trim_unicode(path);
  // Both separators count, so "C:\in\a.png" gives "a.png"; a path that ends in one, such as "in/",
  // gives an empty name.
  const auto cut = trimmed.find_last_of("/\\");
  return std::string(
      trim_unicode(cut == std::string_view::npos ? trimmed : trimmed.substr(cut + 1)));
}

std::string shell_quote(std::string_view text) {
  // An empty text still gives '', so the argument keeps its place on the line instead of
  // vanishing.
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += '\'';
  return out;
}

bool has_content_type_header(const std::vector<KeyValue> &rows) {
  for (const auto &row : rows)
    if (iequals_ascii(trim_unicode(row.key), "content-type"))
      return true;
  return false;
}

std::optional<std::string> body_content_type(const RequestState &request) {
  switch (request.body_mode) {
  case BodyMode::raw:
    if (auto type = raw_format_media_type(request.raw_format); !type.empty())
      return std::string(type);
    return std::nullopt;
  case BodyMode::form_url_encoded:
    return "application/x-www-form-urlencoded";
  case BodyMode::multipart_form:
    // The header for a form has to name the boundary between its parts, and curl -F picks that
    // itself; a type given here would lack it.
    return std::nullopt;
  case BodyMode::graph_ql:
    return "application/json";
  case BodyMode::binary_file:
    return mime_for_extension(upload_file_name(request.binary_file));
  }
  return std::nullopt;
}

std::string normalize_request_url(std::string_view input) {
  const std::string_view trimmed = trim_unicode(input);
  const bool scheme_added = trimmed.find("://") == std::string_view::npos;
  auto parsed =
      url::parse_url(scheme_added ? "http://" + std::string(trimmed) : std::string(trimmed));
  if (!parsed || parsed->opaque_path)
    return std::string(input);
  if (parsed->host) {
    if (parsed->host->kind == url::HostKind::ipv4 && parsed->host->text == "0.0.0.0")
      parsed->host->text = "127.0.0.1";
    else if (parsed->host->kind == url::HostKind::ipv6 && parsed->host->text == "[::]")
      parsed->host->text = "[::1]";
  }
  std::string out = parsed->href();
  if (scheme_added && out.starts_with("http://"))
    out.erase(0, 7);
  return out;
}

std::string request_to_curl(const RequestState &request) {
  std::vector<std::string> args{"curl"};
  // "-X HEAD" makes curl wait for a body that never comes; --head asks for the headers alone.
  if (iequals_ascii(request.method, "HEAD"))
    args.emplace_back("--head");
  else
    add(args, "-X", request.method);
  std::string target = request_url_with_auth_query(request);
  if (request.settings.encode_url)
    target = normalize_request_url(target);
  args.push_back(shell_quote(target));
  const std::vector<KeyValue> headers = effective_headers(request);
  for (const auto &row : headers)
    add(args, "-H", row.key + ": " + row.value);
  const bool sends_body = method_sends_body(request) && request_has_body(request);
  if (sends_body && !has_content_type_header(headers)) {
    // A type found here is written out because curl labels --data-raw and --data-binary bodies as
    // a URL-encoded form by default. A multipart body falls through both branches and gets no
    // header.
    if (auto type = body_content_type(request))
      add(args, "-H", "Content-Type: " + *type);
    else if (request.body_mode == BodyMode::raw)
      // Send names no type for plain text; without this curl would call the text a form.
      add(args, "-H", "Content-Type:");
  }
  if (sends_body) {
    switch (request.body_mode) {
    case BodyMode::raw:
      add(args, "--data-raw", request.body);
      break;
    case BodyMode::form_url_encoded:
      add(args, "--data-raw", form_urlencoded_body(request));
      break;
    case BodyMode::multipart_form:
      for (const MultipartParam *part : enabled_multipart_params(request)) {
        std::string field(trim_unicode(part->key));
        if (part->kind == MultipartKind::file) {
          // "=@" makes curl upload the content of the file; with "=" alone the path itself would
          // be the field's value.
          field += "=@";
          field += trim_unicode(part->value);
          if (auto type = trim_unicode(part->content_type); !type.empty())
            field += ";type=" + std::string(type);
          add(args, "-F", field);
        } else {
          // --form-string: a value beginning with "@" or "<" is text, not a file to read.
          field += "=" + part->value;
          add(args, "--form-string", field);
        }
      }
      break;
    case BodyMode::graph_ql: {
      auto json = graphql_body_json(request);
      // When the JSON cannot be built, the bare query text becomes the body, so a command still
      // comes out.
      add(args, "--data-raw", json ? *json : request.graphql.query);
      break;
    }
    case BodyMode::binary_file:
      // --data-binary sends the file byte for byte, while plain --data would strip its line
      // breaks.
      add(args, "--data-binary", "@" + std::string(trim_unicode(request.binary_file)));
      break;
    }
  }
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0)
      out += ' ';
    out += args[i];
  }
  return out;
}

} // namespace selvor
