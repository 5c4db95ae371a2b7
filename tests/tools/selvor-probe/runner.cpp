// selvor-probe runner plan|run: a collection folder's run order, and a run through the real run
// task of a headless root object.
#include "probe.h"

#include "app/selvor_app.h"
#include "core/storage/tree_read/workspace_reader.h"
#include "domain/json/json.h"
#include "features/request/send/send_road.h"
#include "features/request/send/transfer_threads.h"
#include "features/runner/data_file.h"
#include "features/runner/run_order.h"
#include "features/runner/run_start.h"
#include "features/runner/runner_tabs.h"
#include "gui/testing/test_app.h"
#include "shell/attach_shell.h"
#include "support/idle_services.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace selvor;
using Clock = std::chrono::steady_clock;

// Both usage texts go to stderr with exit code 2 when parse() refuses the arguments. They also go
// to the command registrations at the end, so a new option has to be added here and in parse().
constexpr const char *plan_usage =
    "usage: selvor-probe runner plan DIR [--folder ID] [--deselect ID]...\n";
constexpr const char *run_usage =
    "usage: selvor-probe runner run DIR [--folder ID] [--env NAME] [--iterations N] "
    "[--data FILE.csv|FILE.json] [--deselect ID]... [--stop-after MS [--resume]] [--details]\n"
    "  --details: under each request its console lines (\"  console <JSON text>\") and its tests\n"
    "  as one JSON line (\"  tests [{name, passed, skipped, message}]\"), and after\n"
    "  the run each variable of the environment, collection, globals and the scripts' own\n"
    "  (local) as the run left it\n"
    "  (\"VAR <scope> <name> <string|number|boolean|null|array|object> <JSON value>\")\n";

// The profile tree is never written through this storage: what a probe session changes in its root
// object, such as deselected requests or an iteration count, is not saved as a profile.
struct QuietStorage : IdleCollectionStorage {
  void save_profile_tree(SelvorApp &) override {}
};

// An empty optional means the option was not given, which differs from any value: without
// iterations the tab keeps its own count, and without env the collection's selected environment is
// left alone.
struct Options {
  std::string dir;
  std::optional<std::string> folder;
  std::optional<std::string> env;
  std::optional<std::uint32_t> iterations;
  std::optional<std::string> data;
  std::vector<std::string> deselect;
  std::optional<std::uint64_t> stop_after;
  bool resume = false;
  bool details = false;
};

// Strict on purpose of the exit code: an unknown option, or one whose value is missing at the end,
// gives nullopt and so the usage text. The options tested with `run` are refused for plan. A
// repeated --deselect adds up, while for the other options with a value the last one wins.
std::optional<Options> parse(probe::Args args, bool run) {
  if (args.empty() || args[0].starts_with("--"))
    return std::nullopt;
  Options o;
  o.dir = std::string(args[0]);
  for (std::size_t i = 1; i < args.size(); ++i) {
    const auto a = args[i];
    // Each value branch steps i past its value. With DIR --deselect a --deselect b, i = 1 takes
    // "a" from index 2 and the loop goes on at 3. The value is taken as it is, even when it starts
    // with "--".
    const bool has_value = i + 1 < args.size();
    if (a == "--folder" && has_value)
      o.folder = std::string(args[++i]);
    else if (a == "--deselect" && has_value)
      o.deselect.emplace_back(args[++i]);
    else if (run && a == "--env" && has_value)
      o.env = std::string(args[++i]);
    else if (run && a == "--iterations" && has_value)
      o.iterations = static_cast<std::uint32_t>(std::stoul(std::string(args[++i])));
    else if (run && a == "--data" && has_value)
      o.data = std::string(args[++i]);
    else if (run && a == "--stop-after" && has_value)
      o.stop_after = std::stoull(std::string(args[++i]));
    else if (run && a == "--resume")
      o.resume = true;
    else if (run && a == "--details")
      o.details = true;
    else
      return std::nullopt;
  }
  // Resuming only happens after the timed stop, so --resume alone has nothing to act on.
  if (o.resume && !o.stop_after)
    return std::nullopt;
  return o;
}

// The root object with the folder's collection, the send road attached and a runner tab open.
class Session {
public:
  Session() = default;
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;
  // As quitting does: an exchange still in flight (a stopped run's) ends before the process
  // does, never while its scripts run.
  ~Session() {
    // entity_ is still empty when start() failed before creating the root object, and app() must
    // not be called then.
    if (!entity_)
      return;
    // The flags are raised before the join, so that join_all() waits for cancelled transfers and
    // not for slow answers to arrive in full.
    for (auto &[id, flag] : app().sends.cancel_handles)
      flag->raise();
    app().sends.transfers->join_all();
  }
  // Must succeed before app() or update() is used. Each failure prints its own reason to stderr,
  // so callers just return 1.
  bool start(const Options &o) {
    storage::LoadFailures failures;
    // The id given here is the one open_runner_tab() looks for below; the two must stay equal.
    auto collection =
        storage::load_linked_collection(LinkedCollection{"probe-collection", o.dir}, {}, failures);
    if (!collection) {
      std::fprintf(stderr, "Could not read the collection folder %s\n", o.dir.c_str());
      return false;
    }
    if (o.env) {
      // There is no break, so of several environments with the same name the last one is selected.
      for (const auto &e : collection->environments)
        if (e.name == *o.env)
          collection->selected_environment_id = e.id;
      if (!collection->selected_environment_id) {
        std::fprintf(stderr, "No environment named \"%s\"\n", o.env->c_str());
        return false;
      }
    }
    // The root is filled completely while it is still a plain local. After the move into create()
    // it is reached through entity_ alone.
    SelvorApp root;
    root.services = default_app_services();
    root.services.storage = std::make_shared<QuietStorage>();
    root.library->push_back(std::move(*collection));
    entity_ = test_.app().create<SelvorApp>(std::move(root));
    (void)entity_->update([](SelvorApp &a, gui::Context<SelvorApp> &) { attach_shell(a); });
    send::attach_send_road(test_.app(), *entity_);
    bool opened = false;
    // The lambda runs before update() returns: it captures locals by reference, and `opened` is
    // read right after.
    update([&](SelvorApp &a) {
      runner::open_runner_tab(a, "probe-collection", o.folder);
      opened = runner::active_runner_tab(a) != nullptr;
      if (!opened)
        return;
      // The selection and iteration count are set on the open tab here, before plan() lists it or
      // run_runner() starts it.
      auto &tab = *runner::active_runner_tab(a);
      tab.deselected.insert(o.deselect.begin(), o.deselect.end());
      if (o.iterations)
        tab.iterations = *o.iterations;
    });
    if (!opened) {
      std::fprintf(stderr, "%s\n", app().status_message.c_str());
      return false;
    }
    return true;
  }
  // A mutable view of the entity's own state, not a copy. run_runner() keeps this reference
  // through the whole run and reads progress from it.
  SelvorApp &app() { return const_cast<SelvorApp &>(entity_->read()); }
  template <class F> void update(F &&fn) {
    (void)entity_->update([&](SelvorApp &a, gui::Context<SelvorApp> &) { fn(a); });
  }
  gui::TestApp &test() { return test_; }

private:
  // Declared before entity_ so that it is destroyed after it: the entity handle must not outlive
  // the app that made it.
  gui::TestApp test_;
  std::optional<gui::Entity<SelvorApp>> entity_;
};

// Lists the order without starting a run. Exit codes: 0 when printed, 1 when the session could not
// start, 2 for wrong arguments.
int plan(probe::Args args) {
  auto o = parse(args, false);
  if (!o) {
    std::fputs(plan_usage, stderr);
    return 2;
  }
  Session s;
  if (!s.start(*o))
    return 1;
  auto &app = s.app();
  const auto *tab = runner::active_runner_tab(app);
  const auto tree = runner::runner_order_rows(app);
  // Counts the requests still selected in the half-open range [first, end) of request_ids. For a
  // folder row with range 2 to 5 and one of its three requests deselected, this gives 2 and the
  // row reads "2 of 3 selected".
  auto selected_in = [&](std::size_t first, std::size_t end) {
    std::size_t n = 0;
    for (std::size_t i = first; i < end && i < tree.request_ids.size(); ++i)
      n += tab->deselected.contains(tree.request_ids[i]) ? 0 : 1;
    return n;
  };
  JsonWriter w;
  w.begin_object();
  w.key("label");
  w.string(runner::runner_tab_title(app));
  w.key("selected");
  w.string(fmt::format("{} of {} selected", selected_in(0, tree.request_ids.size()),
                       tree.request_ids.size()));
  w.key("rows");
  w.begin_array();
  for (const auto &r : tree.rows) {
    w.begin_object();
    w.key("kind");
    w.string(r.folder ? "folder" : "request");
    w.key("id");
    w.string(r.id);
    w.key("name");
    w.string(r.name);
    w.key("method");
    w.string(r.method.value_or(""));
    w.key("depth");
    w.number(r.depth);
    // first and end are positions in the flat list of request ids, not row numbers; folder rows
    // take no position in it.
    w.key("first");
    w.number(r.range_start);
    w.key("end");
    w.number(r.range_end);
    if (r.folder) {
      w.key("child_count");
      w.number(r.child_count);
      w.key("expanded");
      w.boolean(r.expanded);
      w.key("selected");
      w.string(fmt::format("{} of {} selected", selected_in(r.range_start, r.range_end),
                           r.range_end - r.range_start));
    } else {
      w.key("selected");
      w.boolean(!tab->deselected.contains(r.id));
    }
    w.end_object();
  }
  w.end_array();
  w.end_object();
  std::printf("%s\n", w.text().c_str());
  return 0;
}

// Quotes and escapes the text, so a line break inside a value cannot split an output line.
std::string json_text(const std::string &text) {
  JsonWriter w(JsonLayout::compact);
  w.string(text);
  return w.text();
}

// The type a script reads a kept value back with, and the value as JSON.
std::pair<std::string, std::string> typed_value(const std::string &value,
                                                std::optional<EnvVarKind> kind) {
  // A value without a recorded kind counts as a string. Only strings need quoting; the other kinds
  // already hold their JSON text and are passed on unchanged.
  if (!kind || *kind == EnvVarKind::text)
    return {"string", json_text(value)};
  if (*kind == EnvVarKind::number)
    return {"number", value};
  if (*kind == EnvVarKind::boolean)
    return {"boolean", value};
  // Undefined has no JSON text: null, as JSON.stringify writes it in an array.
  if (*kind == EnvVarKind::undefined)
    return {"undefined", "null"};
  // What is left is told apart by its first character that is not white space: "  [1]" gives '['
  // and so "array", with the value printed including its spaces. Empty text or any other start
  // gives "json".
  const auto first = value.find_first_not_of(" \t\r\n");
  const char c = first == std::string::npos ? '\0' : value[first];
  return {c == '[' ? "array" : c == '{' ? "object" : c == 'n' ? "null" : "json", value};
}

// One VAR line per variable, scope by scope. A number 7 named id in the environment prints as: VAR
// environment "id" number 7.
std::string variable_lines(const VariableScopes &s) {
  std::string out;
  for (const auto &[tier, label] :
       {std::pair{VarTier::environment, "environment"},
        std::pair{VarTier::collection, "collection"}, std::pair{VarTier::global, "global"},
        std::pair{VarTier::request, "local"}})
    // The request tier's values of the run are the scripts' own: `run`.
    for (const auto &[name, value] : (tier == VarTier::request ? s.run : s.tier(tier)).entries()) {
      // Kinds are looked up by scope and name together, as the same name can hold different types
      // in two scopes.
      auto it = s.declared_kinds.find({tier, name});
      const auto [type, text] = typed_value(
          value, it == s.declared_kinds.end() ? std::nullopt : std::optional(it->second));
      out += fmt::format("VAR {} {} {} {}\n", label, json_text(name), type, text);
    }
  return out;
}

// Builds the whole block for one request without a final line break, for example "PASS 1 Users ›
// Get user 200 35ms 512B", followed by its tests and note on lines of their own.
std::string result_line(const send::RunnerResult &r, bool details = false) {
  std::string where;
  for (const auto &f : r.folder_path)
    where += f + " › ";
  where += r.request_name;
  // A skip reason is looked at first, so a skipped request never shows as PASS or FAIL.
  const char *verdict = r.skip_reason ? "SKIP" : send::result_passed(r) ? "PASS" : "FAIL";
  std::string line = fmt::format("{} {} {}", verdict, r.iteration, where);
  if (r.skip_reason) {
    line += " " + *r.skip_reason;
  } else if (r.outcome) {
    const auto &o = *r.outcome;
    // An exchange without a status prints "-", which keeps the time and size in the same columns.
    line += o.status ? " " + std::to_string(*o.status) : std::string(" -");
    line += fmt::format(" {}ms {}B", o.duration_ms, o.size_bytes);
    if (o.error)
      line += " error: " + *o.error;
  }
  // The outcome's tests win when there is an outcome; the result's own list serves results that
  // have none.
  const auto &tests = r.outcome ? r.outcome->test_results : r.tests;
  for (const auto &t : tests) {
    std::string path;
    for (const auto &v : t.via)
      path.append(v).append(" › ");
    line += fmt::format("\n  {} {}{}", t.skipped ? "-" : t.passed ? "✓" : "✗", path, t.name);
    if (t.error)
      line += ": " + *t.error;
  }
  if (r.note)
    line += "\nNOTE " + *r.note;
  if (!details)
    return line;
  if (r.outcome)
    for (const auto &c : r.outcome->console_lines)
      line += "\n  console " + json_text(c);
  // The tests again, one JSON line: a name or a message can hold ": " or a line break.
  JsonWriter w(JsonLayout::compact);
  w.begin_array();
  for (const auto &t : tests) {
    w.begin_object();
    w.key("name");
    w.string(t.name);
    w.key("passed");
    w.boolean(t.passed);
    w.key("skipped");
    w.boolean(t.skipped);
    w.key("message");
    if (t.error)
      w.string(*t.error);
    else
      w.null();
    w.end_object();
  }
  w.end_array();
  line += "\n  tests " + w.text();
  return line;
}

int run_runner(probe::Args args) {
  auto o = parse(args, true);
  if (!o) {
    std::fputs(run_usage, stderr);
    return 2;
  }
  std::vector<OrderedStringMap> rows;
  std::vector<runner::DataKinds> kinds;
  // The data file is read before the session starts, so a bad file ends the command before any
  // request is sent.
  if (o->data) {
    auto read = runner::read_data_file(*o->data, &kinds);
    if (!read) {
      std::fprintf(stderr, "%s\n", read.error().text().c_str());
      return 1;
    }
    rows = std::move(*read);
  }
  Session s;
  if (!s.start(*o))
    return 1;
  auto &app = s.app();
  // Rows, kinds and the iteration limit must be on the tab before run_or_resume() below, which
  // starts the run from them.
  auto &opened = *runner::active_runner_tab(app);
  if (!rows.empty())
    opened.data_iterations = o->iterations;
  opened.data_rows = std::move(rows);
  opened.data_kinds = std::move(kinds);
  s.update([](SelvorApp &a) { runner::run_or_resume(a); });

  const auto start = Clock::now();
  auto ms = [&] {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  };
  // Index of the first result not yet printed. It outlives each call of print_new(), so a result
  // is printed once; this relies on results only being added at the end.
  std::size_t printed = 0;
  bool all_passed = true;
  auto print_new = [&] {
    const auto *tab = runner::active_runner_tab(app);
    if (!tab || !tab->run)
      return;
    const auto &results = tab->run->results;
    for (; printed < results.size(); ++printed) {
      all_passed = all_passed && send::result_passed(results[printed]);
      // Written whole: a message can hold a NUL that %s would stop at.
      const std::string line = result_line(results[printed], o->details) + "\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
    }
    // Flushed on each call, so a reader of a pipe sees results while the run goes on.
    std::fflush(stdout);
  };
  auto running = [&] {
    const auto *tab = runner::active_runner_tab(app);
    return tab && tab->run && tab->run->running();
  };
  std::uint64_t last_progress = 0;
  std::uint64_t clock_ms = 0;
  bool stopped = false;
  while (true) {
    s.test().run_until_parked();
    print_new();
    const auto now = ms();
    // Progress goes to stderr at most every 250 ms, leaving stdout to the results. 30 results
    // after 1500 ms show as 20.0 requests/s.
    if (now - last_progress >= 250) {
      last_progress = now;
      const double rate =
          now ? static_cast<double>(printed) * 1000.0 / static_cast<double>(now) : 0.0;
      std::fprintf(stderr, "%s (%.1f requests/s)\n", app.status_message.c_str(), rate);
    }
    // `stopped` limits this to one stop, since the time stays past the limit after a resume. A run
    // that ends earlier leaves the loop without being stopped.
    if (o->stop_after && !stopped && now >= *o->stop_after) {
      s.update([](SelvorApp &a) { runner::stop_run(a); });
      stopped = true;
      // A late answer of the stopped run must not land: give it a moment to try.
      for (int i = 0; i < 10; ++i) {
        s.test().run_until_parked();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      print_new();
      if (o->resume)
        s.update([](SelvorApp &a) { runner::run_or_resume(a); });
      continue;
    }
    if (!running())
      break;
    // The fake clock keeps pace with the real one, so that the run's times are real.
    const auto real = ms();
    // Only the difference is added: at real 125 and clock_ms 120 the fake clock moves 5 ms. Passes
    // within the same millisecond move nothing, and the wait after a stop is caught up in one
    // step.
    if (real > clock_ms) {
      s.test().advance_clock(std::chrono::milliseconds(real - clock_ms));
      clock_ms = real;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  print_new();
  // The run waits for an answer no one can give here: the request was not sent, and says so.
  if (const auto &ask = app.sends.local_files.ask) {
    std::string files;
    for (const auto &f : ask->refusal.files)
      files += (files.empty() ? "" : ", ") + f;
    std::printf("SKIP Not sent: it reads files of this computer (%s) for %s, and there is no "
                "window to ask\n",
                files.c_str(), ask->refusal.destination.c_str());
    all_passed = false;
  }
  const auto *tab = runner::active_runner_tab(app);
  if (o->details && tab && tab->run && tab->run->final_variables) {
    const std::string vars = variable_lines(*tab->run->final_variables);
    std::fwrite(vars.data(), 1, vars.size(), stdout);
  }
  std::printf("%s\n", app.status_message.c_str());
  // A run still marked as stopped, or one that ended with an error status, exits with 1 even when
  // every printed result passed.
  const bool complete = tab && tab->run && !tab->run->stopped && !app.status_is_error;
  return all_passed && complete ? 0 : 1;
}

SELVOR_PROBE_COMMAND("runner plan", plan_usage, plan);
SELVOR_PROBE_COMMAND("runner run", run_usage, run_runner);

} // namespace
