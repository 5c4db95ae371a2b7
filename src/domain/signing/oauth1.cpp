#include "domain/signing/oauth1.h"

#include "base/try.h"
#include "domain/crypto/crypto_library.h"
#include "domain/crypto/digest.h"
#include "domain/signing/text.h"
#include "domain/text/base64.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <array>
#include <memory>

namespace selvor::signing {
namespace {

constexpr std::array<std::pair<OAuth1SignatureMethod, std::string_view>, 7> signature_methods{{
    {OAuth1SignatureMethod::hmac_sha1, "HMAC-SHA1"},
    {OAuth1SignatureMethod::hmac_sha256, "HMAC-SHA256"},
    {OAuth1SignatureMethod::hmac_sha512, "HMAC-SHA512"},
    {OAuth1SignatureMethod::rsa_sha1, "RSA-SHA1"},
    {OAuth1SignatureMethod::rsa_sha256, "RSA-SHA256"},
    {OAuth1SignatureMethod::rsa_sha512, "RSA-SHA512"},
    {OAuth1SignatureMethod::plaintext, "PLAINTEXT"},
}};

crypto::HashAlgorithm hash_of(OAuth1SignatureMethod m) {
  switch (m) {
  case OAuth1SignatureMethod::hmac_sha256:
  case OAuth1SignatureMethod::rsa_sha256:
    return crypto::HashAlgorithm::sha256;
  case OAuth1SignatureMethod::hmac_sha512:
  case OAuth1SignatureMethod::rsa_sha512:
    return crypto::HashAlgorithm::sha512;
  default:
    return crypto::HashAlgorithm::sha1;
  }
}

bool is_rsa(OAuth1SignatureMethod m) {
  return m == OAuth1SignatureMethod::rsa_sha1 || m == OAuth1SignatureMethod::rsa_sha256 ||
         m == OAuth1SignatureMethod::rsa_sha512;
}

// The calls an RSA signature makes.
struct RsaSignCalls {
  decltype(&::ERR_get_error) get_error;
  decltype(&::ERR_error_string_n) error_string_n;
  decltype(&::ERR_clear_error) clear_error;
  decltype(&::BIO_new_mem_buf) bio_new_mem_buf;
  decltype(&::BIO_free) bio_free;
  decltype(&::PEM_read_bio_PrivateKey) read_private_key;
  decltype(&::EVP_PKEY_free) pkey_free;
  decltype(&::EVP_PKEY_get_base_id) pkey_base_id;
  decltype(&::EVP_sha1) sha1;
  decltype(&::EVP_sha256) sha256;
  decltype(&::EVP_sha512) sha512;
  decltype(&::EVP_MD_CTX_new) md_ctx_new;
  decltype(&::EVP_MD_CTX_free) md_ctx_free;
  decltype(&::EVP_DigestSignInit) digest_sign_init;
  decltype(&::EVP_DigestSign) digest_sign;
};

const RsaSignCalls &rsa_sign_calls() {
  static const RsaSignCalls calls = [] {
    RsaSignCalls c{};
    crypto::bind_crypto_call(c.get_error, "ERR_get_error");
    crypto::bind_crypto_call(c.error_string_n, "ERR_error_string_n");
    crypto::bind_crypto_call(c.clear_error, "ERR_clear_error");
    crypto::bind_crypto_call(c.bio_new_mem_buf, "BIO_new_mem_buf");
    crypto::bind_crypto_call(c.bio_free, "BIO_free");
    crypto::bind_crypto_call(c.read_private_key, "PEM_read_bio_PrivateKey");
    crypto::bind_crypto_call(c.pkey_free, "EVP_PKEY_free");
    crypto::bind_crypto_call(c.pkey_base_id, "EVP_PKEY_get_base_id");
    crypto::bind_crypto_call(c.sha1, "EVP_sha1");
    crypto::bind_crypto_call(c.sha256, "EVP_sha256");
    crypto::bind_crypto_call(c.sha512, "EVP_sha512");
    crypto::bind_crypto_call(c.md_ctx_new, "EVP_MD_CTX_new");
    crypto::bind_crypto_call(c.md_ctx_free, "EVP_MD_CTX_free");
    crypto::bind_crypto_call(c.digest_sign_init, "EVP_DigestSignInit");
    crypto::bind_crypto_call(c.digest_sign, "EVP_DigestSign");
    return c;
  }();
  return calls;
}

std::string openssl_error() {
  unsigned long code = rsa_sign_calls().get_error();
  if (code == 0)
    return "the key could not be read";
  char buf[256];
  rsa_sign_calls().error_string_n(code, buf, sizeof buf);
  return buf;
}

std::expected<std::string, Error> rsa_sign(OAuth1SignatureMethod method, std::string_view key_text,
                                           std::string_view message) {
  std::string pem(trim_ascii(key_text));
  for (std::size_t at = pem.find("\\n"); at != std::string::npos; at = pem.find("\\n", at + 1))
    pem.replace(at, 2, "\n");
  auto name = oauth1_wire_name(method);
  if (pem.empty())
    return std::unexpected(std::string(name) + " needs a private key");
  bool pkcs8 = pem.find("-----BEGIN PRIVATE KEY-----") != std::string::npos;
  bool pkcs1 = pem.find("-----BEGIN RSA PRIVATE KEY-----") != std::string::npos;
  if (!pkcs8 && !pkcs1)
    return std::unexpected("OAuth 1.0a private key: the text is not a PEM RSA private key");
  const RsaSignCalls &c = rsa_sign_calls();
  c.clear_error();
  std::unique_ptr<BIO, decltype(c.bio_free)> bio(c.bio_new_mem_buf(pem.data(), int(pem.size())),
                                                 c.bio_free);
  std::unique_ptr<EVP_PKEY, decltype(c.pkey_free)> key(
      c.read_private_key(bio.get(), nullptr, nullptr, nullptr), c.pkey_free);
  if (!key || c.pkey_base_id(key.get()) != EVP_PKEY_RSA)
    return std::unexpected("OAuth 1.0a private key: " + openssl_error());
  const EVP_MD *md = hash_of(method) == crypto::HashAlgorithm::sha256   ? c.sha256()
                     : hash_of(method) == crypto::HashAlgorithm::sha512 ? c.sha512()
                                                                        : c.sha1();
  std::unique_ptr<EVP_MD_CTX, decltype(c.md_ctx_free)> ctx(c.md_ctx_new(), c.md_ctx_free);
  std::size_t size = 0;
  if (c.digest_sign_init(ctx.get(), nullptr, md, nullptr, key.get()) != 1 ||
      c.digest_sign(ctx.get(), nullptr, &size,
                    reinterpret_cast<const unsigned char *>(message.data()), message.size()) != 1)
    return std::unexpected("OAuth 1.0a private key: " + openssl_error());
  std::string signature(size, '\0');
  if (c.digest_sign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &size,
                    reinterpret_cast<const unsigned char *>(message.data()), message.size()) != 1)
    return std::unexpected("OAuth 1.0a private key: the key is too short for " + std::string(name));
  signature.resize(size);
  return base64_standard(signature);
}

} // namespace

std::string_view oauth1_wire_name(OAuth1SignatureMethod method) {
  for (auto [m, name] : signature_methods)
    if (m == method)
      return name;
  return "HMAC-SHA1";
}

std::optional<OAuth1SignatureMethod> parse_oauth1_signature_method(std::string_view text) {
  std::string t = ascii_upper(trim_ascii(text));
  std::replace(t.begin(), t.end(), '_', '-');
  for (auto [m, name] : signature_methods)
    if (t == name)
      return m;
  return std::nullopt;
}

OAuth1Placement parse_oauth1_placement(std::string_view text) {
  std::string t = ascii_lower(trim_ascii(text));
  if (t == "url" || t == "query" || t == "queryparams")
    return OAuth1Placement::query;
  if (t == "body")
    return OAuth1Placement::body;
  return OAuth1Placement::header;
}

std::string oauth1_percent_encode(std::string_view bytes) {
  return percent_encode_unreserved(bytes);
}

std::string oauth1_signing_key(const OAuth1Settings &settings) {
  return oauth1_percent_encode(trim_ascii(settings.consumer_secret)) + "&" +
         oauth1_percent_encode(trim_ascii(settings.token_secret));
}

std::string oauth1_base_string(const OAuth1Request &request, const OAuth1Params &params) {
  auto pairs = parse_form_pairs(request.url.query.value_or(""));
  if (request.form_body)
    for (auto &p : parse_form_pairs(request.body))
      pairs.push_back(std::move(p));
  for (const auto &p : params)
    pairs.push_back(p);
  std::vector<std::pair<std::string, std::string>> encoded;
  encoded.reserve(pairs.size());
  for (const auto &[k, v] : pairs)
    encoded.emplace_back(oauth1_percent_encode(k), oauth1_percent_encode(v));
  std::sort(encoded.begin(), encoded.end());
  std::string param_text;
  for (const auto &[k, v] : encoded) {
    if (!param_text.empty())
      param_text += '&';
    param_text.append(k).append("=").append(v);
  }
  std::string base_uri = ascii_lower(request.url.scheme) + "://" + ascii_lower(request.url.host);
  if (auto port = request.url.non_default_port())
    base_uri += ":" + std::to_string(*port);
  base_uri += request.url.path;
  return ascii_upper(trim_ascii(request.method)) + "&" + oauth1_percent_encode(base_uri) + "&" +
         oauth1_percent_encode(param_text);
}

std::expected<OAuth1Params, Error> sign_oauth1(const OAuth1Request &request,
                                               const OAuth1Settings &settings,
                                               std::string_view nonce, std::string_view timestamp) {
  std::string_view consumer_key = trim_ascii(settings.consumer_key);
  if (consumer_key.empty())
    return std::unexpected("Set the consumer key first");
  std::string_view version = trim_ascii(settings.version);
  OAuth1Params params{
      {"oauth_consumer_key", std::string(consumer_key)},
      {"oauth_nonce", std::string(nonce)},
      {"oauth_signature_method", std::string(oauth1_wire_name(settings.signature_method))},
      {"oauth_timestamp", std::string(timestamp)},
      {"oauth_version", version.empty() ? "1.0" : std::string(version)},
  };
  auto add_if_set = [&](const char *name, std::string_view value) {
    if (!trim_ascii(value).empty())
      params.emplace_back(name, std::string(trim_ascii(value)));
  };
  add_if_set("oauth_token", settings.token);
  add_if_set("oauth_callback", settings.callback);
  add_if_set("oauth_verifier", settings.verifier);
  if (settings.include_body_hash && !request.form_body)
    params.emplace_back("oauth_body_hash", base64_standard(crypto::digest(
                                               hash_of(settings.signature_method), request.body)));

  std::string signature;
  std::string key = oauth1_signing_key(settings);
  if (settings.signature_method == OAuth1SignatureMethod::plaintext) {
    signature = key;
  } else if (is_rsa(settings.signature_method)) {
    signature = SELVOR_TRY(rsa_sign(settings.signature_method, settings.private_key,
                                    oauth1_base_string(request, params)));
  } else {
    signature = base64_standard(
        crypto::hmac(hash_of(settings.signature_method), key, oauth1_base_string(request, params)));
  }
  params.emplace_back("oauth_signature", std::move(signature));
  return params;
}

std::string oauth1_authorization_header(const OAuth1Params &params, std::string_view realm) {
  std::string out = "OAuth ";
  bool first = true;
  auto add = [&](std::string_view name, std::string_view value) {
    if (!first)
      out += ", ";
    first = false;
    out += std::string(name) + "=\"" + oauth1_percent_encode(value) + "\"";
  };
  if (!trim_ascii(realm).empty())
    add("realm", trim_ascii(realm));
  for (const auto &[k, v] : params)
    add(k, v);
  return out;
}

std::string oauth1_params_text(const OAuth1Params &params) {
  std::string out;
  for (const auto &[k, v] : params) {
    if (!out.empty())
      out += '&';
    out += oauth1_percent_encode(k) + "=" + oauth1_percent_encode(v);
  }
  return out;
}

} // namespace selvor::signing
