#pragma once

// The views of this feature that the rest of the program places.
#include "features/sync/env_encryption_dialog.h"
#include "features/sync/input_field_frame.h"
#include "features/sync/sync_side_panel.h"
