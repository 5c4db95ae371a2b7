#pragma once

#include "app/selvor_app.h"
#include "app/services/app_services.h"

#include <string>

namespace probe {

// Sample git and import state for the modals of subsystems not built yet, so that each can be
// looked at in the real window: commit, stash, remote-log, credential, confirm, yaak-key,
// import-report, close-sync, encryption, and the Extensions page (extensions). False for
// another name.
bool install_modal_sample(selvor::AppServices &services, const std::string &name);
// Opens that modal's overlay.
void open_modal_sample(selvor::SelvorApp &app, const std::string &name);

} // namespace probe
