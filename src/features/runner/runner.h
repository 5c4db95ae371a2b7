#pragma once

// What the rest of the program sees of this feature: its state and actions.
#include "features/runner/collection_runner_services.h"
#include "features/runner/run_results.h"
#include "features/runner/run_start.h"
#include "features/runner/runner_tabs.h"
