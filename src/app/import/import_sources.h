#pragma once

#include "app/services/onboarding_services.h"

#include <cstdint>
#include <vector>

namespace selvor {

struct SelvorApp;

// The discovery scans of other clients' data, one per source (0 Postman, 1 Bruno, 2 Yaak,
// 3 Insomnia): each reads in the background into `app.import_scans`; one that runs is not
// started again.
void start_source_scan(SelvorApp &app, std::uint8_t source);
DiscoveryScan source_scan_state(const SelvorApp &app, std::uint8_t source);
YaakImportChoice yaak_scan_choice(const SelvorApp &app);

// An import flow or a collection-open operation is under way.
bool collection_operation_pending(const SelvorApp &app);

// The import steps of the scans' choices: each reads in the background and inserts what it
// read; one status line says what came in and what failed.
void import_postman_items(SelvorApp &app);
void import_bruno_collections(SelvorApp &app);
void import_yaak_workspaces(SelvorApp &app, std::vector<YaakImportJob> jobs);
void import_insomnia_workspaces(SelvorApp &app);

} // namespace selvor
