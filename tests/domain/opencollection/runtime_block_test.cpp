/*
 * Checks how runtime blocks, environment files and saved examples pass between OpenCollection YAML
 * and the in-memory model. Most tests feed a YAML snippet to a reader and compare the resulting
 * structs; one goes the other way, from structs through write_runtime_block into a node tree.
 * Unusable rows are mostly dropped or given defaults, while some wrongly shaped blocks make the
 * whole file fail to read. The tests share no state, so their order does not matter.
 */
#include "domain/opencollection/environments.h"
#include "domain/opencollection/oc_read.h"
#include "domain/opencollection/request_read.h"
#include "domain/opencollection/runtime_block.h"
#include "domain/yaml/yaml_parse.h"

#include <gtest/gtest.h>

namespace selvor::opencollection {
namespace {

// Puts a minimal http section ahead of the snippet so it parses as a request file. EXPECT is used
// because gtest's ASSERT macros need a void function; on failure the caller gets a default state,
// and its own size assertions stop it before indexing.
RequestState request_of(const std::string &text) {
  auto file = request_file_from_text("http:\n  url: x\n" + text);
  EXPECT_TRUE(file) << file.error().text();
  auto request = file ? request_state_from_file(*file, AuthState{}) : std::nullopt;
  EXPECT_TRUE(request);
  return request.value_or(RequestState{});
}

TEST(RuntimeBlock, ReadingIntoTheRequestModel) {
  const RequestState r = request_of(R"(runtime:
  scripts:
    - type: Pre-Request
      code: "  \n"
    - type: PRE-request
      code: go()
      syntax: PM
    - type: nope
      code: x
    - ~
  assertions:
    - expression: "  "
    - expression: res.status
      value: 200
    - expression: res.ok
      operator: neq
      value: false
  skip_inherited: [ignored]
  skipInherited: [" a", ""]
  variables:
    - name: "  "
    - name: t
      value: {type: text, data: 42}
    - name: f
      value: 3.5
    - name: l
      value: [a, b]
      enabled: false
  actions:
    - type: SET-VARIABLE
      variable: {name: token, scope: GLOBAL}
    - type: set-variable
      phase: before-request
      variable: {name: x}
    - type: set-variable
      selector: {expression: res.body.id}
      variable: {name: id, scope: nowhere}
      disabled: true
)");
  // One of four rows survives: blank code, an unknown type and a null row are dropped. Type and
  // syntax match regardless of case, so PRE-request and PM are recognised.
  ASSERT_EQ(r.runtime.scripts.size(), 1u);
  EXPECT_EQ(r.runtime.scripts[0],
            (RuntimeScript{ScriptKind::before_request, "go()", ScriptSyntax::postman}));
  ASSERT_EQ(r.runtime.assertions.size(), 2u);
  // The row named no operator, so eq is filled in; the YAML number 200 is held as text.
  EXPECT_EQ(r.runtime.assertions[0].comparison, "eq");
  EXPECT_EQ(r.runtime.assertions[0].value, "200");
  EXPECT_EQ(r.runtime.assertions[1].value, "false");
  // Only the camel-case key is read, and its entries stay verbatim, including the leading space
  // and the empty string.
  EXPECT_EQ(r.runtime.skip_inherited, (std::vector<std::string>{" a", ""}));
  // The blank-named row is gone, but the disabled one stays with its flag. A list value is kept as
  // block-style YAML text.
  ASSERT_EQ(r.vars.pre_request.size(), 3u);
  EXPECT_EQ(r.vars.pre_request[0].value, "42");
  EXPECT_FALSE(r.vars.pre_request[0].kind);
  EXPECT_EQ(r.vars.pre_request[1].value, "3.5");
  EXPECT_EQ(r.vars.pre_request[2].value, "- a\n- b");
  EXPECT_FALSE(r.vars.pre_request[2].enabled);
  // The action with phase before-request is left out. A missing selector gives an empty
  // expression, and the unknown scope nowhere falls back to environment.
  EXPECT_EQ(r.vars.post_response,
            (std::vector<PostResponseVar>{{"token", "", VarTarget::global, true},
                                          {"id", "res.body.id", VarTarget::environment, false}}));
}

TEST(RuntimeBlock, ShapesInBothWaysOfReading) {
  struct Case {
    const char *block;
    bool stream_ok;
    bool node_ok;
  };
  // The two readers differ on one row: a numeric operator passes when read from text but fails
  // from a node tree. A null list counts as absent, whereas a null disabled flag is an error in
  // both.
  const Case cases[] = {
      {"runtime: {}\n", true, true},
      {"runtime:\n  scripts: {before: x}\n", true, true},
      {"runtime:\n  assertions:\n", true, true},
      {"runtime:\n  assertions: ~\n", true, true},
      {"runtime:\n  variables: null\n  actions: ~\n  skipInherited: ~\n", true, true},
      {"runtime:\n  assertions:\n    - operator: 5\n", true, false},
      {"runtime:\n  assertions:\n    - disabled: ~\n", false, false},
      {"runtime:\n  actions:\n    - selector: ~\n", true, true},
      {"runtime:\n  scripts: true\n", false, false},
  };
  for (const auto &c : cases) {
    const std::string text = std::string("http: {}\n") + c.block;
    EXPECT_EQ(request_file_from_text(text).has_value(), c.stream_ok) << c.block;
    auto node = yaml::parse_yaml_document(text);
    ASSERT_TRUE(node);
    EXPECT_EQ(request_file_from_yaml(*node).has_value(), c.node_ok) << c.block;
  }
}

TEST(RuntimeBlock, WritingOrderAndRoundTrip) {
  RequestRuntime runtime;
  runtime.scripts.push_back({ScriptKind::before_request, "a()", ScriptSyntax::scrivel});
  runtime.assertions.push_back({"res.status", "eq", std::nullopt, "", false});
  runtime.skip_inherited.push_back("auth");
  RequestVars vars;
  vars.pre_request.push_back({"n", "", true, false, false, std::nullopt});
  // The fifth field marks the row as machine-local, which keeps it out of the written block.
  vars.pre_request.push_back({"kept-local", "v", true, false, true, std::nullopt});
  vars.post_response.push_back({"id", "res.body.id", VarTarget::collection, true});
  YamlNode root = YamlNode::mapping_value();
  root.set("runtime", YamlNode::string_value("old"));
  root.set("after", YamlNode::bool_value(true));
  write_runtime_block(root, runtime, vars);
  // The old scalar is replaced where it stood, so runtime still comes before after.
  ASSERT_EQ(root.entries[0].key.text, "runtime");
  std::vector<std::string> keys;
  for (const auto &entry : root.entries[0].value.entries) {
    keys.push_back(entry.key.text);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"variables", "scripts", "assertions", "skipInherited",
                                            "actions"}));
  const YamlNode &rows = *root.entries[0].value.find("variables");
  ASSERT_EQ(rows.items.size(), 1u) << "a machine-local row stays out of the shared file";
  // Defaults are omitted on writing: an empty value and the scrivel syntax leave no key behind.
  EXPECT_FALSE(rows.items[0].find("value"));
  EXPECT_FALSE(root.entries[0].value.find("scripts")->items[0].find("syntax"));
  // With nothing to write, the existing key is removed rather than left as an empty mapping.
  write_runtime_block(root, {}, {});
  EXPECT_FALSE(root.find("runtime"));
}

TEST(Environments, RowsAndNames) {
  auto env = parse_environment_file(
      "variables:\n  - name: '  '\n  - name: a\n    value: {data: 42}\n"
      "  - name: b\n    value: true\n  - name: c\n  - name: d\n    secret: true\n",
      "QA Env");
  ASSERT_TRUE(env) << env.error();
  // The text has no name key, so the second argument supplies the name, and the id is built from
  // its slug.
  EXPECT_EQ(env->name, "QA Env");
  EXPECT_EQ(env->id, "oc-env-qa-env");
  EXPECT_EQ(env->variables, (std::vector<EnvVar>{{"a", "42", true, false, false, std::nullopt},
                                                 {"b", "true", true, false, false, std::nullopt},
                                                 {"c", "", true, false, false, std::nullopt},
                                                 {"d", "", true, true, false, std::nullopt}}));
  EXPECT_EQ(parse_environment_file("other: 1\n", "x").error(),
            "not an environment file: neither `name` nor `variables`");
  EXPECT_TRUE(parse_environment_file("variables: ~\nname: n\n", "x"));
  EXPECT_EQ(id_slug("My API 2"), "my-api-2");
  // Each replaced character gives its own dash, without collapsing runs; é is two bytes in UTF-8
  // yet yields one dash.
  EXPECT_EQ(id_slug("a  b"), "a--b");
  EXPECT_EQ(id_slug("Café"), "caf-");
  EXPECT_TRUE(is_local_overlay_file("x/dev.LOCAL.yml"));
  // The local marker must follow a stem, so a file called just local.yml is not an overlay.
  EXPECT_FALSE(is_local_overlay_file("local.yml"));
  EXPECT_EQ(environment_local_path("env/prod.yml"), std::filesystem::path("env/prod.local.yml"));
  EXPECT_EQ(environment_id_for_file("project-shop", "Staging"), "project-shop/oc-env-staging");
}

TEST(SavedExamples, LenientConversion) {
  auto doc = yaml::parse_yaml_document(R"(- just text
- response: {status: "+404 "}
- name: Created
  request: {method: get, url: /u, headers: [{name: A, value: 1}, {name: B, disabled: true}, {name: ''}],
            body: {data: {content: c}}}
  response: {status: 70000, body: {data: [x]}}
- name: "   "
  response: {status: 404.5}
)");
  ASSERT_TRUE(doc);
  const auto examples = saved_examples_from_oc(doc->items);
  // The plain text item is skipped, leaving three. Default names count the kept examples, so the
  // fourth input item becomes Example 3.
  ASSERT_EQ(examples.size(), 3u);
  EXPECT_EQ(examples[0].name, "Example 1");
  EXPECT_EQ(examples[0].status, 404);
  EXPECT_EQ(examples[1].name, "Created");
  EXPECT_EQ(examples[1].request_method, "GET");
  // The disabled header and the one with an empty name are dropped.
  EXPECT_EQ(examples[1].request_headers, (std::vector<HeaderPair>{{"A", "1"}}));
  EXPECT_EQ(examples[1].request_body, "c");
  // 70000 is above the 65535 limit, so the status becomes 0 while the example itself is kept.
  EXPECT_EQ(examples[1].status, 0);
  EXPECT_EQ(examples[1].body, "");
  EXPECT_EQ(examples[2].name, "Example 3");
  EXPECT_EQ(examples[2].status, 0);

  // Quoting keeps the leading zeros and plus sign as text until conversion: '+0065535' gives
  // 65535, the largest accepted value, and '065536' gives 0.
  const std::pair<const char *, int> statuses[] = {
      {"'000201'", 201}, {"'+0065535'", 65535}, {"'065536'", 0}, {"-1", 0}, {"'+'", 0}};
  for (const auto &[status, expected] : statuses) {
    auto one = yaml::parse_yaml_document(std::string("- response: {status: ") + status + "}\n");
    ASSERT_TRUE(one) << status;
    EXPECT_EQ(saved_examples_from_oc(one->items).at(0).status, expected) << status;
  }
}

} // namespace
} // namespace selvor::opencollection
