/*
 * Creates the service objects the app works through, each held by a shared pointer in its own slot
 * of AppServices. Every call makes a new set, so two results share no service object.
 * build_selvor_app takes such a set by value and moves it into the root object, which then keeps
 * the services alive.
 */
#include "app/services/app_services.h"

#include "app/services/empty_script_packages.h"
#include "app/storage/app_collection_storage.h"
#include "app/text_input/app_text_input.h"
#include "features/git/app_git_repository.h"
#include "features/import/import_onboarding.h"
#include "features/request/panels/app_request_panels.h"
#include "features/request/send/send_services.h"
#include "features/runner/runner_service.h"
#include "features/sidebar/app_sidebar.h"
#include "features/sync/app_git_sync.h"
#include "features/themes/theme_selector.h"
#include "shell/shell_window_services.h"
#include "update/app_updates.h"

namespace selvor {

// The one place that picks each subsystem's implementation.
AppServices default_app_services() {
  AppServices s;
  s.storage = std::make_shared<storage::AppCollectionStorage>();
  s.text_input = std::make_shared<AppTextInput>();
  s.themes = std::make_shared<shell::ShellThemes>();
  // One object fills both the git_sync and sync_panel slots, so the two interfaces work on the
  // same state; two separate instances would not see each other's changes.
  auto sync = std::make_shared<sync::AppGitSync>();
  s.git_sync = sync;
  s.sync_panel = sync;
  s.onboarding = std::make_shared<ImportOnboarding>();
  s.updates_crash = std::make_shared<update::AppUpdates>();
  s.window_shell = std::make_shared<ShellWindowServices>();
  s.git = std::make_shared<AppGitRepository>();
  s.requests = std::make_shared<send::SendServices>();
  s.sidebar = std::make_shared<AppSidebar>();
  s.runner = std::make_shared<runner::CollectionRunner>();
  s.panels = std::make_shared<panels::AppRequestPanels>();
  s.script_packages = std::make_shared<EmptyScriptPackages>();
  return s;
}

} // namespace selvor
