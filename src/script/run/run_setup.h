#pragma once

#include "base/error.h"
#include "domain/records/runtime.h"
#include "domain/records/variable_scopes.h"
#include "script/run/run_state.h"
#include "script/run/script_cookie_jar.h"
#include "script/run/script_packages.h"
#include "script/run/script_vault.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::script {

struct ScriptRunInfo {
  std::string request_name;
  std::string request_id;
  std::string event_name;
  std::string environment_name;
  std::string collection_name;
  // The names on the way to the request: collection, folders, request.
  std::vector<std::string> location;
  // The collection or folder whose script runs; empty for the request's own.
  std::string current_item;
  std::int64_t iteration = 0;
  std::int64_t iteration_count = 1;
};

// Wall-clock bound and cancellation of the scripts of one send. Waits (timers, sleep) end
// early when the send is cancelled or the deadline passes.
class RunControl {
public:
  explicit RunControl(std::chrono::milliseconds budget = std::chrono::seconds(60));

  void cancel();
  bool cancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }
  std::chrono::steady_clock::time_point deadline() const noexcept { return deadline_; }
  // Why the scripts must stop now, or none.
  std::optional<std::string> stop_reason() const;
  // Sleeps until `until`, earlier when cancelled or at the deadline; false when cut short.
  bool sleep_until(std::chrono::steady_clock::time_point until);

private:
  std::chrono::steady_clock::time_point deadline_;
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
};

inline constexpr std::string_view cancelled_text = "the send was cancelled";
inline constexpr std::string_view deadline_text = "the scripts ran longer than their time limit";

// Finishes a text as a send expands it. `current` is the variables as the running script
// sees them (its writes applied); without it the store as it stands.
using TemplateExpander =
    std::function<std::string(std::string_view text, const VariableScopes *current)>;

struct ExchangeResponse;
// Sends a named request of the collection with the caller's variable changes applied first.
// The syntax is the calling script's: a Bruno script may name the request by its file.
using RunNamedRequest = std::function<std::expected<ExchangeResponse, Error>(
    std::string_view name, const VariableChangeLog &changes, ScriptSyntax syntax)>;

// The read-only description of one script run.
struct ScriptRunSetup {
  std::shared_ptr<const VariableScopes> tiers = std::make_shared<VariableScopes>();
  // Finishes a text as a send expands it; without one texts stay as they are.
  TemplateExpander expander;
  NamePairs data_row;
  // The row's names whose value is no text: a JSON data file's numbers, booleans and objects.
  std::map<std::string, VarType, std::less<>> data_types;
  std::string event_name = "before-request";
  ScriptSyntax syntax = ScriptSyntax::scrivel;
  ScriptRunInfo info;
  // Imports resolve inside this folder only; without one scripts cannot import.
  std::optional<std::filesystem::path> collection_root;
  RunNamedRequest run_named_request;
  // The jar the send's exchanges and scripts share, and the URL cookie functions read for.
  std::shared_ptr<SharedCookieJar> cookie_jar = std::make_shared<SharedCookieJar>();
  std::string cookie_url;
  std::shared_ptr<RunControl> control = std::make_shared<RunControl>();
  // pm.vault's store; without one the vault refuses, as secrets never go into variables.
  std::shared_ptr<ScriptVault> vault;
  // The packages pm.require loads; none when the run has no package library.
  std::shared_ptr<const ScriptPackages> packages;
  // The Postman sandbox's globals the scripts of a collection run share; none: each script's
  // own.
  std::shared_ptr<SandboxGlobals> sandbox_globals;
};

} // namespace selvor::script
