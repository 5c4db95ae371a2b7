/*
 * Carries one import from a picked path to collections inserted in the app. begin_import takes the
 * single flow slot, chooses a route by what the path holds and starts the reading; complete_import
 * receives the answer, and after a pause the result is prepared and inserted. With a gui app the
 * reading, parsing and preparing run in the background, and the app is changed back on the
 * foreground through its weak handle. Without one the same steps run in a row on the calling
 * thread. Each run has a token and a shared cancel flag, which keep a late answer from touching a
 * newer run.
 */
#include "features/import/import_flow.h"

#include "app/selvor_app.h"
#include "domain/import/import_file.h"
#include "domain/opencollection/collection_folder.h"
#include "domain/opencollection/environments.h"
#include "domain/text/ascii.h"
#include "domain/text/path_names.h"
#include "features/import/import_insert.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "script/script_host.h"

#include <array>
#include <fmt/format.h>

namespace selvor {
namespace fs = std::filesystem;

namespace {

// complete_import compares errors with this text: an answer carrying exactly these words is
// reported as a cancellation and not as a failure.
constexpr std::string_view cancelled_text = "cancelled";

importing::ImportAnswer cancelled() { return std::unexpected(std::string(cancelled_text)); }

// Used by the Bruno, native store and file readers; an OpenCollection folder is read without these
// options.
importing::ImportOptions import_options() { return {import_script::import_script_measurer()}; }

// What the begin-import task does with the path.
struct ImportRoute {
  // `file` is the one route whose reading and parsing are separate steps; the others go through
  // import_folder in one piece.
  enum Kind : std::uint8_t { opencollection_folder, bruno_folder, native_store, file } kind;
  // What the matching test found, which need not be the picked path itself.
  fs::path target;
};

ImportRoute route_for(const fs::path &path) {
  // Asked first: a folder holding both opencollection.yml and bruno.json is an OpenCollection
  // folder, though the Bruno reading alone would name it a Bruno collection.
  if (auto folder = opencollection_folder_for(path))
    return {ImportRoute::opencollection_folder, *folder};
  if (auto bruno = importing::collection_folder_kind(path))
    return {ImportRoute::bruno_folder, *bruno};
  // A directory that neither test above claimed goes to the native store reader. With the error
  // code given, a path that can't be examined counts as no directory instead of throwing.
  std::error_code ec;
  if (fs::is_directory(path, ec))
    return {ImportRoute::native_store, path};
  // Another client's database file; a lone Yaak export file still imports as a file.
  if (auto store = importing::detect_native_store(path);
      store && store->kind != importing::NativeStoreKind::YaakWorkspaceFolder)
    return {ImportRoute::native_store, path};
  // Whatever no test claimed ends here, even a path that does not exist; reading it then fails,
  // and the status bar shows the reason.
  return {ImportRoute::file, path};
}

// Our own collection folder as an import of the generic kind.
importing::ImportAnswer read_opencollection_outcome(const fs::path &folder) {
  // A folder that can't be read as a whole is an error. Single skipped files and warnings do not
  // stop the import: they travel in the result beside the collections that could be read.
  auto contents = opencollection::read_collection_folder(folder);
  if (!contents)
    return std::unexpected(contents.error().message);
  importing::ImportResult result =
      importing::empty_import_result(importing::ImportKind::Unrecognized);
  result.request_count = contents->request_count;
  for (const auto &skipped : contents->skipped)
    importing::add_skipped(result, skipped.path, skipped.reason);
  for (const auto &warning : contents->warnings)
    importing::add_warning(result, warning.path, warning.reason);
  result.collections = std::move(contents->collections);
  return result;
}

// The one step of a route that is not a file's.
importing::ImportAnswer import_folder(const ImportRoute &route) {
  // The default stands for native_store: both callers handle the file route before coming here.
  switch (route.kind) {
  case ImportRoute::opencollection_folder:
    return read_opencollection_outcome(route.target);
  case ImportRoute::bruno_folder:
    return importing::import_bru_folder(route.target, import_options());
  default:
    return importing::import_native_store(route.target, import_options());
  }
}

// The prefix ends up behind the one from complete_import: "Import failed: can't read file: " and
// then the reason.
std::expected<std::string, Error> read_import_text(const fs::path &path) {
  auto text = opencollection::read_utf8_file(path);
  if (!text)
    return std::unexpected(Error(fmt::format("can't read file: {}", text.error().message)));
  return std::move(*text);
}

// Looks for the word anywhere and in any case; fewer than 7 bytes can't hold it. A chance match in
// some description changes just the stage shown, since import_file gets the text without this
// answer.
bool mentions_openapi(std::string_view text) {
  return text.size() >= 7 && ascii_lower(text).find("openapi") != std::string::npos;
}

// Gives null once the run's slot is empty or taken by another. If run 3 is cancelled and run 4
// begins, a late answer for 3 finds 4 in the slot and is dropped. The pointer leads into the slot,
// so it must not be used after a reset.
ImportFlow *current_flow(SelvorApp &app, std::uint64_t token) {
  auto &flow = app.shell.overlays.import_flow;
  return flow && flow->run == token ? &*flow : nullptr;
}

// The stage is stored before the callback runs, so the callback sees the new one.
void enter_stage(const ImportState &state, ImportFlow &flow, ImportStage stage) {
  flow.stage = static_cast<std::uint8_t>(stage);
  if (state.stage_entered)
    state.stage_entered(flow);
}

void set_file_stage(SelvorApp &app, const ImportState &state, std::uint64_t token,
                    std::string_view text) {
  if (ImportFlow *flow = current_flow(app, token))
    enter_stage(state, *flow, mentions_openapi(text) ? ImportStage::open_api : ImportStage::file);
}

// Checks the token again, because the import may have been cancelled while its result was being
// prepared. The slot is emptied before the summary is applied, so that step already finds no
// import in progress.
void finish_now(SelvorApp &app, ImportState &state, std::uint64_t token,
                importing::ImportResult fresh) {
  if (!current_flow(app, token))
    return;
  ImportSummary summary = insert_imported_collections(app, std::move(fresh));
  app.shell.overlays.import_flow.reset();
  apply_import_summary(app, state, std::move(summary));
}

using Cancel = std::shared_ptr<std::atomic<bool>>;
using StatePtr = std::shared_ptr<ImportState>;
using TextAnswer = std::expected<std::string, Error>;

// The coroutines only await: their background jobs are started by the plain functions that
// spawn them.
gui::Task<void> outcome_task(gui::WeakEntity<SelvorApp> weak, StatePtr state, std::uint64_t token,
                             gui::Task<importing::ImportAnswer> job) {
  // The parameters are taken by value because the coroutine outlives its caller, and references to
  // the caller's locals would dangle. If the app entity is gone when the job ends, the answer is
  // dropped.
  importing::ImportAnswer outcome = co_await std::move(job);
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    complete_import(app, state, token, std::move(outcome));
    cx.notify();
  });
}

// Detached, the task runs on with nobody holding it. A cancel does not interrupt the job; its
// answer arrives later and is ignored for want of a matching flow.
void await_outcome(SelvorApp &app, gui::App &gui_app, const StatePtr &state, std::uint64_t token,
                   gui::Task<importing::ImportAnswer> job) {
  gui_app.foreground().spawn(outcome_task(app.sidebar.self, state, token, std::move(job))).detach();
}

// After a file was read: its stage, then the parse in the background.
void parse_read_file(SelvorApp &app, const StatePtr &state, std::uint64_t token,
                     const Cancel &cancel, TextAnswer text) {
  if (!text)
    return complete_import(app, state, token, std::unexpected(std::move(text.error())));
  set_file_stage(app, *state, token, *text);
  // Checked between reading and parsing, so a cancelled import does not go on to parse a large
  // file.
  if (cancel->load())
    return complete_import(app, state, token, cancelled());
  gui::App &gui_app = *app.sidebar.gui_app;
  // Shared, so that a copy of the job's closure copies a pointer and not the whole file text.
  auto shared = std::make_shared<std::string>(std::move(*text));
  await_outcome(app, gui_app, state, token, gui_app.background().spawn([shared] {
    return importing::import_file(*shared, import_options());
  }));
}

gui::Task<void> read_task(gui::WeakEntity<SelvorApp> weak, StatePtr state, std::uint64_t token,
                          Cancel cancel, gui::Task<TextAnswer> job) {
  TextAnswer text = co_await std::move(job);
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    parse_read_file(app, state, token, cancel, std::move(text));
    cx.notify();
  });
}

// A folder is read and parsed in one background job. A file takes two, because its text has to
// come back to the foreground in between to choose the stage shown during the parse.
void start_route(SelvorApp &app, gui::App &gui_app, const StatePtr &state, const ImportRoute &route,
                 std::uint64_t token, const Cancel &cancel) {
  if (route.kind != ImportRoute::file) {
    await_outcome(app, gui_app, state, token,
                  gui_app.background().spawn([route] { return import_folder(route); }));
    return;
  }
  auto job = gui_app.background().spawn([path = route.target] { return read_import_text(path); });
  gui_app.foreground()
      .spawn(read_task(app.sidebar.self, state, token, cancel, std::move(job)))
      .detach();
}

gui::Task<void> insert_task(gui::WeakEntity<SelvorApp> weak, StatePtr state, std::uint64_t token,
                            Cancel cancel, gui::Task<importing::ImportResult> job) {
  importing::ImportResult fresh = co_await std::move(job);
  // Leaves without a message: cancel_import has emptied the slot and set the status already.
  if (cancel->load())
    co_return;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    finish_now(app, *state, token, std::move(fresh));
    cx.notify();
  });
}

// After the pause: the ids in use here; fresh ids, converted scripts and storage ids in the
// background.
void prepare_insertion(SelvorApp &app, const StatePtr &state, std::uint64_t token,
                       const Cancel &cancel,
                       const std::shared_ptr<importing::ImportResult> &result) {
  gui::App &gui_app = *app.sidebar.gui_app;
  // Ids and script setting are read here on the foreground and handed to the job, which then needs
  // no access to the app from its own thread.
  auto used = std::make_shared<IdSet>(collect_used_ids(app));
  const ScriptSyntax target = app.settings.script_syntax;
  auto job = gui_app.background().spawn([result, used, target] {
    // Both shared objects are moved from, so this job can run just once for a result. Ids come
    // before the preparation, in the same order as in complete_import's branch without a gui app.
    importing::ImportResult out = reassign_import_ids(std::move(*result), std::move(*used));
    prepare_import_result(out, target);
    return out;
  });
  gui_app.foreground()
      .spawn(insert_task(app.sidebar.self, state, token, cancel, std::move(job)))
      .detach();
}

gui::Task<void> finish_import_task(gui::WeakEntity<SelvorApp> weak, StatePtr state,
                                   std::uint64_t token, Cancel cancel, gui::Task<void> pause,
                                   std::shared_ptr<importing::ImportResult> result) {
  co_await std::move(pause);
  // A cancel has cleared the flow and said so already; a flow current now is a newer one.
  if (cancel->load())
    co_return;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &) {
    // No notify here: starting the job changes nothing on screen, and insert_task notifies once
    // the collections are in.
    prepare_insertion(app, state, token, cancel, result);
  });
}

// Without a window: the begin-import task's steps on this thread.
importing::ImportAnswer run_route_now(SelvorApp &app, const ImportState &state,
                                      const ImportRoute &route, std::uint64_t token,
                                      const std::atomic<bool> &cancel) {
  // Even on one thread the flag can be set by now: begin_import has called stage_entered, which
  // receives the flow and with it the flag. The second check follows set_file_stage for the same
  // reason.
  if (cancel.load())
    return cancelled();
  if (route.kind != ImportRoute::file)
    return import_folder(route);
  auto text = read_import_text(route.target);
  if (!text)
    return std::unexpected(std::move(text.error()));
  set_file_stage(app, state, token, *text);
  if (cancel.load())
    return cancelled();
  return importing::import_file(*text, import_options());
}

// Names the import after the collection and not the file inside it: "pets/opencollection.yml" is
// named after the folder pets, and a bare "opencollection.yml" gives ".".
std::string flow_label(const fs::path &path) {
  std::error_code ec;
  if (fs::is_directory(path, ec))
    return path_display_name(path);
  if (auto bruno = importing::collection_folder_kind(path))
    return path_display_name(*bruno);
  if (path.filename() == "opencollection.yml")
    return path.has_parent_path() ? path_display_name(path.parent_path()) : ".";
  return path_display_name(path);
}

} // namespace

std::string_view import_stage_label(std::uint8_t stage) {
  // Indexed by the number that enter_stage stores, so the order here has to follow the values of
  // ImportStage.
  static constexpr std::array<std::string_view, 6> labels = {"Reading file",
                                                             "Parsing collection",
                                                             "Parsing OpenAPI specification",
                                                             "Reading project files",
                                                             "Reading Bruno collection files",
                                                             "Synthesizing requests"};
  // A number past the end takes the last label: 9 becomes 5, "Synthesizing requests".
  return labels[std::min<std::size_t>(stage, labels.size() - 1)];
}

void begin_import(SelvorApp &app, const std::shared_ptr<ImportState> &state, const fs::path &path) {
  auto &slot = app.shell.overlays.import_flow;
  // One import at a time: a second is refused before a token is used up, and the running one goes
  // on undisturbed.
  if (slot)
    return set_status(app, "An import is already in progress");
  const ImportRoute route = route_for(path);
  ImportFlow flow;
  flow.title = flow_label(path);
  flow.source_path = path.string();
  // Counted up before use, so each run gets a number of its own: after run 3 comes 4, even if 3
  // was cancelled.
  flow.run = ++state->last_flow_token;
  // The slot gets a copy that shares the cancel flag. The local flow keeps the run number and the
  // flag usable below even if the slot is emptied meanwhile.
  slot = flow;
  enter_stage(*state, *slot,
              route.kind == ImportRoute::opencollection_folder ? ImportStage::opencollection_folder
              : route.kind == ImportRoute::bruno_folder        ? ImportStage::bruno_folder
                                                               : ImportStage::reading);
  gui::App *gui_app = app.sidebar.gui_app;
  // Without a gui app the whole import is over, inserted or failed, before this call returns.
  if (!gui_app)
    return complete_import(app, state, flow.run,
                           run_route_now(app, *state, route, flow.run, *flow.cancelled));
  start_route(app, *gui_app, state, route, flow.run, flow.cancelled);
}

void complete_import(SelvorApp &app, const std::shared_ptr<ImportState> &state, std::uint64_t token,
                     importing::ImportAnswer outcome) {
  // No flow for this token means the run was cancelled or replaced, and its answer, good or bad,
  // is dropped without a status message.
  ImportFlow *flow = current_flow(app, token);
  if (!flow)
    return;
  // cancel_import empties the slot itself, so this branch is for a flag raised while the flow is
  // still in place, or for a step that answered with the cancelled text.
  if (flow->cancelled->load() || (!outcome && outcome.error() == cancelled_text)) {
    app.shell.overlays.import_flow.reset();
    return set_status(app, "Import cancelled");
  }
  if (!outcome) {
    app.shell.overlays.import_flow.reset();
    // The error text alone, as the import flow's steps write it, not the flow's title as well:
    // the user has just picked that path and the overlay named it.
    return set_status(app, "Import failed: " + outcome.error().message, true);
  }
  enter_stage(*state, *flow, ImportStage::finishing);
  gui::App *gui_app = app.sidebar.gui_app;
  if (!gui_app) {
    importing::ImportResult fresh = reassign_import_ids(std::move(*outcome), collect_used_ids(app));
    prepare_import_result(fresh, app.settings.script_syntax);
    return finish_now(app, *state, token, std::move(fresh));
  }
  // The task gets its own share of the cancel flag, so a cancel during the pause still reaches it
  // after the slot is emptied.
  gui_app->foreground()
      .spawn(finish_import_task(app.sidebar.self, state, token, flow->cancelled,
                                gui_app->foreground().timer(import_finish_pause),
                                std::make_shared<importing::ImportResult>(std::move(*outcome))))
      .detach();
}

void cancel_import(SelvorApp &app) {
  auto &slot = app.shell.overlays.import_flow;
  if (!slot)
    return;
  // The flag is reached through the slot, so it is set before the reset; the running steps hold
  // shares of it and read it later. The slot is free at once, and a new import may begin while the
  // old job is still ending.
  slot->cancelled->store(true);
  slot.reset();
  set_status(app, "Import cancelled");
}

} // namespace selvor
