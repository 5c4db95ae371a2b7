#pragma once

#include "app/services/collection_runner_services.h"
#include "app/services/collection_storage_services.h"
#include "app/services/git_repository_services.h"
#include "app/services/git_sync_services.h"
#include "app/services/onboarding_services.h"
#include "app/services/request_execution_services.h"
#include "app/services/request_panels_services.h"
#include "app/services/sidebar_services.h"
#include "app/services/text_input_services.h"
#include "app/services/theme_services.h"
#include "app/services/updates_crash_services.h"
#include "app/services/window_shell_services.h"
#include "domain/script/script_packages.h"

#include <string_view>

namespace selvor {

// What stands in for a subsystem that is not built yet. Reads find nothing; a save that
// cannot be done is reported in the status, never passed over in silence.
inline constexpr std::string_view save_unavailable_message =
    "Could not save: this build cannot write the data folder yet";
inline constexpr std::string_view curl_import_unavailable_message =
    "Could not read the curl command: this build cannot import curl commands yet";

class UnbuiltCollectionStorage : public CollectionStorageServices {
public:
  ProfileTree load_profile_tree(const std::filesystem::path &, LoadProblems &) override;
  SecretOverlays read_secret_overlays(const std::filesystem::path &, const std::string &,
                                      LoadProblems &) override {
    return {};
  }
  std::filesystem::path workspace_folder(const std::filesystem::path &data_folder,
                                         const std::string &workspace_id) override;
  std::vector<std::filesystem::path> list_collection_folders(const std::filesystem::path &,
                                                             LoadProblems &) override {
    return {};
  }
  std::optional<LibraryCollection> read_collection_header(const std::filesystem::path &,
                                                          const SecretOverlays &,
                                                          LoadProblems &) override {
    return std::nullopt;
  }
  std::vector<LibraryCollection> read_linked_collection_headers(const std::filesystem::path &,
                                                                LoadProblems &) override {
    return {};
  }
  std::vector<LibraryCollection> load_collections(const std::filesystem::path &,
                                                  const SecretOverlays &, LoadProblems &) override;
  std::vector<LibraryCollection> load_linked_collections(const std::filesystem::path &,
                                                         const SecretOverlays &,
                                                         LoadProblems &) override {
    return {};
  }
  bool migrate_to_linked_folder(SelvorApp &, const std::string &) override { return false; }
  void sync_linked_watcher(SelvorApp &) override {}
  void save_profile_tree(SelvorApp &app) override;
  void flush_storage_writer() override {}
  bool reload_workspace(const std::string &, ProfileTree &, LoadProblems &) override {
    return false;
  }
};

class UnbuiltTextInput : public TextInputServices {
public:
  void open_input_gallery_if_requested(gui::App &) override {}
  void edit(SelvorApp &, FieldEdit, std::string_view) override {}
  std::optional<std::string> selected_text(const SelvorApp &) override { return std::nullopt; }
  void paste_clipboard(SelvorApp &, gui::App &) override {}
  bool focused_field_self_handled(const SelvorApp &) override { return false; }
  void focus_body_search(SelvorApp &) override {}
  void search_request_body(SelvorApp &, bool) override {}
  void refresh_template_completions(SelvorApp &) override {}
  bool completion_open(const SelvorApp &, int) override { return false; }
  void move_completion(SelvorApp &, int, int) override {}
  void accept_completion(SelvorApp &, int) override {}
  void close_completion(SelvorApp &, int) override {}
  void blur_focused_input(SelvorApp &app) override;
  std::optional<std::string> text_input_for_field(const SelvorApp &app, std::uint64_t kind,
                                                  std::uint64_t row) override;
};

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

class UnbuiltUpdatesCrash : public UpdatesCrashServices {
public:
  void run_crash_sidecar(const std::optional<std::string> &) override {}
  void arm_crash_capture() override {}
  void spawn_crash_report_upload() override {}
  void start_auto_update(SelvorApp &) override {}
  void close_feedback_form(SelvorApp &) override {}
  void submit_feedback(SelvorApp &) override {}
  void check_for_updates_from_menu(SelvorApp &) override {}
  void open_feedback_form(SelvorApp &) override {}
  UpdateStatus update_status(const SelvorApp &) override { return {}; }
  std::string download_page_url(const SelvorApp &) override { return {}; }
};

class UnbuiltWindowShell : public WindowShellServices {
public:
  // Reported like any save that cannot be done yet.
  void save_request_to_collection(SelvorApp &app, const std::string &) override;
  void toggle_code_panel(SelvorApp &app) override;
  void toggle_settings(SelvorApp &) override {}
  void copy_generated_code(SelvorApp &, gui::App &) override {}
  void confirm_workspace_switcher(SelvorApp &) override {}
  void move_workspace_highlight(SelvorApp &, int) override {}
  void confirm_pending_delete(SelvorApp &) override {}
  void cancel_pending_delete(SelvorApp &) override {}
  void settings_navigate_back(SelvorApp &) override {}
  bool tab_is_modified(const SelvorApp &, const std::string &) override { return false; }
  // The workspace's lists; its session waits for the shell.
  void apply_loaded_workspace(SelvorApp &app, ProfileTree loaded) override;
};

class UnbuiltRequestExecution : public RequestExecutionServices {
public:
  void send_request(SelvorApp &) override {}
  void cancel_active_request(SelvorApp &) override {}
  bool is_active_tab_sending(const SelvorApp &) override { return false; }
  void focus_response_search(SelvorApp &) override {}
  bool search_response_body(SelvorApp &, bool) override { return false; }
  void scroll_response_to_match(SelvorApp &) override {}
  bool response_has_selection(const SelvorApp &) override { return false; }
  void clear_response_search(SelvorApp &) override {}
  bool copy_response_selection(SelvorApp &, gui::App &) override { return false; }
  void select_all_response_body(SelvorApp &) override {}
  void cancel_tab_request(SelvorApp &, const std::string &) override {}
  void prepare_last_response(SelvorApp &, const std::string &) override {}
  void save_cookie_jar(SelvorApp &app) override;
};

class UnbuiltSidebar : public SidebarServices {
public:
  void open_collection_folder(SelvorApp &) override {}
  void confirm_open_collection(SelvorApp &) override {}
  void cancel_open_collection(SelvorApp &) override {}
  void toggle_environment_panel(SelvorApp &) override {}
  void move_environment_highlight(SelvorApp &, int) override {}
  void confirm_environment_switcher(SelvorApp &) override {}
  bool begin_selected_rename(SelvorApp &) override { return false; }
  bool begin_selected_collection_or_folder_rename(SelvorApp &) override { return false; }
  void commit_rename(SelvorApp &) override {}
  bool cancel_rename(SelvorApp &) override { return false; }
  bool ask_delete_selected(SelvorApp &) override { return false; }
  void delete_collection(SelvorApp &, const std::string &) override {}
  void unlink_collection(SelvorApp &, const std::string &) override {}
  void new_collection_action(SelvorApp &) override {}
  void move_collection_menu_highlight(SelvorApp &, int) override {}
  void move_project_highlight(SelvorApp &, int) override {}
  void confirm_collection_picker(SelvorApp &) override {}
  void close_shared_script_editor(SelvorApp &) override {}
  void dismiss_disk_conflict(SelvorApp &) override {}
  void delete_environment(SelvorApp &, const std::string &) override {}
};

class UnbuiltRequestPanels : public RequestPanelsServices {
public:
  bool point_in_response_body(const SelvorApp &, gui::Point) override { return false; }
  std::optional<std::size_t> response_offset_at(SelvorApp &, gui::Point, gui::Window &) override {
    return std::nullopt;
  }
  void start_response_selection(SelvorApp &, std::size_t, gui::Window &) override {}
  bool end_response_selection_drag(SelvorApp &) override { return false; }
  bool follow_response_drag(SelvorApp &, gui::Point, gui::Window &) override { return false; }
  std::optional<gui::Bounds> response_panel_bounds(const SelvorApp &) override {
    return std::nullopt;
  }
  void focus_response_body(SelvorApp &, gui::Window &) override {}
  std::optional<std::string> response_selection_text(const SelvorApp &) override {
    return std::nullopt;
  }
  std::optional<std::string> active_response_copy_text(const SelvorApp &) override {
    return std::nullopt;
  }
  bool response_selection_dragging(const SelvorApp &) override { return false; }
  std::optional<std::pair<float, float>> response_body_viewport(const SelvorApp &) override {
    return std::nullopt;
  }
  void extend_response_selection(SelvorApp &, std::size_t) override {}
  bool autoscroll_response_body(SelvorApp &, gui::Point) override { return false; }
};

class UnbuiltCollectionRunner : public CollectionRunnerServices {
public:
  bool runner_tab_shown(const SelvorApp &) override { return false; }
  void close_runner_tab(SelvorApp &) override {}
  void activate_runner_tab(SelvorApp &, const std::string &) override {}
  void open_runner_tab(SelvorApp &app, const std::string &collection_id,
                       const std::optional<std::string> &folder_id) override;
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
