/*
 * Writes requests, folder files and auth blocks back as YAML and compares the result exactly in
 * most tests. The usual path is to decode an existing file into a RequestFileInput, edit the
 * request in it and render again; the writer answers with an error, with nothing when no change is
 * needed, or with the full new text. An edit should touch its own lines and leave the comments,
 * quotes, indentation and unknown keys around it. Several tests feed a saved text back as the next
 * existing file, or decode it once more to see that nothing was lost.
 */
#include "domain/opencollection/auth_block.h"
#include "domain/opencollection/oc_read.h"
#include "domain/opencollection/request_read.h"
#include "domain/opencollection/request_write.h"
#include "domain/opencollection/scope_write.h"
#include "domain/opencollection/text_patch.h"
#include "domain/records/request_secrets.h"
#include "domain/text/blank.h"
#include "domain/url/request_url.h"
#include "domain/yaml/yaml_parse.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <functional>
#include <sstream>

namespace selvor::opencollection {
namespace {

namespace fs = std::filesystem;

// Starts from the request the file itself decodes to, so whatever is rendered later comes from the
// test's own edit. The name has to equal the one in the file, otherwise a rename is rendered too;
// a file without a name takes the fallback r, so the default suits it as well.
RequestFileInput input_for(const std::string &existing, std::string name = "r") {
  RequestFileInput in;
  in.name = std::move(name);
  in.fallback_name = "r";
  in.existing = existing;
  auto old = decode_existing_request(existing, AuthState{}, "r");
  // A fatal assertion is not possible in a function that returns a value. When decoding fails, the
  // test is marked as failed and goes on with a default request.
  EXPECT_TRUE(old) << existing;
  if (old) {
    in.request = old->second;
  }
  return in;
}

// For cases that must write something. The result has two layers: the outer one tells failure, the
// inner one is empty when there is nothing to write, and both count as test failures here. An
// empty string is returned then, so the caller's comparison still runs and names its case.
std::string render(const RequestFileInput &in) {
  auto text = render_request_file(in);
  EXPECT_TRUE(text) << text.error();
  EXPECT_TRUE(text && *text) << "expected a change";
  return text && *text ? **text : std::string();
}

TEST(RenderRequestFile, UnchangedRequestWritesNothing) {
  auto in = input_for("# mine\ninfo:\n  name: r\nhttp:\n  method: GET\n  url: x\nunknown: [1]\n");
  auto text = render_request_file(in);
  ASSERT_TRUE(text);
  // Nothing to write is an empty inner value, not a copy of the same text, so a caller can leave
  // the file alone.
  EXPECT_FALSE(*text);
}

TEST(RenderRequestFile, PatchesOnlyTheChangedLines) {
  struct Case {
    const char *what;
    std::string existing;
    // A plain function pointer, so the lambdas below cannot capture; what a case needs has to be
    // written inside it.
    void (*change)(RequestState &);
    std::string expected;
  };
  // The time-out case shows why unedited values must not be written from the state: 1500 ms
  // decodes to 2 seconds, and writing that back would give 2000. Quoted values keep their kind of
  // quotes, with inner ones escaped or doubled: it's becomes it''s between single quotes. A plain
  // value changed to 12 gets quotes, because without them it would read as a number.
  const Case cases[] = {
      {"url in a four-space block, comment and unknown keys kept",
       "info:\n    name: r\n# top\nhttp:\n    method: GET\n    # the address\n    url: a\n    "
       "x-mine: 1\n"
       "\nextra: keep\n",
       [](RequestState &r) { r.url = "b"; },
       "info:\n    name: r\n# top\nhttp:\n    method: GET\n    # the address\n    url: b\n    "
       "x-mine: 1\n"
       "\nextra: keep\n"},
      {"CRLF line endings are kept", "info:\r\n  name: r\r\nhttp:\r\n  method: GET\r\n  url: a\r\n",
       [](RequestState &r) { r.url = "b"; },
       "info:\r\n  name: r\r\nhttp:\r\n  method: GET\r\n  url: b\r\n"},
      {"headers go after the last line of http, before the blank line",
       "http:\n  method: GET\n  url: a\n\nsettings:\n  timeout: 0\n",
       [](RequestState &r) {
         // No sequence in this file shows an indentation, so the item's dash is written flush with
         // headers. The 1 is quoted to stay a text.
         r.headers.push_back({"A", "1", "", true});
       },
       "http:\n  method: GET\n  url: a\n  headers:\n  - name: A\n    value: '1'\n\nsettings:\n  "
       "timeout: 0\n"},
      {"indented sequences stay indented",
       "http:\n  method: GET\n  url: a\n  headers:\n    - name: A\n      value: x\n",
       [](RequestState &r) { r.headers[0].value = "y"; },
       "http:\n  method: GET\n  url: a\n  headers:\n    - name: A\n      value: y\n"},
      {"an added block indents its items as far as the file's own sequences",
       "http:\n    method: GET\n    url: a\n    headers:\n        - name: A\n          value: x\n",
       [](RequestState &r) {
         // The file's own items stand four spaces deeper than headers, and the new params list
         // takes the same four. The row is not enabled, so it is written with disabled: true.
         r.params.push_back({"q", "1", "", false});
       },
       "http:\n    method: GET\n    url: a\n    headers:\n        - name: A\n          value: "
       "x\n    params:\n        - name: q\n          value: '1'\n          type: query\n"
       "          disabled: true\n"},
      {"a list inside a block of text says nothing of the file's sequences",
       "docs: |\n  Notes:\n  - one\nhttp:\n  url: a\n  headers:\n    - name: A\n      value: x\n",
       [](RequestState &r) {
         // The line "- one" is text inside the docs block and stands flush below Notes. Counted as
         // a sequence it would give offset 0; the real one, under headers, gives 2.
         r.params.push_back({"q", "1", "", false});
       },
       "docs: |\n  Notes:\n  - one\nhttp:\n  url: a\n  headers:\n    - name: A\n      value: "
       "x\n"
       "  params:\n    - name: q\n      value: '1'\n      type: query\n      disabled: true\n"},
      {"a time-out of 1500 ms stays 1500 when another setting changes",
       "http:\n  url: a\nsettings:\n  timeout: 1500\n  verifySsl: true\n",
       [](RequestState &r) { r.settings.verify_ssl = false; },
       "http:\n  url: a\nsettings:\n  timeout: 1500\n  verifySsl: false\n"},
      {"a double-quoted url keeps its quotes",
       "http:\n  method: GET\n  url: \"http://127.0.0.1:9/health\"\n",
       [](RequestState &r) { r.url = "http://127.0.0.1:9/ready?q=\"x\""; },
       "http:\n  method: GET\n  url: \"http://127.0.0.1:9/ready?q=\\\"x\\\"\"\n"},
      {"a single-quoted url keeps its quotes", "http:\n  method: GET\n  url: 'a'\n",
       [](RequestState &r) { r.url = "it's {{host}}"; },
       "http:\n  method: GET\n  url: 'it''s {{host}}'\n"},
      {"a header block rewritten keeps each quoted value's quotes",
       "http:\n  url: a\n  headers:\n    - name: \"Accept\"\n      value: 'text/plain'\n",
       [](RequestState &r) {
         r.headers.push_back({"X-Id", "7", "", true});
       },
       "http:\n  url: a\n  headers:\n    - name: \"Accept\"\n      value: 'text/plain'\n"
       "    - name: X-Id\n      value: '7'\n"},
      {"a double-quoted url the writer would single-quote keeps its double quotes",
       "http:\n  method: GET\n  url: \"{{baseUrl}}/x\"\n",
       [](RequestState &r) { r.url = "{{baseUrl}}/x/v2"; },
       "http:\n  method: GET\n  url: \"{{baseUrl}}/x/v2\"\n"},
      {"a single-quoted value the writer would double-quote keeps its single quotes",
       "http:\n  method: GET\n  url: '{{a}}'\n", [](RequestState &r) { r.url = "{{a}} \"b\""; },
       "http:\n  method: GET\n  url: '{{a}} \"b\"'\n"},
      {"a plain value that plain would read as a number takes the writer's quotes",
       "http:\n  method: GET\n  url: a\n  headers:\n    - name: A\n      value: x\n",
       [](RequestState &r) { r.headers[0].value = "12"; },
       "http:\n  method: GET\n  url: a\n  headers:\n    - name: A\n      value: '12'\n"},
      {"a plain url stays plain", "http:\n  method: GET\n  url: a\n",
       [](RequestState &r) { r.url = "http://b"; }, "http:\n  method: GET\n  url: http://b\n"},
      {"a comment heading the next key stays when the key above it is rewritten",
       "info:\n  name: r\n\n# the request\nhttp:\n  method: GET\n  url: a\n\n# settings below\n"
       "settings:\n  timeout: 1000\n# the end\n",
       [](RequestState &r) {
         r.url = "b";
         // Seconds in the state, milliseconds in the file: 2 is written as 2000.
         r.settings.timeout_secs = 2;
       },
       "info:\n  name: r\n\n# the request\nhttp:\n  method: GET\n  url: b\n\n# settings below\n"
       "settings:\n  timeout: 2000\n# the end\n"},
      {"a comment above the url stays when the method above it is rewritten",
       "http:\n    method: GET\n    # the address\n\n    url: a\n",
       [](RequestState &r) { r.method = "POST"; },
       "http:\n    method: POST\n    # the address\n\n    url: a\n"},
      {"a header added goes before a comment that heads the next key",
       "http:\n  url: a\n# settings below\nsettings:\n  timeout: 0\n",
       [](RequestState &r) {
         // The comment without indentation belongs to settings, so the new lines must stop before
         // it.
         r.headers.push_back({"A", "x", "", true});
       },
       "http:\n  url: a\n  headers:\n  - name: A\n    value: x\n# settings below\nsettings:\n"
       "  timeout: 0\n"},
      {"examples written flush with their key are rewritten, not doubled",
       "http:\n  url: a\n\nexamples:\n- name: e\n  response:\n    status: 200\n",
       [](RequestState &r) { r.examples[0].name = "f"; },
       "http:\n  url: a\n\nexamples:\n- name: f\n  request:\n    url: ''\n    method: GET\n"
       "  response:\n    status: 200\n"},
      {"a tab typed into a block body changes that line of the block",
       "http:\n  method: POST\n  url: a\n  body:\n    type: json\n    data: |-\n      {\n"
       "        \"a\": 1,\n        \"b\": 2\n      }\n",
       [](RequestState &r) { r.body = "{\n\t\"a\": 1,\n  \"b\": 2\n}"; },
       "http:\n  method: POST\n  url: a\n  body:\n    type: json\n    data: |-\n      {\n"
       "      \t\"a\": 1,\n        \"b\": 2\n      }\n"},
      {"removing examples takes the blank lines before them",
       "http:\n  url: a\n\nexamples:\n  - name: e\n", [](RequestState &r) { r.examples.clear(); },
       "http:\n  url: a\n"},
  };
  for (const auto &c : cases) {
    auto in = input_for(c.existing);
    c.change(in.request);
    EXPECT_EQ(render(in), c.expected) << c.what;
  }
}

// An edit changes only its entry's lines, in a file another client wrote (scripts without a
// `syntax` are its JavaScript): the other entries keep their quotes and indentation, and a new
// entry is written as its neighbours are.
TEST(RenderRequestFile, AnEditChangesOnlyItsEntrysLines) {
  const std::string file = "http:\n  method: POST\n  url: \"{{host}}/auth\"\n  headers:\n"
                           "    - name: Accept\n      value: \"1\"\n    - name: X-B\n"
                           "      value: b\nruntime:\n  scripts:\n    - type: tests\n"
                           "      code: |-\n        const a = 1;\n\n        test(\"t\", a);\n"
                           "  assertions:\n    - expression: res.status\n      operator: eq\n"
                           "      value: \"200\"\n    - expression: res.body\n"
                           "      operator: isJson\n";
  struct Case {
    const char *what;
    void (*change)(RequestState &);
    // Each replaced by the next, in the file above.
    std::vector<std::pair<std::string, std::string>> edits;
    // A file of its own instead.
    std::string own = {};
  };
  // A case gives its difference to the file instead of the whole result, so an untouched line that
  // changes makes the comparison fail.
  const Case cases[] = {
      {"a before-request script added beside the tests script",
       [](RequestState &r) {
         // The bruno syntax is what this file means when it states none, so no syntax line is
         // written. One line of code goes on the line of its key.
         r.runtime.scripts.push_back(
             {ScriptKind::before_request, "let q = 2;", ScriptSyntax::bruno});
       },
       {{"        test(\"t\", a);\n", "        test(\"t\", a);\n    - type: before-request\n"
                                      "      code: let q = 2;\n"}}},
      {"a Scrivel script added there says its syntax",
       [](RequestState &r) {
         // Differs from the unstated syntax and so must be named. The code has line breaks and
         // becomes a block; its empty line stays without indentation.
         r.runtime.scripts.push_back({ScriptKind::before_request, "a\n\nb", ScriptSyntax::scrivel});
       },
       {{"        test(\"t\", a);\n", "        test(\"t\", a);\n    - type: before-request\n"
                                      "      code: |-\n        a\n\n        b\n"
                                      "      syntax: scrivel\n"}}},
      {"one line of the script edited",
       [](RequestState &r) { r.runtime.scripts[0].code = "const a = 2;\n\ntest(\"t\", a);"; },
       {{"const a = 1;", "const a = 2;"}}},
      {"the second header's value, plain",
       [](RequestState &r) { r.headers[1].value = "c d"; },
       {{"value: b", "value: c d"}}},
      {"a header added takes the file's double quotes",
       [](RequestState &r) {
         // The 7 needs quotes to stay a text, and takes double ones as the other quoted values
         // here have; the name X-N needs none.
         r.headers.push_back({"X-N", "7", "", true});
       },
       {{"      value: b\n", "      value: b\n    - name: X-N\n      value: \"7\"\n"}}},
      {"the first header removed",
       [](RequestState &r) { r.headers.erase(r.headers.begin()); },
       {{"    - name: Accept\n      value: \"1\"\n", ""}}},
      {"an assertion's value",
       [](RequestState &r) { r.runtime.assertions[0].value = "201"; },
       {{"\"200\"", "\"201\""}}},
      {"the first assertion removed",
       [](RequestState &r) { r.runtime.assertions.erase(r.runtime.assertions.begin()); },
       {{"    - expression: res.status\n      operator: eq\n      value: \"200\"\n", ""}}},
      {"a url that no longer needs its quotes keeps them",
       [](RequestState &r) { r.url = "http://h/auth"; },
       {{"\"{{host}}/auth\"", "\"http://h/auth\""}}},
      {"a one-line body typed to end in spaces stays in its block",
       [](RequestState &r) { r.body = "{\"a\": 1}x  "; },
       {{"      {\"a\": 1}\n", "      {\"a\": 1}x  \n"}},
       "http:\n  method: POST\n  url: a\n  headers:\n    - name: X\n      value: \"1\"\n"
       "  body:\n    type: json\n    data: |-\n      {\"a\": 1}\n"},
      {"a script whose lines end in a space stays a block, as deep as it was",
       [](RequestState &r) { r.runtime.scripts[0].code += "\nb();"; },
       {{"      } \n", "      } \n      b();\n"}},
       "http:\n  url: a\nruntime:\n  scripts:\n  - type: tests\n    code: |-\n"
       "      if (x) { \n        y(\"\u2600\ufe0f\");\n      } \n"},
  };
  for (const auto &c : cases) {
    // Built by hand rather than with input_for, because the scripts here state no syntax: decoder
    // and writer must be told the same meaning for that, or the untouched script would seem to
    // have changed its syntax.
    RequestFileInput in;
    in.name = "r";
    in.fallback_name = "r";
    const std::string &text = c.own.empty() ? file : c.own;
    in.existing = text;
    in.unstated_syntax = ScriptSyntax::bruno;
    auto old = decode_existing_request(text, AuthState{}, "r", ScriptSyntax::bruno);
    ASSERT_TRUE(old) << c.what;
    in.request = old->second;
    c.change(in.request);
    std::string expected = text;
    for (const auto &[from, to] : c.edits) {
      // Replaces the first match, so a case's text must meet its own line first: "value: b" does,
      // as the value above it begins with a quote.
      const auto at = expected.find(from);
      // Ends the test before replace is given npos as a position, on which it throws.
      ASSERT_NE(at, std::string::npos) << c.what << ": " << from;
      expected.replace(at, from.size(), to);
    }
    EXPECT_EQ(render(in), expected) << c.what;
  }
}

// Typed key by key into an empty value: each save writes what YAML needs, no quotes where plain
// reads the same, whatever the empty value's quotes were.
TEST(RenderRequestFile, AValueTypedIntoAnEmptyOneIsWrittenPlain) {
  std::string text = "http:\n  url: a\n  headers:\n    - name: ''\n      value: ''\n";
  auto in = input_for(text);
  ASSERT_EQ(in.request.headers.size(), 1u);
  for (const char *typed : {"f", "fv"}) {
    in.request.headers[0].key = typed;
    // Each save is the existing file for the next, so quotes chosen at one step could be carried
    // along to the end.
    in.existing = text = render(in);
  }
  // In YAML 1.1 the word on is a boolean. The texts in between are not compared, just the final
  // one, where one must stand without quotes.
  for (const char *typed : {"o", "on", "one"}) {
    in.request.headers[0].value = typed;
    in.existing = text = render(in);
  }
  EXPECT_EQ(text, "http:\n  url: a\n  headers:\n    - name: fv\n      value: one\n");
}

TEST(RenderRequestFile, RewrittenRuntimeKeepsTypedValues) {
  const std::string rows = "  variables:\n    - name: n\n      value:\n        type: number\n"
                           "        data: \"42\"\n    - name: s\n      value:\n"
                           "        type: string\n        data: \"5\"\n    - name: o\n"
                           "      value:\n        type: object\n        data: '{}'\n";
  auto in = input_for("http:\n  url: a\nruntime:\n" + rows);
  ASSERT_EQ(in.request.vars.pre_request.size(), 3u);
  EXPECT_EQ(in.request.vars.pre_request[0].kind, EnvVarKind::number);
  // The declared type decides, not the look of the data: 5 under type: string is a text variable.
  EXPECT_EQ(in.request.vars.pre_request[1].kind, EnvVarKind::text);
  EXPECT_EQ(in.request.vars.pre_request[1].value, "5");
  // Adds a list to the same runtime block that holds the variables. Its item goes two spaces
  // deeper than the key, as the items of variables do.
  in.request.runtime.skip_inherited.push_back("auth");
  // Each line keeps its own quotes.
  EXPECT_EQ(render(in), "http:\n  url: a\nruntime:\n" + rows + "  skipInherited:\n    - auth\n");
  // An edit of another row leaves the declared rows as they are.
  in.existing = render(in);
  // The existing text is by now the one saved above, so this edit also has to leave the
  // skipInherited list in place.
  in.request.vars.pre_request[2].value = "{\"a\":1}";
  std::string edited = rows;
  edited.replace(edited.find("'{}'"), 4, "'{\"a\":1}'");
  EXPECT_EQ(render(in), "http:\n  url: a\nruntime:\n" + edited + "  skipInherited:\n    - auth\n");
}

TEST(RenderRequestFile, QuotedHttpKeyFallsBackToAWholeDocument) {
  // The http key has quotes of its own. The document is written whole in that case, so the check
  // is that it decodes to the new url, not that its text has a certain form.
  auto in = input_for("\"http\":\n  url: a\n");
  in.request.url = "b";
  const std::string text = render(in);
  auto back = decode_existing_request(text, AuthState{}, "r");
  ASSERT_TRUE(back) << text;
  EXPECT_EQ(back->second.url, "b");

  // A quoted key the request no longer has goes too: emptied scripts are saved, not kept.
  auto scripts = input_for("http:\n  url: a\n'runtime':\n  scripts:\n    - type: tests\n"
                           "      code: x()\nafter: 1\n");
  ASSERT_EQ(scripts.request.runtime.scripts.size(), 1u);
  scripts.request.runtime.scripts.clear();
  const std::string saved = render(scripts);
  // Searched without quotes, so the key would be found in either spelling.
  EXPECT_EQ(saved.find("runtime"), std::string::npos) << saved;
  EXPECT_NE(saved.find("after: 1"), std::string::npos) << saved;
}

TEST(RenderRequestFile, ARenameKeepsTheNamesQuotes) {
  // The name passed in matches the one in the file, so the new name set next is the sole change.
  // The line seq: 2 stays although no position is given.
  auto in = input_for("info:\n  name: \"Get user\"\n  seq: 2\nhttp:\n  url: a\n", "Get user");
  // Holds both kinds of quotes: between double quotes the apostrophe stays as it is and the inner
  // double quotes get a backslash.
  in.name = "Get the user's \"id\"";
  EXPECT_EQ(render(in),
            "info:\n  name: \"Get the user's \\\"id\\\"\"\n  seq: 2\nhttp:\n  url: a\n");
}

TEST(RenderRequestFile, UnsupportedAuthBlockStaysAsWritten) {
  auto in = input_for("http:\n  url: a\n  auth:\n    type: kerberos\n    realm: X\n");
  // The scheme is known by its name alone, and no auth block can be made from such a state. An
  // edit of the url must therefore leave the lines of the old block where they are.
  EXPECT_EQ(in.request.auth.unsupported_scheme, "kerberos");
  in.request.url = "b";
  EXPECT_EQ(render(in), "http:\n  url: b\n  auth:\n    type: kerberos\n    realm: X\n");
}

TEST(RenderRequestFile, NewFileHasTheKeysInOrder) {
  // There is no existing text, so the file is built whole: info, http and runtime with a blank
  // line between them, and list items flush with their key. No settings block appears, as nothing
  // in it was set.
  RequestFileInput in;
  in.name = "Login";
  in.fallback_name = "login";
  in.position = 3;
  in.request.method = "post";
  in.request.url = "{{base}}/login";
  in.request.body = "{}";
  // Gives type: json. No Content-Type row is written, for the reader derives it from the body.
  in.request.raw_format = RawFormat::json;
  // No unstated syntax is set here, and a scrivel script is then written without a syntax line,
  // unlike in the test above that sets bruno.
  in.request.runtime.scripts.push_back({ScriptKind::tests, "ok()", ScriptSyntax::scrivel});
  // A variable with a kind is written as a type and a text; the quotes around 5 keep the data a
  // string.
  in.request.vars.pre_request.push_back({"n", "5", true, false, false, EnvVarKind::number});
  EXPECT_EQ(render(in),
            "info:\n  name: Login\n  type: http\n  seq: 3\n\nhttp:\n  method: POST\n"
            "  url: '{{base}}/login'\n  body:\n    type: json\n    data: '{}'\n\nruntime:\n"
            "  variables:\n  - name: n\n    value:\n      type: number\n      data: '5'\n"
            "  scripts:\n  - type: tests\n    code: ok()\n");
}

TEST(RenderRequestFile, AnExampleBodyIsTypedByItsHeaderOrItsText) {
  struct Case {
    std::vector<HeaderPair> headers;
    std::string body;
    const char *type;
  };
  // A Content-Type with a value decides, in any letter case and whatever the body looks like: {}
  // under text/html is html, and the vendor type ending in +JSON is json. Without one, or with an
  // empty one, the whole text must parse as JSON: blanks around it do no harm, an x behind it
  // does. Nesting has a limit between 100 and 200 levels, above which the body is text.
  const Case cases[] = {
      {{{"CONTENT-TYPE", "application/vnd.api+JSON"}}, "x", "json"},
      {{{"Content-Type", "text/html; charset=utf-8"}}, "{}", "html"},
      {{{"Accept", "text/xml"}, {"content-type", "application/xml"}}, "{}", "xml"},
      {{{"Content-Type", "text/plain"}}, "{}", "text"},
      {{{"Content-Type", ""}}, "[1]", "json"},
      {{}, " {\"a\": 1}\n", "json"},
      {{}, "{\"a\": 1} x", "text"},
      {{}, std::string(100, '[') + std::string(100, ']'), "json"},
      {{}, std::string(200, '[') + std::string(200, ']'), "text"},
  };
  for (const auto &c : cases) {
    RequestFileInput in;
    in.name = "r";
    in.request.url = "a";
    ResponseExample example;
    example.name = "e";
    example.headers = c.headers;
    example.body = c.body;
    in.request.examples.push_back(example);
    auto doc = yaml::parse_yaml_document(render(in));
    ASSERT_TRUE(doc);
    const YamlNode *body = doc->find("examples")->items.at(0).find("response")->find("body");
    ASSERT_TRUE(body);
    // The label is cut to 20 characters because two of the bodies are hundreds of brackets long.
    EXPECT_EQ(body->find("type")->text, c.type) << c.body.substr(0, 20);
  }
}

// A real file with a JSON body and no Content-Type row: the reader shows the row the body
// implies, and a save writes only the rows the user edited. The implied row stays implied unless
// it is edited itself or the body no longer implies it.
TEST(RenderRequestFile, HeaderEditsWriteOnlyTheEditedRows) {
  // A real file is the base: two header rows in its text, plus the Content-Type row that decoding
  // adds as the third.
  const std::string fixture = support::read_text_file(
      fs::path(SELVOR_SHARED_FIXTURES_DIR) /
      "opencollection/JoeriCappelaereCLP__API_Collections/POST/Material number.yml");
  const std::string accept = "    - name: Accept\n      value: application/json\n";
  ASSERT_NE(fixture.find(accept), std::string::npos);
  auto replaced = [&](const std::string &from, const std::string &to) {
    std::string text = fixture;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char *what;
    std::function<void(RequestState &)> change;
    std::optional<std::string> expected; // none: nothing to write
  };
  // Rows are addressed by their place in the decoded list: 0 is X-CSRF-Token, 1 is Accept, 2 the
  // implied Content-Type. Editing row 2 turns it into a row of the file, written after Accept; the
  // other cases must not write it.
  const Case cases[] = {
      {"a row's value", [](RequestState &r) { r.headers[1].value = "application/xml"; },
       replaced(accept, "    - name: Accept\n      value: application/xml\n")},
      {"a row added",
       [](RequestState &r) {
         // Comes fourth, behind the implied row, and yet is written directly after Accept, since
         // the implied row has no line in the file.
         r.headers.push_back({"X-Trace", "on", "", true});
       },
       replaced(accept, accept + "    - name: X-Trace\n      value: on\n")},
      {"a row added and deleted again",
       [](RequestState &r) {
         r.headers.push_back({"X-Trace", "on", "", true});
         r.headers.pop_back();
       },
       std::nullopt},
      {"a row deleted", [](RequestState &r) { r.headers.erase(r.headers.begin()); },
       replaced("    - name: X-CSRF-Token\n      value: \"{{X-CSRF_Token}}\"\n", "")},
      {"the implied row edited",
       [](RequestState &r) { r.headers[2].value = "application/vnd.api+json"; },
       replaced(accept,
                accept + "    - name: Content-Type\n      value: application/vnd.api+json\n")},
  };
  for (const auto &c : cases) {
    RequestFileInput in = input_for(fixture, "Material number");
    // The cases index up to row 2, so a shorter list must end the test here.
    ASSERT_EQ(in.request.headers.size(), 3u);
    ASSERT_EQ(in.request.headers[2].key, "Content-Type");
    c.change(in.request);
    auto text = render_request_file(in);
    ASSERT_TRUE(text) << c.what << ": " << text.error();
    if (!c.expected) {
      EXPECT_FALSE(*text) << c.what << ":\n" << **text;
      continue;
    }
    ASSERT_TRUE(*text) << c.what;
    EXPECT_EQ(**text, *c.expected) << c.what;
    // Read again, the file gives the rows as edited (the implied one comes last).
    auto back = decode_existing_request(**text, AuthState{}, "r");
    ASSERT_TRUE(back) << c.what;
    // Compared without order: an added row stands behind the implied one in the edited list but
    // before it when read back. Giving both ends of both lists makes a difference in length count
    // too.
    EXPECT_TRUE(std::is_permutation(back->second.headers.begin(), back->second.headers.end(),
                                    in.request.headers.begin(), in.request.headers.end()))
        << c.what;
  }

  // A row added and saved, then deleted and saved again, as the tab holds them: the file is
  // back to its bytes.
  RequestFileInput in = input_for(fixture, "Material number");
  in.request.headers.push_back({"X-Trace", "on", "", true});
  auto added = render_request_file(in);
  ASSERT_TRUE(added && *added);
  // The second save must work on the text of the first, where X-Trace has lines of its own to
  // remove.
  in.existing = **added;
  in.request.headers.pop_back();
  auto deleted = render_request_file(in);
  ASSERT_TRUE(deleted && *deleted);
  EXPECT_EQ(**deleted, fixture);
}

// The capture row that Tab adds at the end of the list, never typed into, reads back as nothing:
// it stays out of the file, and a named row added beside it is written alone.
TEST(RenderRequestFile, ABlankCaptureRowStaysOutOfTheFile) {
  const std::string actions = "runtime:\n  actions:\n    - type: set-variable\n"
                              "      phase: after-response\n      selector:\n"
                              "        expression: res.body.id\n      variable:\n"
                              "        name: cap\n        scope: environment\n";
  const std::string file = "info:\n  name: capture\n  type: http\n  seq: 1\n\nhttp:\n"
                           "  method: GET\n  url: http://127.0.0.1:9/capture\n\n" +
                           actions + "\nsettings:\n  encodeUrl: true\n  timeout: 0\n";
  // What a row with just a name and an expression turns into: phase and scope are written although
  // the case does not set them.
  const std::string second = "    - type: set-variable\n      phase: after-response\n"
                             "      selector:\n        expression: res.body.n\n"
                             "      variable:\n        name: n\n        scope: environment\n";
  struct Case {
    const char *what;
    std::vector<PostResponseVar> added;
    std::optional<std::string> expected; // none: nothing to write
  };
  // The second case puts the blank row in the middle: it must be skipped without ending the list,
  // so the text grows by the named row alone.
  const Case cases[] = {
      {"a blank row", {PostResponseVar{}}, std::nullopt},
      {"a blank row, then a named one",
       {PostResponseVar{}, PostResponseVar{"n", "res.body.n"}},
       std::string(file).insert(file.find(actions) + actions.size(), second)},
  };
  // A request without captures or other runtime parts takes no empty runtime block either.
  {
    // Cuts out the block and one line break more, or two blank lines would be left between http
    // and settings.
    const std::string plain =
        file.substr(0, file.find(actions)) + file.substr(file.find(actions) + actions.size() + 1);
    RequestFileInput in = input_for(plain, "capture");
    ASSERT_TRUE(in.request.vars.post_response.empty());
    // The list is no longer empty, but nothing in it can be written; deciding by the list's size
    // alone would add a bare runtime key.
    in.request.vars.post_response.push_back(PostResponseVar{});
    auto text = render_request_file(in);
    ASSERT_TRUE(text) << text.error();
    EXPECT_FALSE(*text) << **text;
    // Nor when another part of it is edited beside the blank row.
    in.request.url += "/more";
    text = render_request_file(in);
    ASSERT_TRUE(text && *text);
    std::string expected = plain;
    // 8 is the length of "/capture", which with its slash is first met in the url, not in the name
    // above it.
    expected.insert(expected.find("/capture") + 8, "/more");
    EXPECT_EQ(**text, expected);
  }
  for (const auto &c : cases) {
    RequestFileInput in = input_for(file, "capture");
    ASSERT_EQ(in.request.vars.post_response.size(), 1u);
    for (const auto &row : c.added)
      in.request.vars.post_response.push_back(row);
    auto text = render_request_file(in);
    ASSERT_TRUE(text) << c.what << ": " << text.error();
    if (!c.expected) {
      EXPECT_FALSE(*text) << c.what << ":\n" << **text;
      continue;
    }
    ASSERT_TRUE(*text) << c.what;
    EXPECT_EQ(**text, *c.expected) << c.what;
  }
}

// The assertion row that Tab adds at the end of the list, never given an expression, reads back
// as nothing: it stays out of the file, and a row written beside it is written alone.
TEST(RenderRequestFile, ABlankAssertionRowStaysOutOfTheFile) {
  const std::string assertions = "runtime:\n  assertions:\n    - expression: res.status\n"
                                 "      operator: eq\n      value: \"200\"\n";
  const std::string file = "info:\n  name: assert\n  type: http\n  seq: 1\n\nhttp:\n"
                           "  method: GET\n  url: http://127.0.0.1:9/assert\n\n" +
                           assertions + "\nsettings:\n  encodeUrl: true\n  timeout: 0\n";
  const std::string second = "    - expression: res.body.n\n      operator: eq\n";
  RuntimeAssertion blank;
  // The row already has its comparison and is blank all the same; it is the missing expression
  // that keeps it out.
  blank.comparison = "eq";
  // Copied from the blank row, so the expression is the sole difference between the row that is
  // written and the one that is not. Its empty value gives no value line.
  RuntimeAssertion named = blank;
  named.expression = "res.body.n";
  struct Case {
    const char *what;
    std::vector<RuntimeAssertion> added;
    std::optional<std::string> expected; // none: nothing to write
  };
  const Case cases[] = {
      {"a blank row", {blank}, std::nullopt},
      {"a blank row, then a named one",
       {blank, named},
       std::string(file).insert(file.find(assertions) + assertions.size(), second)},
  };
  // A request without assertions or other runtime parts takes no empty runtime block either.
  {
    // As with the captures, one extra line break goes with the block, so a single blank line
    // stays.
    const std::string plain = file.substr(0, file.find(assertions)) +
                              file.substr(file.find(assertions) + assertions.size() + 1);
    RequestFileInput in = input_for(plain, "assert");
    ASSERT_TRUE(in.request.runtime.assertions.empty());
    in.request.runtime.assertions.push_back(blank);
    auto text = render_request_file(in);
    ASSERT_TRUE(text) << text.error();
    EXPECT_FALSE(*text) << **text;
    // Nor when another part of it is edited beside the blank row.
    in.request.url += "/more";
    text = render_request_file(in);
    ASSERT_TRUE(text && *text);
    std::string expected = plain;
    expected.insert(expected.find("/assert") + 7, "/more");
    EXPECT_EQ(**text, expected);
  }
  for (const auto &c : cases) {
    RequestFileInput in = input_for(file, "assert");
    ASSERT_EQ(in.request.runtime.assertions.size(), 1u);
    for (const auto &row : c.added)
      in.request.runtime.assertions.push_back(row);
    auto text = render_request_file(in);
    ASSERT_TRUE(text) << c.what << ": " << text.error();
    if (!c.expected) {
      EXPECT_FALSE(*text) << c.what << ":\n" << **text;
      continue;
    }
    ASSERT_TRUE(*text) << c.what;
    EXPECT_EQ(**text, *c.expected) << c.what;
  }
}

// One character typed into the URL, as the tab re-reads the URL's query into its rows.
void type_into_url(RequestState &r, std::string url) {
  // The url is the source of the enabled rows, so it is stored first and the rows are built from
  // it.
  r.url = std::move(url);
  // Disabled rows are not part of the url and would be lost in a rebuild, so they are carried
  // over, ahead of the rows parsed from the query. The old enabled rows are dropped, or time would
  // stand there twice, once as 1000 and once as 10000.
  std::vector<KeyValue> rows;
  for (const KeyValue &kv : r.params)
    if (!kv.enabled)
      rows.push_back(kv);
  // The loop keeps the temporary result alive until it ends, so its rows may be moved out.
  for (KeyValue &kv : query_params_from_url(r.url).params)
    rows.push_back(std::move(kv));
  r.params = std::move(rows);
  r.path_params = sync_path_params(r.url, r.path_params);
}

TEST(RenderRequestFile, AUrlEditRewritesOnlyTheLinesThatHoldIt) {
  const fs::path dir = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection";
  struct Case {
    const char *what;
    const char *file;
    std::string from, to;                                  // the URL line before and after
    std::vector<std::pair<std::string, std::string>> rows; // the params lines that follow it
  };
  // The first file has no params, so the row that the query gives stays unwritten. The second has
  // them: a change of the path leaves the row's lines alone, while a change of the query also
  // changes the value line and no other key of the row.
  const Case cases[] = {
      {"a file that keeps no params: only the url line",
       "DEFRA__waste-regulator-case-management/list-cases.yml",
       "  url: \"{{baseUrl}}/cases?pageSize=20\"\n",
       "  url: \"{{baseUrl}}/cases?pageSize=200\"\n",
       {}},
      {"the path of a file that keeps params: only the url line",
       "usebruno__bruno/response-time/delayed-body.yml",
       "  url: \"{{localhost}}/api/wait-for/body?time=1000\"\n",
       "  url: \"{{localhost}}/api/wait-for/bodyx?time=1000\"\n",
       {}},
      {"the query of a file that keeps params: the url line and the row's value",
       "usebruno__bruno/response-time/delayed-body.yml",
       "  url: \"{{localhost}}/api/wait-for/body?time=1000\"\n",
       "  url: \"{{localhost}}/api/wait-for/body?time=10000\"\n",
       {{"      value: \"1000\"\n", "      value: \"10000\"\n"}}},
  };
  for (const auto &c : cases) {
    const std::string fixture = support::read_text_file(dir / c.file);
    ASSERT_NE(fixture.find(c.from), std::string::npos) << c.what;
    RequestFileInput in = input_for(fixture, fs::path(c.file).stem().string());
    // The file's stem need not be the name stated in it. Taking the decoded name keeps a rename
    // out of the result.
    in.name = decode_existing_request(fixture, AuthState{}, "r")->first;
    // Takes the new url out of the expected line, from behind its first quote up to its last:
    // {{baseUrl}}/cases?pageSize=200 in the first case.
    std::string url = c.to.substr(c.to.find('"') + 1);
    type_into_url(in.request, url.substr(0, url.rfind('"')));
    std::string expected = fixture;
    expected.replace(expected.find(c.from), c.from.size(), c.to);
    for (const auto &[line, now] : c.rows)
      expected.replace(expected.find(line), line.size(), now);
    EXPECT_EQ(render(in), expected) << c.what;
  }
}

// Rows read from the URL rather than from the file are written once the URL stops saying them:
// the full-URL setting turned off leaves the URL without its query.
TEST(RenderRequestFile, RowsTakenFromTheUrlAreNotLostWithItsQuery) {
  struct Case {
    const char *what;
    std::string existing;
  };
  const Case cases[] = {
      {"rows that said another query",
       "http:\n  url: a?n=50\n  params:\n    - name: n\n      value: \"30\"\n      type: query\n"},
      {"no rows at all", "http:\n  url: a?n=50\n"},
  };
  for (const auto &c : cases) {
    RequestFileInput in = input_for(c.existing);
    // The query wins over the file's row: n is 50, not the 30 under params.
    ASSERT_EQ(in.request.params, (std::vector<KeyValue>{{"n", "50", "", true}})) << c.what;
    // With the query gone the url no longer says 50. The row in the list is the last place that
    // has it, and a file left at 30 or without rows would lose it.
    in.request.url = "a";
    auto back = decode_existing_request(render(in), AuthState{}, "r");
    ASSERT_TRUE(back) << c.what;
    EXPECT_EQ(back->second.url, "a") << c.what;
    EXPECT_EQ(back->second.params, in.request.params) << c.what;
  }
}

// A file with no sequence of its own gets a new block in its collection's style: the real
// collection indents its items under their key.
TEST(RenderRequestFile, ANewBlockInAFileWithNoSequenceTakesTheCollectionsIndent) {
  const fs::path dir = fs::path(SELVOR_SHARED_FIXTURES_DIR) /
                       "opencollection/DEFRA__waste-regulator-case-management";
  const std::string fixture = support::read_text_file(dir / "list-cases.yml");
  // The offset is how far a dash stands to the right of its key, here 2, as found in the
  // collection's own file. The request file has no sequence to measure, which is why the
  // collection's number is handed over.
  const auto offset = text_sequence_offset(support::read_text_file(dir / "opencollection.yml"));
  ASSERT_EQ(offset, std::optional<std::size_t>(2));
  EXPECT_EQ(text_sequence_offset(fixture), std::nullopt);
  RequestFileInput in = input_for(fixture, "List cases");
  // Without a number from either file the dashes would be written flush with params.
  in.collection_sequence_offset = offset;
  // One disabled row makes the list worth writing, and then the enabled row read from the url is
  // written with it: pageSize 20 comes first, page 2 after it.
  in.request.params.push_back({"page", "2", "", false});
  const std::string auth = "  auth: inherit\n";
  std::string expected = fixture;
  // The file double-quotes its URL: the new values that need quotes take the same.
  expected.replace(expected.find(auth), auth.size(),
                   auth +
                       "  params:\n    - name: pageSize\n      value: \"20\"\n      type: query\n"
                       "    - name: page\n      value: \"2\"\n      type: query\n"
                       "      disabled: true\n");
  EXPECT_EQ(render(in), expected);
}

TEST(WriteScopeFile, PatchesInPlaceAndChecksThePatch) {
  struct Case {
    const char *what;
    std::string existing;
    std::string expected;
  };
  const std::vector<EnvVar> vars = {{"a", "1", true, false, false, std::nullopt}};
  // The 1 takes the double quotes that the first file already uses, and single quotes in the other
  // two. A file in flow style has no line of its own for variables, so nothing can be replaced in
  // place and the whole is rendered in block style.
  const Case cases[] = {
      {"variables change, every other line stays",
       "opencollection: \"1.0.0\"\n# note\ninfo:\n  name: Shop\n\nvariables:\n  - name: old\ndocs: "
       "x\n",
       "opencollection: \"1.0.0\"\n# note\ninfo:\n  name: Shop\n\nvariables:\n  - name: a\n    "
       "value: \"1\"\n"
       "docs: x\n"},
      {"a flow-style file is rendered whole instead of gaining a second block",
       "{info: {name: Shop}, variables: [{name: old}]}\n",
       "info:\n  name: Shop\n\nvariables:\n- name: a\n  value: '1'\n"},
      {"a quoted key is patched as written", "info:\n  name: Shop\n'variables':\n- name: old\n",
       "info:\n  name: Shop\n'variables':\n- name: a\n  value: '1'\n"},
  };
  for (const auto &c : cases) {
    auto text = write_scope_file(
        {c.existing, "Shop", "shop", std::nullopt, std::nullopt, vars, std::nullopt});
    ASSERT_TRUE(text) << c.what << ": " << text.error();
    ASSERT_TRUE(*text) << c.what;
    EXPECT_EQ(**text, c.expected) << c.what;
  }
  // Compared by meaning: the name is trimmed and the number 1 equals the text 1, so neither the
  // spaces nor the missing quotes cause a write.
  auto same = write_scope_file({"info:\n  name: ' Shop '\nvariables:\n  - name: a\n    value: 1\n",
                                "Shop", "shop", std::nullopt, std::nullopt, vars, std::nullopt});
  ASSERT_TRUE(same);
  EXPECT_FALSE(*same);
  // A quoted key the runtime loses goes with its lines; the keys after it stay as they are.
  const std::string quoted = "info:\n  name: Shop\n'runtime':\n  scripts:\n    - type: tests\n"
                             "      code: x\ndocs: d\nextensions:\n  e: 1\n";
  const std::vector<EnvVar> none;
  // An empty RequestRuntime asks for the scripts to go, whereas the calls above pass no runtime at
  // all. The quoted key leaves with the lines below it, up to docs.
  auto emptied = write_scope_file(
      {quoted, "Shop", "shop", std::nullopt, std::nullopt, none, RequestRuntime{}});
  ASSERT_TRUE(emptied && *emptied);
  EXPECT_EQ(**emptied, "info:\n  name: Shop\ndocs: d\nextensions:\n  e: 1\n");
  // The first text does not parse and the second is a list instead of a mapping. Both are errors:
  // writing over a file that could not be read would lose its content.
  for (const char *bad : {"a: [1\n", "- a\n"}) {
    auto error =
        write_scope_file({bad, "Shop", "shop", std::nullopt, std::nullopt, vars, std::nullopt});
    ASSERT_FALSE(error);
  }
}

// Scripts a file keeps under `request` are edited there, every other line as it was: a
// top-level block beside them would leave the file's own client running the old script.
TEST(WriteScopeFile, ScriptsKeptUnderRequestStayThere) {
  const std::string existing = "info:\n  name: Shop\nrequest:\n  auth:\n    type: apikey\n"
                               "    value: \"{{KEY}}\"\n  scripts:\n    - type: before-request\n"
                               "      code: |-\n        let a = 1;\ndocs: d\n";
  RequestRuntime runtime;
  runtime.scripts = {{ScriptKind::before_request, "let a = 1;\nlet b = 2;", ScriptSyntax::bruno}};
  auto edited = write_scope_file(
      {existing, "Shop", "shop", std::nullopt, std::nullopt, {}, runtime, ScriptSyntax::bruno});
  // The assertion also fails when there was nothing to write; no error text exists then, hence the
  // choice.
  ASSERT_TRUE(edited && *edited) << (edited ? "" : edited.error());
  EXPECT_EQ(**edited, "info:\n  name: Shop\nrequest:\n  auth:\n    type: apikey\n"
                      "    value: \"{{KEY}}\"\n  scripts:\n    - type: before-request\n"
                      "      code: |-\n        let a = 1;\n        let b = 2;\ndocs: d\n");
  // With the runtime emptied, scripts goes with its lines, while request stays because auth is
  // still in it.
  auto removed = write_scope_file({existing,
                                   "Shop",
                                   "shop",
                                   std::nullopt,
                                   std::nullopt,
                                   {},
                                   RequestRuntime{},
                                   ScriptSyntax::bruno});
  ASSERT_TRUE(removed && *removed);
  EXPECT_EQ(**removed, "info:\n  name: Shop\nrequest:\n  auth:\n    type: apikey\n"
                       "    value: \"{{KEY}}\"\ndocs: d\n");
}

TEST(WriteScopeFile, NewFolderFile) {
  // No existing text. Variables and runtime are given but empty, and neither gets a key; what is
  // left is the info block with the type and position passed in.
  auto text = write_scope_file({std::nullopt, "Users", "users", "folder", 2, {}, RequestRuntime{}});
  ASSERT_TRUE(text && *text);
  EXPECT_EQ(**text, "info:\n  name: Users\n  type: folder\n  seq: 2\n");
}

// The block as "path=value" lines in written order; integers are marked with "#".
std::string flatten(const YamlNode &node, const std::string &path = "") {
  // Recursion passes the path down: a key is joined with a dot, a place in a list is put in
  // brackets, so the first refresh parameter's name ends in refreshTokenRequest[0].name. Lines
  // come in the order of the node, which lets a test notice a wrong key order.
  std::string out;
  if (node.is_mapping()) {
    for (const auto &entry : node.entries) {
      out += flatten(entry.value, path.empty() ? entry.key.text : path + "." + entry.key.text);
    }
    // A mapping without output would vanish from the text, so it is shown as {}. An empty list is
    // not shown.
    return out.empty() ? path + "={}\n" : out;
  }
  if (node.is_sequence()) {
    for (std::size_t i = 0; i < node.items.size(); ++i) {
      out += flatten(node.items[i], path + "[" + std::to_string(i) + "]");
    }
    return out;
  }
  // Strings have no mark, which keeps the text -1 apart from the number, shown as #-1.
  if (node.is_string()) {
    return path + "=" + node.text + "\n";
  }
  if (node.kind == yaml::YamlKind::boolean) {
    return path + "=#" + (node.boolean ? "true" : "false") + "\n";
  }
  return path + "=#" + yaml::number_text(node) + "\n";
}

TEST(AuthBlock, EachSchemeWritesItsKeysInOrder) {
  struct Case {
    const char *what;
    std::function<void(AuthState &)> set;
    const char *block;
  };
  // Some keys are written even when empty, such as password; others are left out, such as the ntlm
  // domain. The setters fill just what a case is about, so the remaining values in the text are
  // defaults.
  const Case cases[] = {
      {"ntlm without a domain",
       [](AuthState &a) {
         a.kind = AuthKind::ntlm;
         a.username = "u";
       },
       "type=ntlm\nusername=u\npassword=\n"},
      {"api key in the query",
       [](AuthState &a) {
         a.kind = AuthKind::api_key;
         a.api_key_name = "k";
         a.api_key_location = ApiKeyLocation::query;
       },
       "type=apikey\nkey=k\nvalue=\nplacement=query\n"},
      {"aws with a session token",
       [](AuthState &a) {
         a.kind = AuthKind::aws_sig_v4;
         a.aws_session_token = "s";
         a.aws_region = "r";
       },
       "type=awsv4\naccessKeyId=\nsecretAccessKey=\nsessionToken=s\nservice=\nregion=r\n"},
      {"oauth1 key file, body placement",
       [](AuthState &a) {
         a.kind = AuthKind::oauth1;
         a.oauth1_private_key = "/k.pem";
         // Says that the key is a path: privateKey is written as a mapping of type file with the
         // path as its value.
         a.oauth1_private_key_is_file = true;
         a.oauth1_signature_method = OAuth1SignatureMethod::rsa_sha256;
         a.oauth1_version = "1.0";
         a.oauth1_placement = ParamPlacement::body;
         a.oauth1_include_body_hash = true;
       },
       "type=oauth1\nconsumerKey=\nconsumerSecret=\nsignatureMethod=RSA-SHA256\n"
       "privateKey.type=file\nprivateKey.value=/k.pem\nversion=1.0\nplacement=body\n"
       "includeBodyHash=#true\n"},
      {"edgegrid size with a plus",
       [](AuthState &a) {
         a.kind = AuthKind::akamai_edgegrid;
         // Trimmed and read as a number, plus sign included, so the block holds the integer 1024.
         a.edgegrid_max_body_size = " +1024 ";
         a.edgegrid_nonce = "n";
       },
       "type=akamai-edgegrid\naccessToken=\nclientToken=\nclientSecret=\nmaxBodySize=#1024\n"
       "nonce=n\n"},
      {"edgegrid negative size stays text",
       [](AuthState &a) {
         a.kind = AuthKind::akamai_edgegrid;
         // A minus sign does not pass, and the input is kept as text instead of being dropped.
         a.edgegrid_max_body_size = "-1";
       },
       "type=akamai-edgegrid\naccessToken=\nclientToken=\nclientSecret=\nmaxBodySize=-1\n"},
      {"oauth2 client credentials",
       [](AuthState &a) {
         a.kind = AuthKind::oauth2;
         a.oauth2.grant_type = OAuth2GrantType::client_credentials;
         a.oauth2.scope = "s";
         a.oauth2.state = "ignored";
         // A blank prefix falls back to Bearer.
         a.oauth2.token_header_prefix = "  ";
         // The first row has a blank name and is left out, and with it the list of its stage. The
         // second is written with disabled because its last member is false.
         a.oauth2.params = {{OAuth2ParamStage::token, " ", "x", ParamPlacement::body, true},
                            {OAuth2ParamStage::refresh, "a", "1", ParamPlacement::query, false}};
       },
       "type=oauth2\nflow=client_credentials\naccessTokenUrl=\ncredentials.clientId=\n"
       "credentials.placement=body\nscope=s\ntokenConfig.placement.header=Bearer\n"
       "tokenConfig.source=access_token\nsettings.autoFetchToken=#true\n"
       "settings.autoRefreshToken=#false\nadditionalParameters.refreshTokenRequest[0].name=a\n"
       "additionalParameters.refreshTokenRequest[0].value=1\n"
       "additionalParameters.refreshTokenRequest[0].placement=query\n"
       "additionalParameters.refreshTokenRequest[0].disabled=#true\n"},
      {"oauth2 implicit",
       [](AuthState &a) {
         a.kind = AuthKind::oauth2;
         a.oauth2.grant_type = OAuth2GrantType::implicit;
         // The implicit flow gets its token straight from the authorization step: refresh url and
         // client secret are not written, even though they are set.
         a.oauth2.refresh_token_url = "ignored";
         a.oauth2.client_secret = "ignored";
         a.oauth2.token_placement = TokenPlacement::query;
         // An empty query key is written as empty; unlike the header prefix it has no replacement.
         a.oauth2.token_query_key = "";
       },
       "type=oauth2\nflow=implicit\nauthorizationUrl=\n"
       "callbackUrl=http://127.0.0.1:8788/callback\ncredentials.clientId=\n"
       "tokenConfig.placement.query=\ntokenConfig.source=access_token\n"
       "settings.autoFetchToken=#true\nsettings.autoRefreshToken=#false\n"},
      {"oauth2 password grant, code fields left out",
       [](AuthState &a) {
         a.kind = AuthKind::oauth2;
         a.oauth2.grant_type = OAuth2GrantType::password;
         // The user name is a member of AuthState, shared with schemes such as ntlm, and goes to
         // resourceOwner for this grant.
         a.username = "u";
         a.oauth2.client_auth = OAuth2ClientAuth::basic_header;
       },
       "type=oauth2\nflow=resource_owner_password_credentials\naccessTokenUrl=\n"
       "credentials.clientId=\ncredentials.placement=basic_auth_header\n"
       "resourceOwner.username=u\nresourceOwner.password=\ntokenConfig.placement.header=Bearer\n"
       "tokenConfig.source=access_token\nsettings.autoFetchToken=#true\n"
       "settings.autoRefreshToken=#false\n"},
      {"oauth2 code without pkce",
       [](AuthState &a) {
         a.kind = AuthKind::oauth2;
         // No grant type is set, so this is the default, the authorization code flow. Turning pkce
         // off is written as a disabled key inside pkce.
         a.oauth2.pkce = false;
         a.oauth2.token_header_prefix = " Token ";
         a.oauth2.token_source = OAuth2TokenSource::id_token;
       },
       "type=oauth2\nflow=authorization_code\nauthorizationUrl=\naccessTokenUrl=\n"
       "callbackUrl=http://127.0.0.1:8788/callback\ncredentials.clientId=\n"
       "credentials.placement=body\npkce.disabled=#true\ntokenConfig.placement.header=Token\n"
       "tokenConfig.source=id_token\nsettings.autoFetchToken=#true\n"
       "settings.autoRefreshToken=#false\n"},
  };
  for (const auto &c : cases) {
    AuthState auth;
    c.set(auth);
    auto block = auth_block_from_state(auth);
    ASSERT_TRUE(block) << c.what;
    EXPECT_EQ(flatten(*block), c.block) << c.what;
  }
  // A scheme known by name alone gives no block, rather than one with an empty type.
  AuthState none;
  none.unsupported_scheme = "kerberos";
  EXPECT_FALSE(auth_block_from_state(none));
}

// The extra OAuth 2.0 parameters go under their stage's list in the rows' order; a row
// without a name is left out; what is written reads back as the same rows.
TEST(AuthBlock, OAuth2ExtraParametersByStage) {
  using Stage = OAuth2ParamStage;
  struct Case {
    const char *what;
    std::vector<OAuth2Param> params;
    const char *written;
  };
  const std::string at = "additionalParameters.";
  // Spaces, tabs and a no-break space make a blank name; a name with other characters keeps its
  // outer spaces. A stage whose rows all drop out gets no key. The values null and 007 come back
  // as strings, for a number would be flattened with a # before it.
  const Case cases[] = {
      {"none", {}, ""},
      {"each stage under its own key, in the stages' order",
       {{Stage::refresh, "r", "1", ParamPlacement::body, true},
        {Stage::authorization, "a", "2", ParamPlacement::query, true},
        {Stage::token, "t", "3", ParamPlacement::header, true}},
       "authorizationRequest[0].name=a\nauthorizationRequest[0].value=2\n"
       "authorizationRequest[0].placement=query\n"
       "accessTokenRequest[0].name=t\naccessTokenRequest[0].value=3\n"
       "accessTokenRequest[0].placement=header\n"
       "refreshTokenRequest[0].name=r\nrefreshTokenRequest[0].value=1\n"
       "refreshTokenRequest[0].placement=body\n"},
      {"rows of one stage keep their order; a disabled one says so",
       {{Stage::token, "b", "", ParamPlacement::body, false},
        {Stage::token, "a", "x", ParamPlacement::body, true}},
       "accessTokenRequest[0].name=b\naccessTokenRequest[0].value=\n"
       "accessTokenRequest[0].placement=body\naccessTokenRequest[0].disabled=#true\n"
       "accessTokenRequest[1].name=a\naccessTokenRequest[1].value=x\n"
       "accessTokenRequest[1].placement=body\n"},
      {"blank names are left out, other names and values untouched",
       {{Stage::token, "   ", "x", ParamPlacement::body, true},
        {Stage::token, "", "y", ParamPlacement::body, true},
        {Stage::token, "\t\u00a0", "z", ParamPlacement::body, true},
        {Stage::token, " a ", " v ", ParamPlacement::query, true}},
       "accessTokenRequest[0].name= a \naccessTokenRequest[0].value= v \n"
       "accessTokenRequest[0].placement=query\n"},
      {"a stage whose rows are all blank is not written",
       {{Stage::authorization, " ", "x", ParamPlacement::body, true},
        {Stage::refresh, "n", "true", ParamPlacement::body, true}},
       "refreshTokenRequest[0].name=n\nrefreshTokenRequest[0].value=true\n"
       "refreshTokenRequest[0].placement=body\n"},
      {"values that YAML would read as something else stay texts",
       {{Stage::token, "n", "null", ParamPlacement::body, true},
        {Stage::token, "m", "a: b\n# c", ParamPlacement::body, true},
        {Stage::token, "o", "007", ParamPlacement::body, true}},
       "accessTokenRequest[0].name=n\naccessTokenRequest[0].value=null\n"
       "accessTokenRequest[0].placement=body\naccessTokenRequest[1].name=m\n"
       "accessTokenRequest[1].value=a: b\n# c\naccessTokenRequest[1].placement=body\n"
       "accessTokenRequest[2].name=o\naccessTokenRequest[2].value=007\n"
       "accessTokenRequest[2].placement=body\n"},
  };
  for (const Case &c : cases) {
    AuthState auth;
    auth.kind = AuthKind::oauth2;
    auth.oauth2.grant_type = OAuth2GrantType::authorization_code;
    auth.oauth2.params = c.params;
    auto block = auth_block_from_state(auth);
    ASSERT_TRUE(block) << c.what;
    // The parameters are the block's last key; a value's own line breaks go on as lines.
    const std::string full = flatten(*block);
    std::string written;
    if (const auto from = full.find(at); from != std::string::npos) {
      std::istringstream rest(full.substr(from));
      // A line without the common start is the second half of a value with a line break in it, and
      // is kept whole.
      for (std::string line; std::getline(rest, line);)
        written += (line.starts_with(at) ? line.substr(at.size()) : line) + "\n";
    }
    EXPECT_EQ(written, c.written) << c.what;

    // The second half writes the same auth into a new file and reads it back, so that quoting is
    // tested through real YAML text and not just through nodes.
    RequestFileInput in;
    in.name = "r";
    in.fallback_name = "r";
    in.request.method = "GET";
    in.request.url = "https://h.test/";
    in.request.auth = auth;
    auto text = render_request_file(in);
    ASSERT_TRUE(text && *text) << c.what;
    auto file = request_file_from_text(**text);
    ASSERT_TRUE(file) << c.what << ": " << file.error() << "\n" << **text;
    auto back = request_state_from_lone_file(*file);
    ASSERT_TRUE(back) << c.what;
    // After the round trip the rows come by stage, and in the given order within a stage: r, a, t
    // come back as a, t, r.
    std::vector<OAuth2Param> kept;
    for (const Stage stage : {Stage::authorization, Stage::token, Stage::refresh})
      for (const OAuth2Param &p : c.params)
        if (p.stage == stage && !is_blank(p.name))
          kept.push_back(p);
    EXPECT_EQ(back->auth.oauth2.params, kept) << c.what << "\n" << **text;
  }
}

TEST(TextPatch, BlocksAndIndentation) {
  const std::vector<std::string> lines = {"# c",   "info:",    "  name: x", "", "# trailing",
                                          "http:", "  url: a", "",          ""};
  // The comment after info's blank line heads http: it is no part of info's block.
  auto info = find_top_level_block(lines, "info");
  ASSERT_TRUE(info);
  EXPECT_EQ(*info, (LineRange{1, 3}));
  auto http = find_top_level_block(lines, "http");
  ASSERT_TRUE(http);
  // The blank lines at the end of the text are left out as well, so lines put in at 7 come
  // directly after the url.
  EXPECT_EQ(*http, (LineRange{5, 7}));
  EXPECT_FALSE(find_top_level_block(lines, "nope"));
  // Items flush with their key, and comments among them, are the key's.
  const std::vector<std::string> flush = {"examples:",      "- name: e", "# old", "- name: d",
                                          "  response: {}", "# end",     "x: 1"};
  EXPECT_EQ(find_top_level_block(flush, "examples"), (LineRange{0, 5}));
  // Both levels are flush with their key. The outer item and its content move two spaces right;
  // the inner "- d" moves with them and two more on its own, from 2 to 6.
  EXPECT_EQ(indent_nested_sequences({"a:", "- b: 1", "  c:", "  - d", "e: 2"}),
            (std::vector<std::string>{"a:", "  - b: 1", "    c:", "      - d", "e: 2"}));
}

} // namespace
} // namespace selvor::opencollection

namespace selvor::opencollection {
namespace {

// The save road of a linked request: secrets are split off, then the file is patched. An edit
// elsewhere leaves a settings block holding a proxy byte for byte as it is, and a Tab-added
// blank row writes nothing at all.
TEST(RenderRequestFile, AnUnEditedSettingsBlockWithAProxyStaysAsWritten) {
  const std::string file = "info:\n  name: r\n  type: http\n  seq: 3\n\nhttp:\n  method: GET\n"
                           "  url: http://127.0.0.1:9/notes?p=1\n  params:\n    - name: p\n"
                           "      value: \"1\"\n      type: query\n      description: pnote\n\n"
                           "settings:\n  encodeUrl: true\n  timeout: 0\n  proxy: "
                           "http://127.0.0.1:8888\n";
  struct Case {
    const char *what;
    void (*change)(RequestState &);
    std::optional<std::string> expected;
  };
  // The last case does edit settings: the new key goes behind proxy, whose line must still be
  // there.
  const Case cases[] = {
      {"nothing edited", [](RequestState &) {}, std::nullopt},
      {"a blank row added after the last param",
       [](RequestState &r) { r.params.push_back(KeyValue{}); }, std::nullopt},
      {"a param's note edited", [](RequestState &r) { r.params[0].description = "pnote2"; },
       "info:\n  name: r\n  type: http\n  seq: 3\n\nhttp:\n  method: GET\n"
       "  url: http://127.0.0.1:9/notes?p=1\n  params:\n    - name: p\n"
       "      value: \"1\"\n      type: query\n      description: pnote2\n\n"
       "settings:\n  encodeUrl: true\n  timeout: 0\n  proxy: http://127.0.0.1:8888\n"},
      {"a GET set to send its body", [](RequestState &r) { r.settings.send_get_body = true; },
       "info:\n  name: r\n  type: http\n  seq: 3\n\nhttp:\n  method: GET\n"
       "  url: http://127.0.0.1:9/notes?p=1\n  params:\n    - name: p\n"
       "      value: \"1\"\n      type: query\n      description: pnote\n\n"
       "settings:\n  encodeUrl: true\n  timeout: 0\n  proxy: http://127.0.0.1:8888\n"
       "  sendGetBody: true\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RequestFileInput in = input_for(file);
    c.change(in.request);
    // The writer gets the request without its secrets, so taking them out must not look like an
    // edit.
    in.request = split_request_secrets(in.request).request;
    auto text = render_request_file(in);
    ASSERT_TRUE(text) << text.error();
    // Both sides are optional, so one comparison covers the cases that write nothing and those
    // that give a text.
    EXPECT_EQ(*text, c.expected);
  }
}

} // namespace
} // namespace selvor::opencollection
