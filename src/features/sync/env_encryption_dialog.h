#pragma once

#include "features/sync/git_sync_services.h"
#include "gui/core/app.h"
#include "gui/element/div.h"
#include "input/field_id.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// What the encryption dialog and the settings sub-page read, gathered by the caller.
struct EnvEncryptionInputs {
  const SyncSettingsView &v;
  const ShellColors &c;
  shell::ViewUpdate update;
  bool animations = true;
  // The masked key field of `kind`, built where the view places it: a field built and not
  // placed would still take a place in the window's Tab order.
  std::function<gui::Div(FieldKind, std::string_view placeholder, float text_size)> secret_field;
};

// The environment encryption dialog over the window, for the key steps (7 to 13); an empty
// box at every other step.
gui::AnyElement env_encryption_dialog_view(const EnvEncryptionInputs &in);

// The settings page's Environment Encryption sub-page at `subform`: 0 the key's card, 1 set up
// or unlock, 2 change password, 3 reset, each form drawing the key step that runs.
gui::AnyElement env_encryption_form_view(const EnvEncryptionInputs &in, std::uint8_t subform);

// The same, gathered from the app.
gui::AnyElement render_env_encryption_dialog(SelvorApp &app, gui::Window &window,
                                             gui::Context<SelvorApp> &cx, const ShellColors &c);
gui::AnyElement render_env_encryption_form(SelvorApp &app, std::uint8_t subform,
                                           gui::Window &window, gui::Context<SelvorApp> &cx,
                                           const ShellColors &c);

} // namespace selvor::ui
