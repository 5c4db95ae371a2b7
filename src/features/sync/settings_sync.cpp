/*
 * Pulls the application's settings from a settings.json on the sync clone's "settings" branch and
 * brings them into the running program. The git and file half never touches the application: it
 * returns an outcome holding a JSON value, or a message when a step fails. The other half
 * compares, merges or applies that value against the live settings. Comparing and merging share
 * one portable form of this machine's settings, so fields that do not travel cannot make two
 * machines look different.
 */
#include "features/sync/settings_sync.h"

#include "app/keymap_runtime.h"
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "base/read_file.h"
#include "domain/documents/settings_document.h"
#include "domain/json/reader.h"
#include "domain/sync/sync_git.h"
#include "domain/themes/theme_list.h"
#include "shell/onboarding.h"

#include <mutex>

namespace selvor::sync {

void toggle_scope(SelvorApp &app, SyncScopeKind kind) {
  if (app.services.git_sync)
    app.services.git_sync->toggle_sync_scope(app, kind);
}

namespace {

namespace fs = std::filesystem;

SettingsPullOutcome failed(std::string message) {
  SettingsPullOutcome out;
  out.kind = SettingsPullOutcome::Kind::failed;
  out.message = std::move(message);
  return out;
}

} // namespace

SettingsPullOutcome read_synced_settings_file(const fs::path &folder) {
  const fs::path file = folder / "settings.json";
  std::error_code ec;
  // The status is that of the entry itself, so a symbolic link is refused below even when it
  // points to a plain file. Only a missing entry gives the default outcome, which is absent.
  const auto type = fs::symlink_status(file, ec).type();
  if (type == fs::file_type::not_found)
    return {};
  // The reader gives no error of its own: the message names the file and what is wrong with it.
  if (type != fs::file_type::regular)
    return failed(file.string() + ": not a file");
  auto text = whole_file_if_readable(file);
  if (!text)
    return failed(file.string() + ": could not be read");
  auto value = parse_json(*text);
  if (!value)
    return failed(std::string(corrupt_settings_prefix) + value.error().message);
  SettingsPullOutcome out;
  out.kind = SettingsPullOutcome::Kind::pulled;
  out.value = std::move(*value);
  return out;
}

SettingsPullOutcome run_settings_pull(const SyncRemote &remote, const fs::path &data_root,
                                      const git::GitBridge *bridge, SyncFetch *fetched) {
  const fs::path clone = sync_clone_dir(data_root);
  // Held until the file has been read: the checkout replaces the clone's working files, and
  // another user of the clone switching branches before the read would put a different branch's
  // files in the folder.
  std::lock_guard lock(sync_clone_lock());
  if (auto made = ensure_sync_clone(clone, remote.url, bridge, fetched); !made)
    return failed(made.error().message);
  if (auto fetch = fetch_sync_clone(clone, remote.url, bridge, fetched); !fetch)
    return failed(fetch.error().message);
  // A remote without this branch is not an error: the outcome is absent, with no message.
  if (!remote_branch_exists(clone, "settings"))
    return {};
  if (auto checked_out = checkout_sync_branch(clone, "settings"); !checked_out)
    return failed(checked_out.error().message);
  return read_synced_settings_file(clone);
}

SettingsDocument synced_settings_document(const SelvorApp &app) {
  SettingsDocument live = app.settings;
  live.theme = shell::current_theme_name(app);
  return portable_settings(live);
}

bool synced_settings_differ(const SelvorApp &app, const JsonValue &pulled) {
  auto read = settings_from_value(pulled);
  return !read || portable_settings(*read) != synced_settings_document(app);
}

JsonValue merge_synced_settings(const SelvorApp &app, const JsonValue &pulled) {
  if (!pulled.is_object())
    return pulled;
  // Starts from the full local document, so members the pulled object lacks keep this machine's
  // values. Members are replaced whole, not merged inside: {a:1, b:2} here with {b:3, c:4} pulled
  // gives {a:1, b:3, c:4}. A name this program does not know is appended, so it is not lost.
  JsonValue merged = settings_to_value(synced_settings_document(app));
  for (const JsonMember &m : pulled.members()) {
    if (JsonValue *here = merged.find(m.name))
      *here = m.value;
    else
      merged.members().push_back(m);
  }
  return merged;
}

bool apply_synced_settings(SelvorApp &app, const JsonValue &pulled,
                           std::optional<std::string> &notice) {
  // Read in full before anything is assigned, so a value that does not read leaves the
  // application's settings as they were.
  auto read = settings_from_value(pulled);
  if (!read) {
    notice = std::string(unreadable_settings_message);
    return false;
  }
  const SettingsDocument &d = *read;
  SettingsDocument &s = app.settings;
  auto &themes = app.themes;
  // Falls back from the pulled name to the default theme, then to the first entry. The check below
  // covers an empty list, where index 0 is out of range. The stored name is that of the entry
  // found, so it agrees with the selection even after a fallback.
  std::size_t index = find_theme(themes, d.theme)
                          .or_else([&] { return find_theme(themes, default_theme_name); })
                          .value_or(0);
  if (index < themes.entries.size()) {
    themes.selected = index;
    s.theme = themes.entries[index].name;
  }
  // Copied field by field, not as a whole document, so settings that belong to this machine alone
  // are not overwritten.
  s.animations = d.animations;
  s.stream_responses = d.stream_responses;
  s.show_full_url_params = d.show_full_url_params;
  s.compact_sidebar = d.compact_sidebar;
  s.show_sidebar_age = d.show_sidebar_age;
  s.label_requests_by_endpoint = d.label_requests_by_endpoint;
  s.kv_grid_layout = d.kv_grid_layout;
  s.always_show_full_kv = d.always_show_full_kv;
  s.show_kv_notes = d.show_kv_notes;
  s.auto_date_parsing = d.auto_date_parsing;
  s.cookies_enabled = d.cookies_enabled;
  s.script_syntax = d.script_syntax;
  // The preset travels and is compared, so it is applied too: otherwise two machines with
  // different presets would find their settings differ at every pull. Own shortcuts stay.
  if (s.keymap_preset != d.keymap_preset) {
    s.keymap_preset = d.keymap_preset;
    // The running keymap holds its own copy of the preset, which has to change before the reload.
    if (app.keymap) {
      app.keymap->shortcut_overrides.preset = d.keymap_preset;
      reload_keymap(app);
    }
  }
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
  set_status(app, "Sync pull complete");
  return true;
}

} // namespace selvor::sync
