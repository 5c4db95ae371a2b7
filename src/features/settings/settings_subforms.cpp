#include "features/settings/settings_subforms.h"

#include "app/selvor_app.h"
#include "features/settings/settings_pages.h"
#include "features/settings/settings_sections.h"
#include "features/sync/sync.h"

#include <array>
#include <initializer_list>

namespace selvor::shell {

namespace {

std::uint8_t sync_state(const SelvorApp &app) {
  return app.services.git_sync ? app.services.git_sync->sync_settings_view(app).state : 0;
}

bool sync_connected(const SelvorApp &app) {
  return app.services.git_sync &&
         app.services.git_sync->sync_settings_view(app).remote_url.has_value();
}

bool any_of(std::uint8_t step, std::initializer_list<std::uint8_t> steps) {
  for (std::uint8_t s : steps)
    if (s == step)
      return true;
  return false;
}

// Ends the running step and drops the sync's message.
void end_step(SelvorApp &app, std::uint8_t step) {
  auto &sync = *app.services.git_sync;
  if (step == 10)
    sync.dismiss_recovery_key(app);
  else if (step != 0)
    sync.cancel_sync_operation(app);
  sync.clear_sync_message(app);
}

} // namespace

bool subform_owns_step(std::uint8_t subform, std::uint8_t step) {
  switch (subform) {
  case 0:
    return any_of(step, {10, 13});
  case 1:
    return any_of(step, {7, 8, 9, 10});
  case 2:
    return any_of(step, {9, 11});
  case 3:
    return any_of(step, {9, 10, 12});
  default:
    return false;
  }
}

std::optional<std::uint8_t> current_settings_subform(const SelvorApp &app) {
  const auto &s = app.shell;
  if (!s.overlays.settings_open || !s.settings_subform || !sync_connected(app))
    return std::nullopt;
  // The form is the page's only while the section the page shows under the search has the
  // sync block; otherwise a running step belongs to the dialog over the window.
  auto q = s.field_texts.find(FieldKind::SettingsSearch);
  const auto matches = settings_search_matches(q == s.field_texts.end() ? "" : q->second);
  const auto shown = highlighted_settings_section(matches, s.settings_section);
  for (const auto &m : matches)
    if (shown && m.section == *shown)
      return m.panels[static_cast<std::size_t>(SettingsPanel::sync)] ? s.settings_subform
                                                                     : std::nullopt;
  return std::nullopt;
}

bool subform_shows_env_step(const SelvorApp &app) {
  const auto shown = current_settings_subform(app);
  return shown && subform_owns_step(*shown, sync_state(app));
}

bool env_encryption_dialog_shown(const SelvorApp &app) {
  return sync_state(app) >= 7 && !subform_shows_env_step(app);
}

void open_settings_subform(SelvorApp &app, std::uint8_t subform) {
  app.shell.settings_subform = subform;
  app.shell.settings_page_scroll = gui::ScrollHandle();
}

void end_subform_step(SelvorApp &app) {
  if (subform_shows_env_step(app))
    end_step(app, sync_state(app));
}

void reset_settings_section_forms(SelvorApp &app) {
  auto &s = app.shell;
  if (!s.settings_subform)
    return;
  end_subform_step(app);
  s.settings_subform.reset();
  s.settings_page_scroll = gui::ScrollHandle();
}

void settings_navigate_back(SelvorApp &app) {
  auto &s = app.shell;
  if (!s.settings_subform)
    return;
  if (*s.settings_subform == 0)
    return reset_settings_section_forms(app);
  end_subform_step(app);
  // A page of the encryption settings steps back to their overview (0), not out of the form:
  // Escape there then leaves the form, and once more the settings page.
  s.settings_subform = 0;
  s.settings_page_scroll = gui::ScrollHandle();
}

void open_setup_form(SelvorApp &app) {
  if (!app.shell.settings_subform || !app.services.git_sync)
    return;
  auto &sync = *app.services.git_sync;
  sync.clear_sync_message(app);
  sync.check_branch_env_key(app);
  open_settings_subform(app, 1);
}

void open_change_password_form(SelvorApp &app) {
  if (!app.shell.settings_subform || !app.services.git_sync)
    return;
  auto &sync = *app.services.git_sync;
  sync.clear_sync_message(app);
  sync.open_change_env_password(app);
  open_settings_subform(app, 2);
}

void open_reset_form(SelvorApp &app) {
  if (!app.shell.settings_subform || !app.services.git_sync)
    return;
  auto &sync = *app.services.git_sync;
  if (sync_state(app) == 8)
    sync.cancel_sync_operation(app);
  sync.clear_sync_message(app);
  sync.open_reset_encryption_dialog(app);
  open_settings_subform(app, 3);
}

void cancel_env_key_step(SelvorApp &app) {
  if (app.services.git_sync)
    end_step(app, sync_state(app));
}

// A form whose step has ended would stay empty until Back, and a step that ended at once (the
// branch check failing) would leave its error shown nowhere: the card shows both the key's new
// state and the message.
void settings_subform_fallback(SelvorApp &app) {
  auto &form = app.shell.settings_subform;
  if (form && *form >= 1 && *form <= 3 && sync_state(app) == 0)
    form = 0;
}

} // namespace selvor::shell
