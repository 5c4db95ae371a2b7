#pragma once

#include "domain/records/runtime.h"
#include "script/run/run_state.h"
#include "scrivel/func/native_fn.h"
#include "scrivel/types/dynamic.h"
#include "scrivel/types/fn_ptr.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace selvor::script {

class RunControl;

// A promise as a script value: the id of its row in the run's loop.
class JsPromise final : public scrivel::HostValue {
public:
  static constexpr scrivel::TypeId type_id = 0x4a7350726f6d0001ull;
  static constexpr std::string_view type_name = "selvor::domain::script::event_loop::JsPromise";
  explicit JsPromise(std::uint64_t id) : id(id) {}
  scrivel::TypeId host_type_id() const noexcept override { return type_id; }
  std::string_view host_type_name() const noexcept override { return type_name; }
  std::unique_ptr<scrivel::HostValue> clone_host() const override {
    return std::make_unique<JsPromise>(id);
  }
  std::uint64_t id;
};

scrivel::Dynamic promise_value(std::uint64_t id);
std::optional<std::uint64_t> promise_id_of(const scrivel::Dynamic &v) noexcept;

struct Settlement {
  bool fulfilled = true;
  scrivel::Dynamic value;
  Settlement copy() const { return {fulfilled, value.clone()}; }
};

struct ThenReaction {
  std::optional<scrivel::FnPtr> on_fulfilled;
  std::optional<scrivel::FnPtr> on_rejected;
  std::uint64_t target;
};
struct FinallyReaction {
  scrivel::FnPtr callback;
  std::uint64_t target;
};
struct AdoptReaction {
  std::uint64_t target;
};
struct AggregateElement {
  std::size_t aggregate;
  std::size_t element;
};
struct AsyncTestReaction {
  std::uint64_t position;
};
using PromiseReaction =
    std::variant<ThenReaction, FinallyReaction, AdoptReaction, AggregateElement, AsyncTestReaction>;

enum class AggregateKind : std::uint8_t { all, all_settled, race, any };

// The promises, microtasks, timers and asynchronous tests of one run. Single-threaded: it
// lives on the thread that runs the script and no guard is held while script code runs.
class ScriptEventLoop {
public:
  ScriptEventLoop(std::shared_ptr<TestResultList> results, std::shared_ptr<RunControl> control);

  std::uint64_t add_pending_promise();
  void settle_promise(std::uint64_t id, Settlement s);
  void resolve_promise(std::uint64_t id, scrivel::Dynamic value);
  void add_promise_reaction(std::uint64_t id, PromiseReaction r);
  std::uint64_t promise_index_of(scrivel::Dynamic value);
  std::uint64_t promise_then(scrivel::Dynamic source, const scrivel::Dynamic &on_fulfilled,
                             const scrivel::Dynamic &on_rejected);
  bool is_promise_settled(std::uint64_t id) const;
  std::optional<Settlement> settlement_of(std::uint64_t id) const;
  void mark_handled(std::uint64_t id);
  std::uint64_t add_aggregate(AggregateKind kind, std::size_t inputs, std::uint64_t target);

  std::uint64_t add_timer(scrivel::FnPtr callback, std::vector<scrivel::Dynamic> args,
                          std::chrono::milliseconds delay,
                          std::optional<std::chrono::milliseconds> interval);
  void clear_timer(std::uint64_t id);

  // Runs microtasks and, with run_timers, timers until stop() holds or nothing is left.
  std::expected<void, scrivel::EvalErrorPtr> drain(const scrivel::CallContext &ctx, bool run_timers,
                                                   const std::function<bool()> &stop);
  bool has_pending_work() const;

  // Asynchronous tests.
  void add_pending_test(std::uint64_t position) { pending_tests_.push_back(position); }
  void record_async_test_outcome(std::uint64_t position, bool passed,
                                 std::optional<std::string> error);
  void fail_unfinished_tests();
  void reorder_test_results();
  struct TestOrderEntry {
    std::uint64_t position, epoch, weight, sequence;
  };
  void add_test_order(std::uint64_t position, std::uint64_t weight) {
    test_order_.push_back({position, await_epoch, weight, test_order_.size()});
  }
  // Rejected promises nobody handled, marking every promise handled.
  std::vector<scrivel::Dynamic> take_unhandled_rejections();

  std::optional<std::uint64_t> current_test;
  std::uint64_t await_count = 0;
  std::uint64_t await_epoch = 0;
  std::uint32_t test_depth = 0;
  bool silent_unhandled_rejections = false;
  // Postman: a timer callback that throws outside a test does not stop the other callbacks;
  // the first such error is the script's, once nothing is left to run (as newman reports it).
  bool defer_timer_errors = false;

private:
  struct PromiseRecord {
    bool settled = false;
    std::vector<PromiseReaction> reactions;
    Settlement settlement;
    bool handled = false;
  };
  struct Microtask {
    PromiseReaction reaction;
    Settlement settlement;
  };
  struct Aggregate {
    std::vector<scrivel::Dynamic> results;
    std::uint64_t target;
    std::size_t remaining;
    AggregateKind kind;
  };
  struct TimerEntry {
    std::optional<std::uint64_t> test_context;
    scrivel::FnPtr callback;
    std::vector<scrivel::Dynamic> args;
    std::chrono::steady_clock::time_point due;
    std::optional<std::chrono::milliseconds> interval;
    std::uint64_t id;
    std::uint64_t sequence;
  };

  std::expected<void, scrivel::EvalErrorPtr> run_microtask(const scrivel::CallContext &ctx,
                                                           Microtask task);
  std::expected<void, scrivel::EvalErrorPtr> handler_failed(std::uint64_t target,
                                                            scrivel::EvalErrorPtr error);
  bool is_live_test(std::optional<std::uint64_t> context) const;

  std::shared_ptr<TestResultList> results_;
  std::shared_ptr<RunControl> control_;
  std::vector<PromiseRecord> promises_;
  std::vector<Aggregate> aggregates_;
  std::deque<Microtask> microtasks_;
  std::vector<TimerEntry> timers_;
  std::vector<std::uint64_t> pending_tests_;
  std::vector<TestOrderEntry> test_order_;
  std::uint64_t next_timer_id_ = 1;
  std::uint64_t timer_sequence_ = 0;
  std::uint64_t timers_fired_ = 0;
  scrivel::EvalErrorPtr deferred_timer_error_;
  std::optional<std::uint64_t> running_timer_;
  std::optional<std::uint64_t> cleared_running_timer_;
};

// The value that stands for an error when it rejects a promise or reaches a callback.
scrivel::Dynamic error_to_script_value(const scrivel::EvalError &e, ScriptSyntax syntax);
// The "message" member of an object map, else the plain text of the value.
std::string error_text_of(const scrivel::Dynamic &v);
// Calls a function value with JavaScript's argument rules: missing arguments are unit,
// surplus ones are dropped.
scrivel::NativeResult call_script_callback(const scrivel::CallContext &ctx, const scrivel::FnPtr &f,
                                           std::vector<scrivel::Dynamic> args);

} // namespace selvor::script
