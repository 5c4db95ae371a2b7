#pragma once

#include "domain/records/auth.h"

namespace selvor {
struct SelvorApp;
}

namespace selvor::rows {

// Choosing a scheme in the Auth menu, the current one too: stores it, forgets a scheme the
// request could not name, masks every secret again, closes the menu and moves the focus from
// an auth field to the new scheme's first field. Queues a save, as every row edit does.
void select_auth_kind(SelvorApp &app, AuthKind kind);

} // namespace selvor::rows
