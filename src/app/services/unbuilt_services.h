#pragma once

#include "app/services/collection_runner_services.h"
#include "app/services/onboarding_services.h"
#include "script/script_host.h"

#include <string_view>

namespace selvor {

// What stands in for a subsystem that is not built yet: onboarding and the import flow, and
// script packages. Reads find nothing; what cannot be done is reported in the status, never
// passed over in silence.

class UnbuiltOnboarding : public OnboardingServices {
public:
  void start_import(SelvorApp &) override {}
  bool import_running(const SelvorApp &) override { return false; }
  void cancel_import(SelvorApp &) override {}
  void import_yaak_workspaces(SelvorApp &, std::vector<YaakImportJob>) override {}
  // The import service reads curl commands.
  std::expected<curl::CurlPaste, Error> request_from_curl(std::string_view) override {
    return std::unexpected(std::string("Could not read the curl command"));
  }
  std::optional<ImportReportCounts> import_report_counts(const SelvorApp &) override {
    return std::nullopt;
  }
  // A Bruno folder is the one foreign kind known before the import is built.
  bool folder_can_be_imported(const std::filesystem::path &folder) override;
  void begin_import(SelvorApp &app, const std::filesystem::path &folder) override;
  bool library_has_collection_path(const SelvorApp &app, const std::string &path) override;
};

// No collection keeps packages yet: scripts get no package library and pm.require stays
// undefined.
class UnbuiltScriptPackages : public domain::script::ScriptPackageLibrary {
public:
  std::shared_ptr<const domain::script::ScriptPackages> packages_for(std::string_view) override {
    return nullptr;
  }
};

} // namespace selvor
