#pragma once

#include "app/services/collection_storage_services.h"
#include "app/services/git_sync_services.h"
#include "app/services/onboarding_services.h"
#include "app/services/text_input_services.h"
#include "app/services/theme_services.h"
#include "app/services/updates_crash_services.h"

#include <string_view>

namespace selvor {

// What stands in for a subsystem that is not built yet. Reads find nothing; a save that
// cannot be done is reported in the status, never passed over in silence.
inline constexpr std::string_view save_unavailable_message =
    "Could not save: this build cannot write the data folder yet";

class UnbuiltCollectionStorage final : public CollectionStorageServices {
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
};

class UnbuiltTextInput final : public TextInputServices {
public:
  void open_input_gallery_if_requested(gui::App &) override {}
};

class UnbuiltThemes final : public ThemeServices {
public:
  std::vector<std::filesystem::path> load_user_themes() override { return {}; }
  ThemeList builtin_theme_families(const std::vector<std::filesystem::path> &) override;
  ThemePalette default_theme_palette() override;
};

class UnbuiltGitSync final : public GitSyncServices {
public:
  SyncRemote load_sync_remote() override { return {}; }
  bool git_cli_available() override;
  bool github_cli_available() override;
  void start_sync_loops(SelvorApp &) override {}
};

class UnbuiltOnboarding final : public OnboardingServices {
public:
  std::optional<LibraryCollection> build_playground_collection() override { return std::nullopt; }
  RequestState sample_request_state() override;
};

class UnbuiltUpdatesCrash final : public UpdatesCrashServices {
public:
  void run_crash_sidecar(const std::optional<std::string> &) override {}
  void arm_crash_capture() override {}
  void spawn_crash_report_upload() override {}
  void start_auto_update(SelvorApp &) override {}
};

} // namespace selvor
