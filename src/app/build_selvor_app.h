#pragma once

#include "app/selvor_app.h"
#include "app/startup/startup_essentials.h"

#include <filesystem>

namespace selvor {

// Where the construction reads its two files.
struct AppFiles {
  std::filesystem::path data_folder;
};

// Builds the root object from the essential loads. Never fails: problems of the loaded data
// are defaults or the first status message. Reads keymap.json and starts its watcher.
SelvorApp build_selvor_app(gui::App &app, StartupEssentials essentials, AppServices services,
                           const AppFiles &files);

// A tab of the saved session as the strip shows it again. The starter tab comes back as it was
// opened: no unsaved mark, no question on closing.
shell::RequestTab restored_request_tab(SessionTab &saved);

// The largest n among the ids "request-tab-" n; none for any other id.
std::optional<std::uint64_t> request_tab_number(std::string_view id);

// The window layout values of a window-layout document.
layout::LayoutState layout_values_from(const UiDocument &ui);

// Starts the keymap of a built root object; call once it lives in the app's object store.
void start_app_keymap(gui::App &app, const gui::Entity<SelvorApp> &entity,
                      const std::filesystem::path &data_folder,
                      std::optional<PreparedKeymap> prepared = std::nullopt);

} // namespace selvor
