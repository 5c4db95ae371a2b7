#pragma once

// What the rest of the program sees of this feature: its state and actions.
#include "features/settings/settings_pages.h"
#include "features/settings/settings_subforms.h"
#include "features/settings/settings_toggles.h"
