#include "domain/signing/aws_sigv4.h"

#include "domain/crypto/digest.h"
#include "domain/signing/text.h"
#include "domain/url/percent_encoding.h"

#include <algorithm>
#include <ctime>

namespace selvor::signing {
namespace {

// Length of the Unicode White_Space character at the start of `s`, or 0.
std::size_t white_space_length(std::string_view s) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.empty())
    return 0;
  unsigned char c = b(0);
  if (c == ' ' || (c >= 0x09 && c <= 0x0d))
    return 1;
  if (c == 0xc2 && s.size() >= 2 && (b(1) == 0x85 || b(1) == 0xa0))
    return 2;
  if (s.size() >= 3) {
    unsigned cp = 0;
    if ((c & 0xf0) == 0xe0)
      cp = ((c & 0x0f) << 12) | ((b(1) & 0x3f) << 6) | (b(2) & 0x3f);
    if (cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200a) || cp == 0x2028 || cp == 0x2029 ||
        cp == 0x202f || cp == 0x205f || cp == 0x3000)
      return 3;
  }
  return 0;
}

// Runs of white space become one space; leading and trailing runs go.
std::string normalise_value(std::string_view value) {
  std::string out;
  bool pending_space = false;
  for (std::size_t i = 0; i < value.size();) {
    if (std::size_t n = white_space_length(value.substr(i)); n > 0) {
      pending_space = !out.empty();
      i += n;
      continue;
    }
    if (pending_space)
      out += ' ';
    pending_space = false;
    out += value[i++];
  }
  return out;
}

// Other services sign the parser's path encoded once more; S3 signs each segment encoded
// exactly once, so its segments are decoded first.
std::string canonical_uri(std::string_view path, bool single_encode) {
  if (path.empty())
    return "/";
  std::string out;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find('/', start);
    std::string_view piece = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    out +=
        percent_encode_unreserved(single_encode ? url::percent_decode(piece) : std::string(piece));
    if (slash == std::string_view::npos)
      break;
    out += '/';
    start = slash + 1;
  }
  return out;
}

std::string canonical_query(const std::optional<std::string> &query) {
  auto pairs = parse_form_pairs(query.value_or(""));
  std::stable_sort(pairs.begin(), pairs.end());
  std::string out;
  for (const auto &[key, value] : pairs) {
    if (!out.empty())
      out += '&';
    out += percent_encode_unreserved(key);
    out += '=';
    out += percent_encode_unreserved(value);
  }
  return out;
}

void set_pair(std::vector<std::pair<std::string, std::string>> &headers, std::string_view name,
              std::string value) {
  for (auto &[k, v] : headers)
    if (iequals_ascii(k, name)) {
      v = std::move(value);
      return;
    }
  headers.emplace_back(std::string(name), std::move(value));
}

std::string format_utc(std::chrono::system_clock::time_point now, const char *format) {
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

} // namespace

std::expected<AwsSignature, Error> sign_aws_sigv4(const AwsSigningInput &input,
                                                  const AwsCredentialsInput &credentials,
                                                  std::chrono::system_clock::time_point now) {
  if (trim_ascii(credentials.access_key_id).empty())
    return std::unexpected("Set the access key ID first");
  if (trim_ascii(credentials.secret_access_key).empty())
    return std::unexpected("Set the secret access key first");
  if (trim_ascii(credentials.region).empty())
    return std::unexpected("Set the region first");
  if (trim_ascii(credentials.service).empty())
    return std::unexpected("Set the service first");

  AwsSignature result;
  std::string_view token = trim_ascii(credentials.session_token);
  if (!token.empty())
    result.session_token = std::string(token);
  result.amz_date = format_utc(now, "%Y%m%dT%H%M%SZ");
  std::string date_stamp = format_utc(now, "%Y%m%d");

  auto headers = input.headers;
  set_pair(headers, "x-amz-date", result.amz_date);
  if (result.session_token)
    set_pair(headers, "x-amz-security-token", *result.session_token);

  std::vector<std::pair<std::string, std::string>> lowered;
  lowered.reserve(headers.size());
  for (const auto &[k, v] : headers)
    lowered.emplace_back(ascii_lower(k), normalise_value(v));
  std::stable_sort(lowered.begin(), lowered.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  std::string header_block, signed_headers;
  for (std::size_t i = 0; i < lowered.size();) {
    std::size_t j = i;
    std::string line = lowered[i].first + ":";
    for (; j < lowered.size() && lowered[j].first == lowered[i].first; ++j) {
      if (j > i)
        line += ',';
      line += lowered[j].second;
    }
    header_block += line + "\n";
    if (!signed_headers.empty())
      signed_headers += ';';
    signed_headers += lowered[i].first;
    i = j;
  }

  bool s3 = ascii_lower(trim_ascii(credentials.service)) == "s3";
  result.canonical_request = input.method + "\n" + canonical_uri(input.url.path, s3) + "\n" +
                             canonical_query(input.url.query) + "\n" + header_block + "\n" +
                             signed_headers + "\n" + crypto::sha256_hex(input.body);
  std::string scope =
      date_stamp + "/" + credentials.region + "/" + credentials.service + "/aws4_request";
  result.string_to_sign = "AWS4-HMAC-SHA256\n" + result.amz_date + "\n" + scope + "\n" +
                          crypto::sha256_hex(result.canonical_request);

  std::string k = crypto::hmac_sha256("AWS4" + credentials.secret_access_key, date_stamp);
  k = crypto::hmac_sha256(k, credentials.region);
  k = crypto::hmac_sha256(k, credentials.service);
  k = crypto::hmac_sha256(k, "aws4_request");
  std::string signature = crypto::hex_lower(crypto::hmac_sha256(k, result.string_to_sign));
  result.authorization = "AWS4-HMAC-SHA256 Credential=" + credentials.access_key_id + "/" + scope +
                         ", SignedHeaders=" + signed_headers + ", Signature=" + signature;
  return result;
}

} // namespace selvor::signing
