// The sync panel's and its dialogs' fields.
#include "app/selvor_app.h"
#include "features/sync/git_sync_services.h"
#include "features/sync/sync_panel_services.h"
#include "shell/field_kinds.h"

#include <array>

namespace selvor::shell {
namespace {

using K = FieldKind;

// Enter does what the form's primary button does, by the chosen tab.
const char *remote_enter(SelvorApp &app, EnterKey) {
  // The panel service may be absent; Enter then submits the remote, as it does in each mode other
  // than create. `git_sync` is used without a test, so it must be present whenever this field
  // takes Enter.
  auto &x = app.services;
  if (x.sync_panel && x.sync_panel->sync_panel_state(app).connect_mode == SyncConnectMode::create) {
    x.sync_panel->create_sync_repo(app);
    return "create_sync_repo";
  }
  x.git_sync->submit_sync_remote(app);
  return "submit_sync_remote";
}

// Shared by the three environment password fields: the service, not the field, works out which
// step is being confirmed.
const char *confirm_dialog(SelvorApp &app, EnterKey) {
  app.services.git_sync->confirm_sync_dialog(app);
  return "confirm_sync_dialog";
}

// Sets just the kind and the Enter handler; the rest of the row keeps its defaults.
FieldKindRow with_enter(K kind, const char *(*enter)(SelvorApp &, EnterKey)) {
  FieldKindRow r;
  r.kind = kind;
  r.enter = enter;
  return r;
}

// The size is written out, so change it along with the rows: one too many won't compile, one too
// few leaves a default row at the end.
const std::array<FieldKindRow, 5> rows = {
    with_enter(K::SyncRemoteUrl, remote_enter),
    with_enter(K::SyncSecret,
               [](SelvorApp &app, EnterKey) {
                 app.services.git_sync->submit_sync_secret(app);
                 return "submit_sync_secret";
               }),
    with_enter(K::SyncEnvPassword, confirm_dialog),
    with_enter(K::SyncEnvPasswordConfirm, confirm_dialog),
    with_enter(K::SyncEnvUnlock, confirm_dialog),
};

} // namespace

// The span refers to the static array, so callers may keep it.
std::span<const FieldKindRow> sync_field_kinds() { return rows; }

} // namespace selvor::shell
