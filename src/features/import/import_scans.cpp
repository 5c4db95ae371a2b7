/*
 * Stores finished scans as the lists the window shows and carries out the presses of the import
 * page. Postman's and Bruno's lists live in `app.import_scans`; the others are reached through the
 * page state the onboarding service keeps, so choosing in them does nothing while that state is
 * null. A selection is a set of positions in a scan's entries, which is why a new result replaces
 * entries and selection together.
 */
#include "features/import/import_scans.h"

#include "app/selvor_app.h"
#include "app/services/onboarding_services.h"
#include "features/import/import_page_state.h"
#include "features/import/import_sources.h"
#include "features/import/import_sources_view.h"

namespace selvor {

namespace {

// The predicate runs on the entries already moved in, so the positions it yields index the new
// list. Kinds 0, 1, 0 under Postman's rule select {0, 2}.
template <class Preselected>
void apply_import_scan(ImportScanState &scan, ImportScanResult result, Preselected preselected) {
  scan.running = false;
  scan.scanned = true;
  scan.found = result.found;
  scan.message = std::move(result.message);
  scan.summary = result.summary;
  scan.entries = std::move(result.entries);
  // Old positions would point at unrelated items of the new list, so they go before the
  // preselection.
  scan.selected.clear();
  for (std::size_t i = 0; i < scan.entries.size(); ++i)
    if (preselected(scan.entries[i]))
      scan.selected.insert(i);
}

// A new list shows every group open: a group folded over the old items would hide new ones.
void unfold_scan_groups(SelvorApp &app, std::uint8_t source) {
  if (ImportPageState *page = import_page_state(app))
    page->extras[source].collapsed.clear();
}

} // namespace

void apply_postman_scan(SelvorApp &app, ImportScanResult result) {
  apply_import_scan(app.import_scans.postman, std::move(result),
                    [](const ImportScanEntry &e) { return e.kind == 0; });
  unfold_scan_groups(app, 0);
}

void apply_workspace_scan(ImportScanState &scan, ImportScanResult result) {
  apply_import_scan(scan, std::move(result),
                    [](const ImportScanEntry &e) { return e.requests > 0; });
}

void apply_bruno_scan(SelvorApp &app, ImportScanResult result) {
  apply_import_scan(app.import_scans.bruno, std::move(result), [&](const ImportScanEntry &e) {
    // The library is asked when the result is applied, so a folder linked while the scan ran is
    // not preselected.
    return e.kind <= 1 && !app.services.onboarding->library_has_collection_path(app, e.path);
  });
  unfold_scan_groups(app, 1);
}

} // namespace selvor

namespace selvor::import_page {
namespace {

bool already_linked(const SelvorApp &app, const ImportScanEntry &e) {
  return app.services.onboarding &&
         app.services.onboarding->library_has_collection_path(app, e.path);
}

} // namespace

void show_source(SelvorApp &app, std::uint8_t source) { app.shell.settings_import_source = source; }

void scan_source(SelvorApp &app, std::uint8_t source) {
  if (app.services.onboarding)
    app.services.onboarding->start_discovery_scan(app, source);
}

void select_all(SelvorApp &app, std::uint8_t source) {
  if (source == 0) {
    select_all_entries(app.import_scans.postman);
  } else if (source == 1) {
    // Filter 4 asks for kinds 0 and 1 together. Linked folders are left out, so the selection can
    // stay smaller than the list.
    const auto all = selectable_bruno_indices(app, 4);
    app.import_scans.bruno.selected = std::set<std::size_t>(all.begin(), all.end());
  } else if (ImportPageState *page = import_page_state(app)) {
    select_all_entries(source_scan(app, *page, source));
  }
}

void clear_selection(SelvorApp &app, std::uint8_t source) {
  if (source == 0)
    app.import_scans.postman.selected.clear();
  else if (source == 1)
    app.import_scans.bruno.selected.clear();
  else if (ImportPageState *page = import_page_state(app))
    source_scan(app, *page, source).selected.clear();
}

void import_selection(SelvorApp &app, std::uint8_t source) {
  app.services.onboarding->import_selected(app, source);
}

void import_a_file(SelvorApp &app) { app.services.onboarding->start_import(app); }

void toggle_entry_at(SelvorApp &app, std::uint8_t source, std::size_t position) {
  if (source == 0) {
    toggle_entry(app.import_scans.postman, position);
  } else if (source == 1) {
    // The rule of `selectable_bruno_indices`, tested for one position: a press cannot choose a
    // linked, missing or unusable folder.
    const auto &entries = app.import_scans.bruno.entries;
    if (position < entries.size() && entries[position].kind <= 1 &&
        !already_linked(app, entries[position]))
      toggle_entry(app.import_scans.bruno, position);
  } else if (ImportPageState *page = import_page_state(app)) {
    auto &scan = source_scan(app, *page, source);
    if (position < scan.entries.size())
      toggle_entry(scan, position);
  }
}

// Yaak's and Insomnia's lists have no groups, so their source numbers fall through without effect.
void toggle_group_selection(SelvorApp &app, std::uint8_t source, std::uint8_t kind) {
  if (source == 0) {
    auto &p = app.import_scans.postman;
    toggle_kind_selection(p, postman_kind_positions(p, kind));
  } else if (source == 1) {
    toggle_kind_selection(app.import_scans.bruno, selectable_bruno_indices(app, kind));
  }
}

void toggle_group_fold(SelvorApp &app, std::uint8_t source, std::uint8_t kind) {
  if (ImportPageState *page = import_page_state(app)) {
    auto &folded = page->extras[source].collapsed;
    // `erase` returns how many it removed: 0 means the group was open, so it is now folded.
    if (!folded.erase(kind))
      folded.insert(kind);
  }
}

} // namespace selvor::import_page
