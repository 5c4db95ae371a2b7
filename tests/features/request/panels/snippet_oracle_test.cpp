// Each language's snippet, run by its own tool against the local httpbin, sends what Send
// sends: the echo of `selvor-probe app send` is the oracle.
#include "domain/auth/simple_auth.h"
#include "domain/codegen/code_snippets.h"
#include "domain/codegen/curl_text.h"
#include "domain/json/writer.h"
#include "domain/records/request_json.h"
#include "support/peers.h"
#include "support/run_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <set>

namespace {

using namespace selvor;
namespace fs = std::filesystem;

using Ran = support::CommandResult;

// The last two fields get an empty string and true, so rows made here count as switched on. The
// DELETE case writes out its third row by hand because that one carries false.
KeyValue kv(std::string key, std::string value) {
  return {std::move(key), std::move(value), "", true};
}

MultipartParam part(std::string key, std::string value, MultipartKind kind) {
  MultipartParam p;
  p.key = std::move(key);
  p.value = std::move(value);
  p.kind = kind;
  return p;
}

// How each tool runs a snippet saved in `dir`; its output is the status line, then the echo.
struct Tool {
  // Goes to request_code_text and to the probe's --lang option, so it must be a name both of them
  // accept.
  std::string language;
  // Must be the same file name that `command` runs, because the snippet is saved under it.
  std::string file;
  // Runs in a shell after a cd into the case's temporary directory, so relative names and $PWD
  // refer to that directory.
  std::string command;
};

const std::vector<Tool> &tools() {
  // Go gets its build cache inside the temporary directory, and GOPROXY=off makes a module
  // download fail instead of reaching for the network.
  static const std::vector<Tool> list = {
      {"curl", "snippet.sh", "bash snippet.sh"},
      {"python", "snippet.py", "/usr/bin/python3 snippet.py"},
      {"javascript", "snippet.mjs", "node snippet.mjs"},
      {"java", "Main.java", "java Main.java"},
      {"go", "main.go", "GOPROXY=off GOFLAGS=-mod=mod GOCACHE=\"$PWD/gocache\" go run main.go"},
  };
  return list;
}

// The echo as sent: the JSON after the status line the snippets print first.
nlohmann::json echo_of(const std::string &out) {
  // The JSON starts at the first brace, so the status line before it must not contain one.
  const auto brace = out.find('{');
  if (brace == std::string::npos)
    return nullptr;
  // With exceptions off, broken JSON gives a discarded value. Like the null above it is no object,
  // so expect_same_request reports it along with the snippet instead of the parser throwing.
  return nlohmann::json::parse(out.substr(brace), nullptr, false);
}

// Without a '?' find returns npos and the whole URL comes back; "/key?x=1" becomes "/key". The
// query is compared through the decoded args instead, since tools may encode the same value
// differently, such as a space as + or %20.
std::string without_query(const std::string &url) { return url.substr(0, url.find('?')); }

// What must be equal: the method, the path, the decoded query, the body and the headers the
// request itself names (the implied Content-Type included, but for multipart's boundary).
void expect_same_request(const nlohmann::json &sent, const nlohmann::json &got,
                         const std::set<std::string> &own_headers, const std::string &what) {
  // The lookups below need an object. A failed ASSERT leaves just this helper, so the test goes on
  // with the next tool.
  ASSERT_TRUE(got.is_object()) << what;
  EXPECT_EQ(got["method"], sent["method"]) << what;
  EXPECT_EQ(without_query(got["url"]), without_query(sent["url"])) << what;
  EXPECT_EQ(got["args"], sent["args"]) << what;
  // httpbin sorts a body by its content type into data, form or files. Comparing all three also
  // catches a body that arrives under the wrong type: form rows sent as plain text would fill data
  // and leave form empty.
  EXPECT_EQ(got["data"], sent["data"]) << what;
  EXPECT_EQ(got["form"], sent["form"]) << what;
  EXPECT_EQ(got["files"], sent["files"]) << what;
  // Other headers are left out because each tool adds some of its own, such as User-Agent.
  for (const auto &name : own_headers) {
    // A header missing from an echo reads as null here, so one that only one side received makes
    // the comparison fail.
    const nlohmann::json a = sent["headers"].value(name, nlohmann::json());
    const nlohmann::json b = got["headers"].value(name, nlohmann::json());
    // Each sender picks its own multipart boundary, so only the media type in front of it can
    // agree.
    if (name == "Content-Type" && a.is_string() &&
        a.get<std::string>().starts_with("multipart/form-data"))
      EXPECT_TRUE(b.is_string() && b.get<std::string>().starts_with("multipart/form-data")) << what;
    else
      EXPECT_EQ(b, a) << what << " header " << name;
  }
}

// Brings a name to the capitals httpbin echoes, since the lookup in its headers is case-sensitive:
// "x-note" and "X-NOTE" both become "X-Note".
std::string header_title(std::string name) {
  bool start = true;
  for (char &c : name) {
    // The cast to unsigned char is needed because toupper and tolower are undefined for negative
    // char values.
    c = start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
              : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    start = c == '-';
  }
  return name;
}

struct Case {
  std::string name;
  // A function rather than a finished request, because file rows need paths inside a temporary
  // directory that exists only once the loop reaches the case.
  std::function<RequestState(const fs::path &dir)> request;
};

// Each case is sent once through the probe, and the echo found in the recorded response is the
// expected value. The same request is then rendered for each tool, run, and its echo compared. A
// probe or tool that exits with an error ends the whole test, while differing echoes are
// collected.
TEST(SnippetOracle, EverySnippetSendsWhatSendSends) {
  auto &peer = support::HttpbinPeer::shared();
  // httpbin answers any method and any path below /anything with an echo, so the cases are free to
  // choose their paths.
  const std::string anything = peer.url("/anything");
  auto request = [&](std::string method, const std::string &path) {
    RequestState r;
    r.method = std::move(method);
    r.url = anything + path;
    return r;
  };
  // Leaves body_mode at its default, which the raw cases rely on.
  auto raw = [&](std::string body, RawFormat format = RawFormat::text) {
    RequestState r = request("POST", "/raw");
    r.body = std::move(body);
    r.raw_format = format;
    return r;
  };
  // Holds both a backslash followed by n and a real newline, which a snippet must keep apart. The
  // $HOME, backquote and $( ) parts must arrive as typed, not expanded by a shell.
  const std::string awkward = "He said \"hi\" & 'bye' $HOME `id` $(echo injected) !! \\n\n"
                              "line two: café, \xc2\x85 (NEL), \xf0\x9f\x98\x80";
  const std::vector<Case> cases = {
      {"HEAD", [&](const fs::path &) { return request("HEAD", "/head"); }},
      {"DELETE with query rows after the URL's own query",
       [&](const fs::path &) {
         // The URL already has a query, so the rows must join it with & and not a second '?'. In
         // the echo's args %24HOME reads as $HOME.
         RequestState r = request("DELETE", "/items/:id?in=url&x=%24HOME");
         r.path_params = {kv("id", "42")};
         // The & in "x y&z" has to be encoded, or the value would break into two parameters. The
         // third row is switched off.
         r.params = {kv("a", "1"), kv("b", "x y&z"), {"off", "1", "", false}};
         r.headers = {kv("X-Note", "$USER \"quoted\" `id`")};
         return r;
       }},
      {"raw text with quotes, shell characters, newlines, accents and an emoji",
       [&](const fs::path &) { return raw(awkward); }},
      {"raw text with a NUL", [&](const fs::path &) { return raw(std::string("a\0b", 3)); }},
      {"JSON",
       [&](const fs::path &) { return raw(R"({"q": "it's $x", "n": [1, 2]})", RawFormat::json); }},
      {"form rows",
       [&](const fs::path &) {
         RequestState r = request("POST", "/form");
         r.body_mode = BodyMode::form_url_encoded;
         // curl reads a leading @ in some data options as "load this file"; here it is ordinary
         // text and must be sent literally. The last key is a non-ASCII letter in UTF-8.
         r.form_params = {kv("a", "1"), kv("b c", "d&e=f"), kv("\xc3\xbc", "@/etc/passwd")};
         return r;
       }},
      {"multipart text and file rows",
       [&](const fs::path &dir) {
         // Written while the request is built, so the file is there before the probe or any
         // snippet reads it.
         support::write_text_file(dir / "note.txt", "file content\n");
         RequestState r = request("POST", "/multipart");
         r.body_mode = BodyMode::multipart_form;
         r.multipart_params = {part("t", " spaced '$x' ", MultipartKind::text),
                               part("cfg", "@/etc/passwd", MultipartKind::text),
                               part("doc", (dir / "note.txt").string(), MultipartKind::file)};
         return r;
       }},
      {"GraphQL",
       [&](const fs::path &) {
         RequestState r = request("POST", "/graphql");
         r.body_mode = BodyMode::graph_ql;
         r.graphql.query = "query { me(name: \"x\") { id } }";
         r.graphql.variables = R"({"v": "caf\u00e9"})";
         return r;
       }},
      {"binary file",
       [&](const fs::path &dir) {
         support::write_text_file(dir / "blob.bin", "binary body");
         RequestState r = request("PUT", "/binary");
         r.body_mode = BodyMode::binary_file;
         r.binary_file = (dir / "blob.bin").string();
         return r;
       }},
      {"basic auth",
       [&](const fs::path &) {
         RequestState r = request("GET", "/basic");
         r.auth.kind = AuthKind::basic;
         r.auth.username = "user";
         r.auth.password = "pa'ss$";
         return r;
       }},
      {"bearer",
       [&](const fs::path &) {
         RequestState r = request("GET", "/bearer");
         r.auth.kind = AuthKind::bearer;
         r.auth.token = "tok'en";
         return r;
       }},
      {"API key in the query",
       [&](const fs::path &) {
         RequestState r = request("GET", "/key?x=1");
         r.auth.kind = AuthKind::api_key;
         r.auth.api_key_name = "api_key";
         // The & must be encoded; otherwise the key would arrive as "k" with a stray parameter
         // "v".
         r.auth.api_key_value = "k&v";
         r.auth.api_key_location = ApiKeyLocation::query;
         return r;
       }},
  };

  for (const auto &c : cases) {
    // A fresh directory per case holds the request file, the case's own files and the snippets,
    // and lives until the last tool has run.
    support::TempDir dir;
    const RequestState r = c.request(dir.path());
    JsonWriter w;
    write_value(w, r);
    support::write_text_file(dir.path() / "request.json", w.text());
    // Stderr is dropped so that the output is nothing but the JSON record parsed below.
    const Ran sent_run = support::run_command(
        std::string(SELVOR_BIN_DIR) + "/selvor-probe app send " +
        (dir.path() / "request.json").string() + " --allow-local-files 2>/dev/null");
    ASSERT_EQ(sent_run.status, 0) << c.name << "\n" << sent_run.out;
    const auto record = nlohmann::json::parse(sent_run.out);
    const std::string sent_body = record["response"]["body"].get<std::string>();
    const bool head = r.method == "HEAD";
    // The echo is JSON stored as a string inside the record, hence the second parse. A HEAD
    // response has no body, so `sent` stays null and is not used.
    const nlohmann::json sent = head ? nlohmann::json() : nlohmann::json::parse(sent_body);

    std::set<std::string> own_headers;
    for (const auto &h : effective_headers(r))
      own_headers.insert(header_title(h.key));
    if (body_content_type(r))
      own_headers.insert("Content-Type");

    for (const Tool &tool : tools()) {
      const std::string what = c.name + " in " + tool.language;
      std::string code = request_code_text(r, tool.language);
      // Bash drops a NUL of its input: no shell argument can hold one.
      if (tool.language == "curl" && r.body.find('\0') != std::string::npos)
        continue;
      // Snippets that say they need adjusting are held to what they render.
      if (code.ends_with("may need manual adjustment.")) {
        // The note about manual adjustment is accepted for multipart and binary bodies alone; on
        // any other case it fails the test. Snippets carrying it are not run.
        EXPECT_TRUE(r.body_mode == BodyMode::multipart_form || r.body_mode == BodyMode::binary_file)
            << what << "\n"
            << code;
        continue;
      }
      // The command below merges stderr into the output, where curl's progress meter would mix
      // with the echo.
      if (tool.language == "curl")
        code += " -s";
      support::write_text_file(dir.path() / tool.file, code + "\n");
      const Ran got =
          support::run_command("cd " + dir.path().string() + " && " + tool.command + " 2>&1");
      ASSERT_EQ(got.status, 0) << what << "\n" << code << "\n" << got.out;
      if (head) {
        // With no echo to compare, a HEAD snippet is held to printing the status 200.
        EXPECT_NE(got.out.find("200"), std::string::npos) << what << "\n" << got.out;
        continue;
      }
      std::string label = what;
      label += '\n';
      label += code;
      expect_same_request(sent, echo_of(got.out), own_headers, label);
    }
  }
}

// The probe prints the panel's text of a request file in each language, and refuses others.
TEST(ProbeCodeSnippet, PrintsThePanelsTextOfARequestFile) {
  // No peer is started: the snippets are compared as text and not run.
  support::TempDir dir;
  RequestState r;
  r.method = "PUT";
  r.url = "http://127.0.0.1:9/a?x=1";
  r.body = "it's";
  r.headers = {kv("X-A", "1")};
  JsonWriter w;
  write_value(w, r);
  const std::string file = (dir.path() / "request.json").string();
  support::write_text_file(file, w.text());
  const std::string probe = std::string(SELVOR_BIN_DIR) + "/selvor-probe code snippet " + file;
  for (const Tool &tool : tools()) {
    const Ran got = support::run_command(probe + " --lang " + tool.language);
    EXPECT_EQ(got.status, 0) << tool.language;
    // The probe reads the request back from its JSON, so equal text also shows that what the
    // snippet uses survived the round trip. The added newline is the one the probe ends its output
    // with.
    EXPECT_EQ(got.out, request_code_text(r, tool.language) + "\n") << tool.language;
  }
  // An unknown language exits with 2, while a file that holds no valid request, here one with a
  // number as its method, exits with 1.
  EXPECT_EQ(support::run_command(probe + " --lang rust 2>/dev/null").status, 2);
  support::write_text_file(file, "{\"method\": 3}");
  EXPECT_EQ(support::run_command(probe + " --lang go 2>/dev/null").status, 1);
}

} // namespace
