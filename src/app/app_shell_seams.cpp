#include "app/app_shell_seams.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/shell/focus.h"
#include "app/shell/tabs.h"

namespace selvor {

void AppShellSeams::attach(SelvorApp &app) {
  app_ = &app;
  app.shell.seams.storage = this;
  app.shell.seams.text_input = this;
}

void AppShellSeams::save_profile_tree() {
  if (app_ && app_->services.storage)
    app_->services.storage->save_profile_tree(*app_);
}

void AppShellSeams::open_project_picker() {
  if (!app_)
    return;
  app_->shell.field_texts[FieldKind::ProjectPickerSearch].clear();
  app_->shell.project_picker_selected = 0;
  shell::focus_field(app_->shell, field(FieldKind::ProjectPickerSearch));
}

std::optional<std::string> AppShellSeams::text_input_for_field(FieldId f) const {
  if (!app_)
    return std::nullopt;
  if (f.kind == FieldKind::Url)
    return shell::active_request_tab(app_->shell).request.url;
  auto it = app_->shell.field_texts.find(f.kind);
  return it != app_->shell.field_texts.end() ? it->second : std::string();
}

} // namespace selvor
