/*
 * Checks AWS Signature Version 4 signing against known signatures and then rule by rule. Each test
 * builds a request with get(), signs it with fixed credentials at a fixed time, and looks at the
 * result: the canonical request, the string to sign or the final authorization header. Keeping
 * credentials and time constant means a changed signature can only come from the part of the input
 * a test varies. The canonical request is the most useful output for diagnosis, since the later
 * values are derived from it.
 */
#include "domain/signing/aws_sigv4.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace selvor::signing {
namespace {

using namespace std::chrono;

// 12:36:00 UTC on 30 August 2015, which must appear as 20150830T123600Z in the signed text and as
// 20150830 in the credential scope.
const auto suite_time = sys_days{year{2015} / 8 / 30} + hours{12} + minutes{36};

AwsCredentialsInput suite_credentials() {
  return {"AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", "", "us-east-1", "service"};
}

// An absent query and an empty one are separate inputs here. Only Host is supplied, so any other
// signed header was added by the signer.
AwsSigningInput get(std::string path, std::optional<std::string> query) {
  AwsSigningInput in;
  in.method = "GET";
  in.url = {"https", "example.amazonaws.com", std::nullopt, std::move(path), std::move(query)};
  in.headers = {{"Host", "example.amazonaws.com"}};
  return in;
}

// The signature is hex and comes last in the header, so the final "=" is the one just before it.
std::string signature_of(const std::string &authorization) {
  return authorization.substr(authorization.rfind('=') + 1);
}

TEST(AwsSigV4, PublishedSuite) {
  std::ifstream in(SELVOR_FIXTURES_DIR "/aws_sigv4/cases.txt");
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string part; std::getline(ss, part, '\t');)
      f.push_back(part);
    // A row of three fields has the signature at index 2. Inserting an empty string there moves it
    // to index 3, where the comparison expects it.
    if (f.size() == 3)
      f.insert(f.begin() + 2, ""); // an empty query field
    ASSERT_EQ(f.size(), 4u) << line;
    // A lone "-" in the query column means no query at all.
    auto query = f[2] == "-" ? std::nullopt : std::optional<std::string>(f[2]);
    auto signed_request = sign_aws_sigv4(get(f[1], query), suite_credentials(), suite_time);
    ASSERT_TRUE(signed_request) << f[0];
    EXPECT_EQ(signature_of(signed_request->authorization), f[3])
        << f[0] << "\n"
        << signed_request->canonical_request;
    ++cases;
  }
  // An unopened fixture would skip the loop and pass without this count.
  EXPECT_GT(cases, 0) << "no cases read";
}

TEST(AwsSigV4, GetVanillaCanonicalForms) {
  auto s = sign_aws_sigv4(get("/", std::nullopt), suite_credentials(), suite_time);
  ASSERT_TRUE(s);
  // The blank third line is the absent query, and the closing hash is SHA-256 of an empty payload.
  EXPECT_EQ(s->canonical_request,
            "GET\n/\n\nhost:example.amazonaws.com\nx-amz-date:20150830T123600Z\n"
            "\nhost;x-amz-date\n"
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(s->string_to_sign,
            "AWS4-HMAC-SHA256\n20150830T123600Z\n20150830/us-east-1/service/aws4_request\n"
            "bb579772317eb040ac9ed261061d46c1f17a8133879d6129b6e1c25292927e63");
  EXPECT_EQ(s->authorization,
            "AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
            "SignedHeaders=host;x-amz-date, "
            "Signature=5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31");
  EXPECT_EQ(s->amz_date, "20150830T123600Z");
  EXPECT_FALSE(s->session_token);
}

TEST(AwsSigV4, RequiredFieldsInOrder) {
  struct Case {
    AwsCredentialsInput credentials;
    const char *message;
  };
  // The first row leaves every field blank but expects only the access key message, which pins the
  // order of the checks. Fields holding just spaces or a tab count as blank.
  const Case cases[] = {
      {{"  ", "", "", "", ""}, "Set the access key ID first"},
      {{"AK", " ", "", "r", "s"}, "Set the secret access key first"},
      {{"AK", "SK", "", "", "s"}, "Set the region first"},
      {{"AK", "SK", "", "r", "\t"}, "Set the service first"},
  };
  for (const Case &c : cases) {
    auto s = sign_aws_sigv4(get("/", std::nullopt), c.credentials, suite_time);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), c.message);
  }
}

// Index 0 is the method, 1 the path and 2 the query; header lines follow.
std::string canonical_line(const AwsSignature &s, int index) {
  std::stringstream ss(s.canonical_request);
  std::string line;
  for (int i = 0; i <= index; ++i)
    std::getline(ss, line);
  return line;
}

TEST(AwsSigV4, Canonicalisation) {
  auto creds = suite_credentials();
  // Query pairs sorted on their decoded forms, "+" as a space, a bare key gets "=".
  const std::pair<const char *, const char *> queries[] = {
      {"b=2&a=1&a=0", "a=0&a=1&b=2"}, {"q=a+b", "q=a%20b"}, {"x", "x="}};
  // Pairs with the same name are ordered by value too, so a=0 comes before a=1.
  for (auto [query, expected] : queries) {
    auto s = sign_aws_sigv4(get("/", std::string(query)), creds, suite_time);
    EXPECT_EQ(canonical_line(*s, 2), expected) << query;
  }
  // Other services sign the parser's path encoded once more; S3 encodes once.
  EXPECT_EQ(canonical_line(*sign_aws_sigv4(get("/a%20b/c", {}), creds, suite_time), 1),
            "/a%2520b/c");
  auto s3 = creds;
  s3.service = "s3";
  // The doubled slash must survive as well, so the S3 path is not normalised.
  EXPECT_EQ(canonical_line(*sign_aws_sigv4(get("/a%20b//c", {}), s3, suite_time), 1), "/a%20b//c");
  // An empty path is signed as the root.
  EXPECT_EQ(canonical_line(*sign_aws_sigv4(get("", {}), creds, suite_time), 1), "/");

  // Header names lower-cased and grouped in list order; values' white space folded.
  auto in = get("/", {});
  in.headers = {{"X-Test", "a"}, {"x-test", "  b   c "}, {"Host", "h"}, {"X-Amz-Date", "old"}};
  auto s = sign_aws_sigv4(in, creds, suite_time);
  // The two X-Test values join in list order: "a" and the folded "b c" give "a,b c". The caller's
  // old X-Amz-Date is replaced by the signing time, and the host comes from the header, not the
  // URL.
  EXPECT_NE(s->canonical_request.find("host:h\nx-amz-date:20150830T123600Z\nx-test:a,b c\n\n"),
            std::string::npos)
      << s->canonical_request;

  // A session token of spaces is not signed; a real one is.
  auto with_token = creds;
  with_token.session_token = "   ";
  EXPECT_FALSE(sign_aws_sigv4(get("/", {}), with_token, suite_time)->session_token);
  with_token.session_token = " tok ";
  auto t = sign_aws_sigv4(get("/", {}), with_token, suite_time);
  EXPECT_EQ(t->session_token, "tok");
  EXPECT_NE(t->canonical_request.find("x-amz-security-token:tok\n"), std::string::npos);

  // The secret is used as typed: a trailing space changes the signature.
  auto spaced = creds;
  spaced.secret_access_key += " ";
  EXPECT_NE(sign_aws_sigv4(get("/", {}), spaced, suite_time)->authorization,
            sign_aws_sigv4(get("/", {}), creds, suite_time)->authorization);
}

} // namespace
} // namespace selvor::signing
