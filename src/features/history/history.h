#pragma once

// What the rest of the program sees of this feature: its state and actions.
#include "features/history/history_entries.h"
