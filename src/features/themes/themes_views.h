#pragma once

// The views of this feature that the rest of the program places.
#include "features/themes/extensions_page.h"
#include "features/themes/theme_section_view.h"
#include "features/themes/theme_selector_view.h"
