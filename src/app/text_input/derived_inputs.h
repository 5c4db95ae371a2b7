#pragma once

#include "input/bulk_edit_mode.h"

namespace selvor {

struct SelvorApp;

// The Bulk Edit toggle of a key-value table (parameters, headers or form fields).
void toggle_bulk_edit(SelvorApp &app, input::BulkTable table);

// Every frame: the bulk edit and request-settings texts follow the active tab's request.
void sync_derived_inputs(SelvorApp &app);

} // namespace selvor
