#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::shell {

inline constexpr std::size_t sync_settings_section = 6;

// The data folder as a file:// address for the file manager: every byte but the unreserved
// ones and "/" percent-encoded.
std::string folder_address(const std::filesystem::path &folder);
// Creates the data folder with its parents; the address to open, or none (the reason is
// written to standard error) when it cannot be made.
std::optional<std::string> prepare_data_folder(const SelvorApp &app);

// The close button and the scrim: the settings window closes when it is open.
void close_settings_overlay(SelvorApp &app);

// Sync Now: the workspace's branch when the sync carries no settings, else the settings
// first. Only while sync is idle.
void start_sync_now(SelvorApp &app);
// Connect… or Change URL: the repository form with the stored URL in its field.
void open_sync_connect_form(SelvorApp &app);
// Configure: the settings page at Sync with the environment encryption card.
void open_encryption_settings(SelvorApp &app);

} // namespace selvor::shell
