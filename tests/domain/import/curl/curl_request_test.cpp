#include "domain/import/curl/curl_request.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using namespace selvor::curl;

RequestState request(std::string_view text) {
  auto r = request_from_curl(text);
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error());
  return r ? *r : RequestState{};
}

KeyValue row(std::string key, std::string value) {
  return {std::move(key), std::move(value), {}, true};
}

TEST(CurlRequest, MapsTheCommandOntoANewRequest) {
  RequestState r = request("curl -d '{\"a\":1}' -H 'Content-Type: application/json' http://h/x");
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.url, "http://h/x");
  EXPECT_EQ(r.body, "{\"a\":1}");
  EXPECT_EQ(r.body_mode, BodyMode::raw);
  EXPECT_EQ(r.raw_format, RawFormat::json);
  EXPECT_EQ(r.headers, (std::vector<KeyValue>{row("Content-Type", "application/json")}));
  EXPECT_EQ(r.auth.kind, AuthKind::none);

  RequestState expected = default_request_state();
  expected.url = "http://h/";
  EXPECT_EQ(request("curl http://h/"), expected) << "every other field as in a new request";
}

TEST(CurlRequest, RawFormatFollowsTheFirstContentType) {
  struct Case {
    std::string_view headers;
    RawFormat format;
  };
  const Case cases[] = {
      {"-H 'Content-Type: application/ld+json'", RawFormat::json},
      {"-H 'content-type: text/xml'", RawFormat::xml},
      {"-H 'Content-Type: application/sparql-query'", RawFormat::sparql},
      {"-H 'Content-Type: text/plain'", RawFormat::text},
      {"-H 'Content-Type: text/plain' -H 'Content-Type: application/json'", RawFormat::text},
      {"-H 'X: json'", RawFormat::text},
  };
  for (const Case &c : cases)
    EXPECT_EQ(request("curl " + std::string(c.headers) + " -d x http://h").raw_format, c.format)
        << c.headers;
}

TEST(CurlRequest, QueryRowsPathRowsAndAuth) {
  RequestState r = request("curl -G -d a=1 -d 'b=x+y%21' 'http://h/users/:id?q=1&r'");
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.url, "http://h/users/:id");
  EXPECT_EQ(r.params,
            (std::vector<KeyValue>{row("q", "1"), row("r", ""), row("a", "1"), row("b", "x y!")}));
  EXPECT_EQ(r.path_params, (std::vector<KeyValue>{row("id", "")}));
  EXPECT_EQ(r.body, "");

  RequestState authed = request("curl -u 'ann:p:w' http://h");
  EXPECT_EQ(authed.auth.kind, AuthKind::basic);
  EXPECT_EQ(authed.auth.username, "ann");
  EXPECT_EQ(authed.auth.password, "p:w");

  EXPECT_EQ(request("curl 'http://{{host}}/a?b=1'").url, "http://{{host}}/a");
  EXPECT_EQ(request("curl example.com/a?b=1").url, "http://example.com/a");
}

TEST(CurlRequest, DataWithoutContentTypeIsSentAsCurlSendsIt) {
  RequestState r = request("curl -d a=1 http://h");
  EXPECT_EQ(r.headers,
            (std::vector<KeyValue>{row("Content-Type", "application/x-www-form-urlencoded")}));
  EXPECT_EQ(r.raw_format, RawFormat::text);
  EXPECT_TRUE(request("curl -G -d a=1 http://h").headers.empty());
}

TEST(CurlRequest, FormFieldsBecomeMultipartRows) {
  RequestState r = request("curl -F 'a=1' -F 'doc=@/tmp/a.txt' --form-string 'n=@x' http://h");
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.body_mode, BodyMode::multipart_form);
  ASSERT_EQ(r.multipart_params.size(), 3u);
  EXPECT_EQ(r.multipart_params[0].kind, MultipartKind::text);
  EXPECT_EQ(r.multipart_params[0].value, "1");
  EXPECT_EQ(r.multipart_params[1].kind, MultipartKind::file);
  EXPECT_EQ(r.multipart_params[1].value, "/tmp/a.txt");
  EXPECT_EQ(r.multipart_params[2].kind, MultipartKind::text);
  EXPECT_EQ(r.multipart_params[2].value, "@x");
}

TEST(CurlRequest, FailsWithTheParsersMessageOrNoUrl) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  const Case cases[] = {
      {"curl -s", "No URL found in curl command"},
      {"curl ''", "Couldn't find a URL in that command"},
      {"curl ' ' -H 'X: 1'", "Couldn't find a URL in that command"},
      {"wget http://h", "Expected a curl command"},
  };
  for (const Case &c : cases) {
    auto r = request_from_curl(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.message) << c.text;
  }
}

TEST(CurlRequest, FormRowsAndTheStatusOfAPaste) {
  EXPECT_EQ(
      form_rows_from_text("?a=1&&=x&b&c=%E2%82%AC+%FF"),
      (std::vector<KeyValue>{row("a", "1"), row("b", ""), row("c", "\xe2\x82\xac \xef\xbf\xbd")}));
  EXPECT_EQ(curl_parsed_status("curl -d x http://h"), "curl command parsed");
  EXPECT_EQ(curl_parsed_status("curl -d @a.json --data-binary @b http://h"),
            "curl command parsed; it reads data from a.json, b, kept as text");
}

} // namespace
