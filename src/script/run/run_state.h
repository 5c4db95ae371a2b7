#pragma once

#include "domain/records/body.h"
#include "domain/records/ordered_string_map.h"
#include "domain/records/stored_response.h"
#include "scrivel/types/script_map.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace selvor::script {

// How a stored variable text reads back as a value. undefined: a JavaScript script set the
// name to undefined; it reads back so until its script ends (then a Postman scope past the
// request holds null, and a Bruno variable is gone).
enum class VarType : std::uint8_t { number = 0, boolean = 1, json = 2, text = 3, undefined = 4 };

// Scope bytes: 0 request, 1 folder, 2 environment, 3 collection, 4 global.
struct VarChange {
  // No value: ignored by readers and by the applier.
  std::optional<std::string> value;
  std::string name;
  bool unset = false;
  VarType value_type = VarType::text;
  std::uint8_t scope = 0;
  // undefined set into a Postman variable of the string type: it reads "undefined" in its
  // script and "null" after it.
  bool null_after = false;

  bool operator==(const VarChange &) const = default;
};
using VariableChangeLog = std::vector<VarChange>;

using NamePairs = std::vector<std::pair<std::string, std::string>>;

// Request changes a before-request script recorded, applied after its scope ran.
struct PendingRequestChanges {
  // Every header row at once (a Postman script's header list); applied before the sets.
  std::optional<std::vector<KeyValue>> header_rows;
  NamePairs header_sets;
  std::vector<std::string> header_removals;
  NamePairs param_sets;
  std::optional<std::string> method;
  // set_url's text: the query rows stay and are still appended.
  std::optional<std::string> url;
  // A URL a script's request object was given: its query is its own, so the rows go.
  std::optional<std::string> url_with_query;
  // set_body's text: the body mode stays.
  std::optional<std::string> body;
  // A body a script's request object was given: a raw text (the body becomes raw) or, on a
  // URL-encoded form, its rows.
  std::optional<std::string> object_body;
  std::optional<std::vector<KeyValue>> form_rows;
  std::optional<std::int64_t> timeout_ms;
  std::optional<std::int64_t> max_redirects;
};

struct NextRequest {
  enum class State : std::uint8_t { untouched, cleared, named };
  State state = State::untouched;
  std::string name;
  bool operator==(const NextRequest &) const = default;
};

// Everything the native functions of one run change, behind ScriptRunContext's lock.
struct RunState {
  OrderedStringMap run_vars;
  std::map<std::string, VarType, std::less<>> run_var_types;
  VariableChangeLog change_log;
  std::vector<std::string> console_lines;
  PendingRequestChanges pending;
  std::vector<TestResult> run_request_results;
  NextRequest next;
  bool skip = false;
  bool stop = false;
  // The legacy sandbox names a Postman script used, each warned about once.
  std::set<std::string, std::less<>> legacy_names;
  // Whether the legacy sandbox is in force: a script that opts out is warned about nothing.
  bool legacy_sandbox_active = false;
  // A Postman script's own global table: the names it assigns without declaring them.
  scrivel::ScriptMap pm_globals;
  // Postman's test index: every pm.test and pm.test.skip call, counted when it starts.
  std::int64_t pm_tests_started = 0;
};

// The names Postman scripts assign without declaring them, shared by the scripts that hold
// one: newman keeps one sandbox for a whole run, so a name one script sets is read by every
// later script of the run. Without one, each script run keeps its own (RunState::pm_globals).
class SandboxGlobals {
public:
  template <class F> decltype(auto) with(F &&f) {
    std::lock_guard lock(mutex_);
    return f(names_);
  }

private:
  std::mutex mutex_;
  scrivel::ScriptMap names_;
};

// The mutable state of one script run. The lock is held only around one read or write,
// never while script code runs. A std::mutex is never left poisoned: a holder that throws
// releases it and the run ends with that error, so there are no poisoned-lock fallbacks.
class ScriptRunContext {
public:
  template <class F> decltype(auto) with(F &&f) {
    std::lock_guard lock(mutex_);
    return f(state_);
  }
  RunState take() {
    std::lock_guard lock(mutex_);
    return std::move(state_);
  }

private:
  std::mutex mutex_;
  RunState state_;
};

// The test rows of one run; a row's position is its result position.
class TestResultList {
public:
  std::size_t append(TestResult row) {
    std::lock_guard lock(mutex_);
    rows_.push_back(std::move(row));
    return rows_.size() - 1;
  }
  template <class F> decltype(auto) with(F &&f) {
    std::lock_guard lock(mutex_);
    return f(rows_);
  }
  std::vector<TestResult> take() {
    std::lock_guard lock(mutex_);
    return std::move(rows_);
  }
  // The error a failed check raised after recording its own row: the run ends with it, and
  // one failed check must count once.
  void mark_check_error(const void *error) {
    std::lock_guard lock(mutex_);
    check_error_ = error;
  }
  const void *check_error() {
    std::lock_guard lock(mutex_);
    return check_error_;
  }

private:
  std::mutex mutex_;
  std::vector<TestResult> rows_;
  const void *check_error_ = nullptr;
};

} // namespace selvor::script
