#include "features/import/import_scans.h"

#include "app/selvor_app.h"
#include "app/services/onboarding_services.h"

namespace selvor {

namespace {

template <class Preselected>
void apply_import_scan(ImportScanState &scan, ImportScanResult result, Preselected preselected) {
  scan.running = false;
  scan.found = result.found;
  scan.message = std::move(result.message);
  scan.summary = result.summary;
  scan.entries = std::move(result.entries);
  scan.selected.clear();
  for (std::size_t i = 0; i < scan.entries.size(); ++i)
    if (preselected(scan.entries[i]))
      scan.selected.insert(i);
}

} // namespace

void apply_postman_scan(SelvorApp &app, ImportScanResult result) {
  apply_import_scan(app.import_scans.postman, std::move(result),
                    [](const ImportScanEntry &e) { return e.kind == 0; });
}

void apply_workspace_scan(ImportScanState &scan, ImportScanResult result) {
  apply_import_scan(scan, std::move(result),
                    [](const ImportScanEntry &e) { return e.requests > 0; });
}

void apply_bruno_scan(SelvorApp &app, ImportScanResult result) {
  apply_import_scan(app.import_scans.bruno, std::move(result), [&](const ImportScanEntry &e) {
    return e.kind <= 1 && !app.services.onboarding->library_has_collection_path(app, e.path);
  });
}

} // namespace selvor
