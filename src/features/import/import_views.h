#pragma once

// The views of this feature that the rest of the program places.
#include "features/import/import_dialogs_view.h"
#include "features/import/import_sources_view.h"
#include "features/import/report_rows.h"
