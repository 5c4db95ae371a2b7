#include "features/runner/run_loop.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "core/cookies/cookie_jar_store.h"
#include "domain/body/request_body.h"
#include "domain/cookie/cookie_jar.h"
#include "domain/exchange/variable_scopes_from_context.h"
#include "domain/template/template.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/url/request_url.h"
#include "features/request/request.h"
#include "features/runner/run_results.h"
#include "features/runner/run_variables.h"
#include "features/runner/runner_tabs.h"
#include "gui/exec/foreground_executor.h"
#include "script/script_host.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <ranges>
#include <unordered_map>

namespace selvor::runner {

namespace {

struct Prepared {
  // Made from the request, not from a blank one then replaced: a run prepares thousands.
  explicit Prepared(RequestState r) : request(std::move(r)) {}
  RequestState request;
  // The files of this computer the expanded request reads.
  std::vector<std::string> files;
  std::optional<std::vector<std::string>> cookie_lines;
  send::RunContext context;
  std::string url;
  CookieList sent;
  // The request's store as it began, for what the run keeps after it.
  std::shared_ptr<const VariableScopes> start;
  bool no_environment = false;
  // Why the request is not sent, though it has a URL.
  std::optional<std::string> unsent;
  // The form parts left out of the body, for the result's note.
  std::optional<std::string> note;
};

// What comes back from the transfer thread: the outcome without its body text, the body
// stored compactly.
struct Answered {
  ResponseRecord outcome;
  std::optional<std::vector<std::string>> cookie_lines;
  std::optional<StoredBodies> body;
  // The request's own capture rules, read while the body is still text.
  std::vector<VariableWrite> captures;
};

bool has_cookie_header(const RequestState &request) {
  for (const auto &h : request.headers)
    if (h.enabled && iequals_ascii(trim_ascii(h.key), "cookie"))
      return true;
  return false;
}

bool file_missing(std::string_view path) {
  std::error_code ec;
  return !std::filesystem::exists(std::filesystem::path(std::string(trim_unicode(path))), ec);
}

// A form part whose file is missing or was never chosen is left out, as newman leaves it, so
// the request goes and the run goes on; a body that is a missing file is not sent as an empty
// one (no file chosen is not either). `reads` is `p.request` expanded, row for row; the notes
// name the files as the request writes them.
void leave_out_missing_files(Prepared &p, RequestState &reads) {
  if (!method_sends_body(reads))
    return;
  if (reads.body_mode == BodyMode::binary_file) {
    if (!is_blank(reads.binary_file) && file_missing(reads.binary_file))
      p.unsent = fmt::format("Not sent: the body's file {} is missing",
                             trim_unicode(p.request.binary_file));
    return;
  }
  if (reads.body_mode != BodyMode::multipart_form ||
      reads.multipart_params.size() != p.request.multipart_params.size())
    return;
  std::string note;
  for (std::size_t i = 0; i < reads.multipart_params.size(); ++i) {
    auto &row = reads.multipart_params[i];
    if (!row.enabled || row.kind != MultipartKind::file || is_blank(row.key))
      continue;
    const bool blank = is_blank(row.value);
    if (!blank && !file_missing(row.value))
      continue;
    row.enabled = false;
    p.request.multipart_params[i].enabled = false;
    note += fmt::format("{}Sent without the form part \"{}\": {}", note.empty() ? "" : "; ",
                        trim_unicode(row.key),
                        blank ? std::string("no file is chosen")
                              : fmt::format("its file {} is missing",
                                            trim_unicode(p.request.multipart_params[i].value)));
  }
  if (!note.empty())
    p.note = std::move(note);
}

bool run_live(SelvorApp &app, std::uint64_t run_id) {
  auto *tab = tab_of_run(app, run_id);
  return tab && !tab->run->stopped;
}

// What a run prepares its requests from: the library and the environments as they were when
// the run started, taken again only after a request captured values into the application.
// A collection edited or deleted meanwhile leaves the remaining requests as they were planned.
struct RunCopies {
  // Shared copy-on-write: holding it keeps this version of the library.
  std::shared_ptr<const std::vector<LibraryCollection>> library;
  const LibraryCollection *collection = nullptr;
  // The environments, globals and the collection's rows; no request or folder rows.
  VariableContext base;
  std::string environment_label;
  // Counts the takes, so the folder paths know when their folders went.
  std::uint64_t version = 0;
};

void take_copies(const SelvorApp &app, const std::string &collection_id, RunCopies &copies) {
  copies.library = app.library;
  copies.collection = nullptr;
  if (copies.library)
    for (const auto &c : *copies.library)
      if (c.id == collection_id)
        copies.collection = &c;
  shell::RequestTab scope;
  if (copies.collection)
    scope.collection_id = collection_id;
  copies.base = send::request_variable_context(app, scope, std::nullopt);
  copies.environment_label = send::environment_status_label(app, scope);
  ++copies.version;
}

// Send on the question takes the run up again where it paused; the tab must still be the one
// shown, as for a request tab.
std::function<void(SelvorApp &)> take_up_run(std::string tab_id, void (*command)(SelvorApp &)) {
  return [tab_id = std::move(tab_id), command](SelvorApp &app) {
    if (!find_runner_tab(app, tab_id)) {
      set_status(app, "The request was not sent: its tab was closed", true);
      return;
    }
    if (app.shell.tabs.active_runner_id != tab_id) {
      set_status(app, "The request was not sent: its tab is no longer active", true);
      return;
    }
    command(app);
  };
}

// Before the run reads files of this computer the user did not let reach the request's
// destination: the run pauses as stopped, and the question asks.
bool pause_for_local_files(SelvorApp &app, RunnerTab &tab, const Prepared &p) {
  if (app.sends.local_files.read_without_asking || p.files.empty())
    return false;
  send::LocalFilesRefusal refusal{send::local_files_destination(p.url), {}, {}};
  refusal.files =
      send::unconfirmed_local_files(send::local_file_trust(app), refusal.destination, p.files);
  if (refusal.files.empty())
    return false;
  cut_off_run(app, tab);
  send::open_local_files_question(app, send::LocalFilesAsk{tab.id, std::move(refusal), false,
                                                           std::nullopt,
                                                           take_up_run(tab.id, run_or_resume)});
  return true;
}

// Files a request's scripts or named runs reached for that the gate refused: those requests
// failed; Send keeps the answer and runs the tab again.
void ask_after_run(SelvorApp &app, const RunnerTab &tab, const send::LocalFileGate *gate) {
  auto refusal = gate ? gate->refusal() : std::nullopt;
  if (!refusal || app.sends.local_files.ask)
    return;
  refusal->files = send::unconfirmed_local_files(send::local_file_trust(app), refusal->destination,
                                                 refusal->files);
  if (refusal->files.empty())
    return;
  send::open_local_files_question(app, send::LocalFilesAsk{tab.id, std::move(*refusal), false,
                                                           std::nullopt,
                                                           take_up_run(tab.id, rerun_runner_tab)});
}

std::vector<script::RequestCandidate> candidates_of(const std::vector<RunnerItem> &items) {
  std::vector<script::RequestCandidate> out;
  out.reserve(items.size());
  for (const auto &item : items)
    out.push_back({item.request.id, item.request.name, item.folder_path});
  return out;
}

void collection_candidates(const std::vector<CollectionNode> &nodes, std::vector<std::string> &path,
                           std::vector<script::RequestCandidate> &out) {
  for (const auto &node : nodes) {
    if (const auto *r = std::get_if<RequestItem>(&node)) {
      out.push_back({r->id, r->name, path});
    } else {
      const auto &f = std::get<FolderNode>(node);
      path.push_back(f.name);
      collection_candidates(f.children, path, out);
      path.pop_back();
    }
  }
}

// Where each request of the run's collection sits, for one version of the library: each
// request's look-up walks the collection from its top, which a run of thousands repeats for
// every one. A version is indexed when it is seen a second time, so a run whose scripts change
// the collection on every request walks as before and indexes nothing.
class FolderPaths {
public:
  std::optional<send::FolderPath> find(const RunCopies &copies, const LibraryCollection &collection,
                                       const std::string &id) {
    // The paths' folders live while the run holds that version of the library.
    const bool same = version_ == copies.version && collection_ == &collection;
    if (!same) {
      version_ = copies.version;
      collection_ = &collection;
      paths_.reset();
      return send::folder_path_to_request(collection.items, id);
    }
    if (!paths_) {
      paths_.emplace();
      send::FolderPath path;
      index(collection.items, path);
    }
    auto it = paths_->find(id);
    return it == paths_->end() ? std::nullopt : std::optional<send::FolderPath>(it->second);
  }

private:
  // The first of a repeated id wins, as in the walk.
  void index(const std::vector<CollectionNode> &nodes, send::FolderPath &path) {
    for (const auto &node : nodes) {
      if (const auto *r = std::get_if<RequestItem>(&node)) {
        paths_->try_emplace(r->id, path);
        continue;
      }
      const auto &folder = std::get<FolderNode>(node);
      path.push_back(&folder);
      index(folder.children, path);
      path.pop_back();
    }
  }
  std::uint64_t version_ = 0;
  const LibraryCollection *collection_ = nullptr;
  std::optional<std::unordered_map<std::string, send::FolderPath>> paths_;
};

// Prepares one request on the main thread as a plain send does, from the run's copies of the
// library and the environments.
std::optional<Prepared> prepare(SelvorApp &app, const RunPlan &plan, const RunnerItem &item,
                                std::size_t iteration,
                                const std::shared_ptr<send::LocalFileGate> &gate,
                                FolderPaths &paths, const RunCopies &copies,
                                const RunVariables &kept) {
  const LibraryCollection *collection = copies.collection;
  // Found once: the variables, the scripts and their location all read it.
  std::optional<send::FolderPath> path;
  if (collection)
    path = paths.find(copies, *collection, item.request.id);
  VariableContext variables = copies.base;
  variables.request_variables = item.request.request.vars.pre_request;
  if (path)
    for (const FolderNode *folder : std::views::reverse(*path))
      variables.folder_variables.insert(variables.folder_variables.end(), folder->variables.begin(),
                                        folder->variables.end());
  // The iteration's data row reads as variables below the request's own rows, above the
  // environments.
  // Iterations past the rows (a count given beside a data file) read the last row, as newman's.
  const std::size_t row_at = std::min(iteration, plan.data_rows.size() - 1);
  const auto *data_row = plan.data_rows.empty() ? nullptr : &plan.data_rows[row_at];
  const auto *kinds =
      data_row && row_at < plan.data_kinds.size() ? &plan.data_kinds[row_at] : nullptr;
  if (data_row)
    for (const auto &[key, value] : data_row->entries()) {
      EnvVar row;
      row.key = key;
      row.value = value;
      if (kinds)
        if (auto it = kinds->find(key); it != kinds->end())
          row.kind = it->second;
      variables.request_variables.push_back(std::move(row));
    }
  const bool no_environment = RunVariables::no_environment(variables);
  kept.add_rows(variables, no_environment);
  // As the send expands it (`store_variable_context`); the scopes below get the rows as written.
  const CapturedTime now = CapturedTime::now();
  VariableContext expanding = variables;
  expand_request_layers(expanding, now);
  RequestState expanded = expand_request_templates(item.request.request, now, expanding);
  Prepared p(item.request.request);
  p.url = apply_path_params(request_url_with_query(expanded), expanded.path_params);
  if (is_blank(p.url))
    return std::nullopt;
  auto jar = attach_jar_cookies(app.cookie_jar, app.settings.cookies_enabled,
                                has_cookie_header(expanded), cookie_clock_now());
  p.cookie_lines = std::move(jar.lines);
  p.sent = std::move(jar.sent);
  auto &context = p.context;
  context.request_name = item.request.name;
  context.request_id = item.request.id;
  context.environment_label = copies.environment_label;
  context.local_files = gate;
  context.iteration = static_cast<std::int64_t>(iteration);
  context.iteration_count = static_cast<std::int64_t>(plan.iteration_count);
  if (data_row)
    context.data_row = data_row->entries();
  if (kinds)
    context.data_kinds = *kinds;
  if (collection) {
    const std::string &id = item.request.id;
    context.inherited = send::gather_scope_scripts(*collection, path, item.request.request.runtime);
    context.location = send::script_location(*collection, path, context.request_name);
    context.collection_id = collection->id;
    context.collection_name = collection->name;
    if (!collection->linked_path.empty())
      context.collection_root = collection->linked_path;
    context.files_folder = send::request_files_folder(collection->linked_path, id);
    context.packages = app.services.script_packages
                           ? app.services.script_packages->packages_for(collection->id)
                           : nullptr;
  }
  RequestState reads = std::move(expanded);
  if (context.files_folder)
    resolve_body_file_paths(reads, *context.files_folder);
  leave_out_missing_files(p, reads);
  p.files = send::request_local_files(reads);
  VariableScopes scopes = variable_scopes_from_context(variables);
  kept.add_types(scopes);
  context.variables = std::move(variables);
  scopes.collection_to_global = collection == nullptr;
  scopes.folder_upward = !path || path->empty();
  context.store->update([&](VariableScopes &s) { s = std::move(scopes); });
  p.start = context.store->snapshot();
  p.no_environment = no_environment;
  if (collection) {
    // Built on the first script call only: it copies the whole collection, which a run of
    // thousands of requests must not do per request. The shared library keeps the collection.
    std::shared_ptr<const std::vector<LibraryCollection>> library = copies.library;
    auto built = std::make_shared<script::RunNamedRequest>();
    context.run_named_request = [library, collection, base = context, id = item.request.id,
                                 cookies = app.settings.cookies_enabled,
                                 built](auto name, const auto &changes, auto syntax) {
      if (!*built)
        *built = send::named_run_function(*collection, id, base, cookies);
      return (*built)(name, changes, syntax);
    };
  }
  return p;
}

Answered send_prepared(Prepared &p, const std::shared_ptr<RunnerBodyTable> &bodies) {
  auto result = send::execute_request(p.request, p.cookie_lines, std::move(p.context));
  Answered a;
  a.cookie_lines = std::move(result.cookie_lines);
  a.outcome = std::move(result.record);
  auto &o = a.outcome;
  if (!o.skipped)
    a.captures = send::capture_writes(p.request.vars.post_response, o);
  if (!o.body.empty() || o.raw)
    a.body = bodies->store(o.headers, o.body, o.raw);
  o.body.clear();
  o.raw.reset();
  o.display.reset();
  o.lines.reset();
  o.row_starts = {};
  o.folds = {};
  return a;
}

gui::Task<Answered> start_exchange(send::TransferThreads &transfers, Prepared p,
                                   std::shared_ptr<RunnerBodyTable> bodies) {
  return transfers.run([p = std::move(p), bodies = std::move(bodies)]() mutable {
    return send_prepared(p, bodies);
  });
}

// Results land faster than anyone reads them, and every frame the page draws holds the run's
// next request back: recorded results redraw the page at most this often, counted from the
// run's start (its press drew the page). The run's end redraws at once.
constexpr gui::Duration results_redraw_interval = std::chrono::milliseconds(250);

class ResultsRedraw {
public:
  ResultsRedraw() = default;
  ResultsRedraw(const ResultsRedraw &) = delete;
  ResultsRedraw &operator=(const ResultsRedraw &) = delete;
  // The run has ended and drawn its last results: a redraw still waiting has nothing to show.
  ~ResultsRedraw() { state_->ended = true; }

  void started(SelvorApp &app) { last_ = app.sends.gui_app->foreground().now(); }

  void request(SelvorApp &app, gui::Context<SelvorApp> &cx) {
    if (state_->pending)
      return;
    auto &foreground = app.sends.gui_app->foreground();
    const gui::Instant now = foreground.now();
    if (!last_ || now - *last_ >= results_redraw_interval) {
      last_ = now;
      cx.notify();
      return;
    }
    state_->pending = true;
    last_ = *last_ + results_redraw_interval;
    foreground.post_at(*last_, [weak = cx.weak_self(), state = state_] {
      state->pending = false;
      if (!state->ended)
        (void)weak.update([](SelvorApp &, gui::Context<SelvorApp> &later) { later.notify(); });
    });
  }

private:
  struct State {
    bool pending = false;
    bool ended = false;
  };
  std::optional<gui::Instant> last_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

struct LoopState {
  std::size_t iteration = 0;
  std::size_t index = 0;
  std::uint64_t started = 0;
  bool looping = false;
  ResultsRedraw redraw;
  FolderPaths paths;
  RunCopies copies;
  RunVariables variables;
};

gui::Task<void> run_loop(gui::WeakEntity<SelvorApp> weak,
                         std::shared_ptr<send::TransferThreads> transfers, RunPlan plan) {
  auto bodies = std::make_shared<RunnerBodyTable>();
  std::shared_ptr<send::LocalFileGate> gate;
  const auto sandbox = std::make_shared<script::SandboxGlobals>();
  LoopState at;
  // The guard counts beyond the planned requests: a data run of more than 5000 planned
  // requests is no loop and runs whole.
  const std::uint64_t limit = plan.planned_total + RUNNER_REQUEST_LIMIT;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &) {
    at.redraw.started(app);
    take_copies(app, plan.collection_id, at.copies);
  });
  bool ended = false;
  for (; at.iteration < plan.iteration_count && !ended; ++at.iteration) {
    for (at.index = 0; at.index < plan.items.size() && !ended;) {
      const RunnerItem &item = plan.items[at.index];
      if (plan.completed.contains({at.iteration, item.request.id})) {
        ++at.index;
        continue;
      }
      if (++at.started > limit) {
        at.looping = true;
        ended = true;
        break;
      }
      std::optional<Prepared> prepared;
      bool live = false;
      (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
        live = run_live(app, plan.run_id);
        if (!live)
          return;
        if (!gate)
          gate = send::local_file_gate(app);
        // A body that is a file no one chose (an import leaves it to the user) is not sent as
        // an empty body: the row says why.
        if (const RequestState &own = item.request.request;
            own.body_mode == BodyMode::binary_file && is_blank(own.binary_file)) {
          auto r = result_for(item, at.iteration);
          r.skip_reason = "Not sent: no file is chosen for the body";
          record_run_result(app, plan.run_id, std::move(r));
          at.redraw.request(app, cx);
          return;
        }
        prepared = prepare(app, plan, item, at.iteration, gate, at.paths, at.copies, at.variables);
        if (prepared)
          prepared->context.sandbox_globals = sandbox;
        if (prepared && prepared->unsent) {
          auto r = result_for(item, at.iteration);
          r.skip_reason = std::move(prepared->unsent);
          prepared.reset();
          record_run_result(app, plan.run_id, std::move(r));
          at.redraw.request(app, cx);
          return;
        }
        if (prepared && pause_for_local_files(app, *tab_of_run(app, plan.run_id), *prepared)) {
          live = false;
          cx.notify();
          return;
        }
        if (!prepared) {
          auto r = result_for(item, at.iteration);
          r.skip_reason = "No URL";
          record_run_result(app, plan.run_id, std::move(r));
          at.redraw.request(app, cx);
          return;
        }
        app.sends.cancel_handles[run_cancel_key(plan.run_id)] = prepared->context.cancel;
      });
      if (!live)
        co_return;
      if (!prepared) {
        ++at.index;
        continue;
      }
      // The exchange reads neither: they stay here for the answer's cookies.
      const std::string url = std::move(prepared->url);
      const CookieList sent = std::move(prepared->sent);
      const auto store = prepared->context.store;
      const auto start = std::move(prepared->start);
      const bool no_environment = prepared->no_environment;
      std::optional<std::string> left_out = std::move(prepared->note);
      // Made outside the coroutine's own expression: the lambda it builds must not live in the
      // coroutine frame as a temporary.
      auto work = start_exchange(*transfers, std::move(*prepared), bodies);
      auto answered = co_await work;

      // Decided before the application is touched.
      auto &outcome = answered.outcome;
      bool stop = outcome.stop;
      // No next request ends only the iteration, as both peers' runners read their
      // collections' setNextRequest(null); a script's stop ends the run.
      bool iteration_ends = false;
      std::optional<std::size_t> jump;
      std::optional<std::string> note;
      if (outcome.next_request) {
        if (!*outcome.next_request) {
          iteration_ends = true;
        } else {
          auto next = resolve_next_request(plan.items, at.index, at.copies.collection,
                                           **outcome.next_request);
          jump = next.index;
          note = std::move(next.note);
        }
      }
      live = false;
      (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
        live = run_live(app, plan.run_id);
        if (!live)
          return;
        app.sends.cancel_handles.erase(run_cancel_key(plan.run_id));
        if (merge_response_cookies(app.cookie_jar, app.settings.cookies_enabled, url,
                                   outcome.headers, sent, answered.cookie_lines,
                                   cookie_clock_now()))
          send::save_send_cookie_jar(app);
        // The scripts' writes, then the request's own capture rules, reach their places as a
        // tab's send does; the run's scope has had the rules' values since the exchange.
        std::vector<VariableWrite> writes = std::move(outcome.variable_writes);
        outcome.variable_writes.clear();
        at.variables.keep(start, store->snapshot(), writes, outcome.locals_set, no_environment);
        writes.insert(writes.end(), std::make_move_iterator(answered.captures.begin()),
                      std::make_move_iterator(answered.captures.end()));
        const RequestState &own = item.request.request;
        const bool captured =
            !writes.empty() || !own.vars.post_response.empty() || !own.runtime.assertions.empty();
        // The run's hold goes first: a write into a library only the application holds copies
        // nothing, where a held one would be copied whole.
        if (captured) {
          at.copies.library.reset();
          at.copies.collection = nullptr;
        }
        if (send::capture_response_vars(app, "", plan.collection_id, item.request.id, writes) &&
            app.services.storage)
          app.services.storage->save_profile_tree(app);
        // Values captured into the application reach the later requests.
        if (captured)
          take_copies(app, plan.collection_id, at.copies);
        auto r = result_for(item, at.iteration);
        r.note = left_out && note ? *left_out + "; " + *note : left_out ? left_out : note;
        if (outcome.skipped) {
          r.tests = std::move(outcome.test_results);
          r.skip_reason = outcome.stop ? "Run stopped by script" : "Skipped by script";
        } else {
          r.outcome = std::move(outcome);
          r.response_body = std::move(answered.body);
        }
        record_run_result(app, plan.run_id, std::move(r));
        at.redraw.request(app, cx);
      });
      if (!live)
        co_return;
      if (stop)
        ended = true;
      else if (iteration_ends)
        at.index = plan.items.size();
      else if (jump)
        at.index = *jump;
      else
        ++at.index;
    }
  }
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    auto *tab = tab_of_run(app, plan.run_id);
    if (!tab || !tab->run->running())
      return;
    tab->run->final_variables = at.variables.final_store();
    auto summary =
        send::finish_run_summary(*tab->run, app.sends.gui_app->foreground().clock().now());
    show_results_from_top(*tab);
    if (at.looping)
      set_status(app,
                 fmt::format("Run stopped after {} requests — setNextRequest keeps looping",
                             at.started - 1),
                 true);
    else
      set_status(app, std::move(summary));
    keyboard_to_rerun(app);
    ask_after_run(app, *tab, gate.get());
    cx.notify();
  });
}

} // namespace

NextStep resolve_next_request(const std::vector<RunnerItem> &items, std::size_t current,
                              const LibraryCollection *collection, const std::string &name) {
  const std::vector<std::string> none;
  const auto &here = current < items.size() ? items[current].folder_path : none;
  if (auto found = script::resolve_request_target(candidates_of(items), here, name))
    return {found, std::nullopt};
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].request.request.url == name)
      return {i, std::nullopt};
  if (collection) {
    std::vector<script::RequestCandidate> all;
    std::vector<std::string> path;
    collection_candidates(collection->items, path, all);
    if (script::resolve_request_target(all, here, name))
      return {std::nullopt, fmt::format("setNextRequest(\"{}\") is not part of this run — "
                                        "continued in order",
                                        name)};
  }
  return {std::nullopt,
          fmt::format("setNextRequest(\"{}\") names no request — continued in order", name)};
}

void run_task(SelvorApp &app, RunPlan plan) {
  app.sends.gui_app->foreground()
      .spawn(run_loop(app.sends.self, app.sends.transfers, std::move(plan)))
      .detach();
}

} // namespace selvor::runner
