/*
 * Checks OAuth 1.0a signing from the inside out: the base string, the signing key and the header
 * text, then sign_oauth1, which joins these steps, and last the parsers that read settings from
 * text. The first two tests build the parameter list by hand and compare with fixed published
 * strings. The RSA test has no fixed signature to compare with, so it rebuilds the signed text
 * from the returned parameters and lets OpenSSL verify it. Throughout, parameters are an ordered
 * list of pairs with the signature last, and several checks rely on that position.
 */
#include "domain/signing/oauth1.h"

#include "domain/crypto/digest.h"
#include "domain/text/base64.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>

namespace selvor::signing {
namespace {

UrlParts url(std::string scheme, std::string host, std::optional<std::uint16_t> port,
             std::string path, std::optional<std::string> query) {
  return {std::move(scheme), std::move(host), port, std::move(path), std::move(query)};
}

// RFC 5849 section 3.4.1: a query value decoded once and encoded twice, form body pairs
// included.
TEST(OAuth1, Rfc5849BaseString) {
  // The method is lower case, the host upper case and port 80 the default for http; the base
  // string must come out as POST and example.com with no port. In the body, "c2" has no equals
  // sign and counts as a pair with an empty value, and the plus in "2+q" is read as a space.
  OAuth1Request request{
      "post", url("http", "EXAMPLE.COM", 80, "/request", "b5=%3D%253D&a3=a&c%40=&a2=r%20b"),
      "c2&a3=2+q", true};
  OAuth1Params params{{"oauth_consumer_key", "9djdj82h48djs9d2"},
                      {"oauth_token", "kkg2d1bg8f75shh5"},
                      {"oauth_signature_method", "HMAC-SHA1"},
                      {"oauth_timestamp", "137131201"},
                      {"oauth_nonce", "7d8f3e4a"}};
  // Trace of b5: "%3D%253D" decodes to "=%3D", is encoded to "%3D%253D" for the pair, and encoded
  // again with the whole parameter string to "%253D%25253D". Pairs with the same name are ordered
  // by value, so the body's a3=2%20q comes before the query's a3=a.
  EXPECT_EQ(oauth1_base_string(request, params),
            "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%"
            "253D%25253D%26c%2540%3D%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_nonce%"
            "3D7d8f3e4a%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D137131201%26oauth_"
            "token%3Dkkg2d1bg8f75shh5");
}

// RFC 5849 section 1.2, the photo example.
TEST(OAuth1, Rfc5849HmacSignature) {
  OAuth1Request request{
      "GET",
      url("http", "photos.example.net", std::nullopt, "/photos", "file=vacation.jpg&size=original"),
      "", false};
  OAuth1Settings settings;
  settings.consumer_secret = "kd24iq12o263ja94";
  settings.token_secret = "pfsferu6ol9j7j98";
  OAuth1Params params{{"oauth_consumer_key", "dpf43f3p2l4k3l03"},
                      {"oauth_token", "nnpp935s01sl7vtp"},
                      {"oauth_signature_method", "HMAC-SHA1"},
                      {"oauth_timestamp", "137131202"},
                      {"oauth_nonce", "chapoH"}};
  // The steps are run one by one because this example has no oauth_version, which sign_oauth1
  // adds; one more parameter would change the base string and so the signature.
  auto signature =
      base64_standard(crypto::hmac(crypto::HashAlgorithm::sha1, oauth1_signing_key(settings),
                                   oauth1_base_string(request, params)));
  EXPECT_EQ(signature, "MdpQcU8iPSUjWoN/UDMsK2sui9I=");
  // Appended only after the base string is made, since a signature can't be part of its own input.
  params.emplace_back("oauth_signature", signature);
  // The realm is trimmed and put first, and the parameters keep their list order. Values are
  // percent-encoded here, so the slash and the equals sign of the base64 text become %2F and %3D.
  EXPECT_EQ(oauth1_authorization_header(params, " Photos "),
            "OAuth realm=\"Photos\", oauth_consumer_key=\"dpf43f3p2l4k3l03\", "
            "oauth_token=\"nnpp935s01sl7vtp\", oauth_signature_method=\"HMAC-SHA1\", "
            "oauth_timestamp=\"137131202\", oauth_nonce=\"chapoH\", "
            "oauth_signature=\"MdpQcU8iPSUjWoN%2FUDMsK2sui9I%3D\"");
}

TEST(OAuth1, SignedParameters) {
  // A body that is not a form, so that include_body_hash below has something to hash.
  OAuth1Request request{"GET", url("https", "api.test", 443, "/", std::nullopt), "{\"a\":1}",
                        false};
  OAuth1Settings settings;
  settings.consumer_key = " key ";
  settings.consumer_secret = "a b";
  settings.signature_method = OAuth1SignatureMethod::plaintext;
  settings.include_body_hash = true;
  auto params = sign_oauth1(request, settings, "n", "1");
  ASSERT_TRUE(params);
  std::vector<std::string> names;
  for (auto &[k, v] : *params)
    names.push_back(k);
  // The order is part of the contract: the signature comes last. No token is set, so no
  // oauth_token is sent, not even an empty one.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "oauth_consumer_key", "oauth_nonce", "oauth_signature_method",
                       "oauth_timestamp", "oauth_version", "oauth_body_hash", "oauth_signature"}));
  EXPECT_EQ((*params)[0].second, "key");
  EXPECT_EQ((*params)[4].second, "1.0");
  // With PLAINTEXT the signature is the signing key itself: the encoded consumer secret, an
  // ampersand and the token secret. The ampersand stays when the token secret is empty.
  EXPECT_EQ(params->back().second, "a%20b&");
  // The header encodes the value once more: "a%20b&" becomes "a%2520b%26".
  EXPECT_NE(oauth1_authorization_header(*params, "").find("oauth_signature=\"a%2520b%26\""),
            std::string::npos);
  // A form body is signed through its pairs, never hashed.
  request.form_body = true;
  auto form = sign_oauth1(request, settings, "n", "1");
  for (auto &[k, v] : *form)
    EXPECT_NE(k, "oauth_body_hash");

  // The key is trimmed before it is checked, so blanks alone count as no key.
  settings.consumer_key = "  ";
  EXPECT_EQ(sign_oauth1(request, settings, "n", "1").error(), "Set the consumer key first");
}

TEST(OAuth1, TextParsers) {
  // Names are trimmed, case doesn't matter and an underscore is as good as a hyphen. An unknown
  // method gives no value, so the caller has to deal with it.
  EXPECT_EQ(parse_oauth1_signature_method(" hmac_sha256 "), OAuth1SignatureMethod::hmac_sha256);
  EXPECT_EQ(parse_oauth1_signature_method("rsa-sha512"), OAuth1SignatureMethod::rsa_sha512);
  EXPECT_FALSE(parse_oauth1_signature_method("HMAC-MD5"));
  EXPECT_EQ(parse_oauth1_placement(" QueryParams"), OAuth1Placement::query);
  EXPECT_EQ(parse_oauth1_placement("url"), OAuth1Placement::query);
  EXPECT_EQ(parse_oauth1_placement("BODY"), OAuth1Placement::body);
  // Unlike the method parser, this one can't fail: text it doesn't know means the header.
  EXPECT_EQ(parse_oauth1_placement("anything"), OAuth1Placement::header);
}

// Writes the key as PEM text, either in the traditional RSA form (PKCS#1) or as PKCS#8, the two
// forms in which RSA keys are usually handed over.
std::string pem_of(EVP_PKEY *key, bool pkcs1) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  if (pkcs1)
    PEM_write_bio_PrivateKey_traditional(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  else
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  char *data = nullptr;
  long size = BIO_get_mem_data(bio.get(), &data);
  // The data pointer leads into the BIO's own buffer, so the text must be copied before the BIO is
  // freed on return.
  return std::string(data, static_cast<std::size_t>(size));
}

TEST(OAuth1, RsaSignaturesVerify) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), EVP_PKEY_free);
  ASSERT_TRUE(key);
  OAuth1Request request{"POST", url("https", "api.test", std::nullopt, "/x", std::nullopt), "",
                        false};
  for (bool pkcs1 : {false, true}) {
    std::string pem = pem_of(key.get(), pkcs1);
    // Pasted on one line with escaped line breaks.
    std::string one_line;
    // Each line break becomes the two characters backslash and n. The signer has to turn them
    // back, as a PEM reader needs real lines.
    for (char c : pem)
      one_line += c == '\n' ? std::string("\\n") : std::string(1, c);
    OAuth1Settings settings;
    settings.consumer_key = "k";
    settings.signature_method = OAuth1SignatureMethod::rsa_sha256;
    settings.private_key = one_line;
    auto params = sign_oauth1(request, settings, "n", "1");
    ASSERT_TRUE(params) << params.error();
    // Leaves out the last pair, the signature, to get back the parameters as they were when
    // signed.
    auto base = oauth1_base_string(request, OAuth1Params(params->begin(), params->end() - 1));

    std::string sig_b64 = params->back().second;
    std::unique_ptr<BIO, decltype(&BIO_free_all)> b64(BIO_new(BIO_f_base64()), BIO_free_all);
    // The signature is a single line of base64: 256 bytes give 344 characters. Without this flag
    // OpenSSL's decoder expects line breaks.
    BIO_set_flags(b64.get(), BIO_FLAGS_BASE64_NO_NL);
    // This BIO reads sig_b64 in place, so the string must outlive it. After the push, BIO_free_all
    // on the head frees both.
    BIO *mem = BIO_new_mem_buf(sig_b64.data(), static_cast<int>(sig_b64.size()));
    BIO_push(b64.get(), mem);
    unsigned char sig[512];
    int sig_len = BIO_read(b64.get(), sig, sizeof sig);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get());
    // Compared with 1 because OpenSSL may also return a negative number for an error, which would
    // pass as true.
    EXPECT_EQ(EVP_DigestVerify(ctx.get(), sig, static_cast<std::size_t>(sig_len),
                               reinterpret_cast<const unsigned char *>(base.data()), base.size()),
              1);
  }
  OAuth1Settings no_key;
  no_key.consumer_key = "k";
  no_key.signature_method = OAuth1SignatureMethod::rsa_sha1;
  EXPECT_EQ(sign_oauth1(request, no_key, "n", "1").error(), "RSA-SHA1 needs a private key");
  no_key.private_key = "not a key";
  // Finding the prefix at position 0 means "starts with"; the rest of the message is left open.
  EXPECT_EQ(
      sign_oauth1(request, no_key, "n", "1").error().message.rfind("OAuth 1.0a private key: ", 0),
      0u);
}

} // namespace
} // namespace selvor::signing
