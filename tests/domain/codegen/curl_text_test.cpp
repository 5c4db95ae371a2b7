/*
 * Checks the command line that request_to_curl builds from a RequestState. Two tables compare the
 * whole text exactly: one over methods, headers, body modes, auth and quoting, the other over the
 * encode_url setting. The last test writes the command to a script, lets sh and curl run it
 * against an httpbin peer, and compares the echoed body and header with the request. The tables
 * pin the spelling, while the live run shows that a shell reads that spelling back as the same
 * bytes.
 */
#include "domain/codegen/curl_text.h"
#include "domain/json/reader.h"
#include "support/peers.h"
#include "support/process.h"

#include "request_rows.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using selvor::testing::part;
using selvor::testing::row;

// Base for the cases with a raw body. They change a field or two of the result, so their expected
// strings share this URL and, unless a case overrides it, the JSON type.
RequestState post_json(std::string body) {
  RequestState r;
  r.method = "POST";
  r.url = "https://api.example.com/items";
  r.raw_format = RawFormat::json;
  r.body = std::move(body);
  return r;
}

TEST(CurlText, RendersTheRequestAsOneCommandLine) {
  struct Case {
    const char *name;
    std::function<RequestState()> request;
    std::string expected;
  };
  // Inside single quotes a shell expands nothing, so the quote is the one character that needs
  // work: it's is written 'it'\''s', which closes the string, adds an escaped quote and opens it
  // again.
  const std::vector<Case> cases = {
      {"plain GET still names its method",
       [] {
         // No method is set, so the row also pins the default of a new RequestState, which is GET.
         RequestState r;
         r.url = "https://example.com/";
         return r;
       },
       R"(curl -X 'GET' 'https://example.com/')"},
      {"empty method leaves an empty argument",
       [] {
         RequestState r;
         r.method = "";
         r.url = "https://example.com/";
         return r;
       },
       R"(curl -X '' 'https://example.com/')"},
      {"JSON body gets the implied type", [] { return post_json(R"({"a":"b"})"); },
       R"(curl -X 'POST' 'https://api.example.com/items' -H 'Content-Type: application/json' --data-raw '{"a":"b"}')"},
      {"HEAD in any case is --head, which waits for no body, and sends none",
       [] {
         // The body and the JSON format are left in place, so the missing --data-raw and
         // Content-Type prove that HEAD drops them.
         RequestState r = post_json("{}");
         r.method = "head";
         return r;
       },
       R"(curl --head 'https://api.example.com/items')"},
      {"a Content-Type row in any case is not doubled; a disabled one does not count",
       [] {
         RequestState r = post_json("x");
         // The key keeps its spaces and case in the output, yet is still recognised as
         // Content-Type, so application/json is not added beside it.
         r.headers = {row("Accept", "*/*", false), row(" CONTENT-type ", "text/plain")};
         return r;
       },
       R"(curl -X 'POST' 'https://api.example.com/items' -H ' CONTENT-type : text/plain' --data-raw 'x')"},
      {"a single quote closes, escapes and reopens; a backslash stays",
       [] { return post_json(R"(it's a\"b)"); },
       R"(curl -X 'POST' 'https://api.example.com/items' -H 'Content-Type: application/json' --data-raw 'it'\''s a\"b')"},
      {"multipart rows: file without type, text values untrimmed and never read from a file",
       [] {
         RequestState r;
         r.method = "POST";
         r.url = "https://example.com/up";
         r.body_mode = BodyMode::multipart_form;
         // Outer spaces go from the file row's key, path and type but stay in a text value such as
         // "  hi  ". curl's -F would read a value starting with @ from disk, so text rows use
         // --form-string, which sends "@/etc/passwd" as those characters.
         r.multipart_params = {part(" doc ", " /tmp/a.txt ", MultipartKind::file),
                               part("pic", "/tmp/p.png", MultipartKind::file, " image/png "),
                               part("note", "  hi  ", MultipartKind::text),
                               part("cfg", "@/etc/passwd", MultipartKind::text)};
         return r;
       },
       R"(curl -X 'POST' 'https://example.com/up' -F 'doc=@/tmp/a.txt' -F 'pic=@/tmp/p.png;type=image/png' --form-string 'note=  hi  ' --form-string 'cfg=@/etc/passwd')"},
      {"form rows and the form type",
       [] {
         RequestState r;
         r.method = "POST";
         r.url = "https://example.com/f";
         r.body_mode = BodyMode::form_url_encoded;
         // The & inside the value must be encoded, or it would start a second pair: "1&2" becomes
         // 1%262, and the space in the key becomes a plus.
         r.form_params = {row("a b", "1&2")};
         return r;
       },
       R"(curl -X 'POST' 'https://example.com/f' -H 'Content-Type: application/x-www-form-urlencoded' --data-raw 'a+b=1%262')"},
      {"binary file with the type of its name",
       [] {
         RequestState r;
         r.method = "PUT";
         r.url = "https://example.com/b";
         r.body_mode = BodyMode::binary_file;
         // The path is trimmed, and the .json ending gives the type, since the request names none.
         // --data-binary sends the file's bytes with their line breaks.
         r.binary_file = " /data/x.json ";
         return r;
       },
       R"(curl -X 'PUT' 'https://example.com/b' -H 'Content-Type: application/json' --data-binary '@/data/x.json')"},
      {"GraphQL with unreadable variables sends the query text",
       [] {
         RequestState r;
         r.method = "POST";
         r.url = "https://example.com/g";
         r.body_mode = BodyMode::graph_ql;
         r.graphql.query = "{ me }";
         // This is not valid JSON, so it cannot go into an object beside the query. The bare query
         // becomes the body, still under application/json.
         r.graphql.variables = "{nope";
         return r;
       },
       R"(curl -X 'POST' 'https://example.com/g' -H 'Content-Type: application/json' --data-raw '{ me }')"},
      {"plain text names no type, so curl does not call it a form",
       [] {
         RequestState r = post_json("a=b");
         // curl adds the form type to --data-raw by itself; a header with nothing after its colon
         // tells it to leave that header out.
         r.raw_format = RawFormat::text;
         return r;
       },
       R"(curl -X 'POST' 'https://api.example.com/items' -H 'Content-Type:' --data-raw 'a=b')"},
      {"an API key for the query follows the URL's own",
       [] {
         RequestState r;
         // The URL already has a query, so the key is joined with & and not with a question mark.
         // Name and value are both encoded: "k&v" gives k%26v.
         r.url = "https://example.com/k?x=1";
         r.auth.kind = AuthKind::api_key;
         r.auth.api_key_name = "api key";
         r.auth.api_key_value = "k&v";
         r.auth.api_key_location = ApiKeyLocation::query;
         return r;
       },
       R"(curl -X 'GET' 'https://example.com/k?x=1&api+key=k%26v')"},
      {"shell expansions and a leading @ stay text",
       [] { return post_json("@/etc/passwd $HOME `id` $(id) !!"); },
       R"x(curl -X 'POST' 'https://api.example.com/items' -H 'Content-Type: application/json' --data-raw '@/etc/passwd $HOME `id` $(id) !!')x"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(request_to_curl(c.request()), c.expected) << c.name;
}

TEST(CurlText, EncodeUrlNormalisesTheUrlAndOffLeavesItAsTyped) {
  struct Case {
    std::string url;
    std::string on, off;
  };
  const std::vector<Case> cases = {
      {"localhost:3000/a b", "localhost:3000/a%20b", "localhost:3000/a b"},
      {"http://0.0.0.0:8080/x", "http://127.0.0.1:8080/x", "http://0.0.0.0:8080/x"},
      {"http://[::]:9/", "http://[::1]:9/", "http://[::]:9/"},
      {"HTTPS://Example.COM:443", "https://example.com/", "HTTPS://Example.COM:443"},
      {"{{base}}/a", "{{base}}/a", "{{base}}/a"},
  };
  for (const auto &c : cases) {
    RequestState r;
    r.url = c.url;
    r.settings.encode_url = true;
    EXPECT_EQ(request_to_curl(r), "curl -X 'GET' '" + c.on + "'") << c.url;
    r.settings.encode_url = false;
    EXPECT_EQ(request_to_curl(r), "curl -X 'GET' '" + c.off + "'") << c.url;
  }
}

// The command, run by a real shell and curl, sends the body and headers byte for byte.
TEST(CurlText, AShellRunningTheCommandSendsTheRequestAsItIs) {
  auto &peer = support::HttpbinPeer::shared();
  // The body holds what a shell would expand or end a string on, so a slip in the quoting would
  // change the echoed data.
  RequestState r = post_json(R"({"q":"a\"b\\c $HOME `echo hi` $(echo no) 'x' !x"})");
  r.url = peer.url("/anything");
  r.headers = {row("X-Note", "$USER \"quoted\"")};
  support::TempDir dir;
  // curl takes options after the URL, so these can simply be appended; the reply then lands in
  // out.json.
  support::write_text_file(dir.path() / "cmd.sh", request_to_curl(r) + " -s -o " +
                                                      (dir.path() / "out.json").string() + "\n");
  auto child = support::ChildProcess::spawn({"sh", (dir.path() / "cmd.sh").string()},
                                            dir.path() / "log.txt");
  // A failed run may leave no out.json, so the exit status is settled before that file is read.
  ASSERT_EQ(child.wait(), 0) << support::read_text_file(dir.path() / "log.txt");
  auto echoed = parse_json(support::read_text_file(dir.path() / "out.json"));
  ASSERT_TRUE(echoed);
  // httpbin echoes the raw body as the string field data and the request headers as an object.
  const JsonValue *data = echoed->find("data");
  ASSERT_TRUE(data && data->is_string());
  EXPECT_EQ(data->text(), r.body);
  const JsonValue *headers = echoed->find("headers");
  ASSERT_TRUE(headers);
  const JsonValue *note = headers->find("X-Note");
  ASSERT_TRUE(note && note->is_string());
  EXPECT_EQ(note->text(), "$USER \"quoted\"");
}

} // namespace
