// A collection request with its scripts around a real exchange with httpbin.
#include "domain/opencollection/collection_folder.h"
#include "features/request/send/collection_send.h"
#include "support/peers.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdio>
#include <fstream>

namespace {

using selvor::send::CollectionSend;

// A collection on disk in a temporary folder. Tests write its files and then send one of its
// requests. The folder is read anew at each send, so a file added between two sends is seen by the
// second.
struct Collection {
  support::TempDir dir;
  // Writes one file at a path relative to the collection's root. Parent folders are created as
  // needed, so "auth/login.yml" works on an empty collection.
  void file(const std::string &path, const std::string &text) {
    std::filesystem::create_directories((dir.path() / path).parent_path());
    support::write_text_file(dir.path() / path, text);
  }
  // Sends the request stored at `item`, whose id is "oc-" followed by that path, as the cycle
  // test's message also shows. A folder that cannot be read, or a send that returns no result,
  // throws and ends the test. A failing script does not throw: it comes back in the result's
  // `error`.
  CollectionSend send(const std::string &item, std::optional<std::string> env = {}) {
    auto contents = selvor::opencollection::read_collection_folder(dir.path());
    if (!contents)
      throw std::runtime_error(contents.error().message);
    selvor::send::CollectionSendOptions options;
    options.environment = std::move(env);
    // The folder is passed along with the parsed collection because requests can also be named by
    // their file's path from it.
    options.collection_folder = dir.path();
    auto sent =
        selvor::send::send_collection_request(contents->collections.front(), "oc-" + item, options);
    if (!sent)
      throw std::runtime_error(sent.error().message);
    return std::move(*sent);
  }
};

// The collection file the tests share: it defines {{host}} as the httpbin peer's address and holds
// one before-request script. `before` is pasted in without indenting, so it has to be a single
// line; script() is the one that handles several.
std::string root(const std::string &before = "") {
  return fmt::format(R"(opencollection: "1.0.0"
info:
  name: scripted
request:
  variables:
    - name: host
      value: {}
runtime:
  scripts:
    - type: before-request
      syntax: scrivel
      code: |-
        {}
)",
                     support::HttpbinPeer::shared().url(""),
                     before.empty() ? "let nothing = 0;" : before);
}

// Builds a request file. `scripts` must already be indented, as script() returns it, and `extra`
// goes at the end of the runtime section, so its keys start with two spaces. Placeholders such as
// {{host}} in the arguments survive, because fmt reads braces in the format string and not in the
// values. The quotes around the URL keep YAML from taking a leading brace as a mapping.
std::string request(const std::string &method, const std::string &url, const std::string &scripts,
                    const std::string &extra = "", const std::string &name = "req") {
  return fmt::format(R"(info:
  name: {}
  type: http
http:
  method: {}
  url: "{}"
runtime:
  scripts:
{}
{})",
                     name, method, url, scripts, extra);
}

// Wraps code as one entry of the scripts list. Every line of it is indented by eight spaces, since
// a line with less would end the YAML block early.
std::string script(const char *kind, const std::string &code) {
  std::string indented;
  std::size_t pos = 0;
  // The comparison includes the end, so empty code still gives one line. For "a\nb" the line break
  // is at 1 and pos becomes 2; then no break is found, min gives the length 3, pos becomes 4 and
  // the loop ends.
  while (pos <= code.size()) {
    std::size_t nl = std::min(code.find('\n', pos), code.size());
    indented += "        " + code.substr(pos, nl - pos) + "\n";
    pos = nl + 1;
  }
  return fmt::format("    - type: {}\n      syntax: scrivel\n      code: |-\n{}", kind, indented);
}

// Turns the test rows into text such as "PASS path" or "FAIL path: reason", so one comparison
// covers the names, the outcomes, the errors and the order.
std::vector<std::string> lines(const CollectionSend &s) {
  std::vector<std::string> out;
  for (const auto &t : s.response.test_results)
    out.push_back((t.passed ? "PASS " : "FAIL ") + t.name + (t.error ? ": " + *t.error : ""));
  return out;
}

TEST(CollectionSend, ScriptsFillTheRequestAndCheckTheEcho) {
  Collection c;
  c.file("opencollection.yml", root(R"(set_var("path", "from-collection");)"));
  c.file("environments/dev.yml", "name: dev\nvariables:\n  - name: user\n    value: ada\n");
  // Three sources meet in this request: `path` comes from the collection's script, `user` from the
  // environment and `token` from a call made by the request's own script. The body is set with
  // {{token}} still in it, and the echo shows that it was filled in before sending. The URL must
  // end in /anything/from-collection?u=ada.
  c.file(
      "echo.yml",
      request("POST", "{{host}}/anything/{{path}}?u={{user}}",
              script("before-request", R"(let r = http(get_var("host") + "/uuid");
set_var("token", r.body.uuid);
set_header("X-Token", r.body.uuid);
set_body(`{"token": "{{token}}"}`);)") +
                  script("tests", R"(test("token echoed", res.body.json.token == get_var("token"));
test("header echoed", res.body.headers["X-Token"] == get_var("token"));
test("path", res.body.url.ends_with("/anything/from-collection?u=ada"));)")));
  auto s = c.send("echo.yml", "dev");
  ASSERT_FALSE(s.error) << *s.error;
  EXPECT_EQ(s.response.status, 200) << s.response.error.value_or("");
  std::vector<std::string> want = {"PASS token echoed", "PASS header echoed", "PASS path"};
  EXPECT_EQ(lines(s), want);
}

// replace_in sees the script's own writes: a stored value's token is expanded further, a
// name the script removed stays a placeholder, as in newman.
TEST(CollectionSend, ReplaceInExpandsWhatTheScriptSeesNow) {
  Collection c;
  c.file("opencollection.yml", root());
  c.file("environments/dev.yml", "name: dev\nvariables:\n  - name: user\n    value: ada\n"
                                 "  - name: nest\n    value: \"{{user}}!\"\n");
  // The stored {{user}}! gives "ada!". With user unset its token stays as written. c leads to
  // {{d}}, which gives "D", and once the environment is cleared even {{nest}} has no value left.
  c.file("a.yml", request("GET", "{{host}}/get", script("before-request", R"(
log(replace_in("{{nest}}"));
unset_env_var("user"); log(replace_in("a {{user}} b"));
set_var("c", "{{d}}"); set_var("d", "D"); log(replace_in("{{c}}"));
clear_env_vars(); log(replace_in("{{nest}}"));)")));
  auto s = c.send("a.yml", "dev");
  ASSERT_FALSE(s.error) << *s.error;
  std::vector<std::string> want = {"ada!", "a {{user}} b", "D", "{{nest}}"};
  EXPECT_EQ(s.before.console_lines, want);
}

// A request variable that names a folder's variable is sent with that value: the folder rows
// are expanded first, then the request's own rows against them.
TEST(CollectionSend, RequestVariablesExpandAgainstTheFolderAbove) {
  Collection c;
  c.file("opencollection.yml", root());
  c.file("api/folder.yml", "info:\n  name: api\n  type: folder\nrequest:\n  variables:\n"
                           "    - name: seg\n      value: anything\n");
  // base is {{host}}/{{seg}}, and seg is known from the folder file alone. The URL therefore
  // becomes the host followed by /anything/x, and a seg left unexpanded would fail the check on
  // its ending.
  c.file("api/echo.yml",
         request("GET", "{{base}}/x",
                 script("tests", R"(test("url", res.body.url.ends_with("/anything/x"));)"),
                 "  variables:\n    - name: base\n      value: \"{{host}}/{{seg}}\"\n"));
  auto s = c.send("api/echo.yml");
  ASSERT_FALSE(s.error) << *s.error;
  EXPECT_EQ(s.response.status, 200) << s.response.error.value_or("");
  std::vector<std::string> want = {"PASS url"};
  EXPECT_EQ(lines(s), want);
}

TEST(CollectionSend, AFailingBeforeRequestScriptSendsNothing) {
  Collection c;
  // The throw is in the collection's script, so it stops a request whose own file has no
  // before-request script.
  c.file("opencollection.yml", root(R"(throw "no token yet";)"));
  c.file("a.yml", request("GET", "{{host}}/get", script("tests", R"(test("never", true);)")));
  auto s = c.send("a.yml");
  ASSERT_TRUE(s.error);
  EXPECT_TRUE(s.error->starts_with("before-request script: Runtime error: no token yet"))
      << *s.error;
  // No status means no exchange took place, and the missing row "never" means the tests script did
  // not run either.
  EXPECT_FALSE(s.response.status);
  EXPECT_TRUE(s.response.test_results.empty());
}

TEST(CollectionSend, ScriptsCannotReachOtherSchemesThanHttp) {
  Collection c;
  c.file("opencollection.yml", root());
  c.file("file.yml", request("GET", "{{host}}/get",
                             script("before-request", R"(set_url("file:///etc/hostname");)")));
  auto redirected = c.send("file.yml");
  // Setting the URL is no script error, so `error` stays empty. The refusal comes when the request
  // is to be sent and is found in the response.
  ASSERT_FALSE(redirected.error);
  ASSERT_TRUE(redirected.response.error);
  EXPECT_NE(redirected.response.error->find("only http and https"), std::string::npos);
  // Inside a script the same refusal is thrown by http() and can be caught. The two messages are
  // joined with a bar, so a single console line holds both.
  c.file("http.yml", request("GET", "{{host}}/get", script("before-request", R"(
let r = "";
try { http("file:///etc/hostname"); } catch (e) { r = e; }
try { http("dict://127.0.0.1:11211/stats"); } catch (e) { r += "|" + e; }
log(r);)")));
  auto s = c.send("http.yml");
  ASSERT_EQ(s.before.console_lines.size(), 1u) << s.error.value_or("");
  EXPECT_EQ(
      s.before.console_lines[0],
      "http(...) transport error: Unsupported URL scheme \"file\": only http and https can be "
      "sent|http(...) transport error: Unsupported URL scheme \"dict\": only http and https can "
      "be sent");
}

TEST(CollectionSend, CookiesSetByTheServerAreSeenChangedAndRemoved) {
  Collection c;
  c.file("opencollection.yml", root());
  // The server sets flavour=oat, which the script reads through four different calls. It then
  // stores "rye" in the jar, and the request that follows really sends it. By the time
  // cookie_to_string runs, flavour has been deleted, so "extra=5" stands alone. The jar write of
  // "again" is visible through cookie_get too.
  c.file("cookies.yml", request("GET", "{{host}}/cookies/set?flavour=oat", script("tests", R"(
let url = get_var("host") + "/cookies";
log(cookie_get("flavour"));
log(cookie_jar_get("flavour").value);
log(cookie_jar_get_value(url, "flavour"));
log(cookie_jar_has(url, "flavour"));
cookie_jar_set(url, "flavour", "rye");
log(cookie_jar_get(url, "flavour").value);
let r = http(url);
log(r.body.cookies.flavour);
cookie_jar_delete_at(url, "flavour");
log(cookie_jar_has(url, "flavour"));
log(type_of(cookie_jar_get(url, "flavour")));
cookie_set("extra", 5);
log(cookie_to_string());
cookie_delete("extra");
log(cookie_has("extra"));
cookie_jar_set(url, "flavour", "again");
log(cookie_get("flavour"));
cookie_jar_delete("flavour");
log(type_of(cookie_jar_get("flavour")));)")));
  auto s = c.send("cookies.yml");
  std::vector<std::string> want = {"oat",   "oat",  "oat",     "true",  "rye",   "rye",
                                   "false", "null", "extra=5", "false", "again", "null"};
  EXPECT_EQ(s.after.console_lines, want)
      << (s.response.test_results.empty() ? "" : s.response.test_results[0].error.value_or(""));
}

TEST(CollectionSend, CapturesReachTheAfterResponseScriptsAndTheTiers) {
  Collection c;
  c.file("opencollection.yml", root());
  // The actions follow the scripts in the runtime section. They run before the tests script, which
  // could not log the captured values otherwise.
  c.file(
      "cap.yml",
      request(
          "GET", "{{host}}/anything?author=Yours%20Truly",
          script(
              "tests",
              R"(log(get_env_var("author")); log(get_collection_var("code")); log(get_global_var("missing")); )"),
          R"(  actions:
    - type: set-variable
      phase: after-response
      selector:
        expression: res.body.args.author
      variable:
        name: author
        scope: environment
    - type: set-variable
      phase: after-response
      selector:
        expression: res.status
      variable:
        name: code
        scope: collection
    - type: set-variable
      phase: after-response
      selector:
        expression: res.body.nothing
      variable:
        name: missing
        scope: global
)"));
  c.file("environments/dev.yml", "name: dev\nvariables:\n  - name: user\n    value: ada\n");
  auto s = c.send("cap.yml", "dev");
  ASSERT_EQ(s.captures.size(), 3u);
  EXPECT_EQ(s.captures[0].value, "Yours Truly");
  EXPECT_EQ(s.captures[1].value, "200");
  // A capture that finds nothing keeps its place in the list with an error in place of the value,
  // and the two before it are still written.
  EXPECT_EQ(s.captures[2].value.error(), "missing field: nothing");
  // The third line is empty because the failed capture set no variable for the script to read.
  std::vector<std::string> want = {"Yours Truly", "200", ""};
  EXPECT_EQ(s.after.console_lines, want);
  // The store is checked as well as the script's view: the author is in the environment tier, and
  // the failed capture has not created an empty global.
  auto tiers = s.store->snapshot();
  EXPECT_EQ(*tiers->environment.find("author"), "Yours Truly");
  EXPECT_FALSE(tiers->global.contains("missing"));
}

TEST(CollectionSend, ABodyATestsScriptSetsIsTheBodyTheResponseShows) {
  Collection c;
  c.file("opencollection.yml", root());
  // Written out by hand because script() always declares the scrivel syntax, and this one uses
  // Bruno's res object.
  c.file("a.yml", request("GET", "{{host}}/get",
                          "    - type: tests\n      syntax: bruno\n      code: |-\n"
                          "        res.setBody({ replaced: res.getStatus() });\n"));
  auto s = c.send("a.yml");
  ASSERT_FALSE(s.error) << *s.error;
  EXPECT_EQ(s.response.body.view(), R"({"replaced":200})");
  // The size follows the new body, 16 bytes here, and not what the server sent.
  EXPECT_EQ(s.response.size_bytes, s.response.body.size());
}

TEST(CollectionSend, RunRequestSendsAnotherRequestOfTheCollection) {
  Collection c;
  c.file("opencollection.yml", root());
  c.file("auth/folder.yml", "info:\n  name: auth\n  type: folder\n");
  // `who` is defined nowhere in the files: it reaches this request from the caller's script. The
  // request variable `session` set here travels the other way and is read by the caller after the
  // run.
  c.file(
      "auth/login.yml",
      request(
          "GET", "{{host}}/anything/{{who}}",
          script(
              "tests",
              R"(set_request_var("session", "s-" + get_var("who")); test("login ok", res.status == 200);)"),
          "", "login"));
  c.file("main.yml",
         request("GET", "{{host}}/get", script("before-request", R"(set_var("who", "bob");
let r = run_request("auth/login");
log(r.body.url.ends_with("/anything/bob"));
log(get_var("session"));
try { run_request("nowhere"); } catch (e) { log(e); })")));
  auto s = c.send("main.yml");
  ASSERT_FALSE(s.error) << *s.error;
  std::vector<std::string> want = {"true", "s-bob", "runRequest target not found: nowhere"};
  EXPECT_EQ(s.before.console_lines, want);
  // The main request has no tests of its own, so the row found here was brought over from the
  // nested run.
  ASSERT_FALSE(s.response.test_results.empty());
  EXPECT_EQ(s.response.test_results[0].name, "login ok");
}

// A Bruno script names a request by its file's path from the collection's root, which the
// request's name need not match; Selvor's own syntax names it by its name or folders.
TEST(CollectionSend, ABrunoScriptRunsARequestByItsFile) {
  Collection c;
  c.file("opencollection.yml", root());
  // The directory is CSRF but the folder calls itself Cross-site, and the request's name differs
  // from its file name as well. Each way of naming it can therefore be told from the others.
  c.file("scripts/CSRF/folder.yml", "info:\n  name: Cross-site\n  type: folder\n");
  // Status 418 marks the target: a call that reached one of the other requests, which ask for
  // /get, would not report it.
  c.file("scripts/CSRF/Auth_CreateTokenCSRF.yml",
         request("GET", "{{host}}/status/418", "", "", "Auth - CSRF"));
  std::string bruno = script("before-request", R"(for (const path of [
    "./scripts/CSRF/Auth_CreateTokenCSRF.bru", "scripts/CSRF/Auth_CreateTokenCSRF",
    "Auth - CSRF", "scripts/Cross-site/Auth - CSRF"]) {
  const r = await bru.runRequest(path);
  console.log(path, r.status);
})");
  // script() writes the scrivel syntax, so its 15 characters are swapped for Bruno's here. The
  // search must find them, because replace throws when given a position past the end.
  bruno.replace(bruno.find("syntax: scrivel"), 15, "syntax: bruno");
  c.file("core/bruno.yml", request("GET", "{{host}}/get", bruno));
  c.file("core/scrivel.yml", request("GET", "{{host}}/get", script("before-request", R"(
try { run_request("./scripts/CSRF/Auth_CreateTokenCSRF.bru"); } catch (e) { log(e); })")));
  auto s = c.send("core/bruno.yml");
  ASSERT_FALSE(s.error) << *s.error;
  // Four spellings reach one request: the file path with a leading ./ and a .bru ending, though
  // the file ends in .yml; the same path bare; the request's name; and the directory followed by
  // the folder's and the request's names.
  std::vector<std::string> want = {"./scripts/CSRF/Auth_CreateTokenCSRF.bru 418",
                                   "scripts/CSRF/Auth_CreateTokenCSRF 418", "Auth - CSRF 418",
                                   "scripts/Cross-site/Auth - CSRF 418"};
  EXPECT_EQ(s.before.console_lines, want);
  s = c.send("core/scrivel.yml");
  // The same file path is not found from the scrivel syntax.
  want = {"runRequest target not found: ./scripts/CSRF/Auth_CreateTokenCSRF.bru"};
  EXPECT_EQ(s.before.console_lines, want);
}

// The caller's run variables reach the nested run with their types, the nested run's writes
// come back typed, and a nested run that failed still brings back its writes and rows.
TEST(CollectionSend, RunRequestMergesTypedWritesAlsoWhenTheTargetFailed) {
  Collection c;
  c.file("opencollection.yml", root());
  // `seen` records the type under which the caller's count arrived. `n` is written before the
  // exchange and `late` after it, so both stages have to hand their writes back.
  c.file("typed.yml",
         request("GET", "{{host}}/get",
                 script("before-request", R"(set_var("seen", type_of(get_var("count")));
set_var("n", 5);)") + script("tests", R"(set_var("late", true); test("nested row", true);)"),
                 "", "typed"));
  // The before-request script runs and then the exchange fails, as nothing is expected to listen
  // on this port. The variable and the row made before the failure must still reach the caller.
  c.file("broken.yml", request("GET", "http://127.0.0.1:1/",
                               script("before-request", R"(set_request_var("from_broken", "x");
test("broken row", true);)"),
                               "", "broken"));
  c.file("main.yml", request("GET", "{{host}}/get", script("before-request", R"(set_var("count", 3);
try { run_request("broken"); } catch (e) { log(e.starts_with("runRequest(broken) failed: ")); }
log(get_var("from_broken"));
run_request("typed");
log(get_var("seen")); log(type_of(get_var("n"))); log(type_of(get_var("late")));)")));
  auto s = c.send("main.yml");
  ASSERT_FALSE(s.error) << *s.error;
  // "i64" comes twice: once for count as the nested run saw it, once for n as the caller got it
  // back. Values passed as text would name a string type instead.
  std::vector<std::string> want = {"true", "x", "i64", "i64", "bool"};
  EXPECT_EQ(s.before.console_lines, want);
  std::vector<std::string> rows;
  for (const auto &t : s.response.test_results)
    rows.push_back(t.name);
  // The rows stand in the order of the runs, with the failed one first.
  EXPECT_EQ(rows, (std::vector<std::string>{"broken row", "nested row"}));
}

// What a script unset stays unset in replace_in, and a stored value that holds a token is
// expanded further, as the peers do.
TEST(CollectionSend, ReplaceInSeesTheScriptsUnsetsAndExpandsStoredTokens) {
  Collection c;
  std::string top = root();
  // Inserted just before "runtime:", the text continues the variables list that ends there, which
  // is why the rows carry four spaces.
  top.insert(top.find("runtime:"), R"(    - name: x
      value: old
    - name: inner
      value: deep
    - name: nested
      value: "a{{inner}}b"
)");
  c.file("opencollection.yml", top);
  // x has a value in the file, so the first line shows that the script's unset wins over it.
  // nested becomes a{{inner}}b and then adeepb. The last line is "false" because the built-in
  // $timestamp is replaced and no braces are left.
  c.file("main.yml",
         request("GET", "{{host}}/get", script("before-request", R"(unset_collection_var("x");
log(replace_in("[{{x}}]"));
log(replace_in("[{{nested}}]"));
log(replace_in("{{$timestamp}}").starts_with("{{"));)")));
  auto s = c.send("main.yml");
  ASSERT_FALSE(s.error) << *s.error;
  std::vector<std::string> want = {"[{{x}}]", "[adeepb]", "false"};
  EXPECT_EQ(s.before.console_lines, want);
}

TEST(CollectionSend, NamedRunsRefuseCycles) {
  Collection c;
  c.file("opencollection.yml", root());
  // The request asks for itself by name and catches the refusal, so the send goes on and ends
  // without an error.
  c.file("self.yml",
         request("GET", "{{host}}/get",
                 script("before-request", R"(try { run_request("self"); } catch (e) { log(e); })"),
                 "", "self"));
  auto s = c.send("self.yml");
  ASSERT_FALSE(s.error) << *s.error;
  // The message gives the chain by id, with the sending request first.
  std::vector<std::string> want = {"runRequest cycle: oc-self.yml → oc-self.yml"};
  EXPECT_EQ(s.before.console_lines, want);
}

// The sending request counts: eight requests run nested in one another, and the eighth one's
// call is refused, naming the ninth.
TEST(CollectionSend, NamedRunsNestEightRequestsDeepAndRefuseTheNinth) {
  Collection c;
  c.file("opencollection.yml", root());
  // Writes r1 to r9, where each request but the last runs the next one. Each notes that it was
  // reached, and a refusal is caught by the request that made the call.
  for (int k = 1; k <= 9; ++k) {
    std::string code = fmt::format(R"(set_var("reached_{}", "yes");)", k);
    if (k < 9)
      code += fmt::format(R"(
try {{ run_request("r{}"); }} catch (e) {{ set_var("refused", e); }})",
                          k + 1);
    // r1 logs after its nested call has returned, so what r8 wrote has come back through every
    // level in between.
    if (k == 1)
      code += R"(
log(get_var("reached_8")); log(get_var("reached_9")); log(get_var("refused"));)";
    c.file(fmt::format("r{}.yml", k), request("GET", "{{host}}/get", script("before-request", code),
                                              "", fmt::format("r{}", k)));
  }
  auto s = c.send("r1.yml");
  ASSERT_FALSE(s.error) << *s.error;
  // r8 was reached and r9 was not, so its variable reads as empty. The refusal caught in r8 names
  // r9.
  std::vector<std::string> want = {"yes", "", "runRequest nested more than 8 deep at r9"};
  EXPECT_EQ(s.before.console_lines, want);
}

} // namespace

namespace {

TEST(CollectionSend, AssertionRowsAgreeWithTheOutcomesBruReported) {
  Collection c;
  std::filesystem::path fixture =
      std::filesystem::path(SELVOR_SOURCE_DIR) / "tests/fixtures/script/assertion_rows";
  // The two fixture files are copied into the temporary collection, because the environment added
  // next holds the peer's address, which is known only at run time.
  for (const char *f : {"opencollection.yml", "assertions.yml"})
    std::filesystem::copy_file(fixture / f, c.dir.path() / f);
  c.file("environments/E.yml", "name: E\nvariables:\n  - name: host\n    value: " +
                                   support::HttpbinPeer::shared().url("") + "\n");
  std::ifstream expected(fixture / "bru_outcomes.txt");
  // One outcome to a line, PASS or FAIL, in the order of the assertion rows.
  std::vector<std::string> want;
  for (std::string line; std::getline(expected, line);)
    want.push_back(line);
  auto s = c.send("assertions.yml", "E");
  std::vector<std::string> got;
  for (const auto &t : s.response.test_results)
    got.push_back(t.passed ? "PASS" : "FAIL");
  // Checked first and fatally, so that two lists that are both empty or cut short cannot pass as
  // equal.
  ASSERT_EQ(got.size(), 60u);
  EXPECT_EQ(got, want);
}

// The same folder through the probe's --lines, as a user would check it by hand.
TEST(CollectionSend, ProbeScriptSendLinesAgreeWithTheOutcomesBruReported) {
  Collection c;
  std::filesystem::path fixture =
      std::filesystem::path(SELVOR_SOURCE_DIR) / "tests/fixtures/script/assertion_rows";
  for (const char *f : {"opencollection.yml", "assertions.yml"})
    std::filesystem::copy_file(fixture / f, c.dir.path() / f);
  c.file("environments/E.yml", "name: E\nvariables:\n  - name: host\n    value: " +
                                   support::HttpbinPeer::shared().url("") + "\n");
  std::ifstream expected(fixture / "bru_outcomes.txt");
  std::vector<std::string> want;
  for (std::string line; std::getline(expected, line);)
    want.push_back(line);
  // Runs the built probe on the same folder and environment as the test above, which covers its
  // argument handling, its output and its exit status as well.
  std::string command = std::string(SELVOR_BIN_DIR) + "/selvor-probe script send " +
                        c.dir.path().string() + " assertions.yml --env E --lines";
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> got;
  std::string all;
  char buf[4096];
  while (fgets(buf, sizeof buf, pipe)) {
    // The whole output is kept beside the parsed words, so a failure can show what the probe
    // printed.
    all += buf;
    std::string line(buf);
    // Keeps the first word of the line, the outcome, and drops the rest: "PASS some name" becomes
    // "PASS".
    got.push_back(line.substr(0, line.find_first_of(" \n")));
  }
  // The output has been read to its end by now, so the probe is not held up on a full pipe while
  // pclose waits for it. Zero means that it exited normally with status 0.
  EXPECT_EQ(pclose(pipe), 0) << all;
  EXPECT_EQ(got, want) << all;
}

} // namespace
