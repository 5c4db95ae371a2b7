#pragma once

#include "domain/git/git_runner.h"
#include "domain/json/value.h"
#include "domain/records/settings.h"
#include "domain/records/sync.h"
#include "features/sync/git_sync_services.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace selvor {
struct SelvorApp;
}

namespace selvor::sync {

class SyncFetch;

// A scope row of the settings page: the sync carries that kind, or stops carrying it.
void toggle_scope(SelvorApp &app, SyncScopeKind kind);

// What the settings branch gave.
struct SettingsPullOutcome {
  enum class Kind { pulled, absent, failed };
  Kind kind = Kind::absent;
  JsonValue value;     // pulled: "settings.json", any JSON value
  std::string message; // failed
};

// "<folder>/settings.json": a missing file (or anything but a plain file) is absent.
SettingsPullOutcome read_synced_settings_file(const std::filesystem::path &folder);

// Fetches the settings branch into the clone (unless `fetched` holds a fetch of it) and reads
// it, under the clone lock.
SettingsPullOutcome run_settings_pull(const SyncRemote &remote,
                                      const std::filesystem::path &data_root,
                                      const git::GitBridge *bridge = nullptr,
                                      SyncFetch *fetched = nullptr);

// This machine's settings as they travel: the synced fields live (the theme by the current
// entry's name), every other field at its default.
SettingsDocument synced_settings_document(const SelvorApp &app);

// Whether a pulled document would change any synced setting here. Fields that stay local to
// each machine are not compared, so that two machines in use can agree; a value that does not
// read as a settings document differs.
bool synced_settings_differ(const SelvorApp &app, const JsonValue &pulled);

// This machine's document with every member of the pulled object put in by name; a pulled
// value that is not an object is taken as it is.
JsonValue merge_synced_settings(const SelvorApp &app, const JsonValue &pulled);

// Applies the synced fields (and the keymap preset, through the keymap runtime) and saves.
// False, with `notice` set, when the value does not read as a settings document.
bool apply_synced_settings(SelvorApp &app, const JsonValue &pulled,
                           std::optional<std::string> &notice);

inline constexpr std::string_view unreadable_settings_message =
    "The synced settings could not be read";
inline constexpr std::string_view corrupt_settings_prefix = "Corrupt synced settings: ";

} // namespace selvor::sync
