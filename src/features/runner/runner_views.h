#pragma once

// The views of this feature that the rest of the program places.
#include "features/runner/runner_entry.h"
#include "features/runner/runner_page.h"
