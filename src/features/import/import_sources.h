#pragma once

#include "app/services/onboarding_services.h"
#include "domain/onboarding/discover.h"
#include "features/import/import_page_state.h"
#include "features/import/import_scans.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace selvor {

struct SelvorApp;

struct ImportState;

// What the scans found beyond `app.import_scans`, kept by the import service for the steps.
struct SourceScans {
  // The Postman items as read, by the positions of `app.import_scans.postman`'s entries.
  std::vector<onboarding::PostmanItem> postman_items;
  std::optional<std::filesystem::path> yaak_database;
  std::optional<std::filesystem::path> insomnia_data_folder;
  // The report and the sources imported from in this run, shared with the single import.
  std::shared_ptr<ImportState> state;
  ImportPageState page;
};
using SourceScansPtr = std::shared_ptr<SourceScans>;

// The discovery scans of other clients' data, one per source (0 Postman, 1 Bruno, 2 Yaak,
// 3 Insomnia): each reads in the background; one that runs is not started again.
void start_source_scan(SelvorApp &app, const SourceScansPtr &scans, std::uint8_t source);
DiscoveryScan source_scan_state(const SelvorApp &app, const SourceScans &scans,
                                std::uint8_t source);
YaakImportChoice yaak_scan_choice(const SourceScans &scans);

// The choice operations of the import lists. Bruno's filter is an entry kind (0 or 1) or 4 for
// both; entries the library has linked already are never selectable.
void select_all_entries(ImportScanState &scan);
void toggle_entry(ImportScanState &scan, std::size_t position);
// Every entry of that kind in or out: out when all of them are in, else in.
void toggle_kind_selection(ImportScanState &scan, const std::vector<std::size_t> &positions);
std::vector<std::size_t> postman_kind_positions(const ImportScanState &scan, std::uint8_t kind);
std::vector<std::size_t> selectable_bruno_indices(const SelvorApp &app, std::uint8_t filter);

// An import flow or a collection-open operation is under way.
bool collection_operation_pending(const SelvorApp &app);

// The import steps of the scans' choices: each reads in the background and inserts what it
// read; one status line says what came in and what failed.
void import_postman_items(SelvorApp &app, const SourceScansPtr &scans);
void import_bruno_collections(SelvorApp &app, const SourceScansPtr &scans);
void import_yaak_workspaces(SelvorApp &app, const SourceScansPtr &scans,
                            std::vector<YaakImportJob> jobs);
// The Yaak list's Import: an encrypted workspace among the chosen opens the key form on the
// first of them (its Import runs the step); otherwise the step runs now.
void import_selected_yaak_workspaces(SelvorApp &app, const SourceScansPtr &scans);
void import_insomnia_workspaces(SelvorApp &app, const SourceScansPtr &scans);

} // namespace selvor
