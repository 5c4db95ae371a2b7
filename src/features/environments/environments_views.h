#pragma once

// The views of this feature that the rest of the program places.
#include "features/environments/env_panel.h"
#include "features/environments/env_switcher_view.h"
#include "features/environments/variable_rows.h"
