// selvor-probe script run: one Scrivel script in a fresh engine of its kind.
#include "probe.h"
#include "script_common.h"

#include "domain/records/variable_scopes.h"
#include "features/request/send/script_sender.h"

#include <cstdio>

namespace {

using namespace selvor::script;

constexpr const char *script_run_usage =
    "usage: selvor-probe script run FILE [--kind before-request|after-response|tests] "
    "[--syntax scrivel|postman|bruno] [--response RESPONSE.json] [--vars VARS.json]\n";

// Builds the response that the script will see from a JSON object. Keys that are absent get empty
// or zero defaults, and a status that isn't a number leaves the field as constructed.
std::optional<ExchangeResponse> read_response(const nlohmann::json &j) {
  ExchangeResponse r;
  if (j.contains("status") && j["status"].is_number())
    r.status = j["status"].get<std::uint16_t>();
  r.status_text = j.value("status_text", "");
  if (j.contains("headers"))
    for (const auto &h : j["headers"]) {
      // A header may be written as ["Accept", "text/plain"] or as an object with name and value;
      // entries of another shape are skipped.
      if (h.is_array() && h.size() == 2)
        r.headers.push_back({h[0].get<std::string>(), h[1].get<std::string>()});
      else if (h.is_object())
        r.headers.push_back({h.value("name", ""), h.value("value", "")});
    }
  r.body_text = j.value("body", "");
  r.duration_ms = j.value("duration_ms", 0ull);
  // The default size is the byte length of the body, so body_text has to be filled first: a body
  // of "abc" with no size gives 3.
  r.size = j.value("size", static_cast<unsigned long long>(r.body_text.size()));
  return r;
}

// Fills the variable tiers from an object keyed by tier name. Tiers missing from the JSON are left
// as they were, so a second --vars file adds to the first.
void read_vars(const nlohmann::json &j, selvor::VariableScopes &s) {
  using selvor::VarTier;
  std::pair<const char *, VarTier> tiers[] = {{"request", VarTier::request},
                                              {"folder", VarTier::folder},
                                              {"environment", VarTier::environment},
                                              {"collection", VarTier::collection},
                                              {"global", VarTier::global}};
  for (auto [key, tier] : tiers) {
    if (!j.contains(key))
      continue;
    for (const auto &[name, value] : j[key].items()) {
      if (value.is_string()) {
        s.tier(tier).set(name, value.get<std::string>());
        continue;
      }
      // Values that aren't strings are stored as their JSON text, with the type recorded beside
      // them: 42 becomes "42" with kind number, true becomes "true" with kind boolean, and null,
      // arrays and objects take kind json.
      s.tier(tier).set(name, value.dump());
      s.declared_kinds[{tier, name}] = value.is_number()    ? selvor::EnvVarKind::number
                                       : value.is_boolean() ? selvor::EnvVarKind::boolean
                                                            : selvor::EnvVarKind::json;
    }
    // The run scope starts out equal to the request tier, so this assignment must come after the
    // loop that fills the tier.
    if (tier == VarTier::request)
      s.run = s.request;
  }
}

// Exit status 2 means a bad command line; 1 means an unreadable input file or a script that ended
// with an error.
int run_script_run(probe::Args args) {
  if (args.empty()) {
    std::fputs(script_run_usage, stderr);
    return 2;
  }
  selvor::RuntimeScript script;
  script.kind = selvor::ScriptKind::before_request;
  std::optional<ExchangeResponse> response;
  auto store = selvor::new_variable_scopes();
  for (std::size_t i = 1; i < args.size(); ++i) {
    // Every option takes a value, so this check guards the read of the next argument; the
    // increment at the end of the loop body then steps over that value.
    if (i + 1 >= args.size()) {
      std::fputs(script_run_usage, stderr);
      return 2;
    }
    std::string value(args[i + 1]);
    if (args[i] == "--kind") {
      auto kind = selvor::enum_from_text<selvor::ScriptKind>(value);
      if (!kind) {
        std::fputs(script_run_usage, stderr);
        return 2;
      }
      script.kind = *kind;
    } else if (args[i] == "--syntax") {
      auto syntax = selvor::enum_from_text<selvor::ScriptSyntax>(value);
      if (!syntax) {
        std::fputs(script_run_usage, stderr);
        return 2;
      }
      script.syntax = *syntax;
    } else if (args[i] == "--response" || args[i] == "--vars") {
      auto text = probe::read_text_file(value);
      // Parsing with exceptions turned off gives a discarded value for malformed JSON. An
      // unreadable file is turned into the same value, so one test handles both.
      nlohmann::json json = text ? nlohmann::json::parse(*text, nullptr, false)
                                 : nlohmann::json(nlohmann::json::value_t::discarded);
      if (json.is_discarded()) {
        std::fprintf(stderr, "Couldn't read %s\n", value.c_str());
        return 1;
      }
      if (args[i] == "--response")
        response = read_response(json);
      else
        store->update([&](selvor::VariableScopes &s) { read_vars(json, s); });
    } else {
      std::fputs(script_run_usage, stderr);
      return 2;
    }
    ++i;
  }
  auto code = probe::read_text_file(std::string(args[0]));
  if (!code) {
    // The argument is printed by length, so it need not end in a null byte.
    std::fprintf(stderr, "Couldn't read %.*s\n", static_cast<int>(args[0].size()), args[0].data());
    return 1;
  }
  script.code = *code;
  ChainContext chain;
  // The sender is built from the cookie jar already held by the chain's base, so the context has
  // to exist first.
  chain.sender = std::make_shared<selvor::app::ScriptRequestSender>(chain.base.cookie_jar);
  chain.store = store;
  // The script runs against a default-constructed request, so the pending changes show what it
  // asked for and not a merged request.
  selvor::RequestState request;
  auto outcome = run_single_script(script, request, response, chain);
  auto j = probe::script_result_json(outcome.result);
  nlohmann::ordered_json pending;
  const auto &p = outcome.pending;
  // Each pair becomes a two-element array, which keeps the order and any repeated names; an object
  // would lose the repeats.
  auto pairs = [](const NamePairs &rows) {
    auto a = nlohmann::ordered_json::array();
    for (const auto &[k, v] : rows)
      a.push_back({k, v});
    return a;
  };
  pending["header_sets"] = pairs(p.header_sets);
  pending["header_removals"] = p.header_removals;
  pending["param_sets"] = pairs(p.param_sets);
  // Null here means that the script set no value, which differs from an empty string that it did
  // set.
  pending["method"] = p.method ? nlohmann::ordered_json(*p.method) : nlohmann::ordered_json();
  pending["url"] = p.url ? nlohmann::ordered_json(*p.url) : nlohmann::ordered_json();
  pending["body"] = p.body ? nlohmann::ordered_json(*p.body) : nlohmann::ordered_json();
  pending["timeout_ms"] =
      p.timeout_ms ? nlohmann::ordered_json(*p.timeout_ms) : nlohmann::ordered_json();
  // Keep the keys in the documented order: pending changes before runner choices.
  nlohmann::ordered_json out;
  // The insertion relies on script_result_json writing a runner key on every run; without that
  // key, pending would be missing from the output.
  for (auto &[k, v] : j.items()) {
    if (k == "runner")
      out["pending"] = pending;
    out[k] = v;
  }
  // A script's bytes need not be UTF-8: what it prints is shown, never a failed dump.
  std::printf("%s\n", out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  // Only a script error changes the exit status. Failed test rows are visible in the JSON but
  // still exit 0.
  return outcome.result.error ? 1 : 0;
}

} // namespace

SELVOR_PROBE_COMMAND("script run",
                     "script run FILE [--kind K] [--syntax S] [--response R.json] [--vars V.json]\n"
                     "                          run one script, print its rows, console, changes "
                     "and error as JSON",
                     run_script_run);
