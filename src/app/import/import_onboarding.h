#pragma once

#include "app/services/unbuilt_services.h"

#include <atomic>
#include <filesystem>
#include <memory>

namespace selvor {

// File > Import Collection and the import of a foreign folder met while opening one: the
// chosen file or folder is imported in the background and inserted into the library. The
// rest of onboarding is not built yet: it is handed to its stand-in.
class ImportOnboarding : public OnboardingServices {
public:
  std::expected<curl::CurlPaste, Error> request_from_curl(std::string_view text) override;
  void start_import(SelvorApp &app) override;
  bool import_running(const SelvorApp &app) override;
  void cancel_import(SelvorApp &app) override;
  bool folder_can_be_imported(const std::filesystem::path &folder) override;
  void begin_import(SelvorApp &app, const std::filesystem::path &path) override;

  std::optional<LibraryCollection> build_playground_collection() override {
    return rest_.build_playground_collection();
  }
  RequestState sample_request_state() override { return rest_.sample_request_state(); }
  void import_yaak_workspaces(SelvorApp &app, std::vector<YaakImportJob> jobs) override {
    rest_.import_yaak_workspaces(app, std::move(jobs));
  }
  std::optional<ImportReportCounts> import_report_counts(const SelvorApp &app) override {
    return rest_.import_report_counts(app);
  }
  bool library_has_collection_path(const SelvorApp &app, const std::string &path) override {
    return rest_.library_has_collection_path(app, path);
  }

private:
  UnbuiltOnboarding rest_;
  // Shared with the running task, which outlives a call; a cancelled import inserts nothing.
  std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace selvor
