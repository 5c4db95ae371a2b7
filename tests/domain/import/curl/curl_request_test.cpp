/*
 * Checks the step from curl text to a RequestState, and the status line shown for a paste. Short
 * commands pin down single mappings: URL and query rows, headers and raw format, auth, and
 * multipart rows. The commands of a shared fixture file are then converted as a broader sample,
 * and they also go into the generator of random input for the crash test. The request helper
 * reports a refusal as a failure, so tests that expect one call request_from_curl directly.
 */
#include "domain/import/curl/curl_request.h"

#include "support/fuzz_inputs.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace selvor;
using namespace selvor::curl;

RequestState request(std::string_view text) {
  auto r = request_from_curl(text);
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error());
  return r ? *r : RequestState{};
}

// Fills the members the tests do not vary with what an imported row holds: the third empty, the
// fourth true. They are set by position, so a change in KeyValue's member order must be followed
// here.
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
  // Exactly one header: a Content-Type given in the command keeps the form type from being added
  // for -d.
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
  // The format comes from the header's media type, so application/ld+json counts as JSON. The name
  // is matched in any case, a later Content-Type changes nothing, and other headers are ignored
  // even if their value says json.
  const Case cases[] = {
      {"-H 'Content-Type: application/ld+json'", RawFormat::json},
      {"-H 'content-type: text/xml'", RawFormat::xml},
      {"-H 'Content-Type: application/sparql-query'", RawFormat::sparql},
      {"-H 'Content-Type: text/plain'", RawFormat::text},
      {"-H 'Content-Type: text/plain' -H 'Content-Type: application/json'", RawFormat::text},
      {"-H 'X: json'", RawFormat::text},
  };
  // The view is copied into a std::string because a literal and a string_view cannot be joined
  // with "+".
  for (const Case &c : cases)
    EXPECT_EQ(request("curl " + std::string(c.headers) + " -d x http://h").raw_format, c.format)
        << c.headers;
}

TEST(CurlRequest, QueryRowsPathRowsAndAuth) {
  // Rows from the URL's own query come before those from -G data, and the URL is left without its
  // query. Values are decoded, so x+y%21 becomes "x y!", and "r" without "=" gets an empty value.
  // The :id segment stays in the URL and yields a path row still to be filled in.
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
  // With -G the data travels in the query, so there is no body whose type would need a header.
  EXPECT_TRUE(request("curl -G -d a=1 http://h").headers.empty());
}

TEST(CurlRequest, FormFieldsBecomeMultipartRows) {
  RequestState r = request("curl -F 'a=1' -F 'doc=@/tmp/a.txt' --form-string 'n=@x' http://h");
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.body_mode, BodyMode::multipart_form);
  // Must be an ASSERT, since the lines below index three elements.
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
  // The parser accepts a quoted empty or blank word as the URL, so those two rows are refused only
  // in the mapping, with its own message. The other two messages come from the parser unchanged.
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
  // A leading "?" is skipped, and parts that are empty or have no name, such as "=x", make no row.
  // %E2%82%AC decodes to the euro sign, while %FF is not valid UTF-8 and becomes the replacement
  // character U+FFFD.
  EXPECT_EQ(
      form_rows_from_text("?a=1&&=x&b&c=%E2%82%AC+%FF"),
      (std::vector<KeyValue>{row("a", "1"), row("b", ""), row("c", "\xe2\x82\xac \xef\xbf\xbd")}));
  // Folds success and refusal into one string, so an unexpected refusal shows its message in the
  // comparison.
  auto status = [](std::string_view text) {
    auto paste = paste_from_curl(text);
    return paste ? paste->status : paste.error();
  };
  EXPECT_EQ(status("curl -d x http://h"), "curl command parsed");
  EXPECT_EQ(status("curl -d @a.json --data-binary @b http://h"),
            "curl command parsed; it reads data from a.json, b, kept as text");
  // The file is only named in the status; the body keeps the text as typed.
  EXPECT_EQ(paste_from_curl("curl -d @a.json http://h")->request.body, "@a.json");
  // -e is absent from the list because it is carried as the Referer header.
  EXPECT_EQ(status("curl -k --compressed -e r http://h"),
            "curl command parsed; not carried: -k, --compressed");
}

// The commands of the fixture file: each starts with "curl" at a line's start after an empty
// line.
std::vector<std::string> fixture_commands() {
  const std::string text = support::read_text_file(std::string(SELVOR_SHARED_FIXTURES_DIR) +
                                                   "/import/curl/curl-commands.txt");
  std::vector<std::string> commands;
  std::istringstream lines(text);
  // Starts out true so that a command on the very first line is found too.
  bool after_blank = true;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) {
      after_blank = true;
      continue;
    }
    // A "curl" line directly below other text continues the current command. Continuation lines
    // get their newline back first, since getline removed it, and text ahead of the first command
    // is dropped.
    if (after_blank && line.starts_with("curl"))
      commands.emplace_back();
    else if (!commands.empty())
      commands.back() += '\n';
    if (!commands.empty())
      commands.back() += line;
    after_blank = false;
  }
  return commands;
}

TEST(CurlRequest, TheFixtureCommandsBecomeRequests) {
  const std::vector<std::string> commands = fixture_commands();
  // The checks below go by position, so adding or moving a fixture command shifts their numbers.
  // The count guards both the indexing and the call to back().
  ASSERT_EQ(commands.size(), 35u);
  // The last uses the shell's $'…' quoting, which the reading does not know: it is refused.
  auto refused = request_from_curl(commands.back());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Unclosed ' quote");
  std::vector<RequestState> requests;
  // Leaves out the refused last command, so requests[i] still belongs to commands[i].
  for (std::size_t i = 0; i + 1 < commands.size(); ++i)
    requests.push_back(request(commands[i]));
  // What SOURCES.md says each of these exercises.
  EXPECT_EQ(requests[1].auth.kind, AuthKind::basic);
  EXPECT_EQ(requests[1].auth.username, "user");
  EXPECT_EQ(requests[4].body, "name=I+am+Daniel");
  EXPECT_EQ(requests[8].method, "PROPFIND");
  EXPECT_EQ(requests[8].raw_format, RawFormat::xml);
  EXPECT_EQ(requests[10].method, "POST");
  EXPECT_EQ(requests[17].method, "HEAD");
  EXPECT_EQ(requests[27].body, "{ \"drink\": \"coffe\" }");
  EXPECT_EQ(requests[28].method, "PATCH");
  EXPECT_EQ(requests[28].body, "item[]=1&item[]=2&item[]=3");
  EXPECT_EQ(requests[30].method, "GET");
  EXPECT_EQ(requests[30].body, "");
  EXPECT_EQ(requests[30].params.size(), 3u);
  EXPECT_EQ(requests[31].body_mode, BodyMode::multipart_form);
  EXPECT_EQ(requests[31].multipart_params.size(), 2u);
  EXPECT_EQ(requests[32].method, "WHAT");
}

TEST(CurlRequest, MutatedCommandsNeverCrash) {
  // The fragments are pieces that steer the reading: quotes, backslashes, a continued line, a
  // no-break space and options that take values.
  support::FuzzInputs inputs({"curl", " -d ", " -H ", "'", "\"", "\\", "\\\n", " -F a=@", " -G",
                              " --data-urlencode ", " --json ", "\xc2\xa0", " -u ", "="},
                             fixture_commands());
  // Both a request and a refusal are fine here, so the result is discarded; the test fails only if
  // a call brings the process down or throws.
  for (int i = 0; i < 20000; ++i)
    (void)request_from_curl(inputs.next());
}

} // namespace
