#include "domain/signing/edgegrid.h"

#include "domain/text/ascii.h"

#include "domain/crypto/digest.h"
#include "domain/text/base64.h"
#include "domain/text/blank.h"
#include "domain/url/url.h"

#include <date/date.h>
#include <fmt/format.h>

#include <charconv>
#include <ranges>

namespace selvor {

namespace {

std::string collapse_white_space(std::string_view value) {
  std::string out;
  bool pending_space = false;
  for (const char c : value) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space)
      out += ' ';
    pending_space = false;
    out += c;
  }
  return out;
}

std::string canonical_headers(std::string_view names, const std::vector<KeyValue> &headers) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= names.size()) {
    std::size_t comma = names.find(',', start);
    if (comma == std::string_view::npos)
      comma = names.size();
    const std::string name = ascii_lower(trim_unicode(names.substr(start, comma - start)));
    start = comma + 1;
    if (name.empty())
      continue;
    for (const auto &header : std::views::reverse(headers)) {
      if (iequals_ascii(header.key, name)) {
        lines.push_back(name + ":" + collapse_white_space(header.value));
        break;
      }
    }
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0)
      out += '\t';
    out += lines[i];
  }
  return out;
}

} // namespace

std::string hmac_sha256_base64(std::string_view key, std::string_view message) {
  return base64_standard(crypto::hmac(crypto::HashAlgorithm::sha256, key, message));
}

std::string edgegrid_time_stamp(std::chrono::sys_seconds instant) {
  return date::format("%Y%m%dT%H:%M:%S+0000", instant);
}

std::expected<EdgeGridSettings, Error> edgegrid_settings(const AuthState &auth) {
  EdgeGridSettings s;
  s.client_token = auth.edgegrid_client_token;
  s.client_secret = auth.edgegrid_client_secret;
  s.access_token = auth.edgegrid_access_token;
  s.base_url = auth.edgegrid_base_url;
  s.headers_to_sign = auth.edgegrid_headers_to_sign;
  const std::string_view size = trim_unicode(auth.edgegrid_max_body_size);
  if (!size.empty()) {
    std::string_view digits = size.starts_with('+') ? size.substr(1) : size;
    std::uint64_t n = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || digits.front() == '-' || ec != std::errc() ||
        ptr != digits.data() + digits.size()) {
      return std::unexpected(fmt::format("EdgeGrid: max body size \"{}\" is not a number", size));
    }
    s.max_body_size = n;
  }
  return s;
}

std::expected<std::string, Error> sign_edgegrid(const EdgeGridRequest &request,
                                                const EdgeGridSettings &settings,
                                                std::string_view nonce,
                                                std::string_view timestamp) {
  const std::string_view access_token = trim_unicode(settings.access_token);
  const std::string_view client_token = trim_unicode(settings.client_token);
  const std::string_view client_secret = trim_unicode(settings.client_secret);
  if (access_token.empty())
    return std::unexpected("EdgeGrid: set the access token first");
  if (client_token.empty())
    return std::unexpected("EdgeGrid: set the client token first");
  if (client_secret.empty())
    return std::unexpected("EdgeGrid: set the client secret first");

  const auto target = url::parse_url(trim_unicode(request.url));
  if (!target)
    return std::unexpected("EdgeGrid URL: " + target.error().message);
  url::Url signing = *target;
  const std::string_view base = trim_unicode(settings.base_url);
  if (!base.empty()) {
    const std::string text = base.find("://") != std::string_view::npos
                                 ? std::string(base)
                                 : target->scheme + "://" + std::string(base);
    auto parsed = url::parse_url(text);
    if (!parsed)
      return std::unexpected("EdgeGrid base URL: " + parsed.error().message);
    parsed->opaque_path = target->opaque_path;
    parsed->path = target->path;
    parsed->query = target->query;
    signing = std::move(*parsed);
  }

  const std::string prefix =
      fmt::format("EG1-HMAC-SHA256 client_token={};access_token={};timestamp={};nonce={};",
                  client_token, access_token, timestamp, nonce);
  const std::string_view method = trim_unicode(request.method);
  std::string content_hash;
  if (iequals_ascii(method, "POST") && !request.body.empty()) {
    const std::string_view hashed =
        std::string_view(request.body)
            .substr(0, static_cast<std::size_t>(
                           std::min<std::uint64_t>(settings.max_body_size, request.body.size())));
    content_hash = base64_standard(crypto::digest(crypto::HashAlgorithm::sha256, hashed));
  }
  std::string method_upper(method);
  for (char &c : method_upper) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 32);
  }
  std::string path_and_query = signing.pathname();
  if (signing.query)
    path_and_query += "?" + *signing.query;
  const std::string data = method_upper + "\t" + signing.scheme + "\t" + signing.host_and_port() +
                           "\t" + path_and_query + "\t" +
                           canonical_headers(settings.headers_to_sign, request.headers) + "\t" +
                           content_hash + "\t" + prefix;
  const std::string signing_key = hmac_sha256_base64(client_secret, timestamp);
  return prefix + "signature=" + hmac_sha256_base64(signing_key, data);
}

} // namespace selvor
