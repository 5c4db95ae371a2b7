#pragma once

#include "domain/import/imported_auth.h"
#include "domain/json/value.h"

namespace selvor::importing {

// A Bruno auth object ({"mode": "bearer", "bearer": {...}}) as the format-neutral record.
ImportedAuth bruno_auth_to_imported(const JsonValue &auth);

} // namespace selvor::importing
