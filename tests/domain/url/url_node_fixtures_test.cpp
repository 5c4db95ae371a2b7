// Our URL parser against what Node's WHATWG URL and URLSearchParams make of the same
// inputs (tests/tools/url_fixtures/generate.mjs writes the fixture).
#include "domain/url/form_urlencoded.h"
#include "domain/url/url.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using namespace selvor::url;

// Parsing throws if the file is missing or empty, so the calling test fails instead of looping
// over no cases.
nlohmann::json load_fixture() {
  std::ifstream in(SELVOR_FIXTURES_DIR "/url/node_url_cases.json");
  return nlohmann::json::parse(in);
}

// The fixture holds Node's getter values, while the parser stores bare parts, so punctuation such
// as the scheme's ":" is added back before comparing.
TEST(UrlNodeFixtures, ParsesLikeNode) {
  const auto fixture = load_fixture();
  for (const auto &c : fixture["urls"]) {
    const std::string input = c["input"];
    SCOPED_TRACE(input);
    // Declared outside the branch so that the pointer handed to parse_url below still refers to a
    // living object.
    std::optional<Url> base;
    if (c.contains("base")) {
      auto parsed_base = parse_url(c["base"].get<std::string>());
      ASSERT_TRUE(parsed_base.has_value());
      base = *parsed_base;
    }
    const auto url = parse_url(input, base ? &*base : nullptr);
    if (c.contains("failure")) {
      // The streamed href is evaluated just when the check fails, which is when a URL exists to
      // print.
      EXPECT_FALSE(url.has_value()) << url->href();
      continue;
    }
    ASSERT_TRUE(url.has_value()) << url.error();
    EXPECT_EQ(url->href(), c["href"].get<std::string>());
    EXPECT_EQ(url->scheme + ":", c["protocol"].get<std::string>());
    EXPECT_EQ(url->username, c["username"].get<std::string>());
    EXPECT_EQ(url->password, c["password"].get<std::string>());
    EXPECT_EQ(url->host_text(), c["hostname"].get<std::string>());
    // Node reports a missing port as an empty string, so an unset one is compared as "".
    EXPECT_EQ(url->port ? std::to_string(*url->port) : "", c["port"].get<std::string>());
    EXPECT_EQ(url->pathname(), c["pathname"].get<std::string>());
    // A bare "?" or "#" leaves a part that is present but empty. Node's search and hash are empty
    // then, so the mark is added for non-empty text alone.
    EXPECT_EQ(url->query && !url->query->empty() ? "?" + *url->query : "",
              c["search"].get<std::string>());
    EXPECT_EQ(url->fragment && !url->fragment->empty() ? "#" + *url->fragment : "",
              c["hash"].get<std::string>());
  }
}

// Pairs are compared as an ordered list, so repeated names and their positions matter.
TEST(UrlNodeFixtures, FormParsingLikeUrlSearchParams) {
  const auto fixture = load_fixture();
  for (const auto &c : fixture["form_parse"]) {
    const std::string input = c["input"];
    SCOPED_TRACE(input);
    std::vector<FormPair> expected;
    for (const auto &pair : c["pairs"])
      expected.emplace_back(pair[0], pair[1]);
    EXPECT_EQ(parse_form_urlencoded(input), expected);
  }
}

TEST(UrlNodeFixtures, FormSerializingLikeUrlSearchParams) {
  const auto fixture = load_fixture();
  for (const auto &c : fixture["form_serialize"]) {
    const std::string input = c["input"];
    SCOPED_TRACE(input);
    // The input serves as both name and value, which puts the same characters through the encoding
    // on either side of "=".
    EXPECT_EQ(serialize_form_urlencoded({{input, input}}), c["output"].get<std::string>());
  }
}

// The scheme affects the kind: "foo" is not one of the special schemes, so its host stays opaque
// instead of being read as a domain.
TEST(UrlHost, KindsAndIpDetection) {
  struct Case {
    const char *input;
    HostKind kind;
    bool ip;
  };
  for (const Case c :
       {Case{"http://a.example/", HostKind::domain, false},
        Case{"http://10.0.0.1/", HostKind::ipv4, true}, Case{"http://[::1]/", HostKind::ipv6, true},
        Case{"foo://opaque/", HostKind::opaque, false}}) {
    SCOPED_TRACE(c.input);
    const auto url = parse_url(c.input);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->host->kind, c.kind);
    EXPECT_EQ(url->host_is_ip(), c.ip);
  }
  // A mailto URL has no host at all, which is different from having an opaque one.
  EXPECT_FALSE(parse_url("mailto:x@y").value().host.has_value());
}

// Exact texts are pinned, one for each way of failing: no base, port above 65535, no host, an
// unclosed bracket, and an IPv4 part above 255.
TEST(UrlErrors, MessagesNameTheProblem) {
  EXPECT_EQ(parse_url("/x").error(), "relative URL without a base");
  EXPECT_EQ(parse_url("http://h:99999/").error(), "invalid port number");
  EXPECT_EQ(parse_url("http:///").error(), "empty host");
  EXPECT_EQ(parse_url("http://[::1/").error(), "invalid IPv6 address");
  EXPECT_EQ(parse_url("http://1.2.3.256/").error(), "invalid IPv4 address");
}

} // namespace
