#pragma once

#include "features/sync/git_sync_services.h"
#include "gui/element/element.h"
#include "shell/root_frame.h"

#include <cstdint>
#include <optional>

namespace selvor::ui {

// What the settings page's Sync section shows, gathered from the app by its caller.
struct SyncSectionInputs {
  // The encryption sub-page shown in place of the section (0 to 3), if any.
  std::optional<std::uint8_t> subform;
  SyncSettingsView view;
  // A collection opened from a folder of the user's stays in that folder.
  bool folders_stay = false;
  // 0: no scheduled sync.
  std::uint32_t interval_minutes = 0;
};

// The settings page's Sync section: where the sync goes, what it carries, the encryption and
// the schedule. The settings page's rows and the sync slots come from `f`.
gui::AnyElement render_sync_settings(RootFrame &f, gui::Window &window,
                                     const SyncSectionInputs &in);

} // namespace selvor::ui
