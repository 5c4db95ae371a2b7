#pragma once

#include "app/services/onboarding_services.h"
#include "features/import/import_sources.h"
#include "features/import/import_state.h"

#include <filesystem>
#include <memory>

namespace selvor {

// Whether a linked collection of the library lies at `path`, written any way that names the
// same folder (separators and "." parts do not count; letter case does).
bool library_holds_collection_path(const SelvorApp &app, const std::string &path);

// File > Import Collection and the import of a foreign folder met while opening one: the
// single import flow (`begin_import`), its report and what the onboarding page reads of the
// scans.
class ImportOnboarding : public OnboardingServices {
public:
  std::expected<curl::CurlPaste, Error> request_from_curl(std::string_view text) override;
  void start_import(SelvorApp &app) override;
  bool import_running(const SelvorApp &app) override;
  void cancel_import(SelvorApp &app) override;
  bool folder_can_be_imported(const std::filesystem::path &folder) override;
  void begin_import(SelvorApp &app, const std::filesystem::path &path) override;
  std::optional<ImportReportCounts> import_report_counts(const SelvorApp &app) override;
  std::optional<ImportReport> import_report(const SelvorApp &app) override;
  void clear_import_report(SelvorApp &app) override;
  bool source_imported(const SelvorApp &app, std::uint8_t source) override;
  DiscoveryScan discovery_scan(const SelvorApp &app, std::uint8_t source) override;

  void import_yaak_workspaces(SelvorApp &app, std::vector<YaakImportJob> jobs) override;
  void start_discovery_scan(SelvorApp &app, std::uint8_t source) override;
  YaakImportChoice yaak_import_choice(const SelvorApp &app) override;
  void import_selected(SelvorApp &app, std::uint8_t source) override;
  ImportPageState *import_page_state() override { return &scans_->page; }
  // The steps of the import page's buttons.
  void import_postman_items(SelvorApp &app) { selvor::import_postman_items(app, scans_); }
  void import_bruno_collections(SelvorApp &app) { selvor::import_bruno_collections(app, scans_); }
  void import_insomnia_workspaces(SelvorApp &app) {
    selvor::import_insomnia_workspaces(app, scans_);
  }
  SourceScans &source_scans() { return *scans_; }
  bool library_has_collection_path(const SelvorApp &app, const std::string &path) override;

  // The report, the sources imported from and the flow tokens of this run; the running
  // flow's tasks hold it too.
  const std::shared_ptr<ImportState> &state() const { return state_; }

private:
  std::shared_ptr<ImportState> state_ = std::make_shared<ImportState>();
  SourceScansPtr scans_ = std::make_shared<SourceScans>(SourceScans{{}, {}, {}, state_, {}});
};

} // namespace selvor
