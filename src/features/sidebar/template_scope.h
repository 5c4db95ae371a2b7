#pragma once

#include "domain/dynamic/captured_time.h"
#include "domain/template/variable_context.h"

namespace selvor {
struct SelvorApp;
}

namespace selvor::sidebar {

// The variable context of the active tab: its request variables, the folders above its saved
// request (nearest first), its collection's environment and variables, the workspace
// environment and the globals. Enabled values of the request and folder rows are expanded once
// at `now`.
VariableContext template_variable_scope(const SelvorApp &app, const CapturedTime &now);

} // namespace selvor::sidebar
