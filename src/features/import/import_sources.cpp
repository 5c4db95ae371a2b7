/*
 * Reads other clients' data in the background and imports what the user chose from it. A scan goes
 * from `start_source_scan` through `run_scan`, which does not touch the app, to `apply_scan` on
 * the main thread, which spreads the answer over the app, the page and `SourceScans`. The import
 * steps then take the chosen positions, copy what they need, clear the selection and hand the
 * reading to a background job that ends in `complete_batch_import`. Positions are the link between
 * the parts: entries, details and the kept Postman items must stay in the same order. A scan has
 * to be applied before its import step, since the steps read the database path, data folder and
 * items it left behind.
 */
#include "features/import/import_sources.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/import/import_file.h"
#include "domain/onboarding/discover.h"
#include "domain/text/path_names.h"
#include "features/import/import_batch.h"
#include "features/import/import_insert.h"
#include "features/import/import_scans.h"
#include "features/import/import_state.h"
#include "features/import/yaak_import_jobs.h"
#include "features/sidebar/sidebar.h"
#include "gui/core/app.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "script/script_host.h"
#include "shell/focus.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

namespace selvor {

namespace fs = std::filesystem;
using namespace onboarding;

namespace {

// Runs `work` in the background and `apply` with its answer on the main thread; without a
// window (a headless run) both run here.
template <class Work, class Apply>
gui::Task<void> apply_task(gui::WeakEntity<SelvorApp> weak,
                           gui::Task<std::invoke_result_t<Work>> job, Apply apply) {
  // The job is a parameter of the coroutine, so it is kept in the coroutine's frame while this
  // waits.
  auto answer = co_await std::move(job);
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    apply(app, std::move(answer));
    // The redraw is asked for after the answer has been applied, so the completions passed in need
    // not ask for it themselves.
    cx.notify();
  });
}

// Without a window, `work` and `apply` have both finished when this returns. Callers therefore set
// their running flag and status line first; anything set afterwards would overwrite the outcome.
template <class Work, class Apply> void run_in_background(SelvorApp &app, Work work, Apply apply) {
  gui::App *gui_app = app.sidebar.gui_app;
  if (!gui_app) {
    apply(app, work());
    return;
  }
  auto job = gui_app->background().spawn(std::move(work));
  gui_app->foreground()
      .spawn(apply_task<Work, Apply>(app.sidebar.self, std::move(job), std::move(apply)))
      .detach();
}

// Everything one scan learns, gathered off the main thread and taken apart by `apply_scan`.
// `details`, and `badges` or `postman` where the source fills them, run parallel to
// `result.entries` by index. Fields that do not belong to the scanned source stay empty.
struct ScanAnswer {
  ImportScanResult result;
  std::vector<std::string> details;
  std::vector<std::optional<std::string>> badges;
  std::vector<PostmanItem> postman;
  std::optional<fs::path> yaak_database;
  std::optional<fs::path> insomnia_folder;
  std::optional<std::string> insomnia_error;
};

// The kind an Insomnia workspace's summary starts with; none for a collection.
std::optional<std::string> insomnia_kind_label(std::string_view summary) {
  // Matches the start of the text, so a summary such as "Design document, 3 requests" gives
  // "Design document". The view writes its general badge where this returns nothing.
  for (std::string_view kind : {"Design document", "Global environments"})
    if (summary.starts_with(kind))
      return std::string(kind);
  return std::nullopt;
}

// The flag filters the request sum only; `items` counts all entries either way. Collections of 3
// and 4 requests beside a history of 10 give 3 items and 7 requests when it is set.
ImportScanSummary summary_of(const std::vector<ImportScanEntry> &entries, bool only_kind_0) {
  ImportScanSummary summary;
  summary.items = entries.size();
  for (const auto &entry : entries)
    if (!only_kind_0 || entry.kind == 0)
      summary.requests += entry.requests;
  return summary;
}

// Takes nothing but the source number, so it can run away from the main thread. Each case pushes
// one detail for each entry in the same loop, which keeps the two lists in step.
ScanAnswer run_scan(std::uint8_t source) {
  ScanAnswer out;
  auto &result = out.result;
  switch (source) {
  case 0: {
    auto scan = discover_postman_items();
    result.found = scan.installation.found;
    result.message = scan.installation.detail;
    for (const auto &item : scan.items) {
      // The entry's `path` holds whatever identifies the item to its source: an id here and for
      // Yaak and Insomnia workspaces, a folder path for Bruno.
      result.entries.push_back(
          {static_cast<std::uint8_t>(item.kind), item.name, item.id, item.count});
      out.details.push_back(item.detail);
    }
    // Only collections count their requests; the other counts are variables and entries.
    result.summary = summary_of(result.entries, true);
    // Moved only after the loop has read the items. They are kept whole because the import step
    // needs more than an entry holds, and it finds them by the same positions.
    out.postman = std::move(scan.items);
    break;
  }
  case 1: {
    auto probe = detect_bruno_installation();
    result.found = probe.found;
    result.message = probe.detail;
    // Without a data folder the list stays empty, while `found` and `message` still carry the
    // probe's answer.
    if (auto data = find_bruno_data_folder())
      for (const auto &entry : discover_bruno_collections(*data)) {
        result.entries.push_back({static_cast<std::uint8_t>(entry.kind), entry.name,
                                  entry.path.string(), entry.request_count});
        out.details.push_back(entry.detail);
      }
    result.summary = summary_of(result.entries, false);
    break;
  }
  case 2: {
    auto probe = detect_yaak_installation();
    result.found = probe.found;
    result.message = probe.detail;
    out.yaak_database = find_yaak_database();
    if (out.yaak_database) {
      auto listed = list_yaak_workspaces(*out.yaak_database);
      // A database that cannot be listed leaves no entries and puts its error in place of the
      // probe's message; `found` is not changed by it.
      if (!listed)
        result.message = listed.error().message;
      else
        for (const auto &w : *listed) {
          // The encrypted flag becomes the entry's kind, 1 for encrypted and 0 otherwise. The
          // import step later asks for a key by that kind.
          result.entries.push_back(
              {static_cast<std::uint8_t>(w.encrypted), w.name, w.id, w.http_count});
          out.details.push_back(w.detail);
        }
    }
    result.summary = summary_of(result.entries, false);
    break;
  }
  default: {
    auto scan = scan_insomnia_store();
    result.found = scan.installed;
    // An error takes precedence over the note about the installation, since there is room for one
    // message.
    result.message = scan.error ? scan.error : scan.install_note;
    out.insomnia_folder = scan.data_folder;
    out.insomnia_error = scan.error;
    for (const auto &w : scan.workspaces) {
      // Insomnia's workspaces all take kind 0; what sort of workspace each one is goes into the
      // badge instead.
      result.entries.push_back({0, w.name, w.id, w.request_count});
      out.details.push_back(w.summary);
      out.badges.push_back(insomnia_kind_label(w.summary));
    }
    result.summary = summary_of(result.entries, false);
    break;
  }
  }
  return out;
}

// The main-thread half of a scan. It stores what only the import steps and the page need, then
// passes the result to the source's own apply function, which fills the list, preselects and
// clears `running`.
void apply_scan(SelvorApp &app, SourceScans &scans, std::uint8_t source, ScanAnswer answer) {
  auto &page = scans.page;
  page.extras[source].details = std::move(answer.details);
  page.extras[source].badges = std::move(answer.badges);
  switch (source) {
  case 0:
    scans.postman_items = std::move(answer.postman);
    return apply_postman_scan(app, std::move(answer.result));
  case 1:
    return apply_bruno_scan(app, std::move(answer.result));
  case 2:
    scans.yaak_database = std::move(answer.yaak_database);
    // One empty key slot for each workspace, counted before the next statement moves the entries
    // away. Keys typed for the previous list belonged to other rows, so they are all replaced.
    app.shell.yaak_workspace_keys.assign(answer.result.entries.size(), std::string());
    return apply_workspace_scan(page.yaak, std::move(answer.result));
  default:
    scans.insomnia_data_folder = std::move(answer.insomnia_folder);
    page.insomnia_scanned = true;
    // Taken from the folder's new place, as the answer's copy has just been moved from. The page
    // uses this flag to tell missing data from data without workspaces.
    page.insomnia_data_found = scans.insomnia_data_folder.has_value();
    page.insomnia_error = std::move(answer.insomnia_error);
    return apply_workspace_scan(page.insomnia, std::move(answer.result));
  }
}

// The chosen positions still inside the list, ascending.
std::vector<std::size_t> chosen_positions(const ImportScanState &scan, std::size_t size) {
  // A selection {0, 2, 5} over a list of 3 gives 0 and 2. The ascending order comes from iterating
  // a `std::set`.
  std::vector<std::size_t> out;
  for (std::size_t i : scan.selected)
    if (i < size)
      out.push_back(i);
  return out;
}

selvor::importing::ImportOptions sources_import_options() {
  return {import_script::import_script_measurer()};
}

// A job's outcome prepared for insertion off the main thread.
BatchEntry converted(std::string name, selvor::importing::ImportAnswer answer,
                     ScriptSyntax syntax) {
  // A failed answer skips the preparation and keeps its error, so the batch still receives it
  // under the item's name.
  if (answer)
    prepare_import_result(*answer, syntax);
  return {std::move(name), std::move(answer)};
}

} // namespace

void start_source_scan(SelvorApp &app, const SourceScansPtr &scans, std::uint8_t source) {
  if (source > 3)
    return;
  // `source_scan` treats any number above 2 as Insomnia, so larger numbers have to be refused
  // before this call.
  auto &scan = source_scan(app, scans->page, source);
  if (scan.running)
    return;
  // Set before the work starts and cleared when the result is applied; between the two, another
  // press returns at the check above.
  scan.running = true;
  // The key form belongs to the list that is about to be replaced: its rows and typed keys are
  // reset with the new one.
  if (source == 2)
    app.shell.overlays.yaak_key_prompt_open = false;
  // The completion holds its own shared pointer, so the state it writes to lives until the scan
  // has been applied, whoever else lets go of it.
  run_in_background(
      app, [source] { return run_scan(source); },
      [source, scans](SelvorApp &target, ScanAnswer answer) {
        apply_scan(target, *scans, source, std::move(answer));
      });
}

DiscoveryScan source_scan_state(const SelvorApp &app, const SourceScans &scans,
                                std::uint8_t source) {
  if (source > 3)
    return {};
  const auto &scan = source_scan(app, scans.page, source);
  // Insomnia is reported by the page's own flag, which `apply_scan` sets together with its folder
  // and error.
  const bool scanned = source == 3 ? scans.page.insomnia_scanned : scan.scanned;
  return {scan.running, scanned, scan.summary.items,
          static_cast<std::size_t>(scan.summary.requests)};
}

YaakImportChoice yaak_scan_choice(const SourceScans &scans) {
  YaakImportChoice choice;
  // One workspace is pushed for each entry in order, so the selected positions are valid indexes
  // into `workspaces` as well.
  for (const auto &entry : scans.page.yaak.entries)
    choice.workspaces.push_back({entry.name, entry.kind == 1, entry.path});
  choice.chosen = scans.page.yaak.selected;
  return choice;
}

// Picks the list by where it is kept: Postman and Bruno in the app, the other two in the page. The
// reference is to live state, so choices made through it change what the window shows.
ImportScanState &source_scan(SelvorApp &app, ImportPageState &page, std::uint8_t source) {
  auto &s = app.import_scans;
  return source == 0 ? s.postman : source == 1 ? s.bruno : source == 2 ? page.yaak : page.insomnia;
}

const ImportScanState &source_scan(const SelvorApp &app, const ImportPageState &page,
                                   std::uint8_t source) {
  const auto &s = app.import_scans;
  return source == 0 ? s.postman : source == 1 ? s.bruno : source == 2 ? page.yaak : page.insomnia;
}

// Null when there is no onboarding service or when that service gives no page state, so callers
// test the result before they use it.
ImportPageState *import_page_state(SelvorApp &app) {
  return app.services.onboarding ? app.services.onboarding->import_page_state() : nullptr;
}

const ImportPageState *import_page_state(const SelvorApp &app) {
  return app.services.onboarding ? app.services.onboarding->import_page_state() : nullptr;
}

void select_all_entries(ImportScanState &scan) {
  scan.selected.clear();
  for (std::size_t i = 0; i < scan.entries.size(); ++i)
    scan.selected.insert(i);
}

void toggle_entry(ImportScanState &scan, std::size_t position) {
  if (!scan.selected.erase(position))
    scan.selected.insert(position);
}

// Touches only the positions given. With {1, 2, 3} given and {1, 7} selected the result is {1, 2,
// 3, 7}; a second press takes out 1, 2 and 3 and leaves 7.
void toggle_kind_selection(ImportScanState &scan, const std::vector<std::size_t> &positions) {
  if (positions.empty())
    return;
  const bool all = std::all_of(positions.begin(), positions.end(),
                               [&](std::size_t i) { return scan.selected.contains(i); });
  for (std::size_t i : positions)
    if (all)
      scan.selected.erase(i);
    else
      scan.selected.insert(i);
}

std::vector<std::size_t> postman_kind_positions(const ImportScanState &scan, std::uint8_t kind) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < scan.entries.size(); ++i)
    if (scan.entries[i].kind == kind)
      out.push_back(i);
  return out;
}

// The library is asked again on each call instead of once at scan time, so a folder linked since
// the scan drops out without a new one.
std::vector<std::size_t> selectable_bruno_indices(const SelvorApp &app, std::uint8_t filter) {
  std::vector<std::size_t> out;
  const auto &entries = app.import_scans.bruno.entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto kind = entries[i].kind;
    // Filters 2 and 3 match nothing, even though entries of those kinds may be listed: missing and
    // unusable folders cannot be chosen.
    const bool wanted = filter == 4 ? kind <= 1 : filter <= 1 && kind == filter;
    if (wanted && !app.services.onboarding->library_has_collection_path(app, entries[i].path))
      out.push_back(i);
  }
  return out;
}

bool collection_operation_pending(const SelvorApp &app) {
  return app.services.onboarding->import_running(app) || app.sidebar.open_collection_flow ||
         app.sidebar.open_collection_selection;
}

void import_selected_yaak_workspaces(SelvorApp &app, const SourceScansPtr &scans) {
  if (collection_operation_pending(app))
    return set_status(app, "Another collection operation is already in progress");
  const auto &scan = scans->page.yaak;
  // The positions come in ascending order, so the loop below stops at the topmost encrypted
  // workspace.
  const auto chosen = chosen_positions(scan, scan.entries.size());
  if (chosen.empty())
    return set_status(app, "No Yaak workspaces selected to import");
  for (std::size_t i : chosen)
    if (scan.entries[i].kind == 1) {
      // The key form's Import (or the confirm key) runs the step with the keys typed.
      app.shell.overlays.yaak_key_prompt_open = true;
      // The row is the position in the scan's entries, the same index under which
      // `yaak_workspace_keys` has its slot.
      shell::focus_field(app.shell, FieldId::at_row(FieldKind::YaakWorkspaceKey, i));
      return;
    }
  import_yaak_workspaces(app, scans, rows::yaak_import_jobs_for(app));
}

// Reached from the list when no chosen workspace is encrypted, and from the key form otherwise, so
// it makes its own checks. The jobs must be built before the call, because the selection and the
// typed keys are cleared here.
void import_yaak_workspaces(SelvorApp &app, const SourceScansPtr &scans,
                            std::vector<YaakImportJob> jobs) {
  if (collection_operation_pending(app))
    return set_status(app, "Another collection operation is already in progress");
  const auto database = scans->yaak_database;
  if (!database)
    return set_status(app, "No Yaak database found \u2014 scan again or import an export file");
  if (jobs.empty())
    return set_status(app, "No Yaak workspaces selected to import");
  // Cleared only now that the step is sure to run; the early returns above leave the user's choice
  // in place.
  scans->page.yaak.selected.clear();
  // The keys travel with the job only; the window keeps none of them.
  for (auto &key : app.shell.yaak_workspace_keys)
    key.clear();
  set_status(app, fmt::format("Reading {} Yaak {}...", jobs.size(),
                              jobs.size() == 1 ? "workspace" : "workspaces"));
  // The lambda is mutable because it owns the jobs and drops each key once it has been used.
  run_in_background(
      app,
      [database = *database, jobs = std::move(jobs),
       syntax = app.settings.script_syntax]() mutable {
        std::vector<BatchEntry> entries;
        // One private copy of the database for the whole step.
        auto opened = YaakDatabase::open(database);
        for (auto &job : jobs) {
          // When the database cannot be opened, each job gets that same error, so all the chosen
          // workspaces appear in the outcome and none is silently lost.
          if (!opened) {
            entries.push_back({job.workspace_name, std::unexpected(opened.error())});
            continue;
          }
          // A view into the job's own key, without a copy. It has to stay valid through the import
          // below, so the key is reset only after that.
          std::optional<std::string_view> key;
          if (job.workspace_key)
            key = *job.workspace_key;
          entries.push_back(converted(
              job.workspace_name,
              import_yaak_workspace(*opened, job.workspace_id, key, sources_import_options()),
              syntax));
          // The key goes as soon as its workspace has been read, not when the whole step ends.
          job.workspace_key.reset();
        }
        return entries;
      },
      [scans](SelvorApp &target, std::vector<BatchEntry> entries) {
        complete_batch_import(target, *scans->state, BatchSource::yaak, std::move(entries));
      });
}

void import_insomnia_workspaces(SelvorApp &app, const SourceScansPtr &shared) {
  if (collection_operation_pending(app))
    return set_status(app, "Another collection operation is already in progress");
  auto &scans = *shared;
  if (!scans.insomnia_data_folder)
    return set_status(app, "No Insomnia data found \u2014 scan again or import an export file");
  auto &scan = scans.page.insomnia;
  const auto chosen = chosen_positions(scan, scan.entries.size());
  if (chosen.empty())
    return set_status(app, "No Insomnia workspaces selected to import");
  scan.selected.clear();
  // Ids and names are copied out because a new scan may replace the entries while the job is still
  // reading.
  std::vector<std::pair<std::string, std::string>> workspaces;
  workspaces.reserve(chosen.size());
  for (std::size_t i : chosen)
    workspaces.emplace_back(scan.entries[i].path, scan.entries[i].name);
  set_status(app, fmt::format("Reading {} Insomnia {}...", workspaces.size(),
                              workspaces.size() == 1 ? "workspace" : "workspaces"));
  run_in_background(
      app,
      [folder = *scans.insomnia_data_folder, workspaces, syntax = app.settings.script_syntax] {
        std::vector<BatchEntry> entries;
        // Read once for all the chosen workspaces. If this fails, its error becomes the answer of
        // each of them.
        const auto data = read_insomnia_store(folder);
        for (const auto &[id, name] : workspaces) {
          // Building one workspace's export can fail by itself; the error then stays with that
          // entry and the loop goes on to the next.
          auto document = data ? build_insomnia_export(*data, id)
                               : std::expected<JsonValue, Error>(std::unexpected(data.error()));
          entries.push_back(converted(
              name,
              document ? importing::import_insomnia_export(*document, sources_import_options())
                       : importing::ImportAnswer(std::unexpected(document.error())),
              syntax));
        }
        return entries;
      },
      [shared](SelvorApp &target, std::vector<BatchEntry> entries) {
        complete_batch_import(target, *shared->state, BatchSource::insomnia, std::move(entries));
      });
}

// Takes two routes by kind. Folders of kind 0 are linked here, before the function returns;
// folders of kind 1 are converted to copies in the background. When both kinds are chosen, the
// outcome of the linking travels in `links` to the completion, so that one report covers both.
void import_bruno_collections(SelvorApp &app, const SourceScansPtr &scans) {
  if (collection_operation_pending(app))
    return set_status(app, "Another collection operation is already in progress");
  auto &scan = app.import_scans.bruno;
  std::vector<fs::path> ours;
  std::vector<fs::path> bruno;
  for (std::size_t i : chosen_positions(scan, scan.entries.size())) {
    const auto &entry = scan.entries[i];
    if (entry.kind == 0)
      ours.emplace_back(entry.path);
    else if (entry.kind == 1)
      bruno.emplace_back(entry.path);
  }
  if (ours.empty() && bruno.empty())
    return set_status(app, "No Bruno collections selected to import");
  scan.selected.clear();
  // Folders of our own format are linked where they are, at once, as opening them does.
  std::optional<BatchLinks> links;
  bool any_in_library = false;
  if (!ours.empty()) {
    sidebar::OpenCollectionSummary summary;
    auto prepared = sidebar::prepare_folders_task(ours);
    if (prepared) {
      summary.failed = prepared->failures.size();
      for (std::size_t i = 0; i < prepared->collections.size(); ++i) {
        // The list of unreadable files may be shorter than that of the collections; a missing slot
        // counts as no unreadable files.
        auto unreadable = i < prepared->unreadable.size() ? std::move(prepared->unreadable[i])
                                                          : std::vector<sidebar::UnreadableFile>{};
        const bool was_open = sidebar::insert_opened_collection(
            app, std::move(prepared->collections[i]), std::move(unreadable));
        // A folder that was open already is counted apart from the new ones. Two new folders and
        // one open before give 2 and 1.
        ++(was_open ? summary.already_open : summary.opened);
      }
      // Done once after the loop, and not at all when nothing new came in.
      if (summary.opened > 0)
        sidebar::link_and_save(app);
      any_in_library = summary.opened + summary.already_open > 0;
      links = BatchLinks{sidebar::open_summary_message(summary), summary.opened > 0};
    } else {
      links =
          BatchLinks{"Could not open the collection folders: " + prepared.error().message, false};
    }
  }
  // The check above let through only choices with a folder in at least one list, so `ours` was not
  // empty here and `links` was set on one branch or the other. That is what makes reading it below
  // valid.
  if (bruno.empty()) {
    // A folder that was open already is in the library as asked, so that is no failure; only a
    // choice none of whose folders could be opened is reported as one.
    if (any_in_library)
      scans->state->imported_sources.insert(1);
    return set_status(app, links->summary + " from Bruno", !any_in_library);
  }
  set_status(app, fmt::format("Reading {} Bruno collection folder(s)...", bruno.size()));
  // Folders and links are captured by value, as the selection they came from is already cleared
  // and the job outlasts this call.
  run_in_background(
      app,
      [bruno, syntax = app.settings.script_syntax] {
        std::vector<BatchEntry> entries;
        entries.reserve(bruno.size());
        for (const auto &folder : bruno)
          entries.push_back(
              converted(path_display_name(folder),
                        importing::import_bru_folder(folder, sources_import_options()), syntax));
        return entries;
      },
      [links, scans](SelvorApp &target, std::vector<BatchEntry> entries) {
        complete_batch_import(target, *scans->state, BatchSource::bruno, std::move(entries), {},
                              links);
      });
}

void import_postman_items(SelvorApp &app, const SourceScansPtr &scans) {
  auto &scan = app.import_scans.postman;
  std::vector<PostmanItem> items;
  // Checked against the kept items, not the entries, because that is the list read here; both were
  // filled in the same order by the scan.
  for (std::size_t i : chosen_positions(scan, scans->postman_items.size()))
    items.push_back(scans->postman_items[i]);
  // This pass can shorten the list, so the test for an empty choice and the count in the status
  // line come after it.
  items = without_items_a_backup_brings(std::move(items));
  if (items.empty())
    return set_status(app, "No Postman items selected for import");
  scan.selected.clear();
  set_status(app, fmt::format("Importing {} Postman file(s)...", items.size()));
  // The job has two outputs: converted items, each with its name and its own success or error, and
  // the requests of all history items together.
  struct Answer {
    std::vector<BatchEntry> entries;
    std::vector<RequestItem> history;
  };
  run_in_background(
      app,
      [items, syntax = app.settings.script_syntax] {
        Answer out;
        for (const auto &item : items) {
          // A path without a file name is shown whole, so that an error still has something to
          // name.
          const std::string name = path_file_name(item.path).value_or(item.path.string());
          if (item.kind != PostmanItemKind::History) {
            out.entries.push_back(
                converted(name, import_postman_item(item, sources_import_options()), syntax));
            continue;
          }
          auto requests = import_postman_history_item(item);
          // History that cannot be read becomes an entry with its error, as the plain list of
          // requests has no place for one. History that can be read adds no entry, only its
          // requests.
          if (!requests)
            out.entries.push_back({name, std::unexpected(requests.error())});
          else
            std::move(requests->begin(), requests->end(), std::back_inserter(out.history));
        }
        return out;
      },
      [scans](SelvorApp &target, Answer answer) {
        complete_batch_import(target, *scans->state, BatchSource::postman,
                              std::move(answer.entries), std::move(answer.history));
      });
}

} // namespace selvor
