#pragma once

#include "domain/import/imported_auth.h"
#include "domain/json/value.h"

namespace selvor::import {

// A Bruno auth object ({"mode": "bearer", "bearer": {...}}) as the format-neutral record.
ImportedAuth bruno_auth_to_imported(const JsonValue &auth);

} // namespace selvor::import
