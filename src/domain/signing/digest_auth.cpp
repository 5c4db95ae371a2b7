#include "domain/signing/digest_auth.h"

#include "domain/crypto/digest.h"
#include "domain/signing/text.h"

#include <fmt/format.h>

#include <map>

namespace selvor::signing {
namespace {

// Parameters after the scheme word: name=token or name="quoted \"string\"", comma-separated.
// Names are case-insensitive and quoted strings carry escapes, as HTTP has them: a server's
// "Realm" or escaped quote is read as it meant, and the answer escapes its values in turn.
std::map<std::string, std::string> parse_params(std::string_view text) {
  std::map<std::string, std::string> params;
  std::size_t i = 0;
  auto skip = [&](auto pred) {
    while (i < text.size() && pred(text[i]))
      ++i;
  };
  auto is_ws = [](char c) { return c == ' ' || c == '\t'; };
  while (i < text.size()) {
    skip([&](char c) { return is_ws(c) || c == ','; });
    std::size_t name_start = i;
    skip([](char c) { return c != '=' && c != ',' && c != ' ' && c != '\t'; });
    std::string name = ascii_lower(text.substr(name_start, i - name_start));
    skip(is_ws);
    if (i >= text.size() || text[i] != '=') {
      skip([](char c) { return c != ','; }); // a parameter without "=" is ignored
      continue;
    }
    ++i;
    skip(is_ws);
    std::string value;
    if (i < text.size() && text[i] == '"') {
      ++i;
      while (i < text.size() && text[i] != '"') {
        if (text[i] == '\\' && i + 1 < text.size())
          ++i;
        value += text[i++];
      }
      ++i; // closing quote
    } else {
      std::size_t start = i;
      skip([](char c) { return c != ','; });
      value = std::string(trim_ascii(text.substr(start, i - start)));
    }
    skip([](char c) { return c != ','; });
    if (!name.empty())
      params[name] = std::move(value);
  }
  return params;
}

// RFC 7616's algorithms: a server that asks for SHA-256 refuses an MD5 answer.
std::optional<DigestAlgorithm> algorithm_of(std::string_view name) {
  std::string n = ascii_upper(name);
  if (n == "MD5")
    return DigestAlgorithm::md5;
  if (n == "MD5-SESS")
    return DigestAlgorithm::md5_sess;
  if (n == "SHA-256")
    return DigestAlgorithm::sha256;
  if (n == "SHA-256-SESS")
    return DigestAlgorithm::sha256_sess;
  if (n == "SHA-512-256")
    return DigestAlgorithm::sha512_256;
  if (n == "SHA-512-256-SESS")
    return DigestAlgorithm::sha512_256_sess;
  return std::nullopt;
}

std::string hash_hex(DigestAlgorithm algorithm, std::string_view text) {
  using crypto::HashAlgorithm;
  switch (algorithm) {
  case DigestAlgorithm::md5:
  case DigestAlgorithm::md5_sess:
    return crypto::hex_lower(crypto::digest(HashAlgorithm::md5, text));
  case DigestAlgorithm::sha256:
  case DigestAlgorithm::sha256_sess:
    return crypto::hex_lower(crypto::digest(HashAlgorithm::sha256, text));
  case DigestAlgorithm::sha512_256:
  case DigestAlgorithm::sha512_256_sess:
    return crypto::hex_lower(crypto::digest(HashAlgorithm::sha512_256, text));
  }
  return {};
}

bool is_session(DigestAlgorithm a) {
  return a == DigestAlgorithm::md5_sess || a == DigestAlgorithm::sha256_sess ||
         a == DigestAlgorithm::sha512_256_sess;
}

std::string digest_quoted(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  return out + "\"";
}

} // namespace

std::optional<DigestChallenge> parse_digest_challenge(std::string_view value) {
  value = trim_ascii(value);
  // The scheme word is case-insensitive and must stand alone.
  if (value.size() < 6 || !iequals_ascii(value.substr(0, 6), "digest") ||
      (value.size() > 6 && value[6] != ' ' && value[6] != '\t'))
    return std::nullopt;
  auto params = parse_params(value.substr(6));
  auto realm = params.find("realm");
  auto nonce = params.find("nonce");
  if (realm == params.end() || nonce == params.end())
    return std::nullopt;
  DigestChallenge c;
  c.realm = realm->second;
  c.nonce = nonce->second;
  if (auto a = params.find("algorithm"); a != params.end()) {
    auto algorithm = algorithm_of(trim_ascii(a->second));
    if (!algorithm)
      return std::nullopt;
    c.algorithm = *algorithm;
    c.algorithm_name = std::string(trim_ascii(a->second));
  }
  if (auto q = params.find("qop"); q != params.end()) {
    std::string_view rest = q->second;
    while (!rest.empty()) {
      std::size_t comma = rest.find(',');
      if (trim_ascii(rest.substr(0, comma)) == "auth") {
        c.qop = "auth";
        break;
      }
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    }
  }
  if (auto o = params.find("opaque"); o != params.end())
    c.opaque = o->second;
  return c;
}

std::string digest_authorization(const DigestChallenge &challenge,
                                 const DigestCredentials &credentials, std::string_view method,
                                 std::string_view digest_uri, std::string_view client_nonce,
                                 std::uint32_t nonce_count) {
  auto h = [&](std::string_view text) { return hash_hex(challenge.algorithm, text); };
  std::string ha1 =
      h(fmt::format("{}:{}:{}", credentials.username, challenge.realm, credentials.password));
  if (is_session(challenge.algorithm))
    ha1 = h(fmt::format("{}:{}:{}", ha1, challenge.nonce, client_nonce));
  std::string ha2 = h(fmt::format("{}:{}", method, digest_uri));
  std::string nc = fmt::format("{:08x}", nonce_count);
  std::string response = challenge.qop ? h(fmt::format("{}:{}:{}:{}:{}:{}", ha1, challenge.nonce,
                                                       nc, client_nonce, *challenge.qop, ha2))
                                       : h(fmt::format("{}:{}:{}", ha1, challenge.nonce, ha2));

  std::string out = fmt::format("Digest username={}, realm={}, nonce={}, uri={}, response={}",
                                digest_quoted(credentials.username), digest_quoted(challenge.realm),
                                digest_quoted(challenge.nonce), digest_quoted(digest_uri),
                                digest_quoted(response));
  if (challenge.algorithm_name)
    out += ", algorithm=" + *challenge.algorithm_name;
  if (challenge.opaque)
    out += ", opaque=" + digest_quoted(*challenge.opaque);
  if (challenge.qop)
    out +=
        fmt::format(", qop={}, nc={}, cnonce={}", *challenge.qop, nc, digest_quoted(client_nonce));
  return out;
}

} // namespace selvor::signing
