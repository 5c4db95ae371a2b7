/*
 * Carries out what the settings controls ask for: opening the data folder, closing the window,
 * syncing now and leading to the sync forms. The functions change the app's and the shell's state
 * and draw nothing. The sync actions do nothing while there is no sync service.
 */
#include "features/settings/settings_pages.h"

#include "app/selvor_app.h"
#include "domain/text/ascii.h"
#include "features/settings/settings_sections.h"
#include "features/sidebar/sidebar.h"
#include "features/sync/sync.h"
#include "shell/app_menu_rows.h"
#include "shell/focus.h"

#include <cstdio>
#include <system_error>

namespace selvor::shell {

std::string folder_address(const std::filesystem::path &folder) {
  std::string out = "file://";
  for (unsigned char c : folder.string()) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
      continue;
    }
    out += '%';
    append_hex_byte(out, c, HexCase::upper);
  }
  return out;
}

std::optional<std::string> prepare_data_folder(const SelvorApp &app) {
  const std::filesystem::path &folder = app.data_folder;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder)) {
    std::fprintf(stderr, "could not create data folder %s: %s\n", folder.string().c_str(),
                 ec ? ec.message().c_str() : "not a folder");
    return std::nullopt;
  }
  return folder_address(folder);
}

void close_settings_overlay(SelvorApp &app) {
  if (app.shell.overlays.settings_open)
    toggle_settings(app.shell);
}

void start_sync_now(SelvorApp &app) {
  auto &sync = app.services.git_sync;
  if (!sync)
    return;
  const SyncSettingsView v = sync->sync_settings_view(app);
  // While the settings question waits, Sync Now pulls the settings again for a fresh answer.
  if (v.state == 3) {
    sync->pull_synced_settings(app, true);
    return;
  }
  if (v.state != 0)
    return;
  // With a remote set and settings outside the sync scope, only the workspace is pulled.
  if (v.remote_url && !v.scope.settings)
    sync->pull_sync_workspace(app, true);
  else
    sync->pull_synced_settings(app, true);
}

void open_sync_connect_form(SelvorApp &app) {
  auto &sync = app.services.git_sync;
  if (!sync || sync->sync_settings_view(app).state != 0)
    return;
  // Into the field's input as well, which keeps a copy of its own once it was shown.
  sidebar::set_field_text(app, FieldKind::SyncRemoteUrl,
                          sync->sync_settings_view(app).remote_url.value_or(std::string()));
  sync->open_sync_connect_form(app);
  // Focus comes last, once the form is open and its text is in place.
  focus_field(app.shell, field(FieldKind::SyncRemoteUrl));
}

void open_encryption_settings(SelvorApp &app) {
  auto &s = app.shell;
  if (!s.overlays.settings_open)
    toggle_settings(s);
  // An old search could filter the sync section out of the list, so it is emptied before the
  // section is selected.
  s.field_texts[FieldKind::SettingsSearch].clear();
  select_settings_section(app, sync_settings_section);
  s.settings_subform = 0;
}

} // namespace selvor::shell
