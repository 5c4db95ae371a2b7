#pragma once

// What the rest of the program sees of this feature: its state and actions.
#include "features/themes/theme_selector_state.h"
#include "features/themes/theme_services.h"
