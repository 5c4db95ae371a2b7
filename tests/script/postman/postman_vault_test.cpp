// pm.vault over the vault the host supplies, else over "vault:" globals, and pm.visualizer's
// checks.
#include "script/run/script_chain.h"
#include "script/run/script_vault.h"
#include "script/run_script.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace selvor::script;
using selvor::ScriptKind;
using selvor::ScriptSyntax;

class RecordingVault final : public ScriptVault {
public:
  // One text per call, such as "set token=5", so a test can check the order and the arguments in a
  // single comparison.
  std::vector<std::string> calls;
  // std::less<> lets find take the string_view as it is, without building a string for the lookup.
  std::map<std::string, std::string, std::less<>> values;
  std::optional<std::string> get(std::string_view key) override {
    calls.push_back("get " + std::string(key));
    auto it = values.find(key);
    // A missing key gives nullopt, which the script sees as null; a stored empty string would stay
    // distinct from it.
    return it == values.end() ? std::nullopt : std::optional(it->second);
  }
  void set(std::string_view key, std::string value) override {
    // Must come before the next line, which moves the value away.
    calls.push_back("set " + std::string(key) + "=" + value);
    values[std::string(key)] = std::move(value);
  }
  void unset(std::string_view key) override {
    calls.push_back("unset " + std::string(key));
    values.erase(std::string(key));
  }
};

// The vault may be null. The request is a default one, as these scripts work on the vault and the
// variables alone.
SingleRunOutcome run_with_vault(const std::string &code, std::shared_ptr<ScriptVault> vault,
                                std::shared_ptr<selvor::VariableStore> store) {
  ChainContext chain;
  chain.store = std::move(store);
  chain.base.vault = std::move(vault);
  selvor::RuntimeScript script{ScriptKind::before_request, code, ScriptSyntax::postman};
  return run_single_script(script, selvor::RequestState{}, std::nullopt, chain);
}

// The number 5 reaches the vault as the text "5" and is read back as a string, and set resolves to
// null. The last get is started by the promise of unset, so it comes after the removal and finds
// null.
TEST(PmVault, ReadsAndWritesTheHostsVaultOnly) {
  auto vault = std::make_shared<RecordingVault>();
  auto store = selvor::new_variable_scopes();
  const auto out = run_with_vault(R"(
pm.vault.get("missing").then(v => console.log("missing", v === null));
pm.vault.set("token", 5).then(v => console.log("set", v));
pm.vault.get("token").then(v => console.log("token", typeof v, v));
pm.vault.unset("token").then(() => pm.vault.get("token")).then(v => console.log("after", v));
)",
                                  vault, store);
  // The error is dereferenced only when the assertion fails, that is, when there is one.
  ASSERT_FALSE(out.result.error) << *out.result.error;
  EXPECT_EQ(out.result.console_lines,
            (std::vector<std::string>{"missing true", "set null", "token string 5", "after null"}));
  EXPECT_EQ(vault->calls, (std::vector<std::string>{"get missing", "set token=5", "get token",
                                                    "unset token", "get token"}));
  // Nothing of the vault became a variable.
  EXPECT_TRUE(out.result.change_log.empty());
}

// Without a vault of the host's, an entry is the global variable "vault:" + its name.
TEST(PmVault, WithoutAVaultItKeepsGlobalVariables) {
  // The entry "k" can be read through pm.globals as "vault:k", and 5 comes back as the string "5",
  // just as with a host's vault.
  const auto out = run_with_vault(R"(
pm.vault.set("k", "secret").then(() => console.log("kept", pm.globals.get("vault:k")));
pm.vault.set("n", 5).then(() => pm.vault.get("n")).then(v => console.log("n", typeof v, v));
)",
                                  nullptr, selvor::new_variable_scopes());
  ASSERT_FALSE(out.result.error) << *out.result.error;
  EXPECT_EQ(out.result.console_lines, (std::vector<std::string>{"kept secret", "n string 5"}));
  // Fatal, since the next line reads the first entry. The two sets are logged; the reads add
  // nothing.
  ASSERT_EQ(out.result.change_log.size(), 2u);
  EXPECT_EQ(out.result.change_log[0].name, "vault:k");
}

// Each row holds template, data and options. Null data and undefined options are accepted as not
// given, while a number for the data or a string for the options is refused with its type named.
// clear() stands outside the try, so a throw from it would show up in first_error.
TEST(PmVisualizer, ChecksItsArguments) {
  const auto run = run_script(R"(
const tries = [[5, undefined, undefined], ["<b>{{x}}</b>", null, undefined], ["<b/>", 5, undefined],
  ["<b/>", {x: 1}, "o"], ["<b/>", {x: 1}, {}]];
for (const t of tries) {
  try { pm.visualizer.set(t[0], t[1], t[2]); console.log("ok"); } catch (e) { console.log(String(e)); }
}
pm.visualizer.clear();
)",
                              ScriptKind::tests, nullptr, std::nullopt, ScriptSyntax::postman);
  EXPECT_EQ(first_error(run), "");
  EXPECT_EQ(run.result.console_lines,
            (std::vector<std::string>{
                "Error: Invalid template. Template must be of type string, found number", "ok",
                "Error: Invalid data. Data must be an object, found number",
                "Error: Invalid options. Options must be an object, found string", "ok"}));
}

} // namespace

namespace {

// pm.execution.runRequest goes to the collection's run-request service and gives a promise.
TEST(PmExecution, RunRequestGivesAPromiseOfTheResponse) {
  // Filled by the callback below through a reference, so it has to outlive the run.
  std::vector<std::string> asked;
  ChainContext chain;
  chain.store = selvor::new_variable_scopes();
  chain.base.run_named_request = [&](std::string_view name, const VariableChangeLog &,
                                     ScriptSyntax) {
    // Copied into a string because a string_view does not keep its characters alive after the
    // call.
    asked.emplace_back(name);
    ExchangeResponse r;
    r.status = 201;
    r.status_text = "Created";
    r.body_text = R"({"id":7})";
    return std::expected<ExchangeResponse, selvor::Error>(std::move(r));
  };
  selvor::RuntimeScript script{ScriptKind::before_request, R"(
pm.execution.runRequest("Make one").then(r => console.log(r.code, r.json().id));
)",
                               ScriptSyntax::postman};
  const auto out = run_single_script(script, selvor::RequestState{}, std::nullopt, chain);
  ASSERT_FALSE(out.result.error) << *out.result.error;
  EXPECT_EQ(asked, std::vector<std::string>{"Make one"});
  // The script gets a response object built from the callback's answer: 201 is its status and 7 is
  // parsed from the body text.
  EXPECT_EQ(out.result.console_lines, std::vector<std::string>{"201 7"});
  // Outside a collection the promise is rejected with the reason.
  const auto alone =
      run_script(R"(
pm.execution.runRequest("x").then(() => console.log("ran"), e => console.log(String(e)));
pm.execution.runRequest().catch(e => console.log(String(e)));
)",
                 ScriptKind::before_request, nullptr, std::nullopt, ScriptSyntax::postman);
  // The second call gives no name and is told so, not that the collection is missing, so the name
  // is checked first.
  const std::vector<std::string> rejected = {
      "Error: runRequest is unavailable: this request is not part of a collection",
      "Error: runRequest: collection request id not provided"};
  EXPECT_EQ(alone.result.console_lines, rejected);
}

} // namespace
