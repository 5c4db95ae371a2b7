#pragma once

// The views of this feature that the rest of the program places.
#include "features/feedback/feedback_overlay.h"
