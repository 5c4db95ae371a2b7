/*
 * Connects the shell to the services of the root object. `attach` stores the app and registers
 * this one object for five seams; the shell's calls then arrive here and are mostly passed on to a
 * service together with the app. Before `attach`, or while the needed service is absent, a
 * forwarded call does nothing.
 */
#include "app/app_shell_seams.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/onboarding_services.h"
#include "app/services/sidebar_services.h"
#include "app/services/text_input_services.h"
#include "app/services/theme_services.h"
#include "app/shell/focus.h"
#include "app/shell/tabs.h"

namespace selvor {

// Only addresses are stored, in both directions, so the app and this object must stay in place
// while the shell uses the seams.
void AppShellSeams::attach(SelvorApp &app) {
  app_ = &app;
  app.shell.seams.storage = this;
  app.shell.seams.text_input = this;
  app.shell.seams.sidebar = this;
  app.shell.seams.import = this;
  app.shell.seams.settings = this;
}

void AppShellSeams::save_profile_tree() {
  if (app_ && app_->services.storage)
    app_->services.storage->save_profile_tree(*app_);
}

void AppShellSeams::open_project_picker() {
  if (!app_)
    return;
  // The old search text and selection are reset before the focus moves, so the picker does not
  // start from its last use.
  app_->shell.field_texts[FieldKind::ProjectPickerSearch].clear();
  app_->shell.project_picker_selected = 0;
  shell::focus_field(app_->shell, field(FieldKind::ProjectPickerSearch));
}

void AppShellSeams::open_collection_folder() {
  if (app_ && app_->services.sidebar)
    app_->services.sidebar->open_collection_folder(*app_);
}

void AppShellSeams::delete_collection(const std::string &collection_id) {
  if (app_ && app_->services.sidebar)
    app_->services.sidebar->delete_collection(*app_, collection_id);
}

void AppShellSeams::unlink_collection(const std::string &collection_id) {
  if (app_ && app_->services.sidebar)
    app_->services.sidebar->unlink_collection(*app_, collection_id);
}

void AppShellSeams::cancel_collection_confirmation(bool unlink) {
  if (!app_)
    return;
  // Each pending confirmation has two halves, the collection in the overlays and the armed time in
  // the app. They are cleared together, and the other kind of confirmation is left as it was.
  auto &o = app_->shell.overlays;
  if (unlink) {
    o.pending_unlink_collection.reset();
    app_->pending_unlink_armed_at.reset();
  } else {
    o.pending_delete_collection.reset();
    app_->pending_collection_delete_armed_at.reset();
  }
}

void AppShellSeams::start_import() {
  if (app_ && app_->services.onboarding)
    app_->services.onboarding->start_import(*app_);
}

// The Extensions page comes with the theme gallery.
void AppShellSeams::activate_extensions_tab() {}

void AppShellSeams::open_theme_selector() {
  if (app_ && app_->services.themes)
    app_->services.themes->open_theme_selector(*app_);
}

std::optional<std::string> AppShellSeams::text_input_for_field(FieldId f) const {
  if (!app_)
    return std::nullopt;
  std::optional<std::string> text;
  // An empty string from the service counts as an answer: a URL field the user has cleared stays
  // empty, and only a missing text leads to the fallback below.
  if (app_->services.text_input)
    text = app_->services.text_input->text_input_for_field(
        *app_, static_cast<std::uint64_t>(f.kind), f.row);
  // Before its input is made, the URL field shows the request's own URL.
  if (!text && f.kind == FieldKind::Url)
    return shell::active_request_tab(app_->shell).request.url;
  return text;
}

} // namespace selvor
