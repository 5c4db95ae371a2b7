#pragma once

#include <memory>

namespace selvor {

namespace script {
class ScriptPackageLibrary;
}

class CollectionStorageServices;
class TextInputServices;
class ThemeServices;
class GitSyncServices;
class SyncPanelServices;
class OnboardingServices;
class UpdatesCrashServices;
class WindowShellServices;
class GitRepositoryServices;
class RequestExecutionServices;
class SidebarServices;
class CollectionRunnerServices;
class RequestPanelsServices;

// The other subsystems as the application core calls them, one interface each. Every owner
// replaces its stand-in in `default_app_services()` (app/composition_root.cpp) once its
// subsystem is built; tests hand in recording ones.
struct AppServices {
  std::shared_ptr<CollectionStorageServices> storage;
  std::shared_ptr<TextInputServices> text_input;
  std::shared_ptr<ThemeServices> themes;
  std::shared_ptr<GitSyncServices> git_sync;
  // The sync side panel's operations and view state; none where no panel is built.
  std::shared_ptr<SyncPanelServices> sync_panel;
  std::shared_ptr<OnboardingServices> onboarding;
  std::shared_ptr<UpdatesCrashServices> updates_crash;
  std::shared_ptr<WindowShellServices> window_shell;
  std::shared_ptr<GitRepositoryServices> git;
  std::shared_ptr<RequestExecutionServices> requests;
  std::shared_ptr<SidebarServices> sidebar;
  std::shared_ptr<CollectionRunnerServices> runner;
  std::shared_ptr<RequestPanelsServices> panels;
  // The script host's package library for pm.require.
  std::shared_ptr<script::ScriptPackageLibrary> script_packages;
};

// The services of this build.
AppServices default_app_services();

} // namespace selvor
