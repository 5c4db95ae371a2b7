#pragma once

// The views of this feature that the rest of the program places.
#include "features/settings/settings_overlay.h"
#include "features/settings/settings_page_view.h"
#include "features/settings/settings_rows.h"
