#pragma once

// What the rest of the program sees of this feature: its state and actions.
#include "features/sync/close_sync.h"
#include "features/sync/git_sync_services.h"
