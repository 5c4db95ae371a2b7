#pragma once

#include "app/import/import_state.h"
#include "app/services/unbuilt_services.h"

#include <filesystem>
#include <memory>

namespace selvor {

// File > Import Collection and the import of a foreign folder met while opening one: the
// single import flow (`begin_import`), its report and what the onboarding page reads of the
// scans. The rest of onboarding is not built yet: it is handed to its stand-in.
class ImportOnboarding : public OnboardingServices {
public:
  std::expected<RequestState, Error> request_from_curl(std::string_view text) override;
  void start_import(SelvorApp &app) override;
  bool import_running(const SelvorApp &app) override;
  void cancel_import(SelvorApp &app) override;
  bool folder_can_be_imported(const std::filesystem::path &folder) override;
  void begin_import(SelvorApp &app, const std::filesystem::path &path) override;
  std::optional<ImportReportCounts> import_report_counts(const SelvorApp &app) override;
  std::optional<ImportReport> import_report(const SelvorApp &app) override;
  bool source_imported(const SelvorApp &app, std::uint8_t source) override;
  DiscoveryScan discovery_scan(const SelvorApp &app, std::uint8_t source) override;

  void import_yaak_workspaces(SelvorApp &app, std::vector<YaakImportJob> jobs) override {
    rest_.import_yaak_workspaces(app, std::move(jobs));
  }
  bool library_has_collection_path(const SelvorApp &app, const std::string &path) override {
    return rest_.library_has_collection_path(app, path);
  }

  // The report, the sources imported from and the flow tokens of this run; the running
  // flow's tasks hold it too.
  const std::shared_ptr<ImportState> &state() const { return state_; }

private:
  UnbuiltOnboarding rest_;
  std::shared_ptr<ImportState> state_ = std::make_shared<ImportState>();
};

} // namespace selvor
