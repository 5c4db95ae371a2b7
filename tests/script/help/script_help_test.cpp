// The help tables of the script editor: what a typed word lists, and that every row offered
// runs in a script of its syntax and kind (a registered function, a member the translation
// reaches), while the rows held back still do not.
#include "script/help/script_help.h"
#include "script/run/engine_builder.h"
#include "script/run_script.h"
#include "script/translate/lowering/prepare_script.h"
#include "scrivel/api/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace selvor::script;
using selvor::ScriptKind;
using selvor::ScriptSyntax;

std::vector<std::string> listed(ScriptSyntax syntax, ScriptKind kind, std::string_view query,
                                bool only_names = false) {
  std::vector<std::string> out;
  for (const auto &c : script_completions(syntax, kind, query))
    if (!only_names || c.match.in_name)
      out.emplace_back(c.entry->name);
  return out;
}

bool offers(ScriptSyntax syntax, ScriptKind kind, std::string_view name) {
  const auto table = script_help_table(syntax, kind);
  return std::ranges::any_of(table, [&](const ScriptHelpEntry &e) { return e.name == name; });
}

TEST(ScriptHelp, TypedWordsListRowsInTableOrder) {
  EXPECT_EQ(listed(ScriptSyntax::scrivel, ScriptKind::before_request, "token"),
            (std::vector<std::string>{"set_var", "http", "replace_in"}));
  EXPECT_EQ(listed(ScriptSyntax::scrivel, ScriptKind::before_request, "JSON"),
            (std::vector<std::string>{"data_get", "parse_json", "to_json", "json_path",
                                      "json_schema_valid", "xml_to_json"}));
  // "var" in a name is highlighted; env_set matches by its description only.
  const auto var = script_completions(ScriptSyntax::scrivel, ScriptKind::before_request, "var");
  ASSERT_GT(var.size(), 20u);
  EXPECT_EQ(var.front().entry->name, "set_var");
  EXPECT_TRUE(var.front().match.in_name);
  EXPECT_EQ(var.front().match.start, 4u);
  EXPECT_EQ(var.front().match.end, 7u);
  for (const auto &c : var)
    if (c.entry->name == "env_set") {
      EXPECT_FALSE(c.match.in_name);
    }
  EXPECT_EQ(script_completions(ScriptSyntax::scrivel, ScriptKind::tests, "").size(),
            script_help_table(ScriptSyntax::scrivel, ScriptKind::tests).size());
  EXPECT_TRUE(listed(ScriptSyntax::scrivel, ScriptKind::tests, "zzz").empty());
}

TEST(ScriptHelp, EachSyntaxAndKindHasItsOwnTable) {
  EXPECT_TRUE(offers(ScriptSyntax::scrivel, ScriptKind::tests, "res.status"));
  EXPECT_TRUE(offers(ScriptSyntax::scrivel, ScriptKind::after_response, "header"));
  EXPECT_FALSE(offers(ScriptSyntax::scrivel, ScriptKind::before_request, "res.status"));
  EXPECT_FALSE(offers(ScriptSyntax::scrivel, ScriptKind::before_request, "header"));
  EXPECT_TRUE(offers(ScriptSyntax::bruno, ScriptKind::tests, "res.getStatus"));
  EXPECT_TRUE(offers(ScriptSyntax::bruno, ScriptKind::tests, "test"));
  EXPECT_FALSE(offers(ScriptSyntax::bruno, ScriptKind::tests, "req.setHeader"));
  EXPECT_TRUE(offers(ScriptSyntax::bruno, ScriptKind::before_request, "req.setHeader"));
  EXPECT_TRUE(offers(ScriptSyntax::bruno, ScriptKind::before_request, "bru.runner.skipRequest"));
  EXPECT_FALSE(offers(ScriptSyntax::bruno, ScriptKind::before_request, "res.getStatus"));
  // Typing "request" before a Postman request lists every pm.request row, highlighted.
  const auto request = listed(ScriptSyntax::postman, ScriptKind::before_request, "request", true);
  for (const char *name : {"pm.request.url", "pm.request.headers.upsert", "pm.sendRequest"})
    EXPECT_NE(std::ranges::find(request, name), request.end()) << name;
  for (const auto &name : listed(ScriptSyntax::postman, ScriptKind::tests, ""))
    EXPECT_FALSE(name.starts_with("pm.request")) << name;
  // Scripts never read the machine's environment: nothing offers it.
  EXPECT_FALSE(offers(ScriptSyntax::bruno, ScriptKind::before_request, "bru.getProcessEnv"));
}

// ----- every row offered runs

std::set<std::string, std::less<>> native_names(EngineKind kind) {
  std::set<std::string, std::less<>> names;
  for (const auto &d : host_registrations(kind, true, ScriptSyntax::scrivel))
    names.emplace(d.name);
  for (const auto &[hash, f] : scrivel::standard_module()->functions())
    names.insert(f.name);
  return names;
}

// A call of a Postman or Bruno row with sample arguments, read from its signature.
std::string sample_call(const ScriptHelpEntry &e) {
  const std::string name(e.name);
  if (name == "require")
    return "const _ = require(\"lodash\"); console.log(_.chunk([1, 2], 1));";
  if (name == "bru.cookies.jar")
    return "bru.cookies.jar().setCookie(\"http://x.test/\", \"a\", \"1\");";
  if (e.kind == HelpEntryKind::property)
    return "console.log(" + name + ");";
  const std::string_view sig = e.signature;
  if (sig.find(").to") != std::string_view::npos)
    return name + "(1).to.equal(1);";
  if (name.ends_with(".fail"))
    return name + "(\"x\");";
  const std::string_view inner = sig.substr(sig.find('(') + 1, sig.rfind(')') - sig.find('(') - 1);
  std::string args;
  if (inner.find("=>") != std::string_view::npos)
    args = "\"x\", () => {}";
  else if (inner.starts_with('{'))
    args = "{key: \"x\", value: \"x\"}";
  else if (inner.starts_with('"'))
    args = std::string(inner.substr(0, inner.find('"', 1) + 1));
  else if (inner == "text" && name.starts_with("JSON"))
    args = "\"1\"";
  else if (inner == "schema")
    args = "{}";
  else if (inner == "code" || inner == "ms")
    args = "200";
  else if (!inner.empty())
    for (std::size_t n = std::ranges::count(inner, ',') + 1; n > 0; --n)
      args += std::string(args.empty() ? "" : ", ") + "\"x\"";
  return "console.log(" + name + "(" + args + "));";
}

// Why a row does not run in a script of its syntax and kind; "" when it does.
std::string why_not(ScriptSyntax syntax, ScriptKind kind, const ScriptHelpEntry &e) {
  if (syntax == ScriptSyntax::scrivel) {
    if (e.kind == HelpEntryKind::function)
      return native_names(kind == ScriptKind::before_request ? EngineKind::before_request
                                                             : EngineKind::after_response)
                     .contains(e.name)
                 ? ""
                 : "not registered";
    const auto run = run_script("log(" + std::string(e.name) + ");", kind);
    return first_error(run);
  }
  const std::string code = sample_call(e);
  const auto prepared = selvor::bruno_script::prepare_script_text(syntax, code);
  if (!prepared.diagnostics.empty())
    return prepared.diagnostics.front().message;
  // What the translation has no value for becomes the empty value.
  if (prepared.text.starts_with("();") || prepared.text.find("\n();") != std::string::npos ||
      prepared.text.find("[()]") != std::string::npos)
    return "translated to undefined";
  // pm.require is there when the run has a package library.
  auto packages = std::make_shared<ScriptPackages>();
  (*packages)["@team/package"] = {"module.exports = 1;", std::nullopt};
  std::string error = first_error(run_script(code, kind, nullptr, std::nullopt, syntax, packages));
  // A member called on an object that lacks it reads as a call on undefined.
  for (const char *missing :
       {"is not a function", "is not defined", "ReferenceError",
        "Cannot read properties of undefined (reading", "cannot read property"})
    if (error.find(missing) != std::string::npos)
      return error;
  return "";
}

TEST(ScriptHelp, EveryRowOfferedRuns) {
  for (ScriptSyntax syntax : {ScriptSyntax::scrivel, ScriptSyntax::postman, ScriptSyntax::bruno})
    for (ScriptKind kind : {ScriptKind::before_request, ScriptKind::tests})
      for (const ScriptHelpEntry &e : script_help_table(syntax, kind))
        EXPECT_EQ(why_not(syntax, kind, e), "") << e.name << " (" << selvor::enum_text(syntax)
                                                << ", " << selvor::enum_text(kind) << ")";
}

// A Scrivel function row names a registered call: one with all its parameters, and, where some
// are bracketed as optional, each shorter call with the same leading parameter kinds as the
// full one, so that it reaches the same function rather than an unrelated one of that name.
TEST(ScriptHelp, ScrivelRowsNameCallsThatAreRegistered) {
  for (ScriptKind kind : {ScriptKind::before_request, ScriptKind::tests}) {
    const EngineKind engine = kind == ScriptKind::before_request ? EngineKind::before_request
                                                                 : EngineKind::after_response;
    std::map<std::string, std::vector<std::vector<scrivel::TypeId>>, std::less<>> forms;
    for (const auto &d : host_registrations(engine, true, ScriptSyntax::scrivel))
      forms[std::string(d.name)].emplace_back(d.params, d.params + d.param_count);
    for (const ScriptHelpEntry &e : script_help_table(ScriptSyntax::scrivel, kind)) {
      if (e.kind != HelpEntryKind::function)
        continue;
      const std::string_view sig = e.signature;
      const std::string_view inner =
          sig.substr(sig.find('(') + 1, sig.rfind(')') - sig.find('(') - 1);
      std::size_t required = 0, optional = 0;
      if (inner.starts_with('#'))
        required = 1;
      else if (!inner.empty())
        for (std::size_t at = 0; at != std::string_view::npos;) {
          const std::size_t comma = inner.find(',', at);
          const std::string_view part = inner.substr(at, comma == inner.npos ? comma : comma - at);
          (part.find('[') != std::string_view::npos ? optional : required) += 1;
          at = comma == inner.npos ? comma : comma + 1;
        }
      const auto &known = forms[std::string(e.name)];
      for (const auto &full : known) {
        if (full.size() != required + optional)
          continue;
        for (std::size_t n = required; n < full.size(); ++n) {
          const std::vector<scrivel::TypeId> prefix(full.begin(), full.begin() + n);
          EXPECT_NE(std::ranges::find(known, prefix), known.end())
              << e.signature << ": no call with " << n << " arguments";
        }
      }
      EXPECT_TRUE(std::ranges::any_of(
          known, [&](const auto &p) { return p.size() == required + optional; }))
          << e.signature << ": no call with every argument";
    }
  }
}

// A row held back comes back into its table once something runs it.
TEST(ScriptHelp, RowsHeldBackStillDoNotRun) {
  std::size_t held = 0;
  for (ScriptSyntax syntax : {ScriptSyntax::scrivel, ScriptSyntax::postman, ScriptSyntax::bruno})
    for (ScriptKind kind : {ScriptKind::before_request, ScriptKind::tests})
      for (const ScriptHelpEntry &e : full_script_help_table(syntax, kind))
        if (help_name_does_not_run(e.name)) {
          ++held;
          EXPECT_NE(why_not(syntax, kind, e), "")
              << e.name << " runs now: take it off the list of rows held back";
        }
  EXPECT_GT(held, 0u);
}

} // namespace
