#pragma once

// What the rest of the program sees of this feature: its state and actions.
#include "features/environments/env_editing.h"
#include "features/environments/env_rows.h"
#include "features/environments/env_switcher.h"
#include "features/environments/environment_actions.h"
#include "features/environments/environment_selection.h"
