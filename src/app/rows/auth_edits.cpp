/*
 * Stores the scheme in the shell first, then clears the active tab's unsupported scheme and the
 * hovered option, and saves last so the file gets the finished state.
 */
#include "app/rows/auth_edits.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/shell/request_edits.h"
#include "app/shell/tabs.h"

namespace selvor::rows {

void select_auth_kind(SelvorApp &app, AuthKind kind) {
  shell::set_auth_scheme(app.shell, static_cast<std::uint8_t>(kind));
  if (auto *tab = shell::active_request_tab_mut(app.shell))
    tab->request.auth.unsupported_scheme.clear();
  app.rows.hovered_option.reset();
  app.services.storage->save_profile_tree(app);
}

} // namespace selvor::rows
