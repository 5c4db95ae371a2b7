// The before-request and after-response chains over collection, folder and request scopes.
#include "script/run/script_chain.h"

#include "domain/url/request_url.h"
#include "script/run/script_objects.h"
#include "script/run_script.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::script;
using selvor::RuntimeAssertion;
using selvor::RuntimeScript;
using selvor::ScriptKind;
using selvor::ScriptSyntax;

// Runs whole chains of scripts over collection, folder and request scopes and checks what they
// leave behind: the changed request, variables, console lines, test rows and the response body.
// Before-request chains alter the request passed in and return either a result or an error, while
// after-response chains return a plain result whose failures are rows. A ChainContext carries the
// variable store from script to script and from one chain to the next, so a test that runs a
// before-request chain gives it a store first. A few tests use run_script instead, to look at one
// script alone.
ScriptScopeRecord scope(const std::vector<std::pair<ScriptKind, std::string>> &scripts,
                        std::vector<RuntimeAssertion> assertions = {}) {
  ScriptScopeRecord s;
  for (auto &[k, code] : scripts)
    s.scripts.push_back(RuntimeScript{k, code, ScriptSyntax::scrivel});
  // The list was taken by value, so it can be moved into the record without touching the caller's
  // rows.
  s.assertions = std::move(assertions);
  return s;
}

// Later tests count on these values: the body is 33 bytes long, its item has id 7, its token is
// t1, and the exchange took 12 ms.
ExchangeResponse ok_response() {
  ExchangeResponse r;
  r.status = 200;
  r.status_text = "OK";
  r.headers = {{"Content-Type", "application/json"}};
  r.body_text = R"({"items":[{"id":7}],"token":"t1"})";
  r.size = r.body_text.size();
  r.duration_ms = 12;
  return r;
}

// The variables pass inward: the collection sets base, the folder reads it and sets id, and the
// request's scripts read id. The blank script in the folder adds no line and no error.
TEST(ScriptChains, BeforeRequestScopesRunOutermostFirstAndChangeTheRequest) {
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  std::vector<ScriptScopeRecord> inherited = {
      scope({{ScriptKind::before_request, R"(set_var("base", "http://h"); log("collection");)"}}),
      scope({{ScriptKind::before_request, R"(log("folder " + get_var("base")); env_set("id", 5);)"},
             {ScriptKind::before_request, "   "}}),
  };
  // The second script reads x from the first, so the before-request scripts of one scope share
  // their top-level names. The name x-id then finds the header just set as X-Id, because header
  // names ignore case.
  auto own = scope({{ScriptKind::before_request, R"(let x = 1;)"},
                    {ScriptKind::before_request,
                     R"(log(`x=${x}`); set_header("X-Id", get_env_var("id").to_string());
                        set_header("x-id", "6"); set_param("q", "1"); set_method(" post ");)"}});
  selvor::RequestState request;
  // The placeholders name variables that exist only once the scripts have run, so they have to be
  // filled in after the chain's scripts and not before.
  request.url = "{{base}}/items/{{id}}";
  request.body = R"({"id": "{{id}}"})";
  // A disabled row with the same name shows that set_header reuses and enables a row instead of
  // adding a second. Its spelling X-Id is kept, and the last value set, 6, replaces "old".
  request.headers.push_back({"X-Id", "old", "", false});
  auto result = run_pre_request_chain(inherited, own, request, chain);
  ASSERT_TRUE(result) << result.error();
  std::vector<std::string> want = {"collection", "folder http://h", "x=1"};
  EXPECT_EQ(result->console_lines, want);
  EXPECT_EQ(request.url, "http://h/items/5");
  EXPECT_EQ(request.body, R"({"id": "5"})");
  // The script gave " post ", which is trimmed and put in capitals.
  EXPECT_EQ(request.method, "POST");
  ASSERT_EQ(request.headers.size(), 1u);
  EXPECT_EQ(request.headers[0].key, "X-Id");
  EXPECT_EQ(request.headers[0].value, "6");
  EXPECT_TRUE(request.headers[0].enabled);
  ASSERT_EQ(request.params.size(), 1u);
  // The script stored the number 5, and the store gives it back as a text.
  EXPECT_EQ(*chain.store->snapshot()->environment.find("id"), "5");
}

// Header objects give rows in order; clear_headers and repopulate_headers drop the rows set so
// far and remove each header the request holds, whether as a map or as key/value rows.
TEST(ScriptChains, HeaderObjectsAndClearHeadersRecordTheirRows) {
  // Sets are ordered pairs rather than a map, so B and b can stand side by side and the order of
  // the calls can be checked.
  struct Case {
    const char *script;
    NamePairs sets;
    std::vector<std::string> removals;
  };
  // A map with key or name beside value is one row, while any other map gives one row per member,
  // with numbers and booleans turned into texts. Lists may be nested, and a name without a value
  // gives an empty one. "a:b:c" becomes the name a with the value b:c. Clearing drops what was set
  // earlier but not what comes later, so D and z survive. repopulate_headers clears first and then
  // adds its own rows.
  const Case cases[] = {
      {R"(set_header_object(#{A: 1, B: true}); set_header_object([#{key: "X", value: 2}, #{C: 3}]);
          set_header_object(5);)",
       {{"A", "1"}, {"B", "true"}, {"X", "2"}, {"C", "3"}},
       {}},
      {R"(set_header_object(#{A: 1}); clear_headers(#{headers: #{M: "1", N: "2"}});)",
       {},
       {"M", "N"}},
      {R"(set_header_object(#{A: 1});
          clear_headers(#{headers: [#{key: "H1", value: "a"}, #{name: "H2", value: "b"}]});
          set_header_object(#{D: "4"});)",
       {{"D", "4"}},
       {"H1", "H2"}},
      {R"(set_headers(#{}); set_headers(#{B: 1, b: "x"}); set_header("A", "1");
          repopulate_headers(#{headers: #{M: "1"}},
                             [#{key: "K1", value: "v1"}, #{name: "K2", value: 3}, #{E: true}]);
          set_header("z", "2");)",
       {{"K1", "v1"}, {"K2", "3"}, {"E", "true"}, {"z", "2"}},
       {"M"}},
      {R"(set_headers(#{B: 1, b: "x"});)", {{"B", "1"}, {"b", "x"}}, {}},
      // A text is one "Name: value" line, cut at its first colon; one without a colon, like a
      // number or a boolean, gives no row.
      {R"(set_header_object("Content-Type: application/json");
          set_header_object(["a:b:c", #{key: "X-Id", value: 7}, "no colon",
                             [#{name: "N"}, "  X-T :  v  "]]);
          set_header_object(5); set_header_object(true);)",
       {{"Content-Type", "application/json"}, {"a", "b:c"}, {"X-Id", "7"}, {"N", ""}, {"X-T", "v"}},
       {}},
      {R"(repopulate_headers(#{headers: #{M: "1"}}, "Accept: */*");)", {{"Accept", "*/*"}}, {"M"}},
  };
  for (const Case &c : cases) {
    // Run alone, the script's header changes can be read as recorded, with sets and removals
    // apart, before they are merged into the rows of a request.
    const auto run = run_script(c.script);
    // Checked along with the rows because a script that failed early could also leave an empty
    // list of sets or removals.
    EXPECT_EQ(first_error(run), "") << c.script;
    EXPECT_EQ(run.pending.header_sets, c.sets) << c.script;
    EXPECT_EQ(run.pending.header_removals, c.removals) << c.script;
  }
}

// set_url keeps the query rows; a URL given to the request object carries its own query.
TEST(ScriptChains, TheQueryRowsStayUnderSetUrlAndGoUnderANewObjectUrl) {
  struct Case {
    ScriptSyntax syntax;
    const char *script;
    const char *url;
    std::size_t params;
  };
  // The scrivel call changes only the address, so the row a=1 is still appended. The object URLs
  // bring b=2 in their own text and the old row goes. Setting the URL to what getUrl gave must
  // change nothing: the query it contains is the row's own and must not appear twice.
  const Case cases[] = {
      {ScriptSyntax::scrivel, R"(set_url("http://h/new");)", "http://h/new?a=1", 1},
      {ScriptSyntax::bruno, R"(req.setUrl("http://h/new?b=2");)", "http://h/new?b=2", 0},
      {ScriptSyntax::bruno, "req.setUrl(req.getUrl());", "http://h/old?a=1", 1},
      {ScriptSyntax::postman, R"(pm.request.url = "http://h/new?b=2";)", "http://h/new?b=2", 0},
  };
  for (const Case &c : cases) {
    ChainContext chain;
    chain.store = selvor::new_variable_scopes();
    selvor::RequestState request;
    request.url = "http://h/old";
    request.params = {{"a", "1", "", true}};
    // The outer braces hold the list of scripts and then an empty list of assertions.
    const ScriptScopeRecord own{{{ScriptKind::before_request, c.script, c.syntax}}, {}};
    auto result = run_pre_request_chain({}, own, request, chain);
    ASSERT_TRUE(result) << c.script << ": " << result.error();
    // The joined URL cannot show where its query came from, since ?b=2 may be in the address or in
    // a row. The count of rows on the next line tells the two apart.
    EXPECT_EQ(selvor::request_url_with_query(request), c.url) << c.script;
    EXPECT_EQ(request.params.size(), c.params) << c.script;
  }
}

// One request and one chain context serve all the runs below, so the variables stored by one run
// are still there for the next.
TEST(ScriptChains, AFailingBeforeRequestScriptEndsTheChain) {
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  // The scripts that log "never" stand both after the failing one in the same folder and in the
  // request's own scope, so the chain has to stop at both levels.
  std::vector<ScriptScopeRecord> inherited = {
      scope({{ScriptKind::before_request, R"(throw "no token";)"},
             {ScriptKind::before_request, R"(log("never");)"}})};
  auto own = scope({{ScriptKind::before_request, R"(log("never");)"}});
  selvor::RequestState request;
  auto result = run_pre_request_chain(inherited, own, request, chain);
  ASSERT_FALSE(result);
  // Only the start is compared, so whatever follows the message is left open.
  EXPECT_TRUE(result.error().message.starts_with("before-request script: Runtime error: no token"))
      << result.error();

  // Skipping is a success and not an error: the result exists and has its flag set, yet the
  // request's own script does not run, as the empty console shows.
  auto skip = run_pre_request_chain({scope({{ScriptKind::before_request, "skip_request();"}})}, own,
                                    request, chain);
  ASSERT_TRUE(skip);
  EXPECT_TRUE(skip->skip);
  EXPECT_TRUE(skip->console_lines.empty());

  // newman sends the request all the same: the error is a failed row, the later scopes run
  // and what the script set before it stands.
  auto foreign = run_pre_request_chain(
      {ScriptScopeRecord{{RuntimeScript{ScriptKind::before_request,
                                        "pm.environment.set('seen', 'yes');\n"
                                        "throw new TypeError('no token');",
                                        ScriptSyntax::postman}},
                         {}}},
      ScriptScopeRecord{
          {RuntimeScript{ScriptKind::before_request, "console.log('own');", ScriptSyntax::postman}},
          {}},
      request, chain);
  ASSERT_TRUE(foreign) << foreign.error();
  // An unset error tells this case from the Bruno one below, where the failure is reported in this
  // field and not as a row.
  EXPECT_FALSE(foreign->error);
  ASSERT_EQ(foreign->test_results.size(), 1u);
  EXPECT_EQ(foreign->test_results[0].name, "before-request script");
  EXPECT_FALSE(foreign->test_results[0].passed);
  // A failed script's row keeps the name of the error in front of its message.
  EXPECT_EQ(foreign->test_results[0].error, "TypeError: no token");
  EXPECT_EQ(foreign->console_lines, std::vector<std::string>{"own"});
  // The pointer must be known to be set before the next line reads through it.
  ASSERT_TRUE(chain.store->snapshot()->environment.find("seen"));
  EXPECT_EQ(*chain.store->snapshot()->environment.find("seen"), "yes");

  // The Bruno runner leaves the request unsent but keeps what the script set and chose.
  auto bruno = run_pre_request_chain(
      {ScriptScopeRecord{{RuntimeScript{ScriptKind::before_request,
                                        "bru.setEnvVar('token', 't');\n"
                                        "bru.runner.setNextRequest('login');\n"
                                        "throw new Error('no token');",
                                        ScriptSyntax::bruno}},
                         {}}},
      own, request, chain);
  // A throw thus has three forms, depending on the syntax: scrivel gives no result at all, Postman
  // a result with a failed row, and Bruno a result whose error is set. Code that handles a chain
  // has to look at both the result and its error field.
  ASSERT_TRUE(bruno) << bruno.error();
  EXPECT_EQ(bruno->error, "before-request script: Error: no token");
  // The next request was chosen before the throw and must outlive it, as must the variable checked
  // below.
  EXPECT_EQ(bruno->next.name, "login");
  // The request's own script would have logged "never", so an empty console means that it did not
  // run.
  EXPECT_TRUE(bruno->console_lines.empty());
  ASSERT_TRUE(chain.store->snapshot()->environment.find("token"));
  EXPECT_EQ(*chain.store->snapshot()->environment.find("token"), "t");

  // Two syntaxes within one scope are refused with an error for the whole chain. The nullopt
  // stands for a request that has no scope of its own.
  auto mixed = run_pre_request_chain(
      {ScriptScopeRecord{
          {RuntimeScript{ScriptKind::before_request, "log(1);", ScriptSyntax::scrivel},
           RuntimeScript{ScriptKind::before_request, "pm.x", ScriptSyntax::bruno}},
          {}}},
      std::nullopt, request, chain);
  ASSERT_FALSE(mixed);
  EXPECT_EQ(
      mixed.error(),
      "before-request script: the before-request scripts of one folder must share one syntax");
}

// The rows come out in phases: the request's after-response scripts, its assertions, its tests,
// and then the collection's tests. The scopes thus run from the inside outwards, the reverse of
// the order before the request.
TEST(ScriptChains, AfterResponseRowsComeInScopeAndPhaseOrder) {
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  // Both tiers hold the same text, so the row with {{want}} does not depend on which of them is
  // asked first.
  chain.store->update([](selvor::VariableScopes &s) {
    s.environment.set("want", "7");
    s.request.set("want", "7");
  });
  // This passes only if it runs after the request's own script has set seen, and only if that
  // variable outlives the throw that follows it.
  std::vector<ScriptScopeRecord> inherited = {
      scope({{ScriptKind::tests, R"(test("collection test", get_var("seen") == "yes");)"}}),
  };
  // The first script fails after its work is done, and the second still runs. Unlike
  // before-request scripts, the two do not share top-level names, so top is not defined in the
  // second. The last assertion has its final flag set and gives no row.
  auto own = scope(
      {{ScriptKind::after_response, R"(let top = 1; set_var("seen", "yes"); throw "broken";)"},
       {ScriptKind::after_response,
        R"(test("second row sees no top", !is_def_var("top")); test("var", get_var("seen") == "yes");)"},
       {ScriptKind::tests,
        R"(test("status", res.status == 200); test("id", res.body.items[0].id == 7);)"}},
      {RuntimeAssertion{"res.status", "eq", "201", "", false},
       RuntimeAssertion{"res.body.items[0].id", "equals", "{{want}}", "", false},
       RuntimeAssertion{"res.body.missing", "isUndefined", std::nullopt, "", false},
       RuntimeAssertion{"res.status", "eq", "200", "", true}});
  auto result =
      run_post_response_chain(inherited, own, ok_response(), selvor::RequestState{}, chain);
  std::vector<std::string> names;
  for (const auto &t : result.test_results)
    names.push_back(t.name + (t.passed ? " pass" : " fail"));
  // The name of the assertion on the id still shows {{want}}, although the comparison used 7.
  // Names keep the text as written and only the value is filled in.
  std::vector<std::string> want = {"after-response script fail",
                                   "second row sees no top pass",
                                   "var pass",
                                   "res.status eq 201 fail",
                                   "res.body.items[0].id equals {{want}} pass",
                                   "res.body.missing isUndefined pass",
                                   "status pass",
                                   "id pass",
                                   "collection test pass"};
  EXPECT_EQ(names, want);
  // Index 3 is the first assertion, after the three rows of the two after-response scripts.
  EXPECT_EQ(result.test_results[3].error, "expected 200 to equal 201");
  EXPECT_NE(result.test_results[0].error->find("broken"), std::string::npos);
  // The local "seen" was promoted to the environment tier for the next requests of the run.
  ASSERT_FALSE(result.promoted.empty());
  // The promoted list holds positions in the change log and not names, so the entry is looked up
  // through it. Scope 2 is the environment tier.
  EXPECT_EQ(result.change_log[result.promoted[0]].name, "seen");
  EXPECT_EQ(result.change_log[result.promoted[0]].scope, 2);
}

// Postman names the item a script belongs to as the location's current name.
TEST(ScriptChains, EachScopesScriptsRunAtTheirOwnLocation) {
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  chain.base.info.request_name = "r";
  // The path runs from the collection to the request, and its parts line up with the scopes given
  // to the chain: c and f are the two inherited ones and r is the request's own.
  chain.base.info.location = {"c", "f", "r"};
  // The same code is used in all scopes, so the lines printed can differ only by the scope they
  // ran in.
  auto postman = [](ScriptKind kind) {
    ScriptScopeRecord s;
    s.scripts.push_back(RuntimeScript{
        kind, "console.log(pm.execution.location.current, String(pm.execution.location));",
        ScriptSyntax::postman});
    return s;
  };
  // The first list is the order before the request, from the outside in, and the second the order
  // after the response, from the inside out. The full path is the same on all lines, since only
  // the current name moves.
  const std::vector<std::vector<std::string>> want = {{"c c,f,r", "f c,f,r", "r c,f,r"},
                                                      {"r c,f,r", "f c,f,r", "c c,f,r"}};
  std::vector<ScriptScopeRecord> inherited = {postman(ScriptKind::before_request),
                                              postman(ScriptKind::before_request)};
  selvor::RequestState request;
  auto before =
      run_pre_request_chain(inherited, postman(ScriptKind::before_request), request, chain);
  ASSERT_TRUE(before) << before.error();
  EXPECT_EQ(before->console_lines, want[0]);
  // The chains pick scripts by kind, so the inherited scopes are filled again with tests for the
  // second run.
  inherited = {postman(ScriptKind::tests), postman(ScriptKind::tests)};
  auto after =
      run_post_response_chain(inherited, postman(ScriptKind::tests), ok_response(), request, chain);
  EXPECT_EQ(after.console_lines, want[1]);
}

// A body a Bruno script sets through res is what the later scripts see and what the chain
// gives back for the response.
TEST(ScriptChains, ABodySetThroughResIsTheBodyOfTheLaterScripts) {
  // The set column is JavaScript source pasted into the call, so the word undefined there is the
  // value itself and not a text.
  struct Case {
    const char *set;
    const char *seen;
    const char *body;
    ResponseBodyState state;
  };
  // Null and undefined both leave an empty body text, and only the state tells them apart. An
  // object is kept as compact JSON, so { a: [1] } becomes {"a":[1]}, with text as its state.
  const Case cases[] = {
      {"null", "object null", "", ResponseBodyState::null},
      {"undefined", "undefined undefined", "", ResponseBodyState::undefined},
      {"\"plain\"", "string \"plain\"", "plain", ResponseBodyState::text},
      {"{ a: [1] }", "object {\"a\":[1]}", "{\"a\":[1]}", ResponseBodyState::text},
  };
  for (const Case &c : cases) {
    ChainContext chain;
    chain.store = selvor::new_variable_scopes();
    auto bruno = [](ScriptKind kind, std::string code) {
      return RuntimeScript{kind, std::move(code), ScriptSyntax::bruno};
    };
    ScriptScopeRecord own;
    // The second script belongs to the same scope and wraps the JSON in String, because
    // JSON.stringify gives undefined for undefined.
    own.scripts = {
        bruno(ScriptKind::after_response, std::string("res.setBody(") + c.set + ");"),
        bruno(ScriptKind::after_response,
              "console.log(typeof res.getBody(), String(JSON.stringify(res.getBody())));")};
    std::vector<ScriptScopeRecord> inherited(1);
    // The collection's tests run last, so this line shows that the new body also passes from one
    // scope to the next.
    inherited[0].scripts = {bruno(ScriptKind::tests, "console.log(typeof res.body);")};
    auto result =
        run_post_response_chain(inherited, own, ok_response(), selvor::RequestState{}, chain);
    ASSERT_EQ(result.console_lines.size(), 2u) << c.set;
    EXPECT_EQ(result.console_lines[0], c.seen) << c.set;
    // The part of seen before its first blank is the type, so "object null" is expected to give
    // "object" here.
    EXPECT_EQ(result.console_lines[1], std::string(c.seen).substr(0, std::string(c.seen).find(' ')))
        << c.set;
    // Even an empty body has to be present as a new one, and the next line reads through it.
    ASSERT_TRUE(result.new_body) << c.set;
    EXPECT_EQ(*result.new_body, c.body);
    EXPECT_EQ(result.new_body_state, c.state) << c.set;
  }
  // No setBody: no new body.
  ChainContext chain;
  auto result = run_post_response_chain({}, scope({{ScriptKind::tests, R"(test("x", true);)"}}),
                                        ok_response(), {}, chain);
  // The body is absent here and not empty, since an empty text is already what a body set to null
  // gives.
  EXPECT_FALSE(result.new_body);
}

// pm.request is made on a script's first read: a script sees the request as the scripts
// before it left it, one that never reads it changes nothing, and each read is one object.
TEST(ScriptChains, ThePostmanRequestIsTheOneTheEarlierScriptsLeft) {
  auto postman = [](ScriptKind kind, std::string code) {
    return RuntimeScript{kind, std::move(code), ScriptSyntax::postman};
  };
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  std::vector<ScriptScopeRecord> inherited(1);
  // Gives the request an address with a query and a header that both have to reach the scripts
  // after it.
  inherited[0].scripts = {postman(ScriptKind::before_request,
                                  R"(pm.request.url = "http://h/changed?q=1";
                                     pm.request.headers.add({key: "X-A", value: "a"});)")};
  ScriptScopeRecord own;
  // The first of these scripts does not touch pm.request. If the request were written back from a
  // stale copy after it, the changes of the folder's script would be lost before the last script
  // could print them.
  own.scripts = {postman(ScriptKind::before_request, R"(pm.environment.set("untouched", "1");)"),
                 postman(ScriptKind::before_request,
                         R"(const r = pm.request;
                 r.method = "PUT";
                 console.log(r === pm.request, pm.request.method, pm.request.url.toString(),
                             pm.request.headers.get("X-A"), Object.keys(pm).includes("request"),
                             typeof pm.response);)")};
  selvor::RequestState request;
  request.url = "http://h/old";
  // No script mentions the body, so finding it unchanged at the end shows that changes to other
  // parts leave it alone.
  request.body = "kept";
  auto result = run_pre_request_chain(inherited, own, request, chain);
  ASSERT_TRUE(result) << result.error();
  // The values follow the order of the console.log arguments. PUT was set through r and is read
  // through pm.request, so both are one object. The request is listed among pm's keys, and there
  // is no response yet before the send.
  const std::vector<std::string> seen = {"true PUT http://h/changed?q=1 a true undefined"};
  EXPECT_EQ(result->console_lines, seen);
  EXPECT_EQ(selvor::request_url_with_query(request), "http://h/changed?q=1");
  EXPECT_EQ(request.method, "PUT");
  EXPECT_EQ(request.body, "kept");
  ASSERT_EQ(request.headers.size(), 1u);
  EXPECT_EQ(request.headers[0].key, "X-A");
  EXPECT_EQ(request.headers[0].value, "a");

  // The response, read twice, is one object over one body.
  ChainContext after;
  own.scripts = {postman(ScriptKind::tests,
                         R"(const r = pm.response;
                            console.log(r === pm.response, pm.response.json().token,
                                        r.json().token, pm.response.headers.get("content-type"));)")};
  auto tests = run_post_response_chain({}, own, ok_response(), request, after);
  // The token is read through json() twice, so reading the body does not use it up. The header is
  // found although the script spells its name in small letters.
  const std::vector<std::string> read = {"true t1 t1 application/json"};
  EXPECT_EQ(tests.console_lines, read);
}

// A Postman script's plain `req` and `info` and its pm objects are copies of their own: a
// change made through one is not seen through the other.
TEST(ScriptChains, ThePlainRequestIsNotThePostmanOne) {
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  ScriptScopeRecord own;
  // Each write has a try of its own, so the test holds whether a write is refused or changes only
  // the copy, and one refusal does not skip the writes after it.
  own.scripts = {RuntimeScript{ScriptKind::before_request,
                               R"(try { req.headers["x-b"] = "b"; } catch (e) {}
                                  try { req.headerRows.push({key: "X-B", value: "b"}); } catch (e) {}
                                  try { info.eventName = "changed"; } catch (e) {}
                                  console.log(pm.request.headers.has("X-B"), pm.info.eventName,
                                              req.method === pm.request.method);)",
                               ScriptSyntax::postman}};
  selvor::RequestState request;
  request.url = "http://h/old";
  auto result = run_pre_request_chain({}, own, request, chain);
  ASSERT_TRUE(result) << result.error();
  // The header is absent from pm.request, the event name is unchanged, and the method reads the
  // same through both names.
  const std::vector<std::string> seen = {"false prerequest true"};
  EXPECT_EQ(result->console_lines, seen);
  // The pushed row must not reach the request that is sent either, not only stay out of
  // pm.request.
  EXPECT_TRUE(request.headers.empty());
}

TEST(ScriptChains, AFailedExchangeRunsNoAfterResponseScripts) {
  ChainContext chain;
  auto r = ok_response();
  // The status and body are still those of a good response, so the error alone has to stop the
  // scripts. Had the test run, it would have given a row.
  r.error = "Couldn't connect";
  auto result = run_post_response_chain({}, scope({{ScriptKind::tests, R"(test("x", true);)"}}), r,
                                        selvor::RequestState{}, chain);
  EXPECT_TRUE(result.test_results.empty());
}

// pm.response reads the chain's exchange itself; it must read as it does over the exchange's
// res map, whatever the exchange holds, and after an earlier script set the body.
TEST(ScriptChains, PmResponseReadsTheExchangeAsItReadsItsResMap) {
  // All readings go into one JSON line, so comparing two lines compares all of them at once. The
  // fallback to 0 gives have.status a number when the exchange has no status.
  const std::string code = R"(const r = pm.response;
console.log(JSON.stringify({code: r.code, status: r.status, time: r.responseTime,
  size: r.responseSize, text: r.text(), reason: r.reason(), sizes: r.size(),
  headers: r.headers.toObject(), server: r.headers.get('server'), count: r.headers.count(),
  details: r.details(), json: JSON.stringify(r.toJSON().header), body: r.body,
  legacy: [responseCode, responseBody, responseHeaders, responseTime]}));
pm.test('status', () => pm.response.to.have.status(r.code || 0));
pm.test('header', () => pm.response.to.have.header('Server'));)";
  auto full = ok_response();
  // The cookie name appears twice in different case, which shows where headers are merged by name
  // and where each row is kept.
  full.headers = {{"Server", "nginx/1.22.1"},
                  {"Content-Type", "application/json"},
                  {"Set-Cookie", "a=1; Path=/"},
                  {"set-cookie", "b=2"}};
  // Stands for a response with nothing but its code and headers. The size is a field of its own
  // and has to be reset together with the text.
  auto no_text = full;
  no_text.status = 404;
  no_text.status_text.clear();
  no_text.body_text = "";
  no_text.size = 0;
  auto no_status = full;
  no_status.status.reset();
  // The text is left in place while the state says null, so any reader that looks only at the text
  // gives itself away.
  auto nulled = full;
  nulled.body_state = ResponseBodyState::null;
  const RuntimeScript row{ScriptKind::tests, code, ScriptSyntax::postman};
  // Each response is run through two routes, the chain and the single script over the res map,
  // with a fresh context for each so that neither sees what the other left.
  for (const ExchangeResponse &response : {full, no_text, no_status, nulled}) {
    ChainContext chain;
    ScriptScopeRecord own;
    own.scripts = {row};
    auto from_exchange = run_post_response_chain({}, own, response, selvor::RequestState{}, chain);
    ChainContext alone;
    auto from_map = run_post_response_script(row, build_res_object(response),
                                             selvor::RequestState{}, alone.base.tiers, alone);
    // Two runs that both failed before printing would have equal, empty consoles, so one line is
    // required first.
    ASSERT_EQ(from_exchange.console_lines.size(), 1u);
    EXPECT_EQ(from_exchange.console_lines, from_map.console_lines);
    // The loop indexes both lists by the length of one, so unequal lengths must end the test here.
    ASSERT_EQ(from_exchange.test_results.size(), from_map.test_results.size());
    for (std::size_t i = 0; i < from_map.test_results.size(); ++i) {
      EXPECT_EQ(from_exchange.test_results[i].passed, from_map.test_results[i].passed);
      EXPECT_EQ(from_exchange.test_results[i].error, from_map.test_results[i].error);
    }
  }
  // Agreement between the two routes would not notice an error they share, so the output for the
  // full response is also compared with a written text.
  ChainContext chain;
  ScriptScopeRecord own;
  own.scripts = {row};
  auto seen = run_post_response_chain({}, own, full, selvor::RequestState{}, chain);
  // The header size of 115 adds up from 17 bytes for the line HTTP/1.1 200 OK, 96 for the four
  // headers with their line ends, and 2 for the closing blank line. With the body's 33 bytes the
  // total is 148. toObject puts names in small letters and joins both cookies in a list, while the
  // legacy responseHeaders keeps the two spellings apart.
  EXPECT_EQ(seen.console_lines.at(0),
            R"({"code":200,"status":"OK","time":12,"size":33,"text":"{\"items\":[{\"id\":7}],)"
            R"(\"token\":\"t1\"}","reason":"OK","sizes":{"body":33,"header":115,"total":148},)"
            R"("headers":{"server":"nginx/1.22.1","content-type":"application/json",)"
            R"("set-cookie":["a=1; Path=/","b=2"]},"server":"nginx/1.22.1","count":4,)"
            R"("details":{"name":"OK","detail":"OK","code":200,"standardName":"OK"},)"
            R"("json":"[{\"key\":\"Server\",\"value\":\"nginx/1.22.1\"},{\"key\":)"
            R"(\"Content-Type\",\"value\":\"application/json\"},{\"key\":\"Set-Cookie\",)"
            R"(\"value\":\"a=1; Path=/\"},{\"key\":\"set-cookie\",\"value\":\"b=2\"}]",)"
            R"("body":"{\"items\":[{\"id\":7}],\"token\":\"t1\"}",)"
            R"("legacy":[{"name":"OK","detail":"OK","code":200,"standardName":"OK"},)"
            R"("{\"items\":[{\"id\":7}],\"token\":\"t1\"}",)"
            R"({"Server":"nginx/1.22.1","Content-Type":"application/json",)"
            R"("Set-Cookie":"a=1; Path=/","set-cookie":"b=2"},12]})");
  // A body an earlier script set is the body pm.response reads.
  own.scripts = {
      RuntimeScript{ScriptKind::after_response, R"(res.setBody("plain");)", ScriptSyntax::bruno},
      RuntimeScript{ScriptKind::tests,
                    "console.log(pm.response.text(), pm.response.responseSize, "
                    "pm.response.size().total, responseBody);",
                    ScriptSyntax::postman}};
  auto after_set = run_post_response_chain({}, own, full, selvor::RequestState{}, chain);
  // The sizes follow the new body: "plain" has 5 bytes, and with the same 115 bytes of headers the
  // total is 120. The legacy responseBody changes with it.
  EXPECT_EQ(after_set.console_lines, std::vector<std::string>{"plain 5 120 plain"});
}

// A Postman script's req and info constants, the legacy request and pm.request and pm.info
// all read the request and the run as the run began, before the send and after it.
TEST(ScriptChains, APostmanRunsRequestReadsAlikeThroughEachName) {
  // One text serves both phases, so a difference between the two outputs can only come from the
  // phase itself.
  const std::string code =
      R"(console.log(req.url, req.method, req.headers['x-a'], req.body, info.requestName,
  request.url, request.method, JSON.stringify(request.headers), pm.request.url.toString(),
  pm.request.method, pm.request.headers.get('X-A'), pm.info.requestName, pm.info.eventName);)";
  selvor::RequestState request;
  request.url = "http://h/p?q=1";
  request.method = "POST";
  request.body = "b";
  request.headers = {{"X-A", "a", "", true}};
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  chain.base.info.request_name = "Named";
  ScriptScopeRecord own;
  own.scripts = {RuntimeScript{ScriptKind::before_request, code, ScriptSyntax::postman}};
  auto before = run_pre_request_chain({}, own, request, chain);
  ASSERT_TRUE(before) << before.error();
  // The same request goes in again after the first chain. The script only reads, so the expected
  // values stay the same.
  own.scripts = {RuntimeScript{ScriptKind::tests, code, ScriptSyntax::postman}};
  auto after = run_post_response_chain({}, own, ok_response(), request, chain);
  // The legacy request is read three times but warns once per run. The warning comes first because
  // the arguments are evaluated before console.log prints its own line.
  const std::string warning = "[WARN] Using \"request\" is deprecated. Use \"pm.request\" instead.";
  // Ends in a blank so that the event name, the one value that differs between the phases, can be
  // appended.
  const std::string read = "http://h/p?q=1 POST a b Named http://h/p?q=1 POST {\"x-a\":\"a\"} "
                           "http://h/p?q=1 POST a Named ";
  EXPECT_EQ(before->console_lines, (std::vector<std::string>{warning, read + "prerequest"}));
  EXPECT_EQ(after.console_lines, (std::vector<std::string>{warning, read + "test"}));
}

} // namespace

// bru names a failed test by its error's message alone, also when the test failed later; the
// row of a failed script keeps the error's name, and a message is stripped only once.
TEST(ScriptChains, BrunoTestRowsLoseTheirErrorNameHoweverTheyFailed) {
  // Five ways to fail: at once, by a thrown error, after an await, inside a timer of a test that
  // waits for done, and in a timer outside any test. The message "TypeError: inner" looks like a
  // name and a message itself, so stripping it twice would leave only "inner".
  const std::string script = R"(test("sync", function() { expect(1).to.equal(2); });
test("thrown", function() { throw new Error("TypeError: inner"); });
test("async", async function() { await new Promise(r => setTimeout(r, 1)); throw new RangeError("later"); });
test("timer", function(done) { setTimeout(() => { throw new Error("in timer"); }, 1); });
setTimeout(() => { throw new TypeError("at the end"); }, 5);)";
  // The last row belongs to the script and not to a test, which is why it keeps "TypeError: "
  // while the RangeError of the async test has lost its name.
  const std::vector<std::pair<std::string, std::string>> after = {
      {"sync", "expected 1 to equal 2"},
      {"thrown", "TypeError: inner"},
      {"async", "later"},
      {"timer", "in timer"},
      {"tests script", "TypeError: at the end"}};
  // The run has to wait for its timers, since the last error is thrown only after 5 ms and must
  // still give a row.
  auto tests = run_script(script, ScriptKind::tests, nullptr, {}, ScriptSyntax::bruno);
  std::vector<std::pair<std::string, std::string>> seen;
  for (const auto &t : tests.result.test_results)
    seen.emplace_back(t.name, t.error.value_or(""));
  EXPECT_EQ(seen, after);
  auto before = run_script(script, ScriptKind::before_request, nullptr, {}, ScriptSyntax::bruno);
  seen.clear();
  for (const auto &t : before.result.test_results)
    seen.emplace_back(t.name, t.error.value_or(""));
  // The four tests read the same before the request, but the error of the late timer gives no row
  // among them, so the last expected entry is left out.
  EXPECT_EQ(seen, std::vector(after.begin(), after.end() - 1));
}

// A script that leaves the headers alone leaves the header rows as they were written: rebuilt
// from pm.request's list or Bruno's header map they would lose a repeated name and the
// descriptions.
TEST(ScriptChains, HeaderRowsTheScriptLeftAloneStayAsWritten) {
  // The rows hold what a rebuild could lose: a repeated name, a description and a disabled row.
  const std::vector<selvor::KeyValue> rows = {
      {"X-A", "1", "first", true}, {"X-A", "2", "", true}, {"X-Off", "0", "kept off", false}};
  // Both syntaxes give scripts a request object with headers of its own, so both could write them
  // back without need.
  for (auto syntax : {ScriptSyntax::postman, ScriptSyntax::bruno}) {
    ChainContext chain;
    chain.store = selvor::new_variable_scopes();
    ScriptScopeRecord own;
    own.scripts = {
        RuntimeScript{ScriptKind::before_request, R"(console.log("read only");)", syntax}};
    selvor::RequestState request;
    request.url = "http://h/x";
    request.headers = rows;
    auto result = run_pre_request_chain({}, own, request, chain);
    ASSERT_TRUE(result) << result.error();
    // Whole rows are compared, so order, descriptions and the enabled flags count as well as names
    // and values.
    EXPECT_EQ(request.headers, rows) << static_cast<int>(syntax);
  }
}

// As in Postman's sandbox, `pm` is a variable a script may assign.
TEST(ScriptChains, APostmanScriptMayAssignPm) {
  // If pm were a constant, the assignment would throw and the line would not be printed.
  auto run = run_script("pm = 1; console.log(typeof pm);", ScriptKind::before_request, nullptr, {},
                        ScriptSyntax::postman);
  EXPECT_EQ(first_error(run), "");
  EXPECT_EQ(run.result.console_lines, std::vector<std::string>{"number"});
}

// Bruno's request object's changes come first and the script's own request calls after
// them, in whatever order the script made them.
TEST(ScriptChains, TheScriptsOwnRequestCallsWinOverBrunosRequestObject) {
  // Taken in the order written, the object's later calls would win and leave PUT, "object" and a
  // header X-B. Applied first instead, they are overridden: the method becomes PATCH, X-A becomes
  // "own", and the removal takes out the X-B that the object had added. X-C has no rival call and
  // stays.
  const char *code = R"(set_method("PATCH"); set_header("X-A", "own"); remove_header("X-B");
req.setMethod("put"); req.setHeader("X-A", "object"); req.setHeader("X-B", "b"); req.setHeader("X-C", "c");)";
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  ScriptScopeRecord own;
  own.scripts = {RuntimeScript{ScriptKind::before_request, code, ScriptSyntax::bruno}};
  selvor::RequestState request;
  request.url = "http://h/x";
  request.headers = {{"X-A", "old", "", true}};
  auto result = run_pre_request_chain({}, own, request, chain);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(request.method, "PATCH");
  std::vector<std::pair<std::string, std::string>> headers;
  for (const auto &h : request.headers)
    headers.emplace_back(h.key, h.value);
  // X-A keeps the place of the row it replaces, and X-C is added after it.
  const std::vector<std::pair<std::string, std::string>> want = {{"X-A", "own"}, {"X-C", "c"}};
  EXPECT_EQ(headers, want);
}
