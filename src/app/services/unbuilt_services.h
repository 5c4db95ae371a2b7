#pragma once

#include "app/services/collection_runner_services.h"
#include "app/services/git_sync_services.h"
#include "app/services/onboarding_services.h"
#include "app/services/updates_crash_services.h"
#include "script/script_host.h"

#include <string_view>

namespace selvor {

// What stands in for a subsystem that is not built yet: git sync, the import, the collection
// runner, script packages and the feedback form. Reads find nothing; what cannot be done is
// reported in the status, never passed over in silence.
inline constexpr std::string_view curl_import_unavailable_message =
    "Could not read the curl command: this build cannot import curl commands yet";

class UnbuiltGitSync : public GitSyncServices {
public:
  std::optional<SyncRemote> load_sync_remote() override { return {}; }
  std::optional<std::string> unprotect_env_keys(const std::string &) override {
    return std::nullopt;
  }
  // Asked once per process: the program runs with "--version".
  bool git_cli_available() override;
  bool github_cli_available() override;
  void start_sync_loops(SelvorApp &) override {}
  bool quit_pending(const SelvorApp &) override { return false; }
  bool hold_quit_for_sync(SelvorApp &) override { return false; }
  bool sync_dialog_open(const SelvorApp &) override { return false; }
  void confirm_sync_dialog(SelvorApp &) override {}
  void submit_sync_remote(SelvorApp &) override {}
  void submit_sync_secret(SelvorApp &) override {}
  bool sync_secret_prompt_shown(const SelvorApp &) override { return false; }
  void cancel_sync_operation(SelvorApp &) override {}
  bool sync_panel_has_open_selector(const SelvorApp &) override { return false; }
  void close_sync_panel_selector(SelvorApp &) override {}
  void dismiss_sync_before_close_prompt(SelvorApp &) override {}
  bool quit_waits_for_sync(const SelvorApp &) override { return false; }
  void cancel_waiting_quit(SelvorApp &) override {}
  // No repository: the page shows the sync as not connected, named after the workspace.
  SyncSettingsView sync_settings_view(const SelvorApp &app) override;
  void pull_synced_settings(SelvorApp &, bool) override {}
  void pull_sync_workspace(SelvorApp &, bool) override {}
  void toggle_sync_scope(SelvorApp &, SyncScopeKind) override {}
  // Says that there is nothing to connect with yet.
  void open_sync_connect_form(SelvorApp &app) override;
  void dismiss_recovery_key(SelvorApp &) override {}
  CloseSyncView close_sync_view(const SelvorApp &) override { return {}; }
  bool confirm_close_sync(SelvorApp &) override { return false; }
  void clear_sync_message(SelvorApp &) override {}
};

class UnbuiltOnboarding : public OnboardingServices {
public:
  std::optional<LibraryCollection> build_playground_collection() override { return std::nullopt; }
  RequestState sample_request_state() override;
  void start_import(SelvorApp &) override {}
  bool import_running(const SelvorApp &) override { return false; }
  void cancel_import(SelvorApp &) override {}
  void import_yaak_workspaces(SelvorApp &, std::vector<YaakImportJob>) override {}
  std::expected<RequestState, Error> request_from_curl(std::string_view) override {
    return std::unexpected(std::string(curl_import_unavailable_message));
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

// The feedback form's part of the updates and crash reports; the real service hands it on.
class UnbuiltFeedbackForm {
public:
  void open_feedback_form(SelvorApp &) {}
  void submit_feedback(SelvorApp &) {}
  void close_feedback_form(SelvorApp &) {}
};

} // namespace selvor
