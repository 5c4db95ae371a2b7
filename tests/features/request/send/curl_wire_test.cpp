// A pasted curl command, sent by Selvor, reaches the server as the real curl sends it.
#include "tests/features/request/send/send_fixture.h"

#include "app/text_input/curl_paste.h"
#include "domain/json/reader.h"
#include "domain/text/ascii.h"
#include "features/request/send/send_road.h"
#include "shell/tabs.h"
#include "support/peers.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <map>

namespace selvor::testing {
namespace {

// What httpbin's /anything echoes of one request, client defaults left out.
struct Echo {
  std::string method;
  // A member the echo lacks stays a default JsonValue, so it compares equal when the other side
  // lacks it too.
  JsonValue args, data, form, files, json;
  // Keyed by lower-case name, so a client that writes "X-One" and one that writes "x-one" compare
  // equal.
  std::map<std::string, std::string> headers;
};

// Headers that either client adds on its own; they are compared only when the command sets them.
constexpr std::string_view client_defaults[] = {
    "host", "user-agent", "accept", "accept-encoding", "content-length", "connection", "expect"};

// Takes the command as it stands in the table, because its text decides which client defaults are
// compared. A body that is not JSON fails the test and gives an empty Echo, so the caller can go
// on.
Echo echo_of(const std::string &body, std::string_view command) {
  auto parsed = parse_json(body);
  EXPECT_TRUE(parsed) << body;
  Echo e;
  if (!parsed)
    return e;
  auto member = [&](std::string_view name) {
    const JsonValue *v = parsed->find(name);
    return v ? *v : JsonValue();
  };
  e.method = member("method").text();
  e.args = member("args");
  e.data = member("data");
  e.form = member("form");
  e.files = member("files");
  e.json = member("json");
  const std::string lowered_command = ascii_lower(command);
  const JsonValue headers = member("headers");
  for (const JsonMember &h : headers.members()) {
    const std::string name = ascii_lower(h.name);
    bool is_default = false;
    for (std::string_view d : client_defaults)
      is_default = is_default || name == d;
    // The name is looked up in the whole command text. "content-type" is not in the list of
    // defaults, so the type that -d or --json implies is compared even when the command does not
    // spell it out.
    if (is_default && lowered_command.find(name) == std::string::npos)
      continue;
    std::string value = h.value.text();
    // Each client draws its own multipart boundary.
    if (name == "content-type" && value.starts_with("multipart/form-data"))
      value = "multipart/form-data";
    e.headers[name] = value;
  }
  return e;
}

std::string with_url(std::string command, const std::string &base) {
  const std::string mark = "{URL}";
  for (std::size_t at; (at = command.find(mark)) != std::string::npos;)
    command.replace(at, mark.size(), base);
  return command;
}

std::string curl_echo(const std::string &command) {
  support::TempDir dir;
  const auto out = dir.path() / "out";
  // Going through sh lets a real shell take the quotes and the backslash line break apart, as it
  // would in a terminal. The trailing -s turns off curl's progress meter.
  auto child = support::ChildProcess::spawn({"sh", "-c", command + " -s"}, out);
  // Waiting comes before the read, so the output file is complete when it is read.
  EXPECT_EQ(child.wait(), 0) << command;
  return support::read_text_file(out);
}

// Runs each command twice against one server, first with curl and then by pasting it into a fresh
// window and sending, and compares the two echoes.
TEST(CurlWire, APastedCommandSendsWhatCurlSends) {
  // None reads a file, a cookie jar or a variable.
  const char *commands[] = {
      "curl '{URL}/anything'",
      "curl -X PUT '{URL}/anything/a/b?x=1&y=two'",
      "curl -d a=1 -d b=2 '{URL}/anything'",
      "curl -G -d a=1 -d 'b=x' '{URL}/anything?z=9'",
      "curl -H 'X-One: 1' -H 'X-Two:two words' '{URL}/anything'",
      "curl --json '{\"a\":[1,2]}' '{URL}/anything'",
      "curl -d '{\"x\":1}' -H 'Content-Type: application/json' '{URL}/anything'",
      "curl -u alice:s3cret '{URL}/anything'",
      "curl -b 'a=1; b=2' '{URL}/anything'",
      "curl -A 'agent/1.0' '{URL}/anything'",
      "curl --data-urlencode 'q=a b&c' --data-urlencode 'name=é/x' '{URL}/anything'",
      "curl -G --data-urlencode 'q=a b' '{URL}/anything'",
      // A text type makes httpbin echo the body's bytes as they came.
      "curl --data-urlencode 'q=a b&c/é~*' -d x -H 'Content-Type: text/plain' '{URL}/anything'",
      "curl --json '{\"a\":' --json '1}' '{URL}/anything'",
      "curl -F a=1 -F 'b=two words' '{URL}/anything'",
      "curl --form-string 'note=@home' '{URL}/anything'",
      "curl -X PATCH --data-raw 'raw text' -H 'Content-Type: text/plain' '{URL}/anything'",
      "curl -XDELETE \\\n  '{URL}/anything/item?id=7'",
      "curl -XPOST --data-binary 'bytes=1' -H 'X-Empty;' '{URL}/anything'",
  };
  const std::string base = support::HttpbinPeer::shared().url("");
  for (const char *command : commands) {
    const std::string text = with_url(command, base);
    const Echo expected = echo_of(curl_echo(text), command);

    // A new fixture for each command keeps tabs and earlier responses from reaching the next one.
    SendFixture f;
    f.add_tab("");
    f.update([&](SelvorApp &a, gui::App &) {
      auto pasted = paste_curl_command(a, text);
      EXPECT_TRUE(pasted) << command << ": " << (pasted ? "" : pasted.error().text());
    });
    f.update([](SelvorApp &a, gui::App &) { send::send_request(a); });
    // This and the two asserts below end the whole test, since the lines after them dereference
    // the response and its body.
    ASSERT_TRUE(f.run_until([&] { return f.app().sends.sending.empty(); })) << command;
    const auto &response = f.app().shell.tabs.request_tabs.back().last_response;
    ASSERT_TRUE(response) << command;
    ASSERT_FALSE(response->error) << command << ": " << *response->error;
    const Echo got = echo_of(std::string(response->body), command);

    // These go on after a mismatch, so one run lists the differing parts of every command it
    // reaches.
    EXPECT_EQ(got.method, expected.method) << command;
    EXPECT_EQ(got.args, expected.args) << command;
    EXPECT_EQ(got.data, expected.data) << command;
    EXPECT_EQ(got.form, expected.form) << command;
    EXPECT_EQ(got.files, expected.files) << command;
    EXPECT_EQ(got.json, expected.json) << command;
    EXPECT_EQ(got.headers, expected.headers) << command;
  }
}

} // namespace
} // namespace selvor::testing
