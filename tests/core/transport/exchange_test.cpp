// Whole exchanges against httpbin: bodies of every kind, the authentication schemes with
// their second legs, cookies through the exchange's store, and failures as records.
#include "core/transport/exchange.h"
#include "core/transport/exchange_cookie_store.h"

#include "support/peers.h"
#include "support/scripted_server.h"

#include "domain/text/base64.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace selvor::transport {
namespace {

using nlohmann::json;

support::HttpbinPeer &httpbin() { return support::HttpbinPeer::shared(); }

RequestState request(std::string method, const std::string &path) {
  RequestState r;
  r.method = std::move(method);
  r.url = httpbin().url(path);
  return r;
}

ResponseRecord exchange(const RequestState &r) {
  auto result = perform_exchange(r, std::nullopt);
  EXPECT_FALSE(result.record.error) << *result.record.error;
  return std::move(result.record);
}

json echo(const ResponseRecord &r) { return json::parse(r.body.view()); }

TEST(Exchange, BodiesOfEveryKind) {
  support::TempDir dir;
  support::write_text_file(dir.path() / "notes.txt", "file content\n");
  support::write_text_file(dir.path() / "blob.png", std::string("\x89PNG\r\n", 6));

  auto raw = request(" post ", "/anything");
  raw.body = "{\"a\":1}";
  raw.raw_format = RawFormat::json;
  auto e = echo(exchange(raw));
  EXPECT_EQ(e["method"], "POST");
  EXPECT_EQ(e["data"], "{\"a\":1}");
  EXPECT_EQ(e["headers"]["Content-Type"], "application/json");

  // The user's Content-Type wins over the raw format's.
  raw.headers = {{"content-type", "text/plain", "", true}};
  EXPECT_EQ(echo(exchange(raw))["headers"]["Content-Type"], "text/plain");

  auto form = request("PUT", "/anything");
  form.body_mode = BodyMode::form_url_encoded;
  form.form_params = {{"a b", "c&d", "", true}, {"off", "x", "", false}};
  e = echo(exchange(form));
  EXPECT_EQ(e["form"], json({{"a b", "c&d"}}));
  EXPECT_EQ(e["headers"]["Content-Type"], "application/x-www-form-urlencoded");

  auto multipart = request("POST", "/anything");
  multipart.body_mode = BodyMode::multipart_form;
  multipart.headers = {{"Content-Type", "text/plain", "", true}}; // replaced: the boundary
  multipart.multipart_params = {
      {"field", "value", MultipartKind::text, "", "", true},
      {"upload", (dir.path() / "notes.txt").string(), MultipartKind::file, "", "", true}};
  e = echo(exchange(multipart));
  EXPECT_EQ(e["form"]["field"], "value");
  EXPECT_EQ(e["files"]["upload"], "file content\n");
  EXPECT_EQ(
      e["headers"]["Content-Type"].get<std::string>().rfind("multipart/form-data; boundary=", 0),
      0u);

  auto graphql = request("POST", "/anything");
  graphql.body_mode = BodyMode::graph_ql;
  graphql.graphql = {"{ me { id } }", "{\"n\": 1}"};
  e = echo(exchange(graphql));
  EXPECT_EQ(json::parse(e["data"].get<std::string>()),
            json({{"query", "{ me { id } }"}, {"variables", {{"n", 1}}}}));

  auto binary = request("POST", "/anything");
  binary.body_mode = BodyMode::binary_file;
  binary.binary_file = (dir.path() / "blob.png").string();
  e = echo(exchange(binary));
  EXPECT_EQ(e["headers"]["Content-Type"], "image/png");

  // GET sends no body even when one is stored.
  auto get = request("GET", "/anything");
  get.body = "ignored";
  EXPECT_EQ(echo(exchange(get))["data"], "");

  auto missing = request("POST", "/anything");
  missing.body_mode = BodyMode::binary_file;
  missing.binary_file = (dir.path() / "nope.bin").string();
  auto failed = perform_exchange(missing, std::nullopt).record;
  ASSERT_TRUE(failed.error);
  EXPECT_FALSE(failed.status);
}

TEST(Exchange, SimpleSchemes) {
  auto basic = request("GET", "/basic-auth/user/pa%3Ass");
  basic.auth.kind = AuthKind::basic;
  basic.auth.username = "user";
  basic.auth.password = "pa:ss";
  EXPECT_EQ(exchange(basic).status, 200);

  auto bearer = request("GET", "/bearer");
  bearer.auth.kind = AuthKind::bearer;
  bearer.auth.token = "t0ken";
  EXPECT_EQ(exchange(bearer).status, 200);

  auto key = request("GET", "/anything?x=1");
  key.auth.kind = AuthKind::api_key;
  key.auth.api_key_name = "api key";
  key.auth.api_key_value = "v&1";
  key.auth.api_key_location = ApiKeyLocation::query;
  auto e = echo(exchange(key));
  EXPECT_EQ(e["args"]["api key"], "v&1");
}

TEST(Exchange, DigestAnswersTheChallengeOnce) {
  for (const char *algorithm : {"MD5", "SHA-256"}) {
    auto r = request("GET", std::string("/digest-auth/auth/user/passwd/") + algorithm);
    r.auth.kind = AuthKind::digest;
    r.auth.username = "user";
    r.auth.password = "passwd";
    EXPECT_EQ(exchange(r).status, 200) << algorithm;
    r.auth.password = "wrong";
    EXPECT_EQ(exchange(r).status, 401) << algorithm; // no third request
  }
  // A 401 without a Digest challenge stands as it is.
  auto plain = request("GET", "/status/401");
  plain.auth.kind = AuthKind::digest;
  plain.auth.username = "user";
  auto record = exchange(plain);
  EXPECT_EQ(record.status, 401);
  EXPECT_FALSE(record.error);
}

TEST(Exchange, SigningSchemesSetTheirHeaders) {
  auto aws = request("GET", "/headers");
  aws.auth.kind = AuthKind::aws_sig_v4;
  aws.auth.aws_access_key = "AKID";
  aws.auth.aws_secret_key = "secret";
  aws.auth.aws_region = "eu-west-1";
  aws.auth.aws_service = "execute-api";
  aws.auth.aws_session_token = "tok";
  auto h = echo(exchange(aws))["headers"];
  EXPECT_EQ(h["Authorization"].get<std::string>().rfind("AWS4-HMAC-SHA256 Credential=AKID/", 0),
            0u);
  EXPECT_NE(h["Authorization"].get<std::string>().find(
                "SignedHeaders=host;x-amz-date;x-amz-security-token"),
            std::string::npos);
  EXPECT_EQ(h["X-Amz-Security-Token"], "tok");
  aws.auth.aws_region = " ";
  auto unsigned_send = perform_exchange(aws, std::nullopt).record;
  EXPECT_EQ(unsigned_send.error, "Set the region first");

  auto oauth1 = request("GET", "/anything?");
  oauth1.auth.kind = AuthKind::oauth1;
  oauth1.auth.oauth1_consumer_key = "ck";
  oauth1.auth.oauth1_placement = ParamPlacement::query;
  oauth1.settings.encode_url = false;
  auto e = echo(exchange(oauth1));
  EXPECT_EQ(e["args"]["oauth_consumer_key"], "ck");
  EXPECT_TRUE(e["args"].contains("oauth_signature"));
  EXPECT_FALSE(e["headers"].contains("Authorization"));

  // Body placement joins a form body and makes one where there is none; a JSON body is
  // sent as written and the parameters go in the header.
  auto in_body = request("POST", "/anything");
  in_body.auth = oauth1.auth;
  in_body.auth.oauth1_placement = ParamPlacement::body;
  in_body.body_mode = BodyMode::form_url_encoded;
  in_body.form_params = {{"a", "1", "", true}};
  e = echo(exchange(in_body));
  EXPECT_EQ(e["form"]["a"], "1");
  EXPECT_EQ(e["form"]["oauth_consumer_key"], "ck");
  EXPECT_FALSE(e["headers"].contains("Authorization"));
  in_body.form_params.clear();
  e = echo(exchange(in_body));
  EXPECT_EQ(e["form"]["oauth_consumer_key"], "ck");
  in_body.body_mode = BodyMode::raw;
  in_body.body = "{\"a\":1}";
  in_body.raw_format = RawFormat::json;
  e = echo(exchange(in_body));
  EXPECT_EQ(e["data"], "{\"a\":1}");
  EXPECT_EQ(e["headers"]["Content-Type"], "application/json");
  EXPECT_EQ(e["headers"]["Authorization"].get<std::string>().rfind("OAuth ", 0), 0u)
      << e["headers"];
  EXPECT_NE(e["headers"]["Authorization"].get<std::string>().find("oauth_consumer_key=\"ck\""),
            std::string::npos);
}

TEST(Exchange, EdgeGridAndWsseHeaders) {
  auto edgegrid = request("POST", "/anything");
  edgegrid.auth.kind = AuthKind::akamai_edgegrid;
  edgegrid.auth.edgegrid_access_token = "akab-access";
  edgegrid.auth.edgegrid_client_token = "akab-client";
  edgegrid.auth.edgegrid_client_secret = "secret";
  auto h = echo(exchange(edgegrid))["headers"];
  EXPECT_EQ(
      h["Authorization"].get<std::string>().rfind("EG1-HMAC-SHA256 client_token=akab-client;", 0),
      0u)
      << h["Authorization"];
  edgegrid.auth.edgegrid_max_body_size = "-1";
  EXPECT_EQ(perform_exchange(edgegrid, std::nullopt).record.error,
            "EdgeGrid: max body size \"-1\" is not a number");

  auto wsse = request("GET", "/headers");
  wsse.auth.kind = AuthKind::wsse;
  wsse.auth.username = "bob";
  wsse.auth.password = "pw";
  h = echo(exchange(wsse))["headers"];
  EXPECT_EQ(h["X-Wsse"].get<std::string>().rfind("UsernameToken Username=\"bob\"", 0), 0u) << h;
  wsse.auth.username = " ";
  EXPECT_FALSE(echo(exchange(wsse))["headers"].contains("X-Wsse")); // not configured: unsigned
}

// An NTLM server that always challenges: the first leg carries NEGOTIATE, the second
// AUTHENTICATE, and there is no third; the user's own Authorization never goes out.
TEST(Exchange, NtlmHandshake) {
  std::string challenge("NTLMSSP\0", 8);
  auto u16 = [&](unsigned v) {
    challenge += char(v & 255);
    challenge += char(v >> 8);
  };
  auto u32 = [&](unsigned v) {
    u16(v & 0xffff);
    u16(v >> 16);
  };
  u32(2); // CHALLENGE
  u16(0);
  u16(0);
  u32(48);         // target name: empty
  u32(0xA2898205); // flags
  challenge += std::string("\x01\x23\x45\x67\x89\xab\xcd\xef", 8);
  challenge += std::string(8, '\0');
  u16(0);
  u16(0);
  u32(48); // target info: empty
  std::string www = "NTLM " + base64_standard(challenge);

  support::ScriptedServer server(401, "text/plain", "denied", {{"WWW-Authenticate", www}});
  RequestState r;
  r.url = server.url("/ntlm");
  r.headers = {{"Authorization", "Basic mine", "", true}};
  r.auth.kind = AuthKind::ntlm;
  r.auth.username = "user";
  r.auth.password = "pw";
  r.auth.ntlm_domain = "DOMAIN";
  auto record = perform_exchange(r, std::nullopt).record;
  EXPECT_EQ(record.status, 401);
  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  auto type_of = [](const std::string &header) {
    auto bytes = base64_decode_strict(header.substr(5));
    return bytes && bytes->size() > 8 ? static_cast<int>((*bytes)[8]) : -1;
  };
  EXPECT_EQ(type_of(seen[0].header("Authorization")), 1);
  EXPECT_EQ(type_of(seen[1].header("Authorization")), 3);
  for (const auto &s : seen)
    for (const auto &[k, v] : s.headers)
      EXPECT_NE(v, "Basic mine");
}

// A chain longer than the request's limit ends on the redirect it did not follow, and the
// record says why instead of showing a bare 302.
TEST(Exchange, ARedirectOverTheLimitIsExplained) {
  auto over = request("GET", "/redirect/4");
  over.settings.max_redirects = 2;
  auto r = exchange(over);
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(r.note, "Redirect not followed: 2 redirects are this request's limit");
  auto within = request("GET", "/redirect/2");
  within.settings.max_redirects = 2;
  EXPECT_EQ(exchange(within).note, std::nullopt);
}

TEST(Exchange, MethodsAreTrimmedAndChecked) {
  EXPECT_EQ(perform_exchange(request("  ", "/get"), std::nullopt).record.error,
            "Invalid method: empty method");
  EXPECT_EQ(perform_exchange(request("GE T", "/get"), std::nullopt)
                .record.error.value_or("")
                .rfind("Invalid method: ", 0),
            0u);
  EXPECT_EQ(echo(exchange(request("delete", "/anything")))["method"], "DELETE");
}

TEST(Exchange, CookiesTravelAsLines) {
  auto set = request("GET", "/cookies/set?flavour=oat");
  auto with_store = perform_exchange(set, std::vector<std::string>{});
  ASSERT_FALSE(with_store.record.error);
  ASSERT_TRUE(with_store.cookie_lines);
  ASSERT_EQ(with_store.cookie_lines->size(), 1u);
  // The redirect hop to /cookies already carried it.
  EXPECT_EQ(json::parse(with_store.record.body.view())["cookies"]["flavour"], "oat");

  // The lines go into the next exchange.
  auto next = perform_exchange(request("GET", "/cookies"), with_store.cookie_lines);
  EXPECT_EQ(json::parse(next.record.body.view())["cookies"]["flavour"], "oat");

  auto without = perform_exchange(set, std::nullopt);
  EXPECT_FALSE(without.cookie_lines);
  EXPECT_TRUE(json::parse(without.record.body.view())["cookies"].empty());
}

// A cookie a script stored with a line break in its value sends no Cookie header at all.
TEST(Exchange, ACookieTextWithAControlByteIsNotSent) {
  const struct {
    const char *value;
    bool sent;
  } cases[] = {{"plain", true}, {"tab\there", true}, {"x\r\nX-Evil: 1", false}, {"del\x7f", false}};
  for (const auto &c : cases) {
    selvor::Cookie cookie;
    cookie.name = "a";
    cookie.value = c.value;
    cookie.domain = "a.test";
    cookie.path = "/";
    cookie.host_only = true;
    selvor::transport::ExchangeCookieStore store({cookie});
    EXPECT_EQ(store.cookie_header_for_url("http://a.test/").has_value(), c.sent) << c.value;
  }
}

TEST(Exchange, RecordOfAResponseAndOfAFailure) {
  auto r = exchange(request("GET", "/encoding/utf8"));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.status_text, "OK");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.size_bytes, r.body.size());
  EXPECT_FALSE(r.raw); // valid UTF-8: the raw bytes are the body

  auto bytes = exchange(request("GET", "/bytes/64?seed=1"));
  EXPECT_EQ(bytes.size_bytes, 64u);
  ASSERT_TRUE(bytes.raw); // not UTF-8: kept beside the decoded body
  EXPECT_EQ(bytes.raw->size(), 64u);

  RequestState refused;
  refused.url = "http://127.0.0.1:" + std::to_string(support::free_port()) + "/";
  auto failed = perform_exchange(refused, std::nullopt).record;
  ASSERT_TRUE(failed.error);
  EXPECT_FALSE(failed.status);
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.display_text(), "(empty body)");

  EXPECT_EQ(response_header_pairs({{"x", "caf\xC3\xA9"}, {"y", "a\tb"}}),
            (std::vector<HeaderPair>{{"x", "<binary>"}, {"y", "a\tb"}}));
}

} // namespace
} // namespace selvor::transport
