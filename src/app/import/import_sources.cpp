#include "app/import/import_sources.h"

#include "app/import/import_insert.h"
#include "app/import_scans.h"
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/sidebar/collection_folder_prep.h"
#include "app/sidebar/open_collection_flow.h"
#include "domain/import/importers.h"
#include "domain/onboarding/discover.h"
#include "gui/core/app.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "script/script_host.h"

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
  auto answer = co_await std::move(job);
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    apply(app, std::move(answer));
    cx.notify();
  });
}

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

ImportScanState &scan_of(SelvorApp &app, SourceScans &scans, std::uint8_t source) {
  return source == 0   ? app.import_scans.postman
         : source == 1 ? app.import_scans.bruno
         : source == 2 ? scans.yaak
                       : scans.insomnia;
}

struct ScanAnswer {
  ImportScanResult result;
  std::vector<PostmanItem> postman;
  std::optional<fs::path> yaak_database;
  std::optional<fs::path> insomnia_folder;
};

ImportScanSummary summary_of(const std::vector<ImportScanEntry> &entries, bool only_kind_0) {
  ImportScanSummary summary;
  summary.items = entries.size();
  for (const auto &entry : entries)
    if (!only_kind_0 || entry.kind == 0)
      summary.requests += entry.requests;
  return summary;
}

ScanAnswer run_scan(std::uint8_t source) {
  ScanAnswer out;
  auto &result = out.result;
  switch (source) {
  case 0: {
    auto scan = discover_postman_items();
    result.found = scan.installation.found;
    result.message = scan.installation.detail;
    for (const auto &item : scan.items)
      result.entries.push_back(
          {static_cast<std::uint8_t>(item.kind), item.name, item.id, item.count});
    // Only collections count their requests; the other counts are variables and entries.
    result.summary = summary_of(result.entries, true);
    out.postman = std::move(scan.items);
    break;
  }
  case 1: {
    auto probe = detect_bruno_installation();
    result.found = probe.found;
    result.message = probe.detail;
    if (auto data = find_bruno_data_folder())
      for (const auto &entry : discover_bruno_collections(*data))
        result.entries.push_back({static_cast<std::uint8_t>(entry.kind), entry.name,
                                  entry.path.string(), entry.request_count});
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
      if (!listed)
        result.message = listed.error();
      else
        for (const auto &w : *listed)
          result.entries.push_back(
              {static_cast<std::uint8_t>(w.encrypted), w.name, w.id, w.http_count});
    }
    result.summary = summary_of(result.entries, false);
    break;
  }
  default: {
    auto scan = scan_insomnia_store();
    result.found = scan.installed;
    result.message = scan.error ? scan.error : scan.install_note;
    out.insomnia_folder = scan.data_folder;
    for (const auto &w : scan.workspaces)
      result.entries.push_back({0, w.name, w.id, w.request_count});
    result.summary = summary_of(result.entries, false);
    break;
  }
  }
  return out;
}

void apply_scan(SelvorApp &app, SourceScans &scans, std::uint8_t source, ScanAnswer answer) {
  switch (source) {
  case 0:
    scans.postman_items = std::move(answer.postman);
    return apply_postman_scan(app, std::move(answer.result));
  case 1:
    return apply_bruno_scan(app, std::move(answer.result));
  case 2:
    scans.yaak_database = std::move(answer.yaak_database);
    app.shell.yaak_workspace_keys.assign(answer.result.entries.size(), std::string());
    return apply_workspace_scan(scans.yaak, std::move(answer.result));
  default:
    scans.insomnia_data_folder = std::move(answer.insomnia_folder);
    scans.insomnia_scanned = true;
    return apply_workspace_scan(scans.insomnia, std::move(answer.result));
  }
}

// The chosen positions still inside the list, ascending; the selection is cleared.
std::vector<std::size_t> take_selection(ImportScanState &scan, std::size_t size) {
  std::vector<std::size_t> out;
  for (std::size_t i : scan.selected)
    if (i < size)
      out.push_back(i);
  return out;
}

struct Outcome {
  std::string name;
  selvor::import::ImportAnswer answer;
};

selvor::import::ImportOptions import_options() {
  return {import_script::import_script_measurer()};
} // namespace

// One status line and the library's new collections for the outcomes of one step.
void combine_outcomes(SelvorApp &app, SourceScans &scans, std::vector<Outcome> outcomes,
                      std::uint8_t source, std::string_view from,
                      std::optional<std::string> first_part) {
  std::size_t collections = 0;
  std::uint64_t requests = 0;
  std::vector<std::string> failed;
  for (auto &outcome : outcomes) {
    if (!outcome.answer) {
      std::fprintf(stderr, "import: %s \u2014 %s\n", outcome.name.c_str(),
                   outcome.answer.error().c_str());
      failed.push_back(outcome.name);
      continue;
    }
    ++collections;
    requests += outcome.answer->request_count;
    insert_import_result(app, std::move(*outcome.answer));
  }
  std::vector<std::string> parts;
  if (first_part)
    parts.push_back(*first_part);
  if (collections > 0)
    parts.push_back(fmt::format("Imported {} collection(s), {} request(s)", collections, requests));
  if (!failed.empty()) {
    std::string names;
    for (const auto &name : failed)
      names += (names.empty() ? "" : ", ") + name;
    parts.push_back("failed: " + names);
  }
  std::string text;
  for (const auto &part : parts)
    text += (text.empty() ? "" : "; ") + part;
  const bool success = collections > 0 || first_part.has_value();
  if (success)
    scans.imported_sources.insert(source);
  set_status(app, (success ? "" : "Import failed: ") + text + std::string(from), !success);
}

} // namespace

void start_source_scan(SelvorApp &app, const SourceScansPtr &scans, std::uint8_t source) {
  if (source > 3)
    return;
  auto &scan = scan_of(app, *scans, source);
  if (scan.running)
    return;
  scan.running = true;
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
  const auto &scan = source == 0   ? app.import_scans.postman
                     : source == 1 ? app.import_scans.bruno
                     : source == 2 ? scans.yaak
                                   : scans.insomnia;
  const bool scanned =
      source == 3 ? scans.insomnia_scanned : scan.found || !scan.entries.empty() || scan.message;
  return {scan.running, scanned, scan.summary.items,
          static_cast<std::size_t>(scan.summary.requests)};
}

YaakImportChoice yaak_scan_choice(const SourceScans &scans) {
  YaakImportChoice choice;
  for (const auto &entry : scans.yaak.entries)
    choice.workspaces.push_back({entry.name, entry.kind == 1, entry.path});
  choice.chosen = scans.yaak.selected;
  return choice;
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

std::vector<std::size_t> selectable_bruno_indices(const SelvorApp &app, std::uint8_t filter) {
  std::vector<std::size_t> out;
  const auto &entries = app.import_scans.bruno.entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto kind = entries[i].kind;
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

void import_yaak_workspaces(SelvorApp &app, const SourceScansPtr &scans,
                            std::vector<YaakImportJob> jobs) {
  if (collection_operation_pending(app))
    return set_status(app, "Another collection operation is already in progress");
  const auto database = scans->yaak_database;
  if (!database)
    return set_status(app, "No Yaak database found \u2014 scan again or import an export file");
  if (jobs.empty())
    return set_status(app, "No Yaak workspaces selected to import");
  scans->yaak.selected.clear();
  // The keys travel with the job only; the window keeps none of them.
  for (auto &key : app.shell.yaak_workspace_keys)
    key.clear();
  set_status(app, fmt::format("Reading {} Yaak {}...", jobs.size(),
                              jobs.size() == 1 ? "workspace" : "workspaces"));
  run_in_background(
      app,
      [database = *database, jobs = std::move(jobs)]() mutable {
        std::vector<Outcome> outcomes;
        // One private copy of the database for the whole step.
        auto opened = YaakDatabase::open(database);
        for (auto &job : jobs) {
          if (!opened) {
            outcomes.push_back({job.workspace_name, std::unexpected(opened.error())});
            continue;
          }
          std::optional<std::string_view> key;
          if (job.workspace_key)
            key = *job.workspace_key;
          outcomes.push_back({job.workspace_name, import_yaak_workspace(*opened, job.workspace_id,
                                                                        key, import_options())});
          job.workspace_key.reset();
        }
        return outcomes;
      },
      [scans](SelvorApp &target, std::vector<Outcome> outcomes) {
        combine_outcomes(target, *scans, std::move(outcomes), 2, " from Yaak", std::nullopt);
      });
}

void import_insomnia_workspaces(SelvorApp &app, const SourceScansPtr &shared) {
  if (collection_operation_pending(app))
    return set_status(app, "Another collection operation is already in progress");
  auto &scans = *shared;
  if (!scans.insomnia_data_folder)
    return set_status(app, "No Insomnia data found \u2014 scan again or import an export file");
  const auto chosen = take_selection(scans.insomnia, scans.insomnia.entries.size());
  if (chosen.empty())
    return set_status(app, "No Insomnia workspaces selected to import");
  scans.insomnia.selected.clear();
  std::vector<std::pair<std::string, std::string>> workspaces;
  for (std::size_t i : chosen)
    workspaces.emplace_back(scans.insomnia.entries[i].path, scans.insomnia.entries[i].name);
  set_status(app, fmt::format("Reading {} Insomnia {}...", workspaces.size(),
                              workspaces.size() == 1 ? "workspace" : "workspaces"));
  run_in_background(
      app,
      [folder = *scans.insomnia_data_folder, workspaces] {
        std::vector<Outcome> outcomes;
        const auto data = read_insomnia_store(folder);
        for (const auto &[id, name] : workspaces) {
          auto document =
              data ? build_insomnia_export(*data, id)
                   : std::expected<JsonValue, std::string>(std::unexpected(data.error()));
          outcomes.push_back(
              {name, document ? import::import_insomnia_export(*document, import_options())
                              : import::ImportAnswer(std::unexpected(document.error()))});
        }
        return outcomes;
      },
      [shared](SelvorApp &target, std::vector<Outcome> outcomes) {
        combine_outcomes(target, *shared, std::move(outcomes), 3, " from Insomnia", std::nullopt);
      });
}

void import_bruno_collections(SelvorApp &app, const SourceScansPtr &scans) {
  if (collection_operation_pending(app))
    return set_status(app, "Another collection operation is already in progress");
  auto &scan = app.import_scans.bruno;
  std::vector<fs::path> ours;
  std::vector<fs::path> bruno;
  for (std::size_t i : take_selection(scan, scan.entries.size())) {
    const auto &entry = scan.entries[i];
    if (entry.kind == 0)
      ours.emplace_back(entry.path);
    else if (entry.kind == 1)
      bruno.emplace_back(entry.path);
  }
  if (ours.empty() && bruno.empty())
    return set_status(app, "No Bruno collections selected to import");
  scan.selected.clear();
  set_status(app, fmt::format("Reading {} Bruno collection folder(s)...", bruno.size()));
  run_in_background(
      app,
      [ours, bruno] {
        std::pair<sidebar::PrepareOutcome, std::vector<Outcome>> out{
            ours.empty() ? sidebar::PrepareOutcome(sidebar::PreparedFolders{})
                         : sidebar::prepare_folders_task(ours),
            {}};
        for (const auto &folder : bruno)
          out.second.push_back(
              {folder.filename().string(), import::import_bru_folder(folder, import_options())});
        return out;
      },
      [opened_any = !ours.empty(), scans](SelvorApp &target, auto answer) {
        std::optional<std::string> linked;
        if (opened_any) {
          // Folders of our own format are linked where they are, as opening them does.
          sidebar::OpenCollectionSummary summary;
          if (answer.first) {
            summary.failed = answer.first->failures.size();
            for (std::size_t i = 0; i < answer.first->collections.size(); ++i) {
              auto unreadable = i < answer.first->unreadable.size()
                                    ? std::move(answer.first->unreadable[i])
                                    : std::vector<sidebar::UnreadableFile>{};
              const bool was_open = sidebar::insert_opened_collection(
                  target, std::move(answer.first->collections[i]), std::move(unreadable));
              ++(was_open ? summary.already_open : summary.opened);
            }
            if (summary.opened > 0)
              sidebar::link_and_save(target);
            linked = sidebar::open_summary_message(summary);
          } else {
            linked = "Could not open the collection folders: " + answer.first.error().message;
          }
        }
        combine_outcomes(target, *scans, std::move(answer.second), 1, " from Bruno", linked);
      });
}

void import_postman_items(SelvorApp &app, const SourceScansPtr &scans) {
  auto &scan = app.import_scans.postman;
  std::vector<PostmanItem> items;
  for (std::size_t i : take_selection(scan, scans->postman_items.size()))
    items.push_back(scans->postman_items[i]);
  if (items.empty())
    return set_status(app, "No Postman items selected for import");
  scan.selected.clear();
  set_status(app, fmt::format("Importing {} Postman file(s)...", items.size()));
  struct Answer {
    std::vector<Outcome> outcomes;
    std::vector<RequestItem> history;
  };
  run_in_background(
      app,
      [items] {
        Answer out;
        for (const auto &item : items) {
          if (item.kind != PostmanItemKind::History) {
            out.outcomes.push_back({item.name, import_postman_item(item, import_options())});
            continue;
          }
          auto requests = import_postman_history_item(item);
          if (!requests)
            out.outcomes.push_back({item.name, std::unexpected(requests.error())});
          else
            std::move(requests->begin(), requests->end(), std::back_inserter(out.history));
        }
        return out;
      },
      [scans](SelvorApp &target, Answer answer) {
        std::size_t collections = 0;
        std::size_t environments = 0;
        std::uint64_t requests = 0;
        for (auto &outcome : answer.outcomes) {
          if (!outcome.answer)
            continue;
          collections += outcome.answer->collections.size();
          environments += outcome.answer->environments.size();
          requests += outcome.answer->request_count;
          insert_import_result(target, std::move(*outcome.answer));
        }
        if (!answer.history.empty()) {
          // An entry met again replaces the one with its id; then newest first.
          auto &history = target.history;
          for (auto &entry : answer.history) {
            std::erase_if(history, [&](const RequestItem &old) { return old.id == entry.id; });
            history.insert(history.begin(), std::move(entry));
          }
          std::stable_sort(history.begin(), history.end(),
                           [](const RequestItem &a, const RequestItem &b) {
                             return a.saved_at_ms > b.saved_at_ms;
                           });
          target.services.storage->save_profile_tree(target);
        }
        std::vector<std::string> parts;
        if (collections > 0)
          parts.push_back(fmt::format("{} collection(s)", collections));
        if (environments > 0)
          parts.push_back(fmt::format("{} environment(s)", environments));
        if (requests > 0)
          parts.push_back(fmt::format("{} request(s)", requests));
        if (!answer.history.empty())
          parts.push_back(fmt::format("{} history item(s)", answer.history.size()));
        if (parts.empty())
          return set_status(target, "No data could be imported from the selected Postman items");
        std::string text;
        for (const auto &part : parts)
          text += (text.empty() ? "" : ", ") + part;
        scans->imported_sources.insert(0);
        set_status(target, "Imported " + text + " from Postman");
      });
}

} // namespace selvor
