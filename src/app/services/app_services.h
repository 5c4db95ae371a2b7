#pragma once

#include <memory>

namespace selvor {

class CollectionStorageServices;
class TextInputServices;
class ThemeServices;
class GitSyncServices;
class OnboardingServices;
class UpdatesCrashServices;

// The other subsystems as the application core calls them, one interface each. Every owner
// replaces its stand-in in `default_app_services()` once its subsystem is built; tests hand in
// recording ones.
struct AppServices {
  std::shared_ptr<CollectionStorageServices> storage;
  std::shared_ptr<TextInputServices> text_input;
  std::shared_ptr<ThemeServices> themes;
  std::shared_ptr<GitSyncServices> git_sync;
  std::shared_ptr<OnboardingServices> onboarding;
  std::shared_ptr<UpdatesCrashServices> updates_crash;
};

// The services of this build.
AppServices default_app_services();

} // namespace selvor
