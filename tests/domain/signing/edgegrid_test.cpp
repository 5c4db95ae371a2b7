// EdgeGrid signatures against the npm signer's output for the same requests
// (tests/tools/edgegrid_fixtures/generate.js wrote the fixture, nonce and time pinned).
#include "domain/auth/wsse.h"
#include "domain/signing/edgegrid.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using namespace selvor;

nlohmann::json fixture() {
  std::ifstream in(SELVOR_FIXTURES_DIR "/auth/edgegrid_cases.json");
  return nlohmann::json::parse(in);
}

// Only the credentials are shared by all cases; everything else keeps its default until a test
// changes it.
EdgeGridSettings settings_of(const nlohmann::json &f) {
  EdgeGridSettings s;
  s.client_token = f["credentials"]["client_token"];
  s.client_secret = f["credentials"]["client_secret"];
  s.access_token = f["credentials"]["access_token"];
  return s;
}

TEST(EdgeGrid, MatchesTheReferenceSigner) {
  const auto f = fixture();
  for (const auto &c : f["cases"]) {
    SCOPED_TRACE(c["name"].get<std::string>());
    auto s = settings_of(f);
    s.headers_to_sign = c["headers_to_sign"];
    EdgeGridRequest request;
    request.method = c["method"];
    request.url = c["url"];
    // A case gives either its body text or a count, which stands for that many "x" bytes.
    request.body = c.contains("body_repeat") ? std::string(c["body_repeat"].get<std::size_t>(), 'x')
                                             : c["body"].get<std::string>();
    for (const auto &h : c["headers"])
      request.headers.push_back({h[0], h[1], "", true});
    // The nonce and timestamp must be the fixture's own, because both are part of what is signed.
    EXPECT_EQ(
        sign_edgegrid(request, s, f["nonce"].get<std::string>(), f["timestamp"].get<std::string>()),
        c["authorization"].get<std::string>());
  }
}

TEST(EdgeGrid, SigningRules) {
  const auto f = fixture();
  const auto s = settings_of(f);
  // Nonce and time are fixed, so two results differ only through the request or the settings.
  // Calling value() demands a signature, so two failures cannot pass as equal.
  const auto sign = [&](const EdgeGridRequest &r, const EdgeGridSettings &settings) {
    return sign_edgegrid(r, settings, "n", "20240115T09:05:07+0000").value();
  };
  EdgeGridRequest r{"get", "https://api.example/p?q=1", {}, ""};
  // A base URL with only a host signs for that host with the request's path and query.
  auto based = s;
  based.base_url = " signer.example ";
  // This also shows that the method's case does not matter ("get" against "GET"), that the base
  // URL is trimmed, and that a bare host is taken as https.
  EXPECT_EQ(sign(r, based), sign({"GET", "https://signer.example/p?q=1", {}, ""}, s));
  // Port 443 on https is the default and is not signed.
  EXPECT_EQ(sign({"GET", "https://api.example:443/p", {}, ""}, s),
            sign({"GET", "https://api.example/p", {}, ""}, s));
  EXPECT_NE(sign({"GET", "https://api.example:8443/p", {}, ""}, s),
            sign({"GET", "https://api.example/p", {}, ""}, s));
  // An empty query still signs its "?".
  EXPECT_NE(sign({"GET", "https://api.example/p?", {}, ""}, s),
            sign({"GET", "https://api.example/p", {}, ""}, s));
  // Only POST bodies are hashed, up to the max body size.
  EXPECT_EQ(sign({"GET", "https://api.example/p", {}, "body"}, s),
            sign({"GET", "https://api.example/p", {}, ""}, s));
  auto small = s;
  small.max_body_size = 3;
  // With a limit of 3, "abcdef" is cut to "abc" before hashing, so it signs like a body that is
  // just "abc".
  EXPECT_EQ(sign({"POST", "https://api.example/p", {}, "abcdef"}, small),
            sign({"POST", "https://api.example/p", {}, "abc"}, s));
  // Header names: trimmed, folded, blanks skipped; the last same-named header is signed.
  auto listed = s;
  // This leaves x-a and x-b. No request here carries x-b, and signing still succeeds.
  listed.headers_to_sign = " X-A , ,x-b ";
  const std::vector<KeyValue> twice = {{"X-A", "first", "", true}, {"x-a", " 1   2 ", "", true}};
  const std::vector<KeyValue> once = {{"x-a", "1 2", "", true}};
  // The later value " 1   2 " wins over "first" and folds to "1 2", which makes both requests sign
  // alike.
  EXPECT_EQ(sign({"GET", "https://api.example/p", twice, ""}, listed),
            sign({"GET", "https://api.example/p", once, ""}, listed));
  EXPECT_TRUE(sign(r, s).starts_with("EG1-HMAC-SHA256 client_token=akab-client-token-xxx-"
                                     "xxxxxxxxxxxxxxxx;access_token=akab-access-token-xxx-"
                                     "xxxxxxxxxxxxxxxx;timestamp=20240115T09:05:07+0000;nonce=n;"
                                     "signature="));
}

TEST(EdgeGrid, Failures) {
  EdgeGridSettings blank;
  const EdgeGridRequest r{"GET", "https://h/", {}, ""};
  // All three credentials are blank here, so the message shows which is checked first. Filling in
  // both tokens then brings up the secret.
  EXPECT_EQ(sign_edgegrid(r, blank, "n", "t").error(), "EdgeGrid: set the access token first");
  blank.access_token = "a";
  blank.client_token = "c";
  EXPECT_EQ(sign_edgegrid(r, blank, "n", "t").error(), "EdgeGrid: set the client secret first");
  blank.client_secret = "s";
  // No base URL is set yet, so there is nothing to resolve the path against.
  EXPECT_EQ(sign_edgegrid({"GET", "/relative", {}, ""}, blank, "n", "t").error(),
            "EdgeGrid URL: relative URL without a base");
  blank.base_url = "https://bad host/";
  // The request URL is valid this time, so the fault must be put down to the base URL. Only the
  // prefix is compared, leaving the parser's wording free.
  EXPECT_TRUE(sign_edgegrid(r, blank, "n", "t").error().message.starts_with("EdgeGrid base URL: "));

  AuthState auth;
  // Blank text is valid and means the default. Outer spaces and a leading plus are allowed, but a
  // plus without digits, a minus sign or a unit suffix is refused, and the message quotes the
  // text.
  for (const auto &[text, ok] : std::vector<std::pair<std::string, bool>>{
           {"", true}, {" +64 ", true}, {"64k", false}, {"-1", false}, {"+", false}}) {
    auth.edgegrid_max_body_size = text;
    const auto s = edgegrid_settings(auth);
    EXPECT_EQ(s.has_value(), ok) << text;
    if (!ok) {
      EXPECT_EQ(s.error(), "EdgeGrid: max body size \"" + std::string(text == "-1" ? "-1" : text) +
                               "\" is not a number");
    }
  }
  auth.edgegrid_max_body_size = "";
  // The default is 128 KiB, 128 * 1024 bytes.
  EXPECT_EQ(edgegrid_settings(auth)->max_body_size, 131072u);
  EXPECT_EQ(edgegrid_time_stamp(std::chrono::sys_seconds{std::chrono::seconds{1705309507}}),
            "20240115T09:05:07+0000");
}

TEST(Wsse, UsernameToken) {
  // Digest: Base64 of the hex SHA-1 of nonce + created + password.
  EXPECT_EQ(wsse_header("bob", "taadtaadpstcsm", "d36e316282959a9ed4c89851497a717f",
                        "2003-12-15T14:43:07Z"),
            "UsernameToken Username=\"bob\", PasswordDigest=\""
            "YWFlNDdmMTE2MmMwNTc4YzRiN2ZkNjZhY2IwZTI5MGU2N2Q1ZjRlNg==\", "
            "Nonce=\"d36e316282959a9ed4c89851497a717f\", Created=\"2003-12-15T14:43:07Z\"");
  const std::string empty = wsse_header("a b \u00e9", "", "n", "c");
  EXPECT_NE(empty.find("Username=\"a b \u00e9\""), std::string::npos);
  // 16 is the length of the searched text, including its opening quote, so this is the digest's
  // first character.
  const auto digest_start = empty.find("PasswordDigest=\"") + 16;
  // SHA-1 in hex is 40 characters, and Base64 turns 40 bytes into 14 groups of 4, or 56. Encoding
  // the 20 raw bytes would give 28. An empty password still yields a full digest.
  EXPECT_EQ(empty.find('"', digest_start) - digest_start, 56u);
  // The milliseconds keep their leading zero: 42 is written as .042.
  EXPECT_EQ(wsse_created(std::chrono::sys_time<std::chrono::milliseconds>{
                std::chrono::milliseconds{1705309507042}}),
            "2024-01-15T09:05:07.042Z");
}

} // namespace
