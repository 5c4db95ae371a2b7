/*
 * Finishes a batch import on the main thread. Each successful entry gets fresh ids and is inserted
 * into the app, while its counts, issues and script statistics are gathered into one summary that
 * becomes the report. Control then splits by source: Postman adds its history and builds its own
 * status line, and the others join the link summary, the import counts and the failed names. A
 * source is marked as imported only when its batch brought something in.
 */
#include "features/import/import_batch.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/sync/request_fingerprints.h"
#include "features/import/import_insert.h"
#include "features/import/import_state.h"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>
#include <fmt/ranges.h>

namespace selvor {

namespace {

// The noun is singular and gets its "s" where the report is named; the suffix carries its own
// leading space. Both views point at string literals, so they never dangle.
struct BatchFlow {
  std::string_view noun, suffix;
  importing::ImportKind kind;
};

BatchFlow flow_of(BatchSource source) {
  switch (source) {
  case BatchSource::yaak:
    return {"workspace", " from Yaak", importing::ImportKind::YaakWorkspace};
  case BatchSource::bruno:
    return {"collection folder", " from Bruno", importing::ImportKind::BrunoFolder};
  case BatchSource::insomnia:
    return {"workspace", " from Insomnia", importing::ImportKind::Insomnia};
  // Postman leaves the switch for the return below, which also answers a value outside the enum.
  case BatchSource::postman:
    break;
  }
  return {"file", " from Postman", importing::ImportKind::Unrecognized};
}

// An entry met again (the same request state, by its full fingerprint) replaces the one kept,
// not an entry of the same id: the history keeps one entry per request, as a send does
// (`add_history_request`), and a Postman history that holds one request twice would otherwise
// stand in it twice.
void add_history(SelvorApp &app, std::vector<RequestItem> incoming) {
  auto &history = app.history;
  // prints[i] is the fingerprint of history[i]. Every erase and insert must be done on both lists
  // at the same place, or later matches would remove the wrong entries.
  std::vector<std::string> prints;
  prints.reserve(history.size() + incoming.size());
  for (const RequestItem &item : history)
    prints.push_back(request_fingerprint_full(item.request));
  for (RequestItem &item : incoming) {
    std::string print = request_fingerprint_full(item.request);
    // Walking from the back keeps the indexes still to be visited valid after an erase.
    for (std::size_t i = history.size(); i-- > 0;)
      if (prints[i] == print) {
        history.erase(history.begin() + static_cast<std::ptrdiff_t>(i));
        prints.erase(prints.begin() + static_cast<std::ptrdiff_t>(i));
      }
    // A new entry takes part in the comparisons for those after it: when the incoming list holds
    // one request twice, the later one stays.
    history.insert(history.begin(), std::move(item));
    prints.insert(prints.begin(), std::move(print));
  }
  // Sorts old and new entries together by time. Being stable, it keeps entries of equal time in
  // the order the inserts gave them.
  std::stable_sort(history.begin(), history.end(), [](const RequestItem &a, const RequestItem &b) {
    return a.saved_at_ms > b.saved_at_ms;
  });
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
}

} // namespace

void complete_batch_import(SelvorApp &app, ImportState &state, BatchSource source,
                           std::vector<BatchEntry> entries, std::vector<RequestItem> history,
                           std::optional<BatchLinks> links) {
  const BatchFlow flow = flow_of(source);
  const bool postman = source == BatchSource::postman;
  std::uint64_t imported = 0, requests = 0, environments = 0, collections = 0;
  ImportSummary merged;
  std::vector<std::string> failed;
  for (BatchEntry &entry : entries) {
    // A failed entry becomes an issue in the report and the loop goes on, so one bad item doesn't
    // stop the rest. Sources other than Postman also log it and name it in the status line.
    if (!entry.outcome) {
      if (!postman) {
        std::fputs(fmt::format("import: {} \u2014 {}\n", entry.name, entry.outcome.error()).c_str(),
                   stderr);
        failed.push_back(entry.name);
      }
      merged.issues.push_back({entry.name, entry.outcome.error().message, true});
      continue;
    }
    ++imported;
    // The counts are read before the outcome is moved from below.
    requests += entry.outcome->request_count;
    environments += entry.outcome->environments.size();
    collections += entry.outcome->collections.size();
    // The used ids are collected anew for each entry, so that ids inserted by earlier entries of
    // this batch are avoided too.
    importing::ImportResult fresh =
        reassign_import_ids(std::move(*entry.outcome), collect_used_ids(app));
    ImportSummary one = insert_imported_collections(app, std::move(fresh));
    append_script_stats(merged.script_stats, entry.name, std::move(one.script_stats));
    append_issues(merged.issues, entry.name, std::move(one.issues));
  }

  // Other sources get a report even with no entries, as when only folders were linked.
  if (!postman || !entries.empty()) {
    // The number includes failed entries: three workspaces of which one failed still read "3
    // workspaces from Yaak".
    merged.name = fmt::format("{} {}{}{}", entries.size(), flow.noun,
                              entries.size() == 1 ? "" : "s", flow.suffix);
    merged.request_count = requests;
    merged.environment_count = environments;
    merged.kind = flow.kind;
    apply_import_summary(app, state, std::move(merged));
  }
  if (postman) {
    // Taken before the move. It counts the incoming items, including those that replace an entry
    // or each other.
    const std::size_t history_count = history.size();
    if (!history.empty())
      add_history(app, std::move(history));
    std::vector<std::string> parts;
    // Zero counts are left out: 2 collections, 0 environments, 14 requests and 3 history items
    // read "Imported 2 collection(s), 14 request(s), 3 history item(s) from Postman".
    const auto part = [&](std::uint64_t n, std::string_view what) {
      if (n != 0)
        parts.push_back(fmt::format("{} {}", n, what));
    };
    part(collections, "collection(s)");
    part(environments, "environment(s)");
    part(requests, "request(s)");
    part(history_count, "history item(s)");
    if (parts.empty())
      return set_status(app, "No data could be imported from the selected Postman items");
    state.imported_sources.insert(static_cast<std::uint8_t>(source));
    return set_status(app, fmt::format("Imported {} from Postman", fmt::join(parts, ", ")));
  }
  std::vector<std::string> parts;
  if (links)
    parts.push_back(links->summary);
  if (imported != 0)
    parts.push_back(fmt::format("Imported {} collection(s), {} request(s)", imported, requests));
  if (!failed.empty())
    parts.push_back(fmt::format("failed: {}", fmt::join(failed, ", ")));
  const std::string text = fmt::format("{}{}", fmt::join(parts, "; "), flow.suffix);
  // One imported item or one opened folder is enough for success; failures beside it are still
  // named in the text.
  if (imported == 0 && !(links && links->opened))
    return set_status(app, "Import failed: " + text, true);
  state.imported_sources.insert(static_cast<std::uint8_t>(source));
  set_status(app, text);
}

} // namespace selvor
