#pragma once

#include "domain/records/auth.h"
#include "gui/core/app.h"
#include "gui/element/element.h"
#include "ui/shell/shell_colors.h"

#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The Auth tab: the scheme selector and switches, the scheme's fields and what it sends.
gui::AnyElement render_auth_panel(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                  const ShellColors &c);

// The "Sends" preview of the auth settings; secrets masked unless their field is revealed.
std::string auth_sends_preview(const AuthState &auth, bool secret_revealed);

} // namespace selvor::ui
