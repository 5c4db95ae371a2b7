/*
 * Carries out the two answers to a pending collection delete or unlink, with `unlink` choosing
 * between them.
 */
#include "shell/collection_confirmations.h"

#include "app/selvor_app.h"
#include "features/sidebar/sidebar.h"

namespace selvor::shell {

void cancel_collection_confirmation(ShellState &s, bool unlink) {
  auto &o = s.overlays;
  if (unlink)
    o.pending_unlink_collection.reset();
  else
    o.pending_delete_collection.reset();
  // The arming time goes with the request, so the next confirmation does not start out armed by an
  // earlier Enter.
  if (s.app)
    (unlink ? s.app->pending_unlink_armed_at : s.app->pending_collection_delete_armed_at).reset();
}

// Without a root object or a sidebar service the press does nothing.
void confirm_collection_confirmation(ShellState &s, bool unlink, const std::string &collection_id) {
  SelvorApp *a = s.app;
  if (!a || !a->services.sidebar)
    return;
  if (unlink)
    a->services.sidebar->unlink_collection(*a, collection_id);
  else
    a->services.sidebar->delete_collection(*a, collection_id);
}

} // namespace selvor::shell
