#include "domain/signing/digest_auth.h"

#include <gtest/gtest.h>

namespace selvor::signing {
namespace {

std::string response_of(const std::string &header) {
  auto at = header.find("response=\"") + 10;
  return header.substr(at, header.find('"', at) - at);
}

// The worked examples of RFC 2617 section 3.5 and RFC 7616 section 3.9.1.
TEST(DigestAuth, PublishedExamples) {
  struct Case {
    const char *challenge;
    const char *password;
    const char *cnonce;
    const char *response;
  };
  const Case cases[] = {
      {R"(Digest realm="testrealm@host.com", qop="auth,auth-int", nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", opaque="5ccc069c403ebaf9f0171e9517f40e41")",
       "Circle Of Life", "0a4f113b", "6629fae49393a05397450978507c4ef1"},
      {R"(Digest realm="http-auth@example.org", qop="auth, auth-int", algorithm=SHA-256, nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", opaque="FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS")",
       "Circle of Life", "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ",
       "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"},
      {R"(Digest realm="http-auth@example.org", qop="auth, auth-int", algorithm=MD5, nonce="7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v", opaque="FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS")",
       "Circle of Life", "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ",
       "8ca523f5e9506fed4657c9700eebdbec"},
  };
  for (const Case &c : cases) {
    auto challenge = parse_digest_challenge(c.challenge);
    ASSERT_TRUE(challenge) << c.challenge;
    EXPECT_EQ(challenge->qop, "auth");
    std::string header = digest_authorization(*challenge, {"Mufasa", c.password}, "GET",
                                              "/dir/index.html", c.cnonce, 1);
    EXPECT_EQ(response_of(header), c.response) << header;
    EXPECT_NE(header.find("nc=00000001"), std::string::npos);
  }
}

TEST(DigestAuth, ChallengeParsing) {
  // Scheme word in any case; quoted commas kept; escaped quotes unescaped.
  auto c = parse_digest_challenge(R"(DIGEST realm="a,b", nonce="n\"1", qop=auth-int)");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->realm, "a,b");
  EXPECT_EQ(c->nonce, "n\"1");
  EXPECT_FALSE(c->qop); // only auth-int offered: answered without qop

  const char *refused[] = {
      R"(Basic realm="x")",
      R"(Digest realm="x")",                             // no nonce
      R"(Digestive realm="x", nonce="y")",               // another word
      R"(Digest realm="x", nonce="y", algorithm=SHA-1)", // not a Digest algorithm we know
      "Digest",
  };
  for (const char *value : refused)
    EXPECT_FALSE(parse_digest_challenge(value)) << value;
}

TEST(DigestAuth, HeaderForm) {
  auto c = parse_digest_challenge(R"(Digest realm="r", nonce="n", algorithm=MD5-sess)");
  ASSERT_TRUE(c);
  std::string h = digest_authorization(*c, {"us\"er", "pw"}, "GET", "/path?x=1", "cn", 1);
  // No qop: no nc or cnonce; a quote in the user name is escaped; the algorithm echoed.
  EXPECT_EQ(h.rfind("Digest username=\"us\\\"er\", realm=\"r\", nonce=\"n\", uri=\"/path?x=1\", "
                    "response=\"",
                    0),
            0u)
      << h;
  EXPECT_NE(h.find(", algorithm=MD5-sess"), std::string::npos);
  EXPECT_EQ(h.find("nc="), std::string::npos);
  // A session algorithm folds the nonces into HA1, so the client nonce changes the answer.
  EXPECT_NE(response_of(h),
            response_of(digest_authorization(*c, {"us\"er", "pw"}, "GET", "/path?x=1", "cn2", 1)));
}

} // namespace
} // namespace selvor::signing
