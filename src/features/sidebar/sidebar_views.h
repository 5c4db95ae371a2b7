#pragma once

// The views of this feature that the rest of the program places.
#include "features/sidebar/collection_picker_view.h"
#include "features/sidebar/open_collection_overlays.h"
#include "features/sidebar/picker_parts.h"
#include "features/sidebar/response_icon_animation.h"
#include "features/sidebar/scripts_panel.h"
#include "features/sidebar/sidebar_menus.h"
#include "features/sidebar/sidebar_view.h"
