#pragma once

#include "app/selvor_app.h"
#include "app/services/app_services.h"
#include "app/startup/startup_essentials.h"
#include "gui/core/app.h"

#include <filesystem>
#include <functional>
#include <future>

namespace selvor {

struct StartupOptions {
  AppServices services;
  std::filesystem::path data_folder;
  // Called on the main thread once the main window holds the root object.
  std::function<void(gui::WindowId, gui::Entity<SelvorApp>)> on_window_opened;
  // The essential loads, when begun before the platform started (begin_essential_loads);
  // otherwise on_app_launched begins them.
  std::future<StartupEssentials> essentials;
};

// Begins the essential loads of `options` on a thread of their own, so that the data folder is
// read while the platform starts; on_app_launched takes them from there. The thread also
// builds the key bindings: register the actions first (register_selvor_actions).
void begin_essential_loads(StartupOptions &options);

// The eight embedded fonts, in their order, registered in one call; false on failure.
bool register_embedded_fonts(gui::App &app);

// The launch callback: the fonts and the essential loads in the background, and the start-up
// task on the main thread, whose window's root waits for the fonts. Returns at once.
void on_app_launched(gui::App &app, StartupOptions options);

// Window closed: quits when no window is left, else saves. Quit: saves and waits until the
// storage writer has written everything, however long that takes.
void register_app_lifecycle_hooks(gui::App &app, const gui::Entity<SelvorApp> &entity);

} // namespace selvor
